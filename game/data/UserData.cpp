/*
 * Holds the player's session state and keeps two versions of each balance: the server's
 * (actual_fcash, actual_points, actual_level) and the one on screen. Start-up data fill both; from
 * then on checked_user_balances takes in the server's totals and holds rewards back from the shown
 * cash, and add_cash and add_points let the shown values catch up without passing the server's.
 * Purchases go through pending_purchase into the closet or the decor inventory, and the A-List is
 * matched against the friends once both are there. Interface work leaves through hooks, which may
 * be unset.
 */
#include "game/data/UserData.h"

#include "game/events/Tracker.h"
#include "game/ui/Pop_Up.h"
#include "game/ui/TopMenu_right.h"

#include "game/avatar/DressingRoom.h"
#include "game/main/HandOver.h"
#include "game/main/Main.h"
#include "rt/core/Loop.h"
#include "game/data/ClosetReader.h"
#include "game/data/CookieManager.h"
#include "game/data/DataManager.h"
#include "game/data/LooseRead.h"
#include "game/data/StartupData.h"
#include "game/data/Styles.h"
#include "game/main/Constants.h"
#include "game/user_boutique/CleanupController.h"
#include "game/util/Tracer.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The slot is a static inside the function, so it is created on first use; getInstance and
// resetForTests both work on this one pointer.
std::shared_ptr<UserData>& instanceSlot() {
    static std::shared_ptr<UserData> instance;
    return instance;
}

// A stored value as a whole number, read loosely and held within the
// amounts' bound; nothing when not stored.
std::optional<std::int64_t> storedInt(const std::optional<rt::StoreValue>& v) {
    // Nothing stored stays distinct from a stored 0, so callers pick their own default with
    // value_or.
    if (!v) return std::nullopt;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return loose::amount(*i);
    // An infinite or not-a-number value becomes 0 before any conversion to a whole number is
    // tried.
    if (auto* d = std::get_if<double>(&*v)) return std::isfinite(*d) ? loose::amount(rt::JsonValue(*d)) : 0;
    if (auto* b = std::get_if<bool>(&*v)) return *b ? 1 : 0;
    return loose::amount(loose::intOfText(std::get<std::string>(*v)));
}

// A stored value as a truth value: false, 0, "" and nothing are false.
bool storedTruth(const std::optional<rt::StoreValue>& v) {
    if (!v) return false;
    if (auto* b = std::get_if<bool>(&*v)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return *i != 0;
    if (auto* d = std::get_if<double>(&*v)) return *d != 0 && !std::isnan(*d);
    return !std::get<std::string>(*v).empty();
}

// receivedReward counts as "not received" for false, 0, "0" and "" only.
bool notReceived(const rt::JsonValue& v) {
    // Null and absent values match none of these cases and so count as received: a reply without
    // the key holds no reward back.
    if (v.isBool()) return !v.boolean();
    if (v.isNumber()) return v.number() == 0;
    if (v.isString()) return v.string().empty() || v.string() == "0";
    return false;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

std::shared_ptr<UserData> UserData::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        // The slot is filled before the hooks are plugged, so a getInstance call made while
        // plugging would find this object instead of creating a second one.
        slot = std::make_shared<UserData>();
        HandOver::plug(slot->hooks);
    }
    return slot;
}

void UserData::install() {
    // The instance is looked up when data arrive rather than captured here, so the processor also
    // reaches an instance created after a reset.
    StartupData::getInstance().setProcessor([](const rt::JsonValue& data) { getInstance()->processStartupData(data); });
}

// Only the slot lets go; other holders keep the old object alive, and the next getInstance makes a
// new one with its hooks plugged again.
void UserData::resetForTests() { instanceSlot().reset(); }

bool UserData::bUserDataLoaded() const { return StartupData::getInstance().bUserDataLoaded; }

// Calling an empty std::function throws, so an unset hook leaves a trace line instead.
void UserData::runHook(const std::function<void()>& hook, const char* what) {
    if (hook) hook();
    else Tracer::out(std::string("UserData > ") + what + " is not part of this build yet");
}

