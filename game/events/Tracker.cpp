/*
 * Passes tracked events to the DataManager and gives access by name to the static flags declared
 * in the class. The two halves do not touch each other: sending neither reads nor sets a flag, so
 * keeping an event to once per run is up to the caller. The flag functions work through pointers
 * to the statics, so a write through them is seen at once by code that reads the flag directly.
 */
#include "game/events/Tracker.h"

#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/util/Tracer.h"

namespace game {

// Without a DataManager the event is dropped after the trace line; it is not kept for later.
void Tracker::track(const std::string& event, const std::string& target) {
    auto dm = DataManager::getInstance();
    if (!dm) {
        Tracer::out("Tracker > track : no request client for " + event);
        return;
    }
    dm->track_game_event(event, target);
}

// Sends on every call during a first visit, with no check for repeats. The first-visit tip chain
// gets one event per step because its step has moved on by the next code.
void Tracker::track_first_time(const std::string& event) {
    if (UserData::getInstance()->first_time_visit()) track(event, FIRST_TIME);
}

// The map is built anew on each call, but its pointers lead to static members and stay valid for
// the whole run. A new flag needs an entry here too, or resetForTests will leave it as it was.
std::map<std::string, bool*> Tracker::flags() {
    return {
        {"first_time_boutique", &first_time_boutique},
        {"first_time_buy_item", &first_time_buy_item},
        {"first_time_vote", &first_time_vote},
        {"first_time_catalog", &first_time_catalog},
        {"first_time_add_more_items", &first_time_add_more_items},
        {"first_time_enter_look", &first_time_enter_look},
        {"first_time_shopping_welcome", &first_time_shopping_welcome},
        {"first_time_tutorial_end", &first_time_tutorial_end},
        {"first_time_my_boutique_welcome", &first_time_my_boutique_welcome},
        {"first_time_my_boutique_start", &first_time_my_boutique_start},
        {"first_time_my_boutique_closet", &first_time_my_boutique_closet},
        {"first_time_my_boutique_decor_browser_interaction", &first_time_my_boutique_decor_browser_interaction},
        {"first_time_my_boutique_click_decor", &first_time_my_boutique_click_decor},
        {"first_time_my_boutique_click_wall_floor", &first_time_my_boutique_click_wall_floor},
        {"first_time_my_boutique_buy_decor", &first_time_my_boutique_buy_decor},
        {"first_time_my_boutique_buy_wall_floor", &first_time_my_boutique_buy_wall_floor},
        {"first_time_my_boutique_place_decor", &first_time_my_boutique_place_decor},
        {"first_time_my_boutique_launch", &first_time_my_boutique_launch},
        {"first_time_my_boutique_session", &first_time_my_boutique_session},
        {"first_time_my_boutique_model_init", &first_time_my_boutique_model_init},
        {"shown_my_boutique_welcome_back", &shown_my_boutique_welcome_back},
        {"deleted_message_daily_free_item", &deleted_message_daily_free_item},
        {"deleted_message_join_team", &deleted_message_join_team},
        {"deleted_message_boutique", &deleted_message_boutique},
        {"deleted_message_fashion_earnings", &deleted_message_fashion_earnings},
    };
}

// Only raises flags. first_time_boutique and shown_my_boutique_welcome_back have similar names but
// are not part of this set.
void Tracker::set_my_boutique_flags() {
    for (bool* f : {&first_time_my_boutique_welcome, &first_time_my_boutique_start, &first_time_my_boutique_closet,
                    &first_time_my_boutique_decor_browser_interaction, &first_time_my_boutique_click_decor,
                    &first_time_my_boutique_click_wall_floor, &first_time_my_boutique_buy_decor,
                    &first_time_my_boutique_buy_wall_floor, &first_time_my_boutique_place_decor,
                    &first_time_my_boutique_launch, &first_time_my_boutique_session,
                    &first_time_my_boutique_model_init})
        *f = true;
}

void Tracker::resetForTests() {
    // The temporary map lives until the loop ends, and each write lands on the real flag, not on a
    // copy.
    for (auto& [name, flag] : flags()) *flag = false;
}

} // namespace game
