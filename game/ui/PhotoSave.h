#pragma once
// The one way the game saves a picture to the device: the picture is
// encoded as PNG at once, the player is asked "Save As" for the file
// "Stylvane/<prefix><ms since the epoch>.png" under the desktop folder, and
// on confirmation the file is written there (a place picked in the dialog
// is not used) and the gallery is asked to show it ("refresh" with its full
// path). Cancelling writes nothing.
//
// The name is made only from one of the game's own prefixes and the time of
// the request; a prefix of any other form is refused. An existing file is
// never overwritten: the next free millisecond is taken instead. Saves asked
// for while a question is open wait their turn, in order. A write that fails
// is traced, and the game goes on without telling the player.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class BitmapData;
class SaveDialog;
} // namespace rt

namespace game {

class PhotoSave : public std::enable_shared_from_this<PhotoSave> {
public:
    static inline const std::string FOLDER = "Stylvane";
    static inline const std::string DIALOG_TITLE = "Save As";
    // A look (the look-entry confirmation, the photo studio), the player's
    // own boutique, a visited boutique.
    static inline const std::string LOOK_PREFIX = "SG_look_";
    static inline const std::string MY_BOUTIQUE_PREFIX = "SG_boutique_";
    static inline const std::string BOUTIQUE_VISIT_PREFIX = "SG_Boutique_";
    // How many following milliseconds are tried when the name is taken.
    static constexpr int MAX_NAME_TRIES = 1000;

    static std::shared_ptr<PhotoSave> getInstance();
    static void resetForTests();

    // Starts a save; nothing happens (traced) without a picture, with an
    // unknown prefix or without a save dialog.
    void save(const std::shared_ptr<rt::BitmapData>& picture, const std::string& prefix);

    // "Stylvane" under the desktop folder (Services::desktopFolder, else the
    // runtime's desktop directory).
    static std::filesystem::path folder();
    // prefix + the time in decimal + ".png".
    static std::string file_name(const std::string& prefix, std::int64_t ms);
    static bool known_prefix(const std::string& prefix);

    // Saves waiting for their question (the one being asked included).
    std::size_t waiting() const { return queue_.size(); }

private:
    struct Request {
        std::vector<std::uint8_t> png;
        std::string prefix;
        std::int64_t ms = 0;
    };
    void ask_next();
    void answered(bool confirmed);
    void write(const Request& request);
    void listen_to(const std::shared_ptr<rt::SaveDialog>& dialog);

    std::deque<Request> queue_;
    bool asking_ = false;
    std::weak_ptr<rt::SaveDialog> dialog_;
};

} // namespace game
