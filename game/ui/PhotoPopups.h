#pragma once
// The popups that come with saving a picture: the caption editors asked
// before a photo is saved ("photo_caption_look", "photo_caption_runway",
// "photo_caption_my_boutique", "photo_caption_user_boutique"), and the
// confirmation shown after a look was entered into the contest
// ("enter_look_confirm" in the dressing room, "enter_look_confirm_mb" in My
// Boutique), which borrows the figure being dressed into its
// model_container and, on closing, saves the look picture to the device.
//
// Caption set-up arguments: the caption to start from (std::string; none or
// an empty std::any for no caption) and the success call-back
// (std::function<void(const std::string&)>), which receives the caption
// after the popup has closed. The confirmations take no arguments.
#include <functional>
#include <memory>
#include <string>

namespace rt {
class MovieClip;
}

namespace game {

class Pop_Up;

class PhotoPopups {
public:
    using CaptionDone = std::function<void(const std::string& caption)>;

    // Where the figure goes in the confirmation: its scale, and how far it moves.
    static constexpr double MY_BOUTIQUE_SCALE = 0.65, MY_BOUTIQUE_DX = 60, MY_BOUTIQUE_DY = 15;
    static constexpr double DRESSING_ROOM_SCALE = 0.55, DRESSING_ROOM_DX = 60, DRESSING_ROOM_DY = -40;

    PhotoPopups() = delete;

    // Registers the six set-ups with the popup manager.
    static void registerSetUps(Pop_Up& popups);

    static void setup_photo_caption_popup(const std::shared_ptr<rt::MovieClip>& popup, const std::string* message,
                                          CaptionDone success);
    // `with_runway_button`: "enter_look_confirm_mb", whose close button keeps
    // the player where they are and whose runway button opens the runway;
    // the close button of "enter_look_confirm" opens the runway.
    static void setup_enter_look_confirm(const std::shared_ptr<rt::MovieClip>& popup, bool with_runway_button);
};

} // namespace game