void UserData::sendTrack(const std::string& event, const std::string& target) {
    if (hooks.track) hooks.track(event, target);
    else Tracer::out("UserData > tracked event " + event + "/" + target + " has no tracker in this build yet");
}

// This is only the first word on shopping_welcome: during start-up, readTracks and readStoredFlags
// run later and may override it.
void UserData::set_visits(std::int64_t n) {
    visits = n;
    shopping_welcome = first_time_visit();
}

bool UserData::first_time_visit() const { return visits <= Constants::FIRSTIE_VISIT_COUNT; }

void UserData::refresh_daily_vars() {
    didGetBestDressed = false;
    daily_free_request = false;
    daily_free_give = false;
    daily_sponsored_item = false;
    runHook(hooks.showFreeItemBtn, "the shell's free-item button");
    // Entries and votes bought over yesterday's limits are not bought today.
    if (auto dm = DataManager::getInstance()) dm->refresh_daily_buy_flags();
}

std::string UserData::todayText() {
    auto* loop = rt::Loop::currentOrNull();
    rt::LocalDate d = loop ? loop->clock().localDate() : rt::localDateOf(0);
    // The clock's month counts from 0, hence the + 1. Nothing is padded, so month 0 and day 5 end
    // in "_1_5"; countTodaysVisit compares this text for equality only.
    return std::to_string(d.year) + "_" + std::to_string(d.month + 1) + "_" + std::to_string(d.date);
}

