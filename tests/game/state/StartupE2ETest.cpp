// End to end, in one process: the client's loop against the local server
// (its own process) for a returning player whose every start-up field holds
// something other than its default. The player is shaped in the server's
// database file before the server serves it; each run then starts the client
// afresh (same device storage), asks for the team list and the start-up
// data, and the fetches that follow, and compares the player's state with
// what the database holds. The device's wall time is set by hand: day 1,
// day 1 again, day 2.
#include "tests/game/state/ServerProcess.h"
#include "tests/game/state/SqliteFile.h"

#include "tests/game/common/ScratchFolder.h"
#include "game/avatar/DressingRoom.h"
#include "game/cities/CityManager.h"
#include "rt/core/Loop.h"
#include "game/data/CookieManager.h"
#include "game/data/DataManager.h"
#include "game/data/DecorCategories.h"
#include "game/data/PlayerState.h"
#include "game/data/StartupData.h"
#include "game/data/StartupRequests.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"
#include "rt/net/HttpClient.h"
#include "tests/support/LoopWaits.h"
#include "game/user_boutique/CleanupController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using gametest::SqliteFile;

namespace {

// The name goes unescaped into an address and into SQL text, so it has to stay plain letters and
// digits.
constexpr const char* kPlayer = "e2e0returning0ada";
constexpr const char* kPlayerKey = "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf";
constexpr double kDayMs = 86400000.0;

// Real time, unlike the device's clock, which is set by hand. The rows dated today have to match
// the day on which the server process really runs.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Turns a number into text, both for building SQL and for comparing with SqliteFile rows, whose
// values are all strings.
std::string q(std::int64_t n) { return std::to_string(n); }

class ReturningPlayerStartup : public ::testing::Test {
protected:
    void SetUp() override {
        // The stored visit date depends on the time zone. With UTC fixed, and tzset() making the C
        // library take it up, the expected dates hold on every machine.
        setenv("TZ", "UTC", 1);
        tzset();
        db = (folder.path() / "game.db").string();
        {
            // The server makes its schema and seed; the player signs up as a guest.
            gametest::ServerProcess first(db);
            // Signs up with the same name and key that runAt() later gives the client. This server
            // lives only to the end of the block, so it has stopped before shapePlayer() edits its
            // file.
            first.get("/testing/json/orl_deviceid_insert.php?device_id=" + std::string(kPlayer) +
                      "&name=Ada%20Lane&client_key=" + kPlayerKey);
        }
        shapePlayer();
        // Started without seeding, since the file already holds the seed and the shaped player.
        server = std::make_unique<gametest::ServerProcess>(db, false);
    }
    void TearDown() override {
        // The client goes first, while the server it talks to is still running.
        endRun();
        server.reset();
    }

    std::int64_t itemOf(SqliteFile& sql, const std::string& category) {
        // The lowest id makes the choice repeatable. With no such row, number() parses "0" and
        // gives 0, which the check below reports as a missing category.
        std::int64_t id = sql.number("SELECT id FROM items WHERE category = '" + category + "' ORDER BY id LIMIT 1");
        EXPECT_GT(id, 0) << category;
        return id;
    }

