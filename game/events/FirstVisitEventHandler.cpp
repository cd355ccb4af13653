/*
 * Leads a new player through the dressing room with one small state machine. getInstance makes the
 * handler and registers it with the shell and with Main; from then on game_event compares each
 * relayed code with what step_ waits for. A match changes the tips and, except when the closet is
 * shown again during Contest, moves step_ on, even if there is no room to show the tips in. Clips
 * are looked up by name in the current room each time, so no room is kept between events.
 */
#include "game/events/FirstVisitEventHandler.h"

#include "game/avatar/DressingRoom.h"
#include "rt/display/MovieClip.h"
#include "game/events/GameEvent.h"
#include "game/events/Tracker.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/ui/PopupIntro.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

#include <initializer_list>

namespace game {

namespace {

std::shared_ptr<FirstVisitEventHandler>& slot() {
    static std::shared_ptr<FirstVisitEventHandler> instance;
    return instance;
}

// The clips of the dressing room now in use; nothing when there is none.
std::shared_ptr<rt::MovieClip> roomView() {
    auto room = DressingRoom::getCurrentInstance();
    return room ? room->view : nullptr;
}

// A name the room's view does not have is skipped. Without a room only a trace line is written and
// the caller still goes on to its next step.
void showOnTop(std::initializer_list<const char*> names) {
    auto view = roomView();
    if (!view) return Tracer::out("FirstVisitEventHandler : no dressing room to show its tips in");
    for (const char* name : names)
        if (auto tip = view->getChildByName(name)) {
            tip->setVisible(true);
            view->addChild(tip);
        }
}

// Silent without a room, unlike showOnTop, because there is then nothing left to hide.
void hide(std::initializer_list<const char*> names) {
    auto view = roomView();
    if (!view) return;
    for (const char* name : names)
        if (auto tip = view->getChildByName(name)) tip->setVisible(false);
}

} // namespace

std::shared_ptr<FirstVisitEventHandler> FirstVisitEventHandler::getInstance() {
    auto& s = slot();
    if (!s) {
        // The object must belong to the shared_ptr before listen() runs: inside the constructor
        // weak_from_this() would still be empty and the listeners would have no handler to reach.
        s = std::make_shared<FirstVisitEventHandler>();
        s->listen();
    }
    return s;
}

void FirstVisitEventHandler::resetForTests() { slot().reset(); }

void FirstVisitEventHandler::listen_interaction(rt::EventDispatcher& dispatcher, const std::string& type,
                                                rt::ListenerId id, rt::Listener handler) {
    dispatcher.addEventListener(type, std::move(id), std::move(handler));
}

void FirstVisitEventHandler::remove_listener(rt::EventDispatcher& dispatcher, const std::string& type,
                                             const rt::ListenerId& id) {
    dispatcher.removeEventListener(type, id);
}

void FirstVisitEventHandler::listen() {
    std::weak_ptr<FirstVisitEventHandler> weak = weak_from_this();
    // Without a shell only the welcome is lost; the wait for game events below starts all the
    // same.
    if (auto shell = MainViewController::getInstance())
        shell->addEventListener(MainViewController::FIRST_SCREEN_READY, weak, &FirstVisitEventHandler::first_screen_ready);
    else Tracer::out("FirstVisitEventHandler : no screen shell to wait for the first screen");
    Main::getInstance()->addEventListener(GameEvent::GAME_EVENT, weak, &FirstVisitEventHandler::game_event);
}

void FirstVisitEventHandler::first_screen_ready(rt::Event&) {
    // Taken off before the welcome shows, so a later FIRST_SCREEN_READY does not show it again.
    if (auto shell = MainViewController::getInstance())
        shell->removeEventListener(MainViewController::FIRST_SCREEN_READY, this,
                                   &FirstVisitEventHandler::first_screen_ready);
    welcomeShown_ = true;
    PopupIntro::getInstance()->display_popup(PopupIntro::WELCOME1);
}

void FirstVisitEventHandler::game_event(rt::Event& e) {
    auto* ge = dynamic_cast<GameEvent*>(&e);
    if (!ge) return;
    const std::string& code = ge->code;
    // Early codes are not remembered: an item put on while step_ is Closet is ignored, and one
    // must be put on after the closet has been shown.
    switch (step_) {
    case Step::Closet:
        if (code != GameEvent::DRESSING_ROOM_DISPLAY_CLOSET) return;
        Tracker::track_first_time(Tracker::OPEN_CLOSET);
        showOnTop({"tip1"});
        // Undone by show_enter_look() in the FirstItem step, which acts on whichever room is
        // current by then.
        if (auto room = DressingRoom::getCurrentInstance()) room->hide_enter_look();
        if (auto popups = Pop_Up::getInstance(); !popups->loaded()) popups->load_popups();
        step_ = Step::FirstItem;
        return;
    case Step::FirstItem:
        if (code != GameEvent::DRESSING_ROOM_ADD_ITEM) return;
        hide({"tip1"});
        showOnTop({"tip2", "makeup_tip"});
        if (auto room = DressingRoom::getCurrentInstance()) room->show_enter_look();
        step_ = Step::Makeup;
        return;
    case Step::Makeup:
        if (code != GameEvent::DRESSING_ROOM_DISPLAY_MAKEUP) return;
        Tracker::track_first_time(Tracker::OPEN_HAIR_MAKEUP);
        hide({"tip2", "makeup_tip"});
        showOnTop({"tip3", "enter_contest_tip"});
        step_ = Step::Contest;
        return;
    case Step::Contest:
        // step_ stays at Contest and enter_contest_tip is left alone, so this may happen
        // repeatedly before the chain ends.
        if (code == GameEvent::DRESSING_ROOM_DISPLAY_CLOSET) {
            hide({"tip3"});
            return;
        }
        if (code != GameEvent::DRESSING_ROOM_ENTERED_CONTEST && code != GameEvent::DRESSING_ROOM_DESTROY) return;
        Main::getInstance()->removeEventListener(GameEvent::GAME_EVENT, this, &FirstVisitEventHandler::game_event);
        hide({"tip3", "enter_contest_tip"});
        step_ = Step::Done;
        return;
    case Step::Done:
        return;
    }
}

} // namespace game