// The order of the steps matters. Visits and balances come before the tracked events, which test
// them; today's visit is counted before the three-day reward, which needs visits_today; and the
// stored flags are read before the last step, which depends on the final shopping_welcome.
void UserData::processStartupData(const rt::JsonValue& o) {
    if (!o.isObject()) Tracer::out("UserData > processStartupData : the start-up data are not an object");
    // 1. Profile.
    user_name = loose::text(o["name"]);
    first_name = loose::text(o["first_name"]);
    uid = o["id"].asInt();
    StartupData::getInstance().bUserDataLoaded = true;
    ip_address = loose::text(o["ip_address"]);
    third_party_id = loose::text(o["third_party_id"]);
    country_code = loose::text(o["country"]);
    runHook(hooks.externalInit, "the page bridge");
    // 2. Balances: the shown balance equals the server's for now.
    // Amounts are held within a bound that keeps the game's arithmetic on them safe.
    level = actual_level = highest_reported_level_ = loose::amount(o["level"]);
    mini_level = actual_mini_level = loose::amount(o["mini_level"]);
    points = actual_points = loose::amount(o["points"]);
    // From here on, a subtraction from fcash alone opens a gap to actual_fcash. That gap is money
    // granted but not yet shown, and checked_user_balances carries it over to later totals.
    fcash = actual_fcash = loose::amount(o["coins"]);
    // 3.
    vip_points = loose::amount(o["vip_points"]);
    week_votes = loose::amount(o["votes"]);
    day_votes = loose::amount(o["dayVotes"]);
    // 4.
    set_visits(loose::amount(o["visits"]));
    // 5. The my-boutique tutorial is due without a boutique and on every second visit.
    has_boutique = o["hasBoutique"].truthy();
    if (!has_boutique || visits == 2) runHook(hooks.setMyBoutiqueFlags, "the my-boutique first-time flags");
    // 6.
    has_active_boutique = o["hasActiveBoutique"].equalsOne();
    boutique_earnings = loose::amount(o["boutiqueEarnings"]);
    // 7. Team.
    std::int64_t teamId = o["team"].asInt();
    // Cleared first, so that a zero or unknown team id does not leave the team of an earlier run
    // in place.
    team.reset();
    if (teamId != 0) {
        auto dm = DataManager::getInstance();
        const Team* found = dm ? dm->get_team_by_id(teamId) : nullptr;
        if (found) team = *found;
        else Tracer::out("UserData > processStartupData : team " + std::to_string(teamId) + " is not in the team list");
    } else {
        Tracer::out("UserData > processStartupData : no team");
    }
    // 8.
    can_change_team = o["canChangeTeam"].truthy();
    prev_team = o["prev_team"].asInt();
    // 9.
    show_like_button = !o["like_button_shown"].equalsOne();
    // 10. Albums.
    albums = std::vector<Album>();
    album_lookup = rt::JsonValue();
    if (o["albums"].isObject()) {
        album_lookup = o["albums"];
        for (const auto& [type, id] : o["albums"].members()) albums->emplace_back(type, loose::text(id));
    }
    // 11.
    CleanupController::total_jewels() -= loose::amount(o["cleanupRewards"]);
    // 12. Closet.
    closet = std::vector<ItemPtr>();
    if (o.has("closet")) {
        // This default is the reason traced when the value is no string, since the reader is not
        // called then.
        std::string why = "not a text";
        std::optional<std::vector<ItemPtr>> items =
            o["closet"].isString() ? ClosetReader::read(o["closet"].string(), &why) : std::nullopt;
        if (!items) {
            Tracer::out("UserData > processStartupData : the closet is not a JSON list: " + why);
        } else {
            closet = std::move(*items);
            DressingRoom::sort_closet(*closet);
        }
    }
    // 13. Saved look.
    const rt::JsonValue& look = o["defaultAvatar"];
    // A missing or empty look leaves the dressing room's current defaults untouched.
    if (look["items"].isArray() && look["items"].size() > 0) {
        std::vector<ItemPtr> clothing, leashes;
        ItemPtr pet;
        for (const auto& entry : look["items"].elements()) {
            auto item = std::make_shared<Item>();
            // An entry that cannot be parsed is skipped and the rest of the look still counts. If
            // several pets are listed, the last one is kept.
            if (!item->parseServerItem(entry)) continue;
            if (item->category == "pet_models") pet = item;
            else if (item->category == "leashes") leashes.push_back(item);
            else clothing.push_back(item);
        }
        const rt::JsonValue& style = look["style"];
        auto styles = Styles::parse_style_string(style.isString() ? std::optional<std::string>(style.string())
                                                                  : std::nullopt);
        DressingRoom::set_user_defaults(std::move(clothing), std::move(styles), std::move(pet), std::move(leashes));
    }
    // 14. Tracked events.
    readTracks(o["tracks"]);
    // 15. Today's visits.
    countTodaysVisit();
    // 16. Three-day reward.
    const rt::JsonValue& reward = o["multiDayReward"];
    if (reward.isObject()) {
        three_day_reward_days = loose::amount(reward["consecutiveDays"]);
        // Only the first visit of the day holds the reward back; on a later visit that day
        // visits_today is 2 or more and the full balance shows.
        if (three_day_reward_days == 3 && notReceived(reward["receivedReward"]) && visits_today == 1)
            fcash -= Constants::THREE_DAY_REWARD;
    }
    // 17.
    offline_data = o.has("offline") ? o["offline"] : rt::JsonValue();
    // 18. Messages (not on the first visit).
    if (!first_time_visit()) {
        if (hooks.setMessages) hooks.setMessages(o["messages"]);
        else Tracer::out("UserData > the message center is not part of this build yet");
    }
    // 19. Stored flags.
    readStoredFlags();
    // 20. Starting cash comes back as pellets.
    if (first_time_visit() || shopping_welcome) fcash -= Constants::STARTING_CASH;
}