    void shapePlayer() {
        SqliteFile sql(db);
        me = sql.number(std::string("SELECT id FROM accounts WHERE user_key = '") + kPlayer + "'");
        ASSERT_GT(me, 0);
        std::int64_t now = nowMs();
        std::int64_t day = now / static_cast<std::int64_t>(kDayMs);
        // Day 0 of the Unix epoch was a Thursday, so adding 3 makes the weeks change on Monday:
        // day 3, a Sunday, gives 6 / 7 = 0 and day 4 gives 7 / 7 = 1.
        std::int64_t week = (day + 3) / 7;
        hat = itemOf(sql, "hat");
        std::int64_t blouse = itemOf(sql, "blouses"), shoes = itemOf(sql, "shoes"), necklace = itemOf(sql, "necklaces");
        dress = itemOf(sql, "dress_short");
        dog = itemOf(sql, "dogs");
        leash = itemOf(sql, "leashes");
        // Takes the second team by id, so a client that simply fell back to the first team would
        // be noticed.
        team = sql.number("SELECT id FROM teams ORDER BY id LIMIT 1 OFFSET 1");
        ASSERT_GT(team, 0);
        // Profile, balances, visits (the server counts this start as visit 2),
        // a streak on its second day (this start makes it the third), team and saved look.
        sql.exec("UPDATE accounts SET first_name = 'Ada', third_party_id = 'tp-7731', country = 'GB', coins = 4321, "
                 "points = 3456, level = 3, mini_level = 5, mini_level_reported = 5, visits = 1, last_seen_ms = 0, "
                 "last_day = " + q(day - 1) + ", streak_days = 2, team_id = " + q(team) + ", team_week = " + q(week) +
                 ", prev_team = 2, default_items = '" + q(dress) + "," + q(shoes) + "," + q(leash) +
                 "', default_style = '2,3,4,5,6,7,8,9,10,2', default_pet = '" + q(dog) + "' WHERE id = " + q(me));
        // Gives each item its own acquired time, 1 to 7, so the closet's order is definite when it
        // is compared later.
        std::int64_t order = 1;
        for (std::int64_t item : {blouse, hat, shoes, necklace, dress, dog, leash})
            sql.exec("INSERT OR REPLACE INTO closet (account_id, item_id, acquired_ms) VALUES (" + q(me) + ", " +
                     q(item) + ", " + q(order++) + ")");
        struct Track {
            const char* event;
            const char* target;
            int total;
        };
        // The total also serves as today's count. Two rows have a total of 0: the shopping welcome
        // and the tutorial's end are on record but have not happened, so their flags are expected
        // to be still set.
        for (const auto& t : std::vector<Track>{{"visit", "paris", 1},
                                                {"request_free_item", "", 1},
                                                {"give_free_item", "", 1},
                                                {"open_gift_center", "", 1},
                                                {"shopping_welcome", "first_time", 0},
                                                {"tutorial_end", "first_time", 0},
                                                {"win", "glamduel", 2},
                                                {"visit", "glamduel", 1}})
            sql.exec(std::string("INSERT INTO tracks (account_id, event, target, total, today, day) VALUES (") + q(me) +
                     ", '" + t.event + "', '" + t.target + "', " + q(t.total) + ", " + q(t.total) + ", " + q(day) + ")");
        sql.exec("INSERT INTO albums (account_id, type, album_id) VALUES (" + q(me) + ", 'my_looks', '9001'), (" + q(me) +
                 ", 'boutiques', '9002')");
        // The account may already have a boutique row, in which case that row is updated and the
        // insert does not fail.
        sql.exec("INSERT INTO boutiques (account_id, opened, active, earnings, created_ms) VALUES (" + q(me) +
                 ", 1, 1, 75, 1) ON CONFLICT(account_id) DO UPDATE SET opened = 1, active = 1, earnings = 75");
        // The reward for a like is already paid, which is why the like button is expected to be
        // hidden.
        sql.exec("INSERT INTO once_rewards (account_id, reward, paid_ms) VALUES (" + q(me) + ", 'like', 1)");
        sql.exec("INSERT INTO daily_counts (account_id, counter, day, count) VALUES (" + q(me) + ", 'cleanup', " + q(day) +
                 ", 3)");
        // Two of the server's own characters put the player on their A-Lists, which is where the 2
        // VIP points come from.
        for (const auto& row : sql.rows("SELECT id FROM accounts WHERE npc = 1 ORDER BY id LIMIT 2"))
            sql.exec("INSERT INTO a_list (owner_id, member_id, added_ms) VALUES (" + row.at("id") + ", " + q(me) + ", 1)");
        // Both votes are dated today, so they count for the day and for the week alike.
        for (const auto& row : sql.rows("SELECT id FROM looks ORDER BY id LIMIT 2"))
            sql.exec("INSERT INTO votes (voter_id, look_id, day, value, bought, created_ms) VALUES (" + q(me) + ", " +
                     row.at("id") + ", " + q(day) + ", 4, 0, " + q(now) + ")");
    }

    // One start of the client at the given device wall time, up to the
    // moment the start-up fetches have all been answered.
    void runAt(double wallMs) {
        // Clears away the previous run first, so that nothing held in memory can pass for
        // something loaded from the server or the device.
        endRun();
        game::GameState::resetForTests();
        game::PlayerState::resetForTests();
        clock = std::make_shared<rt::ManualClock>(wallMs);
        loop = std::make_unique<rt::Loop>(clock);
        http = std::make_shared<rt::HttpClient>(*loop);
        auto& services = game::Services::getInstance();
        services.http = http;
        // Every run uses the same device folder. This is the only client state that lasts from one
        // run to the next, and the count of today's visits depends on it.
        services.storageFolder = folder.path() / "device";
        game::Settings s;
        std::string error;
        ASSERT_TRUE(s.pointAtServer(server->url(), &error)) << error;
        // The settings are handed over before the constants are made, so that the game's addresses
        // are built for this server's port.
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        game::Constants::process_paths("/swf/decor/");
        game::UserData::install();
        auto dm = game::DataManager::create(game::Main::getInstance());
        // The name and key are set before the first request, because the server knows the player
        // by them.
        game::DataManager::user_id = kPlayer;
        dm->client_key = kPlayerKey;
        dm->process_teams();
        dm->get_user_data_FirstTime();
        // The free item and the start-up fetches are asked for only after the player's own data
        // has loaded.
        ASSERT_TRUE(svtest::waitForReplies(*loop, *http, [] { return game::StartupData::getInstance().bUserDataLoaded; },
                                           20000));
        dm->process_free_item(dm->GetFree_Items());
        bool cities = false, aList = false;
        game::StartupRequests::Handlers handlers;
        handlers.cityDataReceived = [&] { cities = true; };
        handlers.aListEnded = [&] { aList = true; };
        dm->get_startup_data(handlers);
        // The handlers write to local variables of this method, so it waits for both of them.
        // Waiting for no request in flight also covers fetches without a handler, whose results
        // are compared next.
        ASSERT_TRUE(svtest::waitForReplies(
            *loop, *http, [&] { return cities && aList && game::DecorCategories::loaded() && dm->inFlight() == 0; },
            20000));
    }

