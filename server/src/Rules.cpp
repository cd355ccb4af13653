/*
 * Applies the game rules as SQL on the caller's Tx and keeps no state in memory, so the database
 * rows are the only record of balances, counters, contests and teams. A refused payment or a
 * passed cap is thrown as a ScriptError, which makes the order of writes around it a matter for
 * the caller's transaction. Asking for the current contest may create it, and that in turn enters
 * the house players' looks and casts their votes. Times come in as milliseconds and are turned
 * into day and week indexes, which key the daily counters and the weekly state.
 */
#include "server/src/Rules.h"

#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Reply.h"

#include <algorithm>
#include <vector>

namespace svs {

// Whole division with a floor of 1, so the first step is twice as long: 0 to 1999 points are level
// 1, and 2000 points are level 2.
std::int64_t levelForPoints(std::int64_t points) { return std::max<std::int64_t>(1, points / rule::kPointsPerLevel); }

// Starts at 0, unlike the level: 99 points give 0 and 250 points give 2.
std::int64_t miniLevelForPoints(std::int64_t points) { return points / rule::kPointsPerMiniLevel; }

std::int64_t coinsOf(const Tx& tx, std::int64_t account) {
    return tx.queryInt("SELECT coins FROM accounts WHERE id = ?", account).value_or(0);
}

// The balance test sits in the UPDATE itself, so checking and taking are one step and the coins
// can't go below zero. No changed row means too few coins or no such account; both are reported as
// insufficient funds. A cost of 0 returns before the account is looked at.
void spendCoins(const Tx& tx, std::int64_t account, std::int64_t cost) {
    if (cost < 0) throw ScriptError(code::kGeneral, "negative cost");
    if (cost == 0) return;
    tx.exec("UPDATE accounts SET coins = coins - ? WHERE id = ? AND coins >= ?", cost, account, cost);
    if (tx.changes() != 1) throw ScriptError(code::kInsufficientFunds, "not enough ZuzadivIder");
}

// Zero and negative amounts are ignored, so this can't be used to take coins away; spendCoins does
// that with its balance check.
void addCoins(const Tx& tx, std::int64_t account, std::int64_t amount) {
    if (amount <= 0) return;
    tx.exec("UPDATE accounts SET coins = coins + ? WHERE id = ?", amount, account);
}

void addPoints(const Tx& tx, std::int64_t account, std::int64_t amount) {
    if (amount <= 0) return;
    auto s = tx.prepare("SELECT points, level, mini_level FROM accounts WHERE id = ?");
    s.bindAll(account);
    if (!s.step()) return;
    auto [stored, oldLevel, oldMini] = s.values<std::int64_t, std::int64_t, std::int64_t>();
    std::int64_t points = stored + amount;
    // A stored level above what the points give is kept, so levels never drop here and the pay
    // below can't be negative. From 950 points at level 1 and mini level 9, adding 1100 gives 2050
    // points, level 2 and mini level 20: 1 * 25 + 11 * 10 = 135 coins.
    std::int64_t level = std::max(oldLevel, levelForPoints(points));
    std::int64_t mini = std::max(oldMini, miniLevelForPoints(points));
    std::int64_t pay = (level - oldLevel) * rule::kLevelUpReward + (mini - oldMini) * rule::kMiniLevelReward;
    tx.exec("UPDATE accounts SET points = ?, level = ?, mini_level = ?, coins = coins + ? WHERE id = ?", points, level,
            mini, pay, account);
}

std::int64_t dailyCount(const Tx& tx, std::int64_t account, std::string_view name, std::int64_t day) {
    return tx.count("SELECT count FROM daily_counts WHERE account_id = ? AND counter = ? AND day = ?", account, name,
                    day);
}

// The first bump of a day inserts the row and later ones add to it. As the day is part of the key,
// a new day starts a new row and nothing has to be reset.
void bumpDaily(const Tx& tx, std::int64_t account, std::string_view name, std::int64_t day, std::int64_t by) {
    tx.exec("INSERT INTO daily_counts (account_id, counter, day, count) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (account_id, counter, day) DO UPDATE SET count = count + excluded.count",
            account, name, day, by);
}

void spendDailyBytes(const Tx& tx, std::int64_t account, std::string_view counter, std::int64_t day,
                     std::int64_t bytes, std::int64_t cap) {
    // Reaching the cap exactly is allowed: with a cap of 1048576 and 1000000 used, 48576 more
    // bytes pass and 48577 throw. The throw comes before the bump, so refused bytes are not
    // counted.
    if (dailyCount(tx, account, counter, day) + bytes > cap)
        throw ScriptError(code::kDailyLimit, "daily byte cap reached");
    bumpDaily(tx, account, counter, day, bytes);
}

// The primary key on account and reward makes a second insert change no row, which is the answer
// false. Only the mark is written here; the caller credits the reward when this returns true.
bool payOnce(const Tx& tx, std::int64_t account, std::string_view reward, std::int64_t now) {
    tx.exec("INSERT OR IGNORE INTO once_rewards (account_id, reward, paid_ms) VALUES (?, ?, ?)", account, reward, now);
    return tx.changes() == 1;
}

bool paidOnce(const Tx& tx, std::int64_t account, std::string_view reward) {
    return tx.count("SELECT COUNT(*) FROM once_rewards WHERE account_id = ? AND reward = ?", account, reward) > 0;
}

namespace {

// The house players take their newest look into the new contest, stay on
// their teams and vote on each other's looks, so that a fresh week opens
// with a runway and a leaderboard.
void fillNewContest(const Tx& tx, std::int64_t contestId, std::int64_t week, std::int64_t now) {
    // The newest look is the one with the highest id; the subquery gives NULL for a house player
    // without looks, who is then left out.
    auto npcs = tx.prepare("SELECT a.id, (SELECT l.id FROM looks l WHERE l.account_id = a.id ORDER BY l.id DESC LIMIT 1) "
                           "FROM accounts a WHERE a.npc = 1 ORDER BY a.id");
    // The ids are gathered before the first insert, so the query doesn't run over a table that is
    // growing with the copies.
    std::vector<std::int64_t> latest;
    while (npcs.step())
        if (!npcs.isNull(1)) latest.push_back(npcs.i64(1));
    std::int64_t day = dayIndex(now);
    for (auto look : latest)
        tx.exec("INSERT INTO looks (account_id, contest_id, day, items, pet_items, styles, colors, skintone, eyeshade, "
                "eyebrows, blush, png_name, bought, created_ms) "
                "SELECT account_id, ?, ?, items, pet_items, styles, colors, skintone, eyeshade, eyebrows, blush, "
                "png_name, 0, ? FROM looks WHERE id = ?",
                contestId, day, now, look);
    // teamThisWeek counts a team only when its week matches, so without this the house players
    // would drop off their teams every week.
    tx.exec("UPDATE accounts SET team_week = ? WHERE npc = 1 AND team_id IS NOT NULL", week);
    // Comes after the copies, since the votes go to looks already entered in this contest.
    houseVotes(tx, contestId, now);
}

} // namespace

// Votes follow from list positions and the contest id, not from chance. A repeated call keeps the
// votes already there, because voter and look form the primary key.
void houseVotes(const Tx& tx, std::int64_t contestId, std::int64_t now) {
    std::vector<std::int64_t> voters;
    auto v = tx.prepare("SELECT id FROM accounts WHERE npc = 1 ORDER BY id");
    while (v.step()) voters.push_back(v.i64(0));
    std::vector<std::pair<std::int64_t, std::int64_t>> looks; // look, owner
    auto l = tx.prepare("SELECT l.id, l.account_id FROM looks l JOIN accounts a ON a.id = l.account_id "
                        "WHERE l.contest_id = ? AND a.npc = 1 ORDER BY l.id");
    l.bindAll(contestId);
    while (l.step()) looks.emplace_back(l.i64(0), l.i64(1));
    std::int64_t day = dayIndex(now);
    for (std::size_t i = 0; i < voters.size(); ++i)
        for (std::size_t j = 0; j < looks.size(); ++j) {
            if (looks[j].second == voters[i]) continue;
            // The remainder plus 1 stays within the 1 to 5 that the votes table accepts. Voter 1,
            // look 2 and contest 3 give 7 + 6 + 3 = 16, remainder 1, so a vote of 2.
            std::int64_t value = 1 + static_cast<std::int64_t>((i * 7 + j * 3 + static_cast<std::size_t>(contestId)) % 5);
            tx.exec("INSERT OR IGNORE INTO votes (voter_id, look_id, day, value, bought, created_ms) "
                    "VALUES (?, ?, ?, ?, 0, ?)",
                    voters[i], looks[j].first, day, value, now);
        }
}

Contest currentContest(const Tx& tx, std::int64_t now) {
    std::int64_t week = weekIndex(now);
    {
        auto s = tx.prepare("SELECT id, week, starts_ms, ends_ms, text FROM contests WHERE week = ?");
        s.bindAll(week);
        if (s.step()) return s.row<Contest>();
    }
    std::int64_t starts = weekStartMs(week);
    std::int64_t ends = weekStartMs(week + 1);
    // Counts the contests held, not the weeks gone by: a week in which nobody asked has no contest
    // and takes no number.
    std::int64_t number = tx.count("SELECT COUNT(*) FROM contests") + 1;
    std::string text = "Weekly Runway Challenge #" + std::to_string(number);
    tx.exec("INSERT INTO contests (week, starts_ms, ends_ms, text) VALUES (?, ?, ?, ?)", week, starts, ends, text);
    // The id is read before fillNewContest, whose own inserts would replace the last insert id.
    Contest c{tx.lastInsertId(), week, starts, ends, text};
    fillNewContest(tx, c.id, week, now);
    return c;
}

std::optional<Contest> contestById(const Tx& tx, std::int64_t id) {
    auto s = tx.prepare("SELECT id, week, starts_ms, ends_ms, text FROM contests WHERE id = ?");
    s.bindAll(id);
    if (!s.step()) return std::nullopt;
    return s.row<Contest>();
}

std::optional<std::int64_t> teamThisWeek(const Tx& tx, std::int64_t account, std::int64_t now) {
    auto s = tx.prepare("SELECT team_id, team_week FROM accounts WHERE id = ?");
    s.bindAll(account);
    if (!s.step()) return std::nullopt;
    auto [team, week] = s.values<std::optional<std::int64_t>, std::optional<std::int64_t>>();
    // The team id stays in the row after its week is over, so the week decides. A NULL week never
    // equals the current one.
    if (!team || week != weekIndex(now)) return std::nullopt;
    return team;
}

// A NULL change week means the team was never changed. After a change in week 10 the answer is
// false for the rest of week 10 as long as the player is on a team.
bool canChangeTeam(const Tx& tx, std::int64_t account, std::int64_t now) {
    if (!teamThisWeek(tx, account, now)) return true;
    auto s = tx.prepare("SELECT team_changed_week FROM accounts WHERE id = ?");
    s.bindAll(account);
    return s.step() && (s.isNull(0) || s.i64(0) != weekIndex(now));
}

std::int64_t sendMessage(const Tx& tx, std::int64_t receiver, std::optional<std::int64_t> sender,
                         std::string_view type, std::string_view text, std::int64_t now,
                         std::optional<std::int64_t> item, std::optional<std::int64_t> decor) {
    tx.exec("INSERT INTO messages (receiver_id, sender_id, type, text, timestamp, item_id, decor_id) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            receiver, sender, type, text, now / 1000, item, decor);
    return tx.lastInsertId();
}

// The key must be new, as user_key is UNIQUE. The first name is the part before the first space,
// or the whole name when there is none. Welcome messages and friendships need the new id, so they
// follow the insert.
std::int64_t createAccount(const Tx& tx, std::string_view key, bool guest, std::string_view name,
                           std::optional<std::string> deviceId, std::int64_t now) {
    tx.exec("INSERT INTO accounts (user_key, kind, device_id, name, first_name, coins, created_ms) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            key, guest ? "guest" : "social", deviceId, name, name.substr(0, name.find(' ')), rule::kStartingCash, now);
    std::int64_t id = tx.lastInsertId();
    // A welcome from the house players when the catalogue was seeded.
    bool welcome = tx.queryText("SELECT value FROM meta WHERE key = 'welcome_messages'").value_or("0") == "1";
    if (welcome) {
        auto hosts = tx.prepare("SELECT id, kind FROM accounts WHERE npc = 1 ORDER BY id");
        std::vector<std::pair<std::int64_t, bool>> npcs;
        while (hosts.step()) npcs.emplace_back(hosts.i64(0), hosts.text(1) == "social");
        struct Welcome {
            const char* type;
            const char* text;
            const char* itemCategory; // attachment: an item of this category, or decor when "decor"
        };
        static const Welcome kWelcome[] = {
            {"plain_message", "Welcome to the city! Come and see my boutique.", nullptr},
            {"a_list_add", "added you to their A-List", nullptr},
            {"item_gift", "A little something for your closet!", "earrings"},
            {"decor_gift", "For your new boutique!", "decor"},
            {"perfume_gift", "A perfume for you!", "perfume"},
            {"friend_greeting", "Hello there!", nullptr},
            {"free_item_request", "Could you send me a free item today?", "scarf"},
            {"item_request", "I would love one of these!", "hat"},
            {"decor_request", "Could you help me decorate?", "decor"},
            {"friend_joined", "just joined the game!", nullptr},
        };
        std::size_t i = 0;
        for (const auto& w : kWelcome) {
            if (npcs.empty()) break;
            // The house players take turns as senders: with three of them the fourth message is
            // again from the first. i is already one higher from here on, so the first entry works
            // with 1.
            std::int64_t from = npcs[i++ % npcs.size()].first;
            std::optional<std::int64_t> item, decor;
            if (w.itemCategory) {
                std::string cat = w.itemCategory;
                // The offset gives the two decor entries different pieces: the gift is entry 4 and
                // skips four rows, the request is entry 9 and skips nine. Too few rows leave the
                // attachment empty.
                if (cat == "decor")
                    decor = tx.queryInt("SELECT id FROM decor WHERE level = 0 AND available = 1 ORDER BY id LIMIT 1 "
                                        "OFFSET ?",
                                        static_cast<std::int64_t>(i));
                else if (cat == "perfume")
                    decor = tx.queryInt("SELECT d.id FROM decor d JOIN decor_subcategories s ON s.id = "
                                        "d.subcategory_id WHERE s.name = 'perfumes' ORDER BY d.id LIMIT 1");
                else
                    item = tx.queryInt("SELECT id FROM items WHERE category = ? AND level = 0 AND price <= 150 "
                                       "AND restrictions IS NULL ORDER BY id LIMIT 1",
                                       cat);
            }
            // Each entry is dated one minute before the previous one, so the first is a minute old
            // and the tenth ten minutes, making the first the newest.
            sendMessage(tx, id, from, w.type, w.text, now - static_cast<std::int64_t>(i) * 60'000, item, decor);
        }
        // Guests get the messages but no friendships. A friendship needs both rows, as the table
        // holds one per direction.
        if (!guest)
            for (auto [npc, social] : npcs)
                if (social) {
                    tx.exec("INSERT OR IGNORE INTO friends (account_id, friend_id) VALUES (?, ?)", id, npc);
                    tx.exec("INSERT OR IGNORE INTO friends (account_id, friend_id) VALUES (?, ?)", npc, id);
                }
    }
    return id;
}

} // namespace svs