void UserData::readTracks(const rt::JsonValue& tracks) {
    // The first matching branch takes the entry. An event with no entry leaves its flag as it was,
    // so shopping_welcome then keeps the value from set_visits.
    for (const auto& entry : tracks.elements()) {
        std::string event = loose::text(entry["event"]);
        std::string target = loose::text(entry["target"]);
        std::int64_t count = loose::amount(entry["count"]);
        if (event == "visit" && target == "paris") {
            paris_welcome = count < 3;
        } else if (contains(event, "request_free_item") && count > 0) {
            daily_free_request = true;
        } else if (contains(event, "give_free_item") && count > 0) {
            daily_free_give = true;
        } else if (contains(event, "open_gift_center") && count > 0) {
            daily_gift_center = true;
        } else if (event == "shopping_welcome" && target == "first_time") {
            shopping_welcome = count == 0;
            // The welcome ends after the second visit, or once the server's balance is below the
            // starting cash, which could then no longer be held back in full. With visits at 3 and
            // a count of 0, the flag turns true above and false here.
            if (visits > 2 || actual_fcash < Constants::STARTING_CASH) {
                shopping_welcome = false;
                sendTrack("shopping_welcome", "first_time");
            }
        } else if (event == "tutorial_end" && target == "first_time") {
            show_tutorial_end = count == 0;
            if (visits > 2) {
                show_tutorial_end = false;
                sendTrack("tutorial_end", "first_time");
            }
        } else if (event == "win" && target == "glamduel") {
            first_glamduel_won = count > 0;
        } else if (event == "visit" && target == "glamduel") {
            new_to_glamduel = count < 3;
        }
    }
}

void UserData::countTodaysVisit() {
    CookieManager::init();
    std::string today = todayText();
    auto last = CookieManager::getValue(CookieManager::LAST_VISIT);
    auto* lastText = last ? std::get_if<std::string>(&*last) : nullptr;
    // A missing value, one that is not text, or another day's text all start the count again at 1.
    // On the same day a stored 2 gives 3.
    if (!lastText || *lastText != today) {
        CookieManager::saveValue(CookieManager::LAST_VISIT, today);
        visits_today = 1;
    } else {
        visits_today = storedInt(CookieManager::getValue(CookieManager::VISITS_TODAY)).value_or(0) + 1;
    }
    CookieManager::saveValue(CookieManager::VISITS_TODAY, visits_today);
    // Applied after saving, so the mode changes this session's value while the store keeps the
    // real count.
    if (Constants::DEV_FRESH_DAILY_VISIT_MODE) visits_today = 1;
}

void UserData::readStoredFlags() {
    if (storedTruth(CookieManager::getValue(CookieManager::SHOPPING_TIP_SEEN)) && !first_time_visit())
        shopping_welcome = false;
    if (storedTruth(CookieManager::getValue(CookieManager::GLAMDUEL_WON))) first_glamduel_won = true;
    // The stored number is earlier visits, so 1 is added for this one: stored 2 gives 3 and the
    // player is still new, stored 3 gives 4 and the flag stays as readTracks left it. Nothing is
    // written back here.
    std::int64_t n = storedInt(CookieManager::getValue(CookieManager::GLAMDUEL_VISITS)).value_or(0) + 1;
    if (n < 4) new_to_glamduel = true;
}

// --- the first screen ---

void UserData::init() {
    auto bar = TopMenu_right::getInstance();
    bar->display_coins(fcash);
    bar->display_points_level(points, level);
    // At most one of the two level-up pop-ups opens; the welcome goes first when both are due.
    if (leveling_welcome && visits > 1) Pop_Up::getInstance()->display_popup(Pop_Up::LEVEL_UP, {true});
    else if (offline_leveling_reward > 0) Pop_Up::getInstance()->display_popup(Pop_Up::LEVEL_UP);
}

void UserData::check_initial_fcash_drop() {
    if (!shopping_welcome || visits != 2) return;
    // Cleared before the pellets are made, so a second call returns at once and the starting cash
    // drops only once.
    shopping_welcome = false;
    // Four pellets together make up the starting cash that processStartupData took off the shown
    // balance, provided the constant divides by 4 without remainder.
    for (int i = 0; i < 4; ++i) cashPellet(Constants::STARTING_CASH / 4, 1.5);
    pelletSound();
    if (!Tracker::first_time_shopping_welcome) {
        Tracker::first_time_shopping_welcome = true;
        sendTrack("shopping_welcome", "first_time");
    }
}

// --- balances ---

void UserData::cashPellet(std::int64_t amount, double scale) {
    if (hooks.makeCashPellet) hooks.makeCashPellet(amount, scale);
    else Tracer::out("UserData > a pellet of " + std::to_string(amount) + " ZuzadivIder has no pellets in this build");
}

