/*
 * Hands the popup manager a set-up for each of five popups. They share one helper, which makes a
 * button close its popup and then run a follow-up: a purchase, a call to Neighbours or the next
 * popup. The second city's popups are chained this way until the last one asks for a shop. Nothing
 * is kept here between taps.
 */
#include "game/ui/SocialPopups.h"

#include "game/data/DataManager.h"
#include "rt/display/MovieClip.h"
#include "game/main/Neighbours.h"
#include "game/ui/PopupControls.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

#include <functional>
#include <string>

namespace game {

namespace {

using Clip = std::shared_ptr<rt::MovieClip>;

// The control closes its popup when tapped while the popup is on screen,
// then runs `act`. A close_mc gives up the manager's own close, so that
// the popup closes once and `act` follows.
void closesThen(const Clip& popup, const char* name, std::function<void()> act) {
    // A missing button is traced and skipped, so the other buttons of the same popup are still
    // wired.
    auto control = popup->getChildByName(name);
    if (!control) {
        Tracer::out(std::string("SocialPopups > \"") + popup->name() + "\" has no " + name);
        return;
    }
    control->removeListenersOf(Pop_Up::getInstance().get());
    std::weak_ptr<rt::DisplayObject> weak = control;
    PopupControls::onTap(control, "social_popups", [weak, act] {
        // Closing comes first, so a popup opened by `act` is not yet up during the removal. `act`
        // runs even when the control has gone.
        if (auto c = weak.lock()) Pop_Up::getInstance()->remove_pop_up(c);
        if (act) act();
    });
}

std::function<void()> opens(const std::string& key) {
    return [key] { Pop_Up::getInstance()->display_popup(key); };
}

} // namespace

// The manager comes in by reference because its getInstance is the caller; here getInstance is
// called inside handlers, not during registration.
void SocialPopups::install(Pop_Up& popups) {
    using Args = Pop_Up::Args;
    popups.registerSetUp(Pop_Up::A_LIST_LIMIT, [](const Clip& p, const Args&) {
        closesThen(p, "continue_mc", [] {
            if (auto dm = DataManager::getInstance()) dm->buy_a_list_invite();
        });
    });
    // The invitation goes out with the game's standard text.
    popups.registerSetUp(Pop_Up::MAKE_ME_A_STAR, [](const Clip& p, const Args&) {
        closesThen(p, "okBtn", [] { Neighbours::call(Neighbours::get().inviteFriends, "the invitation of friends"); });
    });
    popups.registerSetUp(Pop_Up::PARIS_WELCOME, [](const Clip& p, const Args&) {
        closesThen(p, "share_mc", [] {
            // The intro is put up before the share is called for, so all three buttons lead to it.
            Pop_Up::getInstance()->display_popup(Pop_Up::PARIS_INTRO_1);
            Neighbours::call(Neighbours::get().shareParis, "the share of the second city");
        });
        closesThen(p, "skip_mc", opens(Pop_Up::PARIS_INTRO_1));
        closesThen(p, "close_mc", opens(Pop_Up::PARIS_INTRO_1));
    });
    popups.registerSetUp(Pop_Up::PARIS_INTRO_1,
                         [](const Clip& p, const Args&) { closesThen(p, "ok_btn", opens(Pop_Up::PARIS_INTRO_2)); });
    popups.registerSetUp(Pop_Up::PARIS_INTRO_2, [](const Clip& p, const Args&) {
        closesThen(p, "ok_btn", [] {
            Neighbours::call(Neighbours::get().setupBoutiqueByName, "the shop by name", std::string(PARIS_FIRST_SHOP));
        });
    });
}

} // namespace game
