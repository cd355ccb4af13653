/*
 * Runs the welcome sequence after the message center closes, and shows queued intro popups once
 * another popup closes. Control passes from one closing event to the next: message center, then
 * the three-day reward if it opened, then the boutique welcome. Each handler takes its own
 * listener off before it shows anything, so one registration leads to one popup. The listeners
 * hold the handler weakly; slot() keeps it alive between events.
 */
#include "game/events/EventHandler.h"

#include "game/data/UserData.h"
#include "game/events/Tracker.h"
#include "game/main/MainViewController.h"
#include "game/ui/PopupIntro.h"
#include "game/user_boutique/ReDerezira.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

std::shared_ptr<EventHandler>& slot() {
    static std::shared_ptr<EventHandler> instance;
    return instance;
}

} // namespace

std::shared_ptr<EventHandler> EventHandler::getInstance() {
    auto& s = slot();
    if (!s) {
        s = std::make_shared<EventHandler>();
        // Called here and not from a constructor, because weak_from_this() is empty until a
        // shared_ptr owns the object. It runs once per instance, so a shell that appears later
        // does not start the chain.
        s->listenForMessageCenter();
    }
    return s;
}

void EventHandler::resetForTests() { slot().reset(); }

// --- the welcome chain ---

void EventHandler::listenForMessageCenter() {
    auto shell = MainViewController::getInstance();
    if (!shell) {
        Tracer::out("EventHandler : no screen shell; the welcome chain does not start");
        chain_ = Chain::Done;
        return;
    }
    std::weak_ptr<EventHandler> weak = weak_from_this();
    shell->addEventListener(MainViewController::CLOSED_MESSAGE_CENTER, weak, &EventHandler::closed_message_center);
}

void EventHandler::closed_message_center(rt::Event&) {
    auto shell = MainViewController::getInstance();
    if (shell) shell->removeEventListener(MainViewController::CLOSED_MESSAGE_CENTER, this,
                                          &EventHandler::closed_message_center);
    // The check stands first because it also opens the reward, with or without a shell. When it
    // answers false, or no shell can report the popup's closing, the welcome follows at once.
    if (!UserData::getInstance()->check_show_3_day_reward() || !shell) {
        welcome_boutique();
        return;
    }
    chain_ = Chain::WaitingForReward;
    std::weak_ptr<EventHandler> weak = weak_from_this();
    shell->addEventListener(MainViewController::CLOSED_POPUP, weak, &EventHandler::closed_reward);
}

void EventHandler::closed_reward(rt::Event&) {
    if (auto shell = MainViewController::getInstance())
        shell->removeEventListener(MainViewController::CLOSED_POPUP, this, &EventHandler::closed_reward);
    welcome_boutique();
}

void EventHandler::welcome_boutique() {
    chain_ = Chain::Done;
    // When this answers true the chain ends with both first-time flags untouched, so the boutique
    // welcome stays due.
    if (ReDerezira::getInstance()->check_show_welcome_back()) return;
    if (!Tracker::first_time_my_boutique_welcome) return;
    Tracker::first_time_my_boutique_welcome = false;
    // Cleared as well, since the popup below is the same MY_BOUTIQUE_START intro that the queued
    // tips show.
    Tracker::first_time_my_boutique_start = false;
    PopupIntro::getInstance()->display_popup(PopupIntro::MY_BOUTIQUE_START);
    Tracker::track(Tracker::CREATE, Tracker::FIRST_TIME_MY_BOUTIQUE);
}

// --- the queued tips ---

void EventHandler::queue_my_boutique_start() {
    auto shell = MainViewController::getInstance();
    if (!shell) return Tracer::out("EventHandler > queue_my_boutique_start : no screen shell");
    std::weak_ptr<EventHandler> weak = weak_from_this();
    // Whichever popup the shell next reports closed triggers the intro.
    shell->addEventListener(MainViewController::CLOSED_POPUP, weak, &EventHandler::my_boutique_start);
}

void EventHandler::my_boutique_start(rt::Event&) {
    if (auto shell = MainViewController::getInstance())
        shell->removeEventListener(MainViewController::CLOSED_POPUP, this, &EventHandler::my_boutique_start);
    Tracker::first_time_my_boutique_start = false;
    PopupIntro::getInstance()->display_popup(PopupIntro::MY_BOUTIQUE_START);
}

void EventHandler::queue_shopping_tip() {
    auto shell = MainViewController::getInstance();
    if (!shell) return Tracer::out("EventHandler > queue_shopping_tip : no screen shell");
    std::weak_ptr<EventHandler> weak = weak_from_this();
    shell->addEventListener(MainViewController::CLOSED_POPUP, weak, &EventHandler::shopping_tip);
}

void EventHandler::shopping_tip(rt::Event&) {
    if (auto shell = MainViewController::getInstance())
        shell->removeEventListener(MainViewController::CLOSED_POPUP, this, &EventHandler::shopping_tip);
    PopupIntro::getInstance()->display_popup(PopupIntro::SHOPPING_TIP);
}

void EventHandler::queue_my_boutique_start_after_shopping() {
    std::weak_ptr<EventHandler> weak = weak_from_this();
    // Listens to PopupIntro itself, not to the shell, so an intro popup's closing is the trigger.
    PopupIntro::getInstance()->addEventListener(PopupIntro::CLOSED_POPUP, weak,
                                                &EventHandler::my_boutique_start_after_shopping);
}

void EventHandler::my_boutique_start_after_shopping(rt::Event&) {
    // Must come before display_popup: the intro opened below would otherwise trigger this handler
    // again on closing.
    PopupIntro::getInstance()->removeEventListener(PopupIntro::CLOSED_POPUP, this,
                                                   &EventHandler::my_boutique_start_after_shopping);
    Tracker::first_time_my_boutique_start = false;
    PopupIntro::getInstance()->display_popup(PopupIntro::MY_BOUTIQUE_START);
}

} // namespace game