void UserData::pelletSound() { runHook(hooks.playPelletDrop, "the pellet sound"); }

// Takes the server's new totals for points, level and cash; m is different, being the number of
// mini levels gained since the last report.
void UserData::checked_user_balances(std::int64_t p, std::int64_t l, std::int64_t c, std::int64_t m) {
    p = loose::amount(p);
    l = loose::amount(l);
    c = loose::amount(c);
    m = loose::amount(m);
    // 1. What was granted and not yet collected stays held back.
    std::int64_t heldBack = actual_fcash - fcash;
    fcash = c - heldBack;
    // 2. The level-up reward: only a rise above every level reported before
    // is new; a rise an earlier report carried is already held back.
    std::int64_t rise = l - std::max({actual_level, highest_reported_level_, level});
    actual_level = l;
    highest_reported_level_ = std::max(highest_reported_level_, l);
    if (rise > 0) fcash -= Constants::LEVEL_UP_REWARD * rise;
    auto top = TopMenu_right::getInstance();
    if (m > 0) {
        // 3. Mini level-ups pay their ZuzadivIder and the points gained through the controller.
        actual_mini_level += m;
        fcash -= m * Constants::MINI_LEVEL_REWARD;
        std::int64_t pointsReward = 0;
        if (pending_points_purchase) {
            // Bought points are shown at once instead of being paid out as a reward, so
            // pointsReward stays 0 and the level checks run here.
            pending_points_purchase = false;
            points = p;
            actual_points = p;
            check_mini_level_up();
            check_level_up();
            top->display_points_level(points, level);
        } else {
            // actual_points still holds the previous total here, so the difference is the gain. A
            // lower total gives 0, never a negative reward.
            pointsReward = std::max<std::int64_t>(0, p - actual_points);
        }
        if (hooks.miniLevelReward) hooks.miniLevelReward(m, pointsReward);
        else Tracer::out("UserData > the mini-level controller is not part of this build yet");
        // The controller has been handed the whole gain in points, so a pellet for the pending
        // part would count it twice.
        pending_points_reward = 0;
    } else {
        // 4.
        check_level_up();
        if (pending_points_reward > 0) {
            // With a total of 500 and 50 pending, 450 is kept as shown and the pellet carries the
            // other 50.
            points = p - pending_points_reward;
            if (hooks.makePointsPellet) hooks.makePointsPellet(pending_points_reward);
            else Tracer::out("UserData > a points pellet has no pellets in this build");
            pelletSound();
            pending_points_reward = 0;
        } else {
            points = p;
            top->display_points_level(points, level);
        }
    }
    // 5.
    if (pending_fcash_reward > 0) {
        // The pellet is drawn at double size from 500 upwards. Its amount comes off the shown
        // balance just below, so the cash is not counted before the pellet brings it.
        cashPellet(pending_fcash_reward, pending_fcash_reward >= 500 ? 2 : 1);
        pelletSound();
        fcash -= pending_fcash_reward;
        pending_fcash_reward = 0;
    }
    // 6, 7.
    top->display_coins(fcash);
    // Stored last, because the steps above measure held-back cash and gained points against the
    // previous totals.
    actual_fcash = c;
    actual_points = p;
}

void UserData::add_cash(std::int64_t n) {
    // Capped at the server's balance: 900 shown, 1000 actual and 150 added give 1000.
    fcash = std::min(fcash + loose::amount(n), actual_fcash);
    TopMenu_right::getInstance()->display_coins(fcash);
}

void UserData::add_points(std::int64_t n) {
    points = std::min(points + loose::amount(n), actual_points);
    // The checks compare levels, not points: they only catch up with the levels the server has
    // reported. The display is refreshed after them so that it shows the new level.
    check_level_up();
    check_mini_level_up();
    TopMenu_right::getInstance()->display_points_level(points, level);
}

