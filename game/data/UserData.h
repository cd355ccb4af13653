#pragma once
// The player's state for the whole run: profile, the shown and the server
// balances, closet, decor inventory, friends, A-List, team, boutique,
// albums, and the daily and first-time flags that decide which welcomes,
// tips and offers appear. Filled once at start-up from the start-up data
// by processStartupData, which also counts today's visits in the player's
// local store and withholds rewards that later drop as pellets.
//
// Every value of the start-up data is read loosely: a whole number from a
// number or a numeric text (anything else is 0), a truth value false for
// false, 0, null, an absent key and "" and true otherwise; a key of the
// wrong type gets the field's initial value. Nothing in the data can stop
// the processing: each step at most writes a trace line.
//
// What the processing hands to parts of the game that are built elsewhere
// (the page bridge, the tracked events, the message center, the shell's
// free-item button) goes through Hooks; a hook left empty is skipped with
// a trace line.
#include "game/data/Album.h"
#include "game/data/Decor.h"
#include "game/data/Friend.h"
#include "game/data/Item.h"
#include "rt/data/JsonValue.h"
#include "game/data/PurchasableObject.h"
#include "game/data/Team.h"
#include "game/data/UserBoutique.h"
#include "game/data/UserDecor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class UserData {
public:
    struct Hooks {
        std::function<void()> externalInit;                                          // init of External
        std::function<void()> setMyBoutiqueFlags;                                    // set_my_boutique_flags of Tracker
        std::function<void(const std::string& event, const std::string& target)> track; // track of Tracker
        std::function<void(const rt::JsonValue& messages)> setMessages;              // set_messages of MessageCenter
        std::function<void()> showFreeItemBtn;                                       // show_free_item_btn of the shell
        // The reward pellets: a ZuzadivIder pellet of `amount` at `scale`, a points pellet.
        std::function<void(std::int64_t amount, double scale)> makeCashPellet;
        std::function<void(std::int64_t points)> makePointsPellet;
        std::function<void()> playPelletDrop;                                        // the pellet sound
        // set_reward of the mini-level controller: mini level-ups and the points gained.
        std::function<void(std::int64_t miniLevelUps, std::int64_t points)> miniLevelReward;
        std::function<void()> userLeveled;                                           // user_leveled of Runway
        std::function<void()> updateShopLocks;                                       // the boutique directory's locks
        std::function<void()> checkUserBalances;                                     // the balance request
        std::function<void()> updateTeamIcon;                  // update_team_icon of the contestant bar
        std::function<void(const Album& album)> saveAlbum;     // save_album of the request client
        // The screens that hear of a bought item: the photo studio (is_open of
        // SnapshotController; purchased_bg) and the wardrobe panel
        // (current_instance of ModelUIController; style_item_purchased for a
        // premium style, closet_item_purchased for anything else).
        std::function<bool()> photoStudioOpen;
        std::function<void(const ItemPtr& item)> purchasedBg;
        std::function<bool()> wardrobePanelExists;
        std::function<void(std::int64_t itemId)> styleItemPurchased;
        std::function<void(const ItemPtr& item)> closetItemPurchased;
        // handle_decor_purchase of the boutique editor, in My Boutique.
        std::function<void(const std::shared_ptr<UserDecor>& piece)> decorPurchased;
        // handle_decor_gift and add_floor of the boutique editor, in My Boutique.
        std::function<void(const std::shared_ptr<UserDecor>& piece)> decorGift;
        std::function<void()> myBoutiqueAddFloor;
    };

    static std::shared_ptr<UserData> getInstance();
    // Plugs processStartupData in as the handler of the start-up data.
    static void install();
    static void resetForTests();

    // The start-up data have been handled and the game may open (the flag
    // start-up polls).
    bool bUserDataLoaded() const;

    std::string user_name;
    std::string first_name;
    std::int64_t uid = 0;
    std::string third_party_id;
    std::string ip_address;
    std::string country_code;
    std::int64_t level = 0;
    std::int64_t actual_level = 0;
    std::int64_t mini_level = 0;
    std::int64_t actual_mini_level = 0;
    std::int64_t points = 0;
    std::int64_t actual_points = 0;
    std::int64_t fcash = 0;
    std::int64_t actual_fcash = 0;
    std::int64_t vip_points = 0;
    std::int64_t week_votes = 0;
    std::int64_t day_votes = 0;
    // Nothing until the start-up data arrived.
    std::optional<std::vector<ItemPtr>> closet;
    std::optional<std::vector<FriendPtr>> friends;
    std::optional<std::vector<FriendPtr>> app_friends;
    std::optional<std::map<std::string, bool>> lookup_app_friends;
    std::optional<std::vector<FriendPtr>> non_app_friends;
    std::map<std::string, bool> a_list_ids;
    std::optional<std::vector<FriendPtr>> a_list;
    std::optional<std::vector<FriendPtr>> a_list_active_boutique;
    std::optional<Team> team;
    std::int64_t prev_team = 0;
    std::int64_t last_avatar_id = 0;
    bool has_boutique = false;
    bool has_active_boutique = false;
    std::int64_t boutique_earnings = 0;
    std::optional<std::vector<Album>> albums;
    // Album type -> album id, the start-up object itself; null when none.
    rt::JsonValue album_lookup;
    std::int64_t pending_fcash_reward = 0;
    std::int64_t pending_points_reward = 0;
    std::shared_ptr<PurchasableObject> pending_purchase;
    bool pending_points_purchase = false;
    std::int64_t visits = 0;
    std::int64_t visits_today = 0;
    std::int64_t three_day_reward_days = 1;
    bool didGetBestDressed = false;
    bool daily_free_request = false;
    bool daily_free_give = false;
    bool daily_gift_center = false;
    bool daily_sponsored_item = false;
    std::int64_t visited_city = 0;
    rt::JsonValue offline_data;
    std::int64_t offline_leveling_reward = 0;
    bool paris_welcome = false;
    bool leveling_welcome = false;
    bool shopping_welcome = false;
    bool show_tutorial_end = false;
    bool can_change_team = false;
    bool first_glamduel_won = false;
    bool new_to_glamduel = false;
    bool show_like_button = false;
    std::vector<std::string> a_lists_on;
    std::map<std::int64_t, DecorPtr> decor_inventory;
    // The player's own boutique layout; nothing until it was loaded.
    UserBoutiquePtr boutique;

    Hooks hooks;

    // Turns the start-up data object into the player's state (every step,
    // in order, in one pass).
    void processStartupData(const rt::JsonValue& o);
    // When the first screen shows: the shown balances on the right top bar,
    // then the level-up popup due at start (the welcome form for a
    // returning player whose level rose, or an offline level reward).
    void init();
    // On the second visit, with the shopping welcome still due: the
    // starting cash withheld at start-up drops as four pellets.
    void check_initial_fcash_drop();
    // --- balances ---
    // The server's balance report. The ZuzadivIder held back from the shown
    // balance (granted, not yet collected) is carried over; a level rise
    // since the previous report, mini level-ups and a pending reward are
    // held back too and drop as pellets.
    void checked_user_balances(std::int64_t p, std::int64_t l, std::int64_t c, std::int64_t m);
    // A collected pellet: the shown value rises, never above the server's.
    void add_cash(std::int64_t n);
    void add_points(std::int64_t n);
    // The first visit of the day opens the three-day reward; true then.
    bool check_show_3_day_reward();
    void show_best_dressed();
    // The popup key of a level reached.
    static std::string level_popup_key(std::int64_t level);

    // --- purchases ---
    // Keeps the article as the pending purchase and opens its buy popup, or
    // the Fast Pass offer when the player's level is too low (an owned item
    // opens the buy popup whatever its level).
    void buy_item(const ItemPtr& item);
    void buy_decor(const DecorPtr& decor);
    // The server sold `item`: it goes into the closet and the balances are
    // asked for. The item filed is the one the reply answered, whatever buy
    // popup opened since; the pending purchase is cleared when it is that item.
    // Then the screen that asked hears of it: the photo studio when it is
    // open; else, in a catalog shop, its dressing-room tip; else the wardrobe
    // panel when one exists.
    void do_item_purchase(const ItemPtr& item);
    void complete_decor_purchase(const DecorPtr& decor, std::int64_t userDecorId);
    // One owned instance more of the article (the one record kept per id); answers it.
    std::shared_ptr<UserDecor> add_to_decor_inventory(const DecorPtr& decor, std::int64_t userDecorId);
    // Appends an item not already there and files it in the dressing room.
    void add_to_closet(const ItemPtr& item);
    bool owns(const std::shared_ptr<PurchasableObject>& po) const;
    bool owns_id(std::int64_t id) const;
    bool owns_decor_id(std::int64_t id) const;
    void reward_free_item();
    // A decor gift accepted: one owned instance more (the pending purchase stays).
    void accept_decor_gift(const DecorPtr& decor, std::int64_t userDecorId);
    // The player's boutique layout has loaded: it is kept, and its decor
    // lookup becomes the decor inventory.
    void set_user_boutique(const UserBoutiquePtr& b);
    // Another boutique floor was bought: the boutique editor shows it in My
    // Boutique; elsewhere the loaded layout gets it.
    void do_boutique_floor_purchase();
    // The player's boutique thumbnail, fetched anew after every launch.
    std::string my_boutique_url() const;

    // The A-List roster: vip_points, a_list and a_list_ids, then the friend
    // split. Answers the new list.
    const std::vector<FriendPtr>& process_a_list_json(const rt::JsonValue& data);
    // app_friends, non_app_friends and lookup_app_friends from friends and
    // the A-List; nothing while either is missing.
    void split_friends();
    // The social network's friend objects become `friends` (elements that
    // are no objects are skipped); then the friend split. A list that is no
    // array leaves everything as it was.
    void process_friends(const rt::JsonValue& list);
    // Merges the contestant bar's entries into the A-Listers with their
    // user_id (keys naming no Friend field are ignored); adds no one.
    void update_a_list(const rt::JsonValue& entries);
    // Social-network friends first; among equals, the greater value of the
    // field `prop` ("points", "votes" or "looks"; another name compares
    // nothing) first; ties keep their order.
    void sort_a_list(const std::string& prop);
    bool check_a_list(const std::string& uid) const;
    // uid joins the A-List: marked, and put at the front of a loaded list
    // with only its id and name, unless the list holds that id already.
    void add_to_a_list(const std::string& uid, const std::string& name);
    // Unmarked, and its first entry leaves a loaded list.
    void remove_from_a_list(const std::string& uid);
    // The A-List invitation or reward of the sender uid was accepted this run.
    void accept_a_list(const std::string& uid);
    bool check_a_lists_on(const std::string& uid) const;
    // The A-Listers whose boutique is launched, in A-List order: worked out
    // on the first call made with the A-List loaded, then kept for the run.
    std::vector<FriendPtr> get_a_list_active_boutique();
    // The player's team; the contestant bar shows its icon.
    void update_team(const Team& t);
    // An album the social network made: kept, in the lookup by type, and on the server.
    void save_album(const std::string& type, const std::string& id);
    std::optional<std::string> get_album_id_for_type(const std::string& type) const;

    // visits = n; shopping_welcome = first_time_visit().
    void set_visits(std::int64_t n);
    // True while visits is at most FIRSTIE_VISIT_COUNT.
    bool first_time_visit() const;
    // At the change of day: clears the daily flags (not daily_gift_center).
    void refresh_daily_vars();

    // Today as the local store keeps it: year, month 1-12 and day joined by
    // "_", no leading zeros, from the loop's clock.
    static std::string todayText();

private:
    void check_level_up();
    void check_mini_level_up();
    // The highest level any balance report has carried: a report that
    // arrives late with an older, lower level does not make the next one's
    // level look like a new rise.
    std::int64_t highest_reported_level_ = 0;
    void cashPellet(std::int64_t amount, double scale);
    void pelletSound();
    void readTracks(const rt::JsonValue& tracks);
    void countTodaysVisit();
    void readStoredFlags();
    void runHook(const std::function<void()>& hook, const char* what);
    // The screen that asked for `item` hears it was bought (first match only).
    void tell_item_purchased(const ItemPtr& item);
    void sendTrack(const std::string& event, const std::string& target);
};

} // namespace game
