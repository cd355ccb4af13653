#include "main/HandOver.h"

#include "events/Tracker.h"
#include "main/MainViewController.h"

namespace game {

void HandOver::plug(Main::HandOverHooks& hooks) {
    hooks.createShell = [](Main& main) {
        auto self = std::static_pointer_cast<Main>(main.shared_from_this());
        main.view = MainViewController::create(self);
        main.view->init();
    };
    hooks.trackStartup = [](Main&) { Tracker::track(Tracker::STARTUP); };
    hooks.startShell = [](Main& main) {
        if (!main.view) return;
        main.view->first_section = main.first_section;
        main.view->startup();
    };
}

void HandOver::plug(UserData::Hooks& hooks) {
    hooks.setMyBoutiqueFlags = [] { Tracker::set_my_boutique_flags(); };
    hooks.track = [](const std::string& event, const std::string& target) { Tracker::track(event, target); };
    hooks.showFreeItemBtn = [] {
        if (auto view = MainViewController::getInstance()) view->show_free_item_btn();
    };
}

} // namespace game
