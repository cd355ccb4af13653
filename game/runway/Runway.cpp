/*
 * Takes the runway screen from opening to closing. load sets the mode and section and asks for the
 * art, and loaded_runway keeps the clip and gives it to the shell. init starts the music and hangs
 * four clocks on GameTimer, then goes straight to the glamduel when the mode is
 * FROM_DRESSING_ROOM. destroy undoes this and also ends the duel controller's visit. The mode is
 * shared state: the duel and the look lists use it to tell whether a reply is still wanted.
 */
#include "game/runway/Runway.h"

#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/runway/GlamduelController.h"
#include "game/sound/BackGroundMusic.h"
#include "game/util/GameTimer.h"

namespace game {

namespace {

std::shared_ptr<Runway>& slot() {
    static std::shared_ptr<Runway> instance;
    return instance;
}

struct Clock {
    const char* key;
    const char* field;
    bool weekly;
};
// Each path is looked up in the runway clip by name, so it must be spelled as the clip spells it;
// showClock passes over a field it does not find.
constexpr Clock kClocks[Runway::CLOCKS] = {
    {"runway clock: welcome daily", "welcome_mc.timer.timer_txt", false},
    {"runway clock: welcome weekly", "welcome_mc.timer_week.timer_txt", true},
    {"runway clock: challenge daily", "challange_mc.timer.timer_txt", false},
    {"runway clock: challenge weekly", "challange_mc.timer_week.timer_txt", true},
};

// Built from the runway's address and the clock's key, so destroy can name exactly the listener
// that init added without storing it.
rt::ListenerId clockId(const Runway* r, int i) { return rt::ListenerId::keyed(r, kClocks[i].key); }

} // namespace

std::shared_ptr<Runway> Runway::getInstance() {
    auto& s = slot();
    if (!s) {
        s = std::make_shared<Runway>();
        GlamduelController::getInstance();
    }
    return s;
}

void Runway::resetForTests() {
    // destroy runs first, while the object still exists, to take its clock listeners off the
    // timer.
    if (auto& s = slot()) s->destroy();
    slot().reset();
}

void Runway::load(int newMode) {
    // The default of -1 keeps the mode already set.
    if (newMode > -1) mode = newMode;
    auto main = Main::getInstance();
    main->set_section(Constants::SECTION_RUNWAY);
    if (!main->view) return;
    std::weak_ptr<Runway> weak = weak_from_this();
    main->view->load_asset(Constants::RUNWAY_FILENAME, [weak](const std::shared_ptr<rt::MovieClip>& clip,
                                                               const std::string& url) {
        if (auto r = weak.lock()) r->loaded_runway(clip, url);
    });
}

void Runway::loaded_runway(const std::shared_ptr<rt::MovieClip>& clip, const std::string&) {
    runway = clip;
    if (auto view = MainViewController::getInstance()) view->swap_swf(clip);
}

void Runway::init() {
    auto main = Main::getInstance();
    if (auto splash = main->art("mc_splash"); splash && splash->visible()) splash->setVisible(false);
    BackGroundMusic::getInstance().set_music(Constants::RUNWAY_MUSIC, Constants::RUNWAY_DURATION);
    auto& timer = GameTimer::getInstance();
    std::weak_ptr<Runway> weak = weak_from_this();
    for (int i = 0; i < CLOCKS; ++i) {
        timer.addEventListener(GameTimer::TIMER, clockId(this, i), [weak, i](rt::Event&) {
            if (auto r = weak.lock()) r->showClock(i);
        });
        // Written once straight away, so the field need not wait for the next tick.
        showClock(i);
    }
    if (mode == FROM_DRESSING_ROOM) load_glamduel();
}

void Runway::load_glamduel() {
    // Must come before get_glamduel: GlamduelController drops replies, failures included, unless
    // the mode is GLAMDUEL.
    mode = GLAMDUEL;
    auto& glamduel = GlamduelController::getInstance();
    if (runway) {
        for (const char* panel : {"welcome_mc", "ui"})
            if (auto p = runway->getChildByName(panel)) p->setVisible(false);
        if (auto panel = runway->child<rt::MovieClip>("glamduel_ui"); panel && glamduel.ui != panel)
            glamduel.init_ui(panel);
    }
    if (auto view = MainViewController::getInstance()) view->show_preloader();
    glamduel.show_ui();
    glamduel.get_glamduel();
}

void Runway::showClock(int which) {
    if (!runway) return;
    auto field = std::dynamic_pointer_cast<rt::TextField>(runway->getChildByPath(kClocks[which].field));
    if (!field) return;
    if (kClocks[which].weekly) {
        field->setText(GameTimer::getInstance().weekTime);
    } else if (auto& daily = Neighbours::get().dailyCountdownText) {
        field->setText(daily());
    }
}

bool Runway::clocksRunning() const {
    return GameTimer::getInstance().listenerCount(GameTimer::TIMER) > 0;
}

void Runway::destroy() {
    // No look list and no duel belongs to mode -1, so replies that arrive after this are ignored
    // by their mode checks.
    mode = -1;
    // Every clock stops: none may write into the runway clip once it is gone.
    auto& timer = GameTimer::getInstance();
    for (int i = 0; i < CLOCKS; ++i) timer.removeEventListener(GameTimer::TIMER, clockId(this, i));
    GlamduelController::getInstance().destroy();
    runway.reset();
}

} // namespace game
