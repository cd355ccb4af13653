#pragma once
// The platform services the game talks to, handed over once by the program
// (or by a test): the HTTP client of the loop, the application storage
// folder, and the device stand-ins. This is the game's one link to the
// platform's per-process objects; nothing in it is made here.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rt {
class Gallery;
class HttpClient;
class Lifecycle;
class SaveDialog;
class SoundMixer;
} // namespace rt

namespace game {

class SocialNetworkPort;
class PushPort;

class Services {
public:
    static Services& getInstance();

    std::shared_ptr<rt::HttpClient> http;
    std::filesystem::path storageFolder;
    // The program's own art folder: where addresses under SERVER_SWF are read.
    std::filesystem::path artFolder;
    // The program's sound (music and effects); nullptr runs silent.
    std::shared_ptr<rt::SoundMixer> sound;
    std::shared_ptr<SocialNetworkPort> social;
    std::shared_ptr<PushPort> push;
    // Activation, deactivation, invocation and keep-awake.
    std::shared_ptr<rt::Lifecycle> lifecycle;
    // Opens an address in the device's browser, in a new window.
    std::function<void(const std::string& url)> openBrowser;
    // Where saved pictures go: the folder "Stylvane" under this one; empty
    // for the runtime's desktop directory.
    std::filesystem::path desktopFolder;
    // The "Save As" question asked before a picture is saved, and the
    // device gallery told of every saved picture.
    std::shared_ptr<rt::SaveDialog> saveDialog;
    std::shared_ptr<rt::Gallery> gallery;

    void resetForTests();
};

} // namespace game
