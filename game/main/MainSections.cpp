// Main's sections: entering a section, and the screen controller of the
// section now shown (made by section when the shell swaps the section's art
// in, destroyed when the next art replaces it).
#include "game/avatar/DressingRoom.h"
#include "game/cities/CityManager.h"
#include "game/cities/CityNewYork.h"
#include "game/user_boutique/ReDerezira.h"
#include "rt/core/Loop.h"
#include "game/data/UserData.h"
#include "game/events/GameEvent.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/main/ScreenController.h"
#include "game/runway/ContestantBar.h"
#include "game/runway/Runway.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

// What entering one section changes outside its own screen. The table below fills the fields by
// position, so their order must match its rows.
struct SectionRow {
    const char* tab;     // the left top bar's tab; nullptr leaves it alone, "" selects none
    bool rightBar;       // RightMenu shown
    bool rightBarKept;   // the right top bar left as it is
    double rateFactor;   // of FRAME_RATE
    std::string package; // loaded by set_section itself
};

// The table is built on the first call and never changed, so the returned pointer stays valid. An
// unknown section gives nullptr, which the callers turn into defaults: normal frame rate, no tab,
// right bar shown, no package.
const SectionRow* rowFor(const std::string& section) {
    static const std::map<std::string, SectionRow> rows = {
        {"intro", {nullptr, true, true, 0.2, Constants::INTRO_FILENAME}},
        {"city", {"city", true, false, 1, Constants::CITY_FILENAME}},
        {"paris", {"", true, false, 1, ""}},
        {"paris_zoom", {"", true, false, 1, ""}},
        {"boutique", {"", true, true, 1, ""}},
        {"dressing_room", {"dressing_room", true, false, 1, ""}},
        {"runway", {"runway", false, false, 1.8, ""}},
        {"my_boutique", {"my_boutique", true, false, 1, ""}},
        {"boutique_visit", {"", true, false, 1, ""}},
    };
    auto it = rows.find(section);
    return it == rows.end() ? nullptr : &it->second;
}

// The sections whose screen has a controller of its own.
bool hasController(const std::string& section) {
    // Used only to decide on trace lines. A section listed here may still lack a factory: Paris,
    // the boutique and the boutique visit have no built-in one below.
    return section == Constants::SECTION_CITY || section == Constants::SECTION_PARIS ||
           section == Constants::SECTION_BOUTIQUE || section == Constants::SECTION_DRESSING_ROOM ||
           section == Constants::SECTION_RUNWAY || section == Constants::SECTION_MY_BOUTIQUE ||
           section == Constants::SECTION_BOUTIQUE_VISIT;
}

// The controllers this build holds; Main::controllers may add or replace them.
Main::ControllerFactory builtInController(const std::string& section) {
    // Returns a way to fetch the controller, not the controller itself, so set_section() can ask
    // whether one exists without making it.
    if (section == Constants::SECTION_RUNWAY) return [] { return std::shared_ptr<ScreenController>(Runway::getInstance()); };
    if (section == Constants::SECTION_CITY)
        return [] { return std::shared_ptr<ScreenController>(CityNewYork::getInstance()); };
    if (section == Constants::SECTION_MY_BOUTIQUE)
        return [] { return std::shared_ptr<ScreenController>(ReDerezira::getInstance()); };
    if (section == Constants::SECTION_DRESSING_ROOM)
        return [] { return std::shared_ptr<ScreenController>(DressingRoom::getCurrentInstance()); };
    return nullptr;
}

// Only the address counts: it gives the relay an id of its own, the same for adding and removing.
// It must stay defined above kRelay.
const int kRelayOwner = 0;
const rt::ListenerId kRelay = rt::ListenerId::keyed(&kRelayOwner, "game event relay");

} // namespace

double Main::frameRateFor(const std::string& section) {
    const SectionRow* row = rowFor(section);
    // With a FRAME_RATE of 30, for example, the runway would run at 54 and the intro at 6.
    return Constants::FRAME_RATE * (row ? row->rateFactor : 1.0);
}

std::string Main::sectionPackage(const std::string& section) {
    const SectionRow* row = rowFor(section);
    return row ? row->package : std::string();
}

