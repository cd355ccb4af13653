#pragma once
// Starts the game on a stage: reads the settings (a file, then `--server`),
// hands the platform services to the game (the loop's HTTP client, the
// application storage folder, the device stand-ins), loads the start art
// and starts Main with it as the stage's first child. Everything it makes
// is owned by a holder object it adds to the stage after Main, so the
// whole game is taken down with the stage, while the loop still runs.
#include <memory>
#include <string>

namespace rt {
class AudioBackend;
class Loop;
class Stage;
} // namespace rt

namespace game {

class Main;

class GameLauncher {
public:
    struct Options {
        std::string settingsFile;  // "" for the default file, if one is found
        std::string server;        // "" to keep the settings' hosts
        std::string startArt;      // the start art package (.svart or its source .json)
        std::string storageFolder; // "" for the user's data folder
        std::string artFolder;     // the program's own art folder (addresses under "/swf/")
        std::shared_ptr<rt::AudioBackend> audio; // nullptr: silent
    };

    // Main, or nullptr with the reason.
    static std::shared_ptr<Main> launch(const Options& options, rt::Stage& stage, rt::Loop& loop, std::string& error);
};

} // namespace game
