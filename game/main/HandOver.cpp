/*
 * Fills three sets of callback slots, so that Main, UserData and the callers of Neighbours reach
 * the screens, popups, tracker and social network without including them. Nearly all the lambdas
 * capture nothing and look their target up at the moment of the call, so plugging creates no
 * singleton and a late call meets the instance of that time. Where a target may be gone, such as
 * the view or the data manager, the lambda tests it and does nothing without it. The slots of Main
 * and UserData are overwritten, while those of Neighbours are filled just where they are empty.
 */
#include "game/main/HandOver.h"

#include "game/cities/CityNewYork.h"
#include "game/data/DataManager.h"
#include "game/events/EventHandler.h"
#include "game/events/FirstVisitEventHandler.h"
#include "game/events/Tracker.h"
#include "game/main/External.h"
#include "game/main/MainViewController.h"
#include "game/messages/MessageCenter.h"
#include "game/social/FacebookConnector.h"
#include "game/sound/SoundEffectManager.h"
#include "game/ui/BoutiquePopups.h"
#include "game/ui/FreeItemPopup.h"
#include "game/ui/MiniLevelController.h"
#include "game/ui/Notification.h"
#include "game/ui/PelletFactory.h"
#include "game/ui/PopupIntro.h"
#include "game/ui/Pop_Up.h"
#include "game/ui/TopMenu_left.h"
#include "game/ui/TopMenu_right.h"
#include "game/user_boutique/ReDerezira.h"