// Does not touch the screen controller: the old one stays until destroy_screen_controller(), and
// init_screen_controller() later reads the current_section set here.
void Main::set_section(const std::string& section, bool load) {
    Tracer::out("Main > set_section : " + section + (load ? "" : " (nothing loaded)"), false);
    // Copied before current_section is overwritten; the boutique tracking and the shopping tip
    // both need to know where the player came from.
    std::string previous = current_section;
    // A first visit's first shop, once per run.
    if (section == Constants::SECTION_BOUTIQUE && UserData::getInstance()->first_time_visit() &&
        !Tracker::first_time_boutique) {
        // Raised before the tracking call, so a later entry into the boutique in the same run is
        // not counted again.
        Tracker::first_time_boutique = true;
        Tracker::track_first_time(Tracker::BOUTIQUE_FROM_ + previous);
    }
    current_section = section;
    // There is no view until the shell is made at the hand-over; a section can still be entered,
    // but nothing is cleared or loaded.
    if (view) {
        view->removePopups();
        view->removeNotifications();
    }
    if (UserData::getInstance()->shopping_welcome && previous == Constants::SECTION_RUNWAY)
        Neighbours::call(Neighbours::get().displayTip, "the tip popups", std::string("shopping_tip"));
    auto* loop = rt::Loop::currentOrNull();
    // The normal rate applies while the bars are updated; the section's own rate follows after
    // them.
    if (loop) loop->setFrameRate(Constants::FRAME_RATE);
    const SectionRow* row = rowFor(section);
    auto& n = Neighbours::get();
    // A row with a null tab, the intro's, skips the call; an empty string, also used for an
    // unknown section, does call and selects none.
    if (!row || row->tab) Neighbours::call(n.selectLeftTab, "the left top bar", std::string(row ? row->tab : ""));
    // The intro and the boutique leave the right bar as it was, the runway hides it, and the
    // others show it.
    if (!row || !row->rightBarKept) Neighbours::call(n.rightMenu, "the right top bar", row ? row->rightBar : true);
    if (loop) loop->setFrameRate(frameRateFor(section));
    if (section == Constants::SECTION_CITY) {
        // Sets the city only on a manager that already exists, and makes none for it.
        if (auto cities = CityManager::existing()) cities->current_city = 1;
    }
    if (section == Constants::SECTION_PARIS || section == Constants::SECTION_PARIS_ZOOM)
        Neighbours::call(n.parisTrackVisit, "the Paris city");
    ContestantBar::getInstance().update_section();
    if (hasController(section) && !controllers.count(section) && !builtInController(section))
        Tracer::out("Main > set_section : the screen of \"" + section + "\" is not part of this build yet");
    std::string package = sectionPackage(section);
    // Only the intro and the city name a package. For other sections, or with load false, neither
    // the preloader nor a load is started.
    if (load && !package.empty() && view) {
        view->show_preloader();
        view->load_swf(Constants::SERVER_SWF + package + Constants::ART_EXTENSION);
    }
}

void Main::init_screen_controller() {
    ControllerFactory factory;
    // An entry in controllers wins over the built-in one even when its function is empty, which
    // leaves that section without a controller.
    if (auto it = controllers.find(current_section); it != controllers.end()) factory = it->second;
    else factory = builtInController(current_section);
    if (!factory) {
        if (hasController(current_section))
            Tracer::out("Main > init_screen_controller : no controller for \"" + current_section + "\" in this build");
        return;
    }
    auto controller = factory();
    // A factory may return nothing; screen_controller then keeps its earlier value.
    if (!controller) return;
    // Stored and wired to the relay before init(), so code run by init() finds the controller on
    // Main and events it sends already reach handle_game_event().
    screen_controller = controller;
    if (controller->dispatchesGameEvents()) {
        std::weak_ptr<Main> weak = std::static_pointer_cast<Main>(shared_from_this());
        controller->addEventListener(GameEvent::GAME_EVENT, kRelay, [weak](rt::Event& e) {
            if (auto m = weak.lock()) m->handle_game_event(e);
        });
    }
    if (controller->initialisedByMain()) controller->init();
}

void Main::destroy_screen_controller() {
    // This copy keeps the controller alive to the end of the function, even if something run by
    // destroy() clears the member. With none set, the call does nothing.
    auto controller = screen_controller;
    if (!controller) return;
    // The relay goes after destroy(), so the dressing room's last event
    // ("DRESSING_ROOM_DESTROY") still reaches the tip chain.
    if (controller->hasDestroy()) controller->destroy();
    if (controller->dispatchesGameEvents()) controller->removeEventListener(GameEvent::GAME_EVENT, kRelay);
    screen_controller.reset();
}

void Main::handle_game_event(rt::Event& e) {
    // An event of another type is still passed on, as a GameEvent with an empty code.
    auto* ge = dynamic_cast<GameEvent*>(&e);
    std::string code = ge ? ge->code : std::string();
    Tracer::out("Main > handle_game_event : " + code, false);
    // A copy: the same code and value.
    GameEvent relayed = ge ? *ge : GameEvent(code);
    // The copy is taken while the original is still being dispatched, so it carries that state
    // along; it is cleared so that Main can send the copy as a fresh event.
    relayed.resetDispatchState();
    dispatchEvent(relayed);
}

} // namespace game