std::string UserData::level_popup_key(std::int64_t l) {
    // Tested first, so PARIS_LEVEL gets its own pop-up even if it lies between 3 and 9. Otherwise
    // 5 gives "level_5", while 2 and 10 give the general pop-up.
    if (l == Constants::PARIS_LEVEL) return Pop_Up::LEVEL_PARIS;
    if (l >= 3 && l <= 9) return "level_" + std::to_string(l);
    return Pop_Up::LEVEL_UP;
}

void UserData::check_level_up() {
    if (level >= actual_level) return;
    std::int64_t gain = actual_level - level;
    // Raised before the pop-up and hooks run, so a nested call finds nothing left to do. A jump
    // from 4 to 6 shows one pop-up, for level 6, and one pellet worth two rewards.
    level = actual_level;
    if (level != 1) Pop_Up::getInstance()->display_popup(level_popup_key(level));
    runHook(hooks.userLeveled, "the runway's level-up");
    cashPellet(Constants::LEVEL_UP_REWARD * gain, 1);
    pelletSound();
}

void UserData::check_mini_level_up() {
    if (mini_level >= actual_mini_level) return;
    mini_level = actual_mini_level;
    auto main = Main::getInstance();
    // Without a Main the section is empty and the locks are left alone; the new mini level is kept
    // either way.
    std::string section = main ? main->current_section : std::string();
    if (section == "boutique" || section == "boutique_visit" || section == "my_boutique")
        runHook(hooks.updateShopLocks, "the boutique directory's locks");
}

bool UserData::check_show_3_day_reward() {
    if (visits_today != 1) return false;
    Pop_Up::getInstance()->display_popup(Pop_Up::THREE_DAY_REWARD);
    return true;
}

void UserData::show_best_dressed() {
    // Set before the balances are requested, so that checked_user_balances finds the reward
    // pending and pays it as a pellet.
    pending_fcash_reward = Constants::BEST_DRESSED_REWARD;
    runHook(hooks.checkUserBalances, "the balance request");
    Pop_Up::getInstance()->display_popup(Pop_Up::BEST_DRESSED_LIST);
}

// --- purchases ---

void UserData::buy_item(const ItemPtr& item) {
    if (!item) return;
    // Remembered even when the level is too low and only the refusal pop-up opens.
    pending_purchase = item;
    // An item already owned passes whatever its level; buy_decor has no such exception.
    if (owns(item) || level >= item->level) Pop_Up::getInstance()->display_popup(Pop_Up::BUY_ITEM, {item});
    else Pop_Up::getInstance()->display_popup(Pop_Up::LEVEL_TOO_LOW, {std::string("item"), item});
}

void UserData::buy_decor(const DecorPtr& decor) {
    if (!decor) return;
    pending_purchase = decor;
    if (level >= decor->level) Pop_Up::getInstance()->display_popup(Pop_Up::BUY_ITEM, {decor});
    else Pop_Up::getInstance()->display_popup(Pop_Up::LEVEL_TOO_LOW, {std::string("item"), decor});
}

void UserData::do_item_purchase(const ItemPtr& item) {
    if (!item) return;
    // The closet is filled first, so whatever the calls below reach already finds the item owned.
    add_to_closet(item);
    runHook(hooks.checkUserBalances, "the balance request");
    tell_item_purchased(item);
    // Only this very object clears the pending purchase; if the player has picked something else
    // meanwhile, that choice survives.
    if (pending_purchase == item) pending_purchase.reset();
}

void UserData::complete_decor_purchase(const DecorPtr& decor, std::int64_t userDecorId) {
    if (!decor) return;
    auto piece = add_to_decor_inventory(decor, userDecorId);
    auto main = Main::getInstance();
    // The piece joins the inventory in any section, but is handed to the editor only while the
    // player is in their own boutique.
    if (main && main->current_section == "my_boutique") {
        if (hooks.decorPurchased) hooks.decorPurchased(piece);
        else Tracer::out("UserData > complete_decor_purchase : the boutique editor is not part of this build yet");
    }
    if (pending_purchase == decor) pending_purchase.reset();
}

