#pragma once
// What the runway's requests (the look lists, the contest entry, the votes)
// share: the section the reply finds, the preloader, the alert popup and
// the weekly contest's id they send.
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/ui/TopMenu_right.h"

#include <string>

namespace game::runway_requests {

inline std::string currentSection() {
    auto main = Main::getInstance();
    return main ? main->current_section : std::string();
}

inline void hidePreloader() {
    if (auto view = MainViewController::getInstance()) view->hide_preloader();
}

inline void alert(const std::string& text) { Neighbours::call(Neighbours::get().alert, "the alert popup", text); }

// "" while no contest clock has arrived.
inline std::string contestId() { return TopMenu_right::get_contest_id().value_or(""); }

} // namespace game::runway_requests
