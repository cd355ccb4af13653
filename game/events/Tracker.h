#pragma once
// Tracked events and the per-run flags. A tracked event is an event name and
// an optional target that the game server counts per player; the counts come
// back with the start-up data and decide the one-time flows across visits.
// The flags remember, for the rest of the run, what has already been shown
// or tracked; every one starts false and none is stored on the device.
#include <map>
#include <string>

namespace game {

class Tracker {
public:
    // --- events ---
    static inline const std::string FIRST_TIME = "first_time";
    static inline const std::string FIRST_TIME_MY_BOUTIQUE = "first_time_my_boutique";
    static inline const std::string GLAMDUEL = "glamduel";
    static inline const std::string STARTUP = "startup";
    static inline const std::string PLAY_GAME = "play_game";
    static inline const std::string INTRO_COMPLETE = "intro_complete";
    static inline const std::string BOUTIQUE_FROM_ = "boutique_from_";
    static inline const std::string OPEN_CLOSET = "open_closet";
    static inline const std::string OPEN_HAIR_MAKEUP = "open_hair_makeup";
    static inline const std::string ADD_MORE_ITEMS = "add_more_items";
    static inline const std::string ENTER_CONTEST = "enter_contest";
    static inline const std::string BUY_ITEM = "buy_item";
    static inline const std::string VOTE = "vote";
    static inline const std::string OKAY = "okay";
    static inline const std::string GET_DRESSED = "get_dressed";
    static inline const std::string TUTORIAL_END = "tutorial_end";
    static inline const std::string SHOPPING_WELCOME = "shopping_welcome";
    static inline const std::string CREATE = "create";
    static inline const std::string CLICK_DRESS = "click_dress";
    static inline const std::string CLICK_DECORATE = "click_decorate";
    static inline const std::string CLICK_DECOR = "click_decor";
    static inline const std::string CLICK_WALL_FLOOR = "click_wall_floor";
    static inline const std::string PURCHASE_DECOR = "purchase_decor";
    static inline const std::string PURCHASE_WALL_FLOOR = "purchase_wall_floor";
    static inline const std::string PLACE_DECOR = "place_decor";
    static inline const std::string LAUNCH = "launch";
    static inline const std::string VISIT = "visit";
    static inline const std::string WIN = "win";
    static inline const std::string OPEN_GIFT_CENTER = "open_gift_center";

    // --- per-run flags ---
    static inline bool first_time_boutique = false;
    static inline bool first_time_buy_item = false;
    static inline bool first_time_vote = false;
    static inline bool first_time_catalog = false;
    static inline bool first_time_add_more_items = false;
    static inline bool first_time_enter_look = false;
    static inline bool first_time_shopping_welcome = false;
    static inline bool first_time_tutorial_end = false;
    static inline bool first_time_my_boutique_welcome = false;
    static inline bool first_time_my_boutique_start = false;
    static inline bool first_time_my_boutique_closet = false;
    static inline bool first_time_my_boutique_decor_browser_interaction = false;
    static inline bool first_time_my_boutique_click_decor = false;
    static inline bool first_time_my_boutique_click_wall_floor = false;
    static inline bool first_time_my_boutique_buy_decor = false;
    static inline bool first_time_my_boutique_buy_wall_floor = false;
    static inline bool first_time_my_boutique_place_decor = false;
    static inline bool first_time_my_boutique_launch = false;
    static inline bool first_time_my_boutique_session = false;
    static inline bool first_time_my_boutique_model_init = false;
    static inline bool shown_my_boutique_welcome_back = false;
    static inline bool deleted_message_daily_free_item = false;
    static inline bool deleted_message_join_team = false;
    static inline bool deleted_message_boutique = false;
    static inline bool deleted_message_fashion_earnings = false;

    // Sends the tracked event (no target field for an empty target).
    static void track(const std::string& event, const std::string& target = "");
    // On a first visit only: track(event, "first_time").
    static void track_first_time(const std::string& event);
    // Raises the twelve flags whose names begin with first_time_my_boutique_.
    static void set_my_boutique_flags();

    // Every flag by name (for the start-up data, the message center and tests).
    static std::map<std::string, bool*> flags();
    static void resetForTests();
};

} // namespace game