std::shared_ptr<UserDecor> UserData::add_to_decor_inventory(const DecorPtr& decor, std::int64_t userDecorId) {
    if (!decor) return nullptr;
    auto piece = std::make_shared<UserDecor>();
    piece->id = userDecorId;
    // Floor 0 means that the piece is owned but stands on no floor yet.
    piece->floor = 0;
    // emplace leaves an article that is already filed in place, so a second purchase adds a piece
    // to the existing article instead of replacing it and losing its earlier pieces.
    auto [it, added] = decor_inventory.emplace(decor->id, decor);
    if (!it->second) it->second = decor;
    it->second->addInstance(piece);
    // The loaded layout's lookup is the same inventory: a new article joins it too.
    if (boutique && boutique->decors) boutique->decors->emplace(decor->id, it->second);
    return piece;
}

void UserData::add_to_closet(const ItemPtr& item) {
    if (!item) return;
    if (!closet) closet = std::vector<ItemPtr>();
    // Items are held once by id, unlike decor, where each purchase adds another piece.
    if (owns_id(item->id)) {
        Tracer::out("UserData > add_to_closet : item " + std::to_string(item->id) + " is already in the closet");
        return;
    }
    closet->push_back(item);
    DressingRoom::sort_item(item);
}

bool UserData::owns(const std::shared_ptr<PurchasableObject>& po) const {
    if (!po) return false;
    // Items and decor are looked up separately, so an item and a decor article with the same id
    // are not confused. Anything that is not an Item is treated as decor.
    if (std::dynamic_pointer_cast<Item>(po)) return owns_id(po->id);
    return owns_decor_id(po->id);
}

bool UserData::owns_id(std::int64_t id) const {
    if (!closet) return false;
    for (const auto& i : *closet)
        if (i && i->id == id) return true;
    return false;
}

bool UserData::owns_decor_id(std::int64_t id) const { return decor_inventory.count(id) > 0; }

void UserData::reward_free_item() {
    // The flag is cleared even when there is no free item to add.
    daily_sponsored_item = false;
    auto dm = DataManager::getInstance();
    if (auto item = dm ? dm->free_item() : nullptr) add_to_closet(item);
}

// --- the A-List ---

const std::vector<FriendPtr>& UserData::process_a_list_json(const rt::JsonValue& data) {
    vip_points = loose::amount(data["vip_points"]);
    std::vector<FriendPtr> list;
    // Cleared before the loop, which uses these ids to spot duplicates: a roster of A, B, A gives
    // A, B. split_friends reads the same ids afterwards, so they must match the new list.
    a_list_ids.clear();
    const auto& entries = data["a_list"];
    // A member named twice is listed once, where the roster first names them.
    if (entries.isArray())
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (auto f = Friend::parseAListObj(entries[i]); f && a_list_ids.emplace(f->user_id, true).second)
                list.push_back(std::move(f));
    a_list = std::move(list);
    split_friends();
    // The reference points into the stored list, so its contents change with the next roster.
    return *a_list;
}

void UserData::split_friends() {
    // Either list may arrive first; until both are there the earlier split stays as it is.
    if (!friends || !a_list) {
        Tracer::out("UserData > the friends or the A-List are not there yet; no split", false);
        return;
    }
    // Built in locals and moved into the members at the end. With friends A and B and an A-List of
    // B and C, B becomes an app friend and A a non-app friend.
    std::vector<FriendPtr> app, other;
    std::map<std::string, bool> lookup;
    for (const auto& f : *friends) {
        if (!f) continue;
        if (a_list_ids.count(f->user_id)) {
            app.push_back(f);
            lookup[f->user_id] = true;
        } else {
            other.push_back(f);
        }
    }
    // Each A-List entry is written both ways, so a mark from an earlier split is removed when that
    // member is no longer among the friends.
    for (const auto& f : *a_list)
        if (f) f->fb_friend = lookup.count(f->user_id) > 0;
    app_friends = std::move(app);
    non_app_friends = std::move(other);
    lookup_app_friends = std::move(lookup);
}

} // namespace game