namespace game {

// Main's hooks come in an order that matters: createShell sets main.view, which startShell needs
// and without which it does nothing.
void HandOver::plug(Main::HandOverHooks& hooks) {
    hooks.createShell = [](Main& main) {
        BoutiquePopups::install(*Pop_Up::getInstance());
        // shared_from_this() needs a Main that a shared_ptr already owns, so this hook cannot run
        // from Main's constructor.
        auto self = std::static_pointer_cast<Main>(main.shared_from_this());
        // The view is stored before init() runs, so code that init() reaches already finds it in
        // main.view.
        main.view = MainViewController::create(self);
        main.view->init();
    };
    // Asking for the instance is all that these two chain hooks do; the handler's own start-up
    // does the rest.
    hooks.firstVisitChain = [](Main&) { FirstVisitEventHandler::getInstance(); };
    hooks.returningChain = [](Main&) { EventHandler::getInstance(); };
    hooks.trackStartup = [](Main&) { Tracker::track(Tracker::STARTUP); };
    hooks.getStartupData = [](Main&) {
        auto dm = DataManager::getInstance();
        if (!dm) return;
        // The handlers are filled before get_startup_data() takes them, so a reply that came at
        // once would still find them set.
        StartupRequests::Handlers h;
        h.cityDataReceived = [] {
            // The view is looked up when the reply comes, not captured, so a reply after the shell
            // has gone is dropped.
            if (auto view = MainViewController::getInstance()) view->city_data_received();
        };
        h.friendsArrived = [](const rt::JsonValue& friends) { UserData::getInstance()->process_friends(friends); };
        h.aListArrived = [](const rt::JsonValue& roster) { UserData::getInstance()->process_a_list_json(roster); };
        // Separate from aListArrived and without a roster: this one just has the view check its
        // first-screen art.
        h.aListEnded = [] {
            if (auto view = MainViewController::getInstance()) view->check_first_screen_swfs();
        };
        dm->get_startup_data(h);
    };
    hooks.startShell = [](Main& main) {
        if (!main.view) return;
        // The section is copied before startup(), so that startup() sees the section Main chose
        // and not the view's earlier value.
        main.view->first_section = main.first_section;
        main.view->startup();
    };
}

void HandOver::plug(Neighbours& n) {
    // A slot already filled (a test's stand-in) is kept.
    auto fill = [](auto& slot, auto fn) {
        // Because filled slots are kept, plugging a second time changes nothing; a slot must be
        // emptied first to get the function given here.
        if (!slot) slot = fn;
    };
    fill(n.selectLeftTab, [](const std::string& tab) { TopMenu_left::getInstance()->set_selected(tab); });
    // The flag the caller passes is ignored: true and false both lead to the same RightMenu()
    // call.
    fill(n.rightMenu, [](bool) { TopMenu_right::getInstance()->RightMenu(); });
    // Both bars switch together, so the left one is not left active beside an inactive right one.
    fill(n.setBarsActive, [](bool active) {
        auto left = TopMenu_left::getInstance();
        auto right = TopMenu_right::getInstance();
        if (active) {
            left->set_active();
            right->set_active();
        } else {
            left->set_inactive();
            right->set_inactive();
        }
    });
    fill(n.displayTime, [](const std::string& text, long long left) { TopMenu_right::getInstance()->display_time(text, left); });
    fill(n.reloadChallenge, [] { TopMenu_right::getInstance()->reload_challenge(); });
    fill(n.dailyCountdownText, [] { return TopMenu_right::getInstance()->getRunwayCountdownText(); });
    fill(n.clearNotifications, [] { Notification::getInstance()->clear_notifications(); });
    fill(n.cityFreeItemButton, [](bool shown) {
        if (shown) CityNewYork::getInstance()->show_free_item_btn();
        else CityNewYork::getInstance()->hide_free_item_btn();
    });
    fill(n.openFreeItemPopup, [] { FreeItemPopup::getInstance()->open_popup(); });
    fill(n.alert, [](const std::string& text) { Pop_Up::getInstance()->alert(text); });
    fill(n.displayTip, [](const std::string& key) { PopupIntro::getInstance()->display_popup(key); });
    fill(n.glamduelShoppingTip, [](bool won) {
        // The braces pass the duel's result as the popup's one argument, so the tip can differ
        // between a win and a loss.
        PopupIntro::getInstance()->display_popup(PopupIntro::GLAMDUEL_SHOPPING_TIP, {won});
    });
    fill(n.queueMyBoutiqueStart, [] { EventHandler::getInstance()->queue_my_boutique_start(); });
    // The shares and invitations of the popups and the server client go to the social network.
    fill(n.shareLevel, [] { FacebookConnector::share_level(); });
    fill(n.shareParis, [] { FacebookConnector::share_paris(); });
    fill(n.shareFloor, [](std::int64_t floors) { FacebookConnector::share_floor(floors); });
    fill(n.inviteFriends, [] { FacebookConnector::invite_friends(); });
    fill(n.inviteBoutiqueLaunch, [] { FacebookConnector::invite_boutique_launch(); });
}

void HandOver::plug(UserData::Hooks& hooks) {
    hooks.externalInit = [] { External::init(); };
    hooks.setMyBoutiqueFlags = [] { Tracker::set_my_boutique_flags(); };
    hooks.track = [](const std::string& event, const std::string& target) { Tracker::track(event, target); };
    // The start-up's message list becomes the message center's records.
    hooks.setMessages = [](const rt::JsonValue& messages) { MessageCenter::getInstance()->set_messages(messages); };
    hooks.showFreeItemBtn = [] {
        if (auto view = MainViewController::getInstance()) view->show_free_item_btn();
    };
    hooks.makeCashPellet = [](std::int64_t amount, double scale) { PelletFactory::make_cash_pellet(amount, scale); };
    hooks.makePointsPellet = [](std::int64_t points) { PelletFactory::make_points_pellet(points); };
    hooks.miniLevelReward = [](std::int64_t m, std::int64_t points) {
        MiniLevelController::getInstance()->set_reward(m, points);
    };
    hooks.playPelletDrop = [] { SoundEffectManager::getInstance().play_pellet_drop(); };
    // Without a data manager, before log-in or after a failed one, the balance check is skipped,
    // and so is saveAlbum below.
    hooks.checkUserBalances = [] {
        if (auto dm = DataManager::getInstance()) dm->check_user_balances();
    };
    // My Boutique hears of decor bought or given and of another floor.
    hooks.decorPurchased = [](const std::shared_ptr<UserDecor>& piece) {
        ReDerezira::getInstance()->handle_decor_purchase(piece);
    };
    hooks.decorGift = [](const std::shared_ptr<UserDecor>& piece) { ReDerezira::getInstance()->handle_decor_gift(piece); };
    hooks.myBoutiqueAddFloor = [] { ReDerezira::getInstance()->add_floor(); };
    // A photo album made on the social network: its id goes to the server.
    hooks.saveAlbum = [](const Album& album) {
        if (auto dm = DataManager::getInstance()) dm->save_album(album);
    };
    // An open board of shops shows its locks anew (the scrolling shop directory joins when it exists).
    hooks.updateShopLocks = [] { Pop_Up::getInstance()->update_shop_locks(); };
}

} // namespace game