    // The HTTP client was built on the loop, so it is released before the loop. Before the first
    // run both pointers are empty and resetting them does nothing.
    void endRun() {
        game::PlayerState::resetForTests();
        game::GameState::resetForTests();
        http.reset();
        loop.reset();
    }

    // The player's state against the database, field by field.
    void expectStateMatchesDatabase(std::int64_t visitsToday) {
        // Opens the file while the server is still using it. SqliteFile's busy timeout lets a
        // query wait for a lock for up to five seconds before it fails.
        SqliteFile sql(db);
        auto acct = sql.rows("SELECT * FROM accounts WHERE id = " + q(me)).at(0);
        auto ud = game::UserData::getInstance();
        EXPECT_TRUE(ud->bUserDataLoaded());
        EXPECT_EQ(ud->user_name, acct["name"]);
        // The fixed text stands beside the database comparison because two empty strings would
        // also be equal.
        EXPECT_EQ(ud->user_name, "Ada Lane");
        EXPECT_EQ(ud->first_name, "Ada");
        EXPECT_EQ(ud->uid, me);
        EXPECT_EQ(ud->ip_address, acct["ip_address"]);
        EXPECT_EQ(ud->third_party_id, "tp-7731");
        EXPECT_EQ(ud->country_code, "GB");
        EXPECT_EQ(q(ud->level), acct["level"]);
        EXPECT_EQ(ud->actual_level, 3);
        EXPECT_EQ(ud->mini_level, 5);
        EXPECT_EQ(ud->actual_mini_level, 5);
        EXPECT_EQ(q(ud->points), acct["points"]);
        EXPECT_EQ(ud->actual_points, 3456);
        // The server paid the third day's 30 at this start.
        EXPECT_EQ(acct["coins"], "4351");
        EXPECT_EQ(q(ud->actual_fcash), acct["coins"]);
        // Shown: minus the starting cash of the still-due shopping welcome,
        // minus the three-day reward on the first start of the day.
        EXPECT_EQ(ud->fcash, 4351 - 2000 - (visitsToday == 1 ? 30 : 0));
        EXPECT_EQ(ud->vip_points, sql.number("SELECT COUNT(*) FROM a_list WHERE member_id = " + q(me)));
        EXPECT_EQ(ud->vip_points, 2);
        EXPECT_EQ(ud->week_votes, 2);
        EXPECT_EQ(ud->day_votes, 2);
        EXPECT_EQ(q(ud->visits), acct["visits"]);
        // Stays 2 in all three runs, although the device's date moves on: the server goes by its
        // own clock, not the device's. The streak's 30 is likewise paid only once.
        EXPECT_EQ(ud->visits, 2);
        EXPECT_TRUE(ud->has_boutique);
        EXPECT_TRUE(ud->has_active_boutique);
        EXPECT_EQ(ud->boutique_earnings, 75);
        ASSERT_TRUE(ud->team);
        EXPECT_EQ(ud->team->id, team);
        EXPECT_EQ(ud->team->name, sql.value("SELECT name FROM teams WHERE id = " + q(team)));
        EXPECT_TRUE(ud->can_change_team) << "on a team, with the week's one change still open";
        EXPECT_EQ(ud->prev_team, 2);
        EXPECT_FALSE(ud->show_like_button);
        ASSERT_TRUE(ud->albums);
        EXPECT_EQ(ud->albums->size(), 2u);
        EXPECT_EQ(ud->album_lookup["my_looks"].asText(), "9001");
        EXPECT_EQ(ud->album_lookup["boutiques"].asText(), "9002");
        // The three cleanups recorded for today are taken off the 21.
        EXPECT_EQ(game::CleanupController::total_jewels(), 21 - 3);
        // Closet in the server's order, filed by the dressing room ("hat" under "hats").
        ASSERT_TRUE(ud->closet);
        auto rows = sql.rows("SELECT item_id FROM closet WHERE account_id = " + q(me) + " ORDER BY acquired_ms, item_id");
        ASSERT_EQ(ud->closet->size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(q((*ud->closet)[i]->id), rows[i]["item_id"]);
        const auto& hats = game::DressingRoom::get_category_data("hats");
        ASSERT_EQ(hats.size(), 1u);
        EXPECT_EQ(hats[0]->id, hat);
        // The server's name for the category must not turn up as a second one beside "hats".
        EXPECT_EQ(game::DressingRoom::get_category_data("hat").size(), 0u);
        EXPECT_EQ(game::DressingRoom::closet_count(), rows.size());
        // The saved look with its pet and the pet's accessory.
        const auto& clothing = game::DressingRoom::user_default_clothing();
        // Three items were saved, but the leash belongs to the pet, so only the dress and the
        // shoes count as clothing.
        ASSERT_EQ(clothing.size(), 2u);
        EXPECT_EQ(clothing[0]->id, dress);
        ASSERT_TRUE(game::DressingRoom::user_default_pet_model());
        EXPECT_EQ(game::DressingRoom::user_default_pet_model()->id, dog);
        ASSERT_EQ(game::DressingRoom::user_default_pet_accessories().size(), 1u);
        EXPECT_EQ(game::DressingRoom::user_default_pet_accessories()[0]->id, leash);
        EXPECT_EQ(game::DressingRoom::user_default_styles()->style_string(), acct["default_style"]);
        // Every flag the tracked events set.
        EXPECT_TRUE(ud->paris_welcome);
        EXPECT_TRUE(ud->daily_free_request);
        EXPECT_TRUE(ud->daily_free_give);
        EXPECT_TRUE(ud->daily_gift_center);
        EXPECT_TRUE(ud->shopping_welcome);
        EXPECT_TRUE(ud->show_tutorial_end);
        EXPECT_TRUE(ud->first_glamduel_won);
        EXPECT_TRUE(ud->new_to_glamduel);
        EXPECT_EQ(ud->three_day_reward_days, 3);
        EXPECT_TRUE(ud->offline_data.isObject());
        EXPECT_EQ(ud->visits_today, visitsToday);
        // The team list and the city list.
        auto dm = game::DataManager::getInstance();
        ASSERT_TRUE(dm->teams);
        EXPECT_EQ(static_cast<std::int64_t>(dm->teams->size()), sql.number("SELECT COUNT(*) FROM teams"));
        auto cities = game::CityManager::existing();
        ASSERT_TRUE(cities && cities->loaded());
        EXPECT_EQ(cities->num_cities, sql.number("SELECT COUNT(*) FROM cities"));
        // The gift store is not counted among the city manager's boutiques, so the query leaves it
        // out as well.
        EXPECT_EQ(static_cast<std::int64_t>(cities->boutiques.size()),
                  sql.number("SELECT COUNT(*) FROM shops WHERE lower(name) <> 'the gift store'"));
        // Whether there is a free item today is up to the server. The check is only that the flag
        // and the item agree.
        EXPECT_EQ(ud->daily_sponsored_item, bool(game::StartupRequests::free_item()));
    }

    std::string storedLastVisit() {
        auto v = game::CookieManager::getValue(game::CookieManager::LAST_VISIT);
        auto* s = v ? std::get_if<std::string>(&*v) : nullptr;
        return s ? *s : "<none>";
    }

    // Members are destroyed in reverse order, so the folder outlasts the server that keeps its
    // database there, and the loop outlasts the HTTP client built on it.
    gametest::ScratchFolder folder;
    std::string db;
    std::unique_ptr<gametest::ServerProcess> server;
    std::int64_t me = 0, hat = 0, dress = 0, dog = 0, leash = 0, team = 0;
    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::HttpClient> http;
};

TEST_F(ReturningPlayerStartup, StateMatchesTheDatabaseAndTodaysVisitsAreCounted) {
    // 5 January 2026 at 10:00 and 15:00, then 6 January 2026 at 09:30 (UTC).
    const double day1 = 1767607200000.0;
    runAt(day1);
    expectStateMatchesDatabase(1);
    EXPECT_EQ(storedLastVisit(), "2026_1_5");

    // Five hours later on the same date: the count goes up to 2 and the three-day reward is no
    // longer held back.
    runAt(day1 + 5 * 3600000.0);
    expectStateMatchesDatabase(2);
    EXPECT_EQ(storedLastVisit(), "2026_1_5");

    // This is 23.5 hours after the first run, so less than a full day has passed. The count still
    // starts again at 1, because the calendar date decides and not the time elapsed.
    runAt(day1 + kDayMs - 30 * 60000.0);
    expectStateMatchesDatabase(1);
    EXPECT_EQ(storedLastVisit(), "2026_1_6");
}

} // namespace
