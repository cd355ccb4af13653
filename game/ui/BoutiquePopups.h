#pragma once
// The popups of the player's boutique and of boutique visits: another floor
// and its confirmation, the welcome back with the boutique's earnings, the
// first-time prompts to decorate and to dress a model, the confirmation of
// a floor reset, the choice of the model to dress, and the like offer.
// Each button closes its popup, then does what the popup is for; the
// screens that open them pass the actions.
//
// Set-up arguments (std::any, in order):
// - "add_floor": the number the new floor will have (an integer).
// - "my_boutique_welcome_back": the earnings (an integer).
// - "my_boutique_decorate", "my_boutique_dress_up": the action
//   (std::function<void()>), or nothing: the button then only closes.
// - "reset_my_boutique_confirm": the floor reset (std::function<void()>).
// - "select_model": the floor's first and second model (UserBoutiqueModelPtr,
//   the second nullptr when the floor has one) and the three buttons'
//   actions (std::function<void()>): the fashion show, dressing a model of
//   the floor, adding, placing or dressing the other model.
// - "add_floor_confirm", "like_stylvane", "like_container": none.
//
// Another floor is got and announced only once the server has accepted it:
// the floor is added to the player's boutique and "add_floor_confirm"
// names the new floor count after the reply, never before it.
#include <memory>
#include <string>

namespace game {

class Pop_Up;

class BoutiquePopups {
public:
    BoutiquePopups() = delete;

    // Registers the nine set-ups with the popup manager.
    static void install(Pop_Up& popups);

    // The confirmation's text for a boutique of `floorCount` floors.
    static std::string floor_text(long long floorCount);
    // The welcome back's text.
    static std::string earnings_text(long long earnings);
};

} // namespace game
