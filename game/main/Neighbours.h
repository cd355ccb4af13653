#pragma once
// The calls the start-up, the shell, the sections and the clock make into
// screens that are built elsewhere: the two top bars, the tip popups, the
// notice queue, the Paris city, the New York city's free-item button and the
// free-item popup. Each is a slot that the part of the game owning it plugs
// in when it exists; a call to an empty slot writes a trace line saying so,
// and nothing is made up in its place.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rt {
class DisplayObject;
}

namespace game {

class AvatarController;

class Neighbours {
public:
    static Neighbours& get();
    void resetForTests() { *this = Neighbours(); }

    // The left top bar: set_selected of a tab ("city", "dressing_room",
    // "runway", "my_boutique"), or "" for none.
    std::function<void(const std::string& tab)> selectLeftTab;
    // The right top bar: RightMenu, shown or hidden.
    std::function<void(bool shown)> rightMenu;
    // Both top bars: set_active (true) or set_inactive (false).
    std::function<void(bool active)> setBarsActive;
    // The right top bar's weekly clock: display_time and reload_challenge.
    std::function<void(const std::string& text, long long secondsLeft)> displayTime;
    std::function<void()> reloadChallenge;
    // The right top bar's daily countdown text.
    std::function<std::string()> dailyCountdownText;
    // display_popup of the tip popups.
    std::function<void(const std::string& key)> displayTip;
    // clear_notifications of the notice queue.
    std::function<void()> clearNotifications;
    // track_visit of the Paris city.
    std::function<void()> parisTrackVisit;
    // The New York city's free-item button (show or hide) and the free-item popup.
    std::function<void(bool shown)> cityFreeItemButton;
    std::function<void()> openFreeItemPopup;
    // The owner of the boutique being visited (user_id of the boutique visit).
    std::function<std::string()> visitedBoutiqueOwner;
    // queue_my_boutique_start of the event handler.
    std::function<void()> queueMyBoutiqueStart;
    // share_level of the social network connector: the share dialog for a new level.
    std::function<void()> shareLevel;
    // load_zoom of the second city: the flight there.
    std::function<void()> parisLoadZoom;
    // setup_boutique_by_name of the shop manager: opens the shop of that short name.
    std::function<void(const std::string& shortName)> setupBoutiqueByName;
    // The popup "alert" with a text (the popup manager).
    std::function<void(const std::string& text)> alert;
    // invite_friends of the social network connector, with its standard text.
    std::function<void()> inviteFriends;
    // The tip "glamduel_shopping_tip" in its won or lost form (the tip popups).
    std::function<void(bool won)> glamduelShoppingTip;
    // The photo studio, when it is open, keeps the best-dressed reward until
    // it closes: true then (nothing else is done).
    std::function<bool()> photoStudioTakesBestDressed;
    // check_show_enter_look of My Boutique, after an entry made there was refused.
    std::function<void()> myBoutiqueCheckShowEnterLook;
    // The figure the wardrobe panel dresses (model_vc of its current
    // instance) and that figure's avatar controller; both empty when no
    // panel is open.
    struct DressedFigure {
        std::shared_ptr<rt::DisplayObject> view;
        std::shared_ptr<AvatarController> avatar;
    };
    std::function<DressedFigure()> figureBeingDressed;
    // share_paris of the social network connector: the share dialog for the second city.
    std::function<void()> shareParis;
    // updateFCash of the message center: the welcome center's figure grows by the amount.
    std::function<void(std::int64_t amount)> messageCenterUpdateFCash;

    // share_floor of the social network connector: the share dialog for the
    // boutique's new floor, with the boutique's floor count.
    std::function<void(std::int64_t floorCount)> shareFloor;
    // invite_boutique_launch of the social network connector: the invitation
    // to the opening of the player's boutique.
    std::function<void()> inviteBoutiqueLaunch;

    // The wardrobe panel's calls into screens built elsewhere: show_with_avatar
    // of the photo studio (the avatar clip, its figure, a look of the
    // player's own), goto_city of the city manager (the city's id),
    // check_paris of the city manager (the level gate and the flight to the
    // second city), and reset_model of the current dressing room.
    std::function<void(const std::shared_ptr<rt::DisplayObject>& avatarClip,
                       const std::shared_ptr<AvatarController>& figure, bool own)>
        photoStudioWithAvatar;
    std::function<void(std::int64_t city)> gotoCity;
    std::function<void()> checkParis;
    std::function<void()> dressingRoomResetModel;

    // Runs the slot, or writes a trace line naming `what` when it is empty.
    template <class F, class... A> static void call(const F& slot, const char* what, A&&... args) {
        if (slot) slot(std::forward<A>(args)...);
        else missing(what);
    }
    static void missing(const char* what);
};

} // namespace game
