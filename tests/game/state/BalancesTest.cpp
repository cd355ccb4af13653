// The shown and the server balances: the balance report, level-ups, pending
// rewards and the pellets that pay them out, and random runs of all of these
// checked against the server's own figures after every step.
#include "tests/game/state/StateFixture.h"

#include "game/events/Tracker.h"
#include "game/ui/Pop_Up.h"

#include <random>

namespace {

using game::Pop_Up;
using game::UserData;

// Holds what the hooks were asked to drop. The points hook passes no scale, so a points pellet is
// recorded with scale 1.
struct Pellet {
    bool cash;
    std::int64_t amount;
    double scale;
};

class Balances : public gametest::StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        Pop_Up::resetForTests();
        // The flag belongs to Tracker and not to the player, so a new UserData does not clear it.
        // Without this line one test's shopping welcome could carry over into the next.
        game::Tracker::first_time_shopping_welcome = false;
        fresh();
    }
    // A player as the start-up leaves one, with the test's pellets and sounds.
    void fresh() {
        // The reset comes before getInstance(), and the hooks are set again on what it returns.
        // The pellets, miniRewards and sounds belong to the fixture and are left alone here, so a
        // test that plays several cases clears the lists itself.
        UserData::resetForTests();
        ud = UserData::getInstance();
        ud->hooks.track = [this](const std::string& e, const std::string& t) { tracked.emplace_back(e, t); };
        ud->hooks.makeCashPellet = [this](std::int64_t a, double s) { pellets.push_back({true, a, s}); };
        ud->hooks.makePointsPellet = [this](std::int64_t a) { pellets.push_back({false, a, 1}); };
        ud->hooks.playPelletDrop = [this] { ++sounds; };
        // The mini-level controller with no popup open pays out at once.
        ud->hooks.miniLevelReward = [this](std::int64_t m, std::int64_t points) {
            // The call is recorded as it came, then turned into pellets: (2, 40) gives one points
            // pellet of 40 followed by two cash pellets of 10, while (2, 0) gives only the two
            // cash pellets.
            miniRewards.emplace_back(m, points);
            if (points > 0) pellets.push_back({false, points, 1});
            for (std::int64_t i = 0; i < m; ++i) pellets.push_back({true, 10, 1});
        };
        ud->hooks.userLeveled = [] {};
    }
    void TearDown() override {
        Pop_Up::resetForTests();
        UserData::resetForTests();
        StateFixture::TearDown();
    }
    // Starts with shown and server figures equal. It goes through fresh(), so pending rewards must
    // be set after this call, not before it.
    void balances(std::int64_t fcash, std::int64_t points, std::int64_t level) {
        fresh();
        ud->fcash = ud->actual_fcash = fcash;
        ud->points = ud->actual_points = points;
        ud->level = ud->actual_level = level;
    }
    std::vector<std::string> popups() const {
        std::vector<std::string> keys;
        for (const auto& r : Pop_Up::getInstance()->pending_popups) keys.push_back(r.type);
        return keys;
    }
    void collect(std::size_t i) {
        // The pellet is copied because the erase would leave a reference into the vector invalid.
        // It leaves the list before it is paid, so a pellet dropped by a hook during the payment
        // finds the list already up to date.
        Pellet p = pellets[i];
        pellets.erase(pellets.begin() + static_cast<std::ptrdiff_t>(i));
        if (p.cash) ud->add_cash(p.amount);
        else ud->add_points(p.amount);
    }
    // Takes the front pellet until none is left, in the order they were dropped. Pellets that
    // appear while others are being paid are collected too.
    void collectAll() {
        while (!pellets.empty()) collect(0);
    }

    std::shared_ptr<UserData> ud;
    std::vector<Pellet> pellets;
    std::vector<std::pair<std::int64_t, std::int64_t>> miniRewards;
    int sounds = 0;
};

TEST_F(Balances, APendingRewardDropsAsAPelletAndCollectingItCatchesUp) {
    balances(100, 0, 1);
    ud->pending_fcash_reward = 5;
    // The report's arguments are points, level, cash and mini level-ups. The server's 105 already
    // includes the reward of 5, so the shown balance stays at 100 until the pellet brings the
    // rest.
    ud->checked_user_balances(0, 1, 105, 0);
    ASSERT_EQ(pellets.size(), 1u);
    EXPECT_EQ(pellets[0].amount, 5);
    EXPECT_EQ(pellets[0].scale, 1);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(ud->fcash, 100);
    EXPECT_EQ(ud->actual_fcash, 105);
    EXPECT_EQ(ud->pending_fcash_reward, 0);
    collect(0);
    EXPECT_EQ(ud->fcash, 105);
}

TEST_F(Balances, PelletScaleIsTwoFromFiveHundred) {
    // The cases sit on both sides of the limit: 499 still gives scale 1, 500 gives 2, and 2000
    // shows that the scale grows no further.
    for (auto [reward, scale] : std::vector<std::pair<int, double>>{{500, 2}, {499, 1}, {2000, 2}}) {
        balances(0, 0, 1);
        pellets.clear();
        ud->pending_fcash_reward = reward;
        ud->checked_user_balances(0, 1, reward, 0);
        ASSERT_EQ(pellets.size(), 1u);
        EXPECT_EQ(pellets[0].scale, scale) << reward;
    }
}

TEST_F(Balances, LevelRisesOpenOnePopupAndDropOnePellet) {
    struct Case {
        std::int64_t from, to;
        std::vector<std::string> popups;
        std::int64_t pellet;
    };
    // A rise is worth 25 cash a level, paid in one pellet: 1 to 3 gives 50 and 9 to 12 gives 75.
    // Only the level reached opens a popup, so 1 to 3 shows nothing for level 2.
    std::vector<Case> cases = {
        {1, 3, {"level_3"}, 50},
        {1, 2, {"level_paris"}, 25},
        {9, 12, {"level_up"}, 75},
        {8, 9, {"level_9"}, 25},
        {0, 1, {}, 25}, // reaching level 1 opens nothing
        {4, 4, {}, 0},
    };
    for (const auto& c : cases) {
        Pop_Up::resetForTests();
        pellets.clear();
        balances(1000, 500, c.from);
        // The server's cash stays at 1000, because a level's reward is taken as already part of
        // it. The shown balance therefore falls by the pellet, to 950 for 1 to 3, and returns to
        // 1000 on collecting.
        ud->checked_user_balances(500, c.to, 1000, 0);
        EXPECT_EQ(popups(), c.popups) << c.from << " to " << c.to;
        EXPECT_EQ(ud->level, c.to);
        if (c.pellet == 0) {
            EXPECT_TRUE(pellets.empty());
            continue;
        }
        ASSERT_EQ(pellets.size(), 1u) << c.from << " to " << c.to;
        EXPECT_EQ(pellets[0].amount, c.pellet);
        EXPECT_EQ(ud->fcash, 1000 - c.pellet);
        collect(0);
        EXPECT_EQ(ud->fcash, 1000);
    }
}

TEST_F(Balances, MiniLevelUpsWithAndWithoutFastPass) {
    // Without a Fast Pass the shown points stay and the controller gets the points gained.
    balances(1000, 960, 1);
    // The server is 40 points ahead of the shown 960, and its cash has grown by 2 mini level-ups
    // of 10. Nothing shown moves until the controller's pellets are collected.
    ud->checked_user_balances(1000, 1, 1020, 2);
    EXPECT_EQ(ud->points, 960);
    EXPECT_EQ(ud->fcash, 1000);
    EXPECT_EQ(ud->actual_mini_level, 2);
    EXPECT_EQ(ud->mini_level, 0);
    ASSERT_EQ(miniRewards.size(), 1u);
    EXPECT_EQ(miniRewards[0], (std::pair<std::int64_t, std::int64_t>{2, 40}));
    collectAll();
    EXPECT_EQ(ud->points, 1000);
    EXPECT_EQ(ud->mini_level, 2);
    EXPECT_EQ(ud->fcash, 1020);

    // After a Fast Pass the points and the level show at once.
    Pop_Up::resetForTests();
    pellets.clear();
    miniRewards.clear();
    ud->mini_level = ud->actual_mini_level = 0;
    balances(1000, 960, 1);
    ud->pending_points_purchase = true;
    // The cash gained is 25 for the level and 2 times 10 for the mini level-ups, 45 in all. The
    // points are already shown, so the controller is given 0 points and only cash is left to
    // collect.
    ud->checked_user_balances(2000, 2, 1045, 2);
    EXPECT_FALSE(ud->pending_points_purchase);
    EXPECT_EQ(ud->points, 2000);
    EXPECT_EQ(ud->level, 2);
    EXPECT_EQ(ud->mini_level, 2);
    EXPECT_EQ(popups(), std::vector<std::string>{"level_paris"});
    ASSERT_EQ(miniRewards.size(), 1u);
    EXPECT_EQ(miniRewards[0], (std::pair<std::int64_t, std::int64_t>{2, 0}));
    EXPECT_EQ(ud->fcash, 1000);
    collectAll();
    EXPECT_EQ(ud->fcash, 1045);
}

TEST_F(Balances, FastPassWaitsForAReportWithMiniLevelUps) {
    balances(1000, 960, 1);
    ud->pending_points_purchase = true;
    // The report brings 0 mini level-ups, so it cannot be the one that answers the purchase, and
    // the flag has to outlast it.
    ud->checked_user_balances(960, 1, 1000, 0);
    EXPECT_TRUE(ud->pending_points_purchase);
}

TEST_F(Balances, ALevelRiseIsWithheldOnceHoweverManyReportsArriveBeforeItIsPaid) {
    // Level 1 to 2 with a mini level-up: the level waits for the points pellet.
    balances(1000, 900, 1);
    // The 35 cash gained is 25 for the level and 10 for the mini level-up. A second deduction of
    // the 25 by a later report would leave the shown cash short after everything is collected.
    ud->checked_user_balances(1000, 2, 1035, 1);
    EXPECT_EQ(ud->fcash, 1000);
    EXPECT_EQ(ud->level, 1);
    // A second report before the pellet is collected holds back nothing more.
    ud->checked_user_balances(1000, 2, 1035, 1);
    // The server has 10 more cash and no new mini level-ups. Until the pellets are collected only
    // the upper bound is checked; the exact figures are compared at the end.
    ud->checked_user_balances(1000, 2, 1045, 0);
    EXPECT_LE(ud->fcash, ud->actual_fcash);
    collectAll();
    EXPECT_EQ(ud->level, 2);
    EXPECT_EQ(ud->fcash, 1045);
    EXPECT_EQ(ud->fcash, ud->actual_fcash);
}

TEST_F(Balances, AStaleReportArrivingLateDoesNotWithholdALevelRiseAgain) {
    // Two balance requests in flight: the older state's report arrives
    // between two reports of the newer one.
    balances(1000, 900, 1);
    ud->checked_user_balances(1000, 2, 1035, 1);
    // This older state has fewer points, a lower level and less cash than the report before it. If
    // it made the client forget the rise to level 2, the next report would look like a new rise
    // and withhold the 25 again.
    ud->checked_user_balances(900, 1, 1000, 0);
    EXPECT_LE(ud->fcash, ud->actual_fcash);
    ud->checked_user_balances(1000, 2, 1035, 0);
    EXPECT_LE(ud->fcash, ud->actual_fcash);
    collectAll();
    EXPECT_EQ(ud->level, 2);
    EXPECT_EQ(ud->fcash, 1035);
    EXPECT_EQ(ud->fcash, ud->actual_fcash);
}

TEST_F(Balances, APointsPelletOverTakenByAReportAddsNothing) {
    balances(0, 100, 1);
    ud->pending_points_reward = 25;
    ud->checked_user_balances(125, 1, 0, 0);
    EXPECT_EQ(ud->points, 100);
    // The shown points jump to the server's 140 while the pellet of 25 is still lying there.
    // Paying it in full would show 165, so collecting it has to add nothing.
    ud->checked_user_balances(140, 1, 0, 0);
    EXPECT_EQ(ud->points, 140);
    collect(0);
    EXPECT_EQ(ud->points, 140);
}

TEST_F(Balances, CollectingNeverShowsMoreThanTheServerHolds) {
    balances(1000, 0, 1);
    // Shown cash is capped at the server's 1000: 990 plus 30 would be 1020, and 700 plus 500 would
    // be 1200.
    ud->fcash = 990;
    ud->add_cash(30);
    EXPECT_EQ(ud->fcash, 1000);
    ud->fcash = 700;
    ud->add_cash(500);
    EXPECT_EQ(ud->fcash, 1000);
}

TEST_F(Balances, TheStartingCashDropsOnceOnTheSecondVisit) {
    ud->visits = 2;
    ud->shopping_welcome = true;
    ud->check_initial_fcash_drop();
    // The second call must change nothing: there are still four pellets of 500, 2000 in all, with
    // one sound and one tracked event.
    ud->check_initial_fcash_drop();
    ASSERT_EQ(pellets.size(), 4u);
    for (const auto& p : pellets) {
        EXPECT_EQ(p.amount, 500);
        EXPECT_EQ(p.scale, 1.5);
    }
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(tracked, (std::vector<std::pair<std::string, std::string>>{{"shopping_welcome", "first_time"}}));
}

TEST_F(Balances, ThreeDayRewardAndBestDressed) {
    // The reward is due only on the day's first visit, so a count of 2 refuses it and a count of 1
    // grants it.
    ud->visits_today = 2;
    EXPECT_FALSE(ud->check_show_3_day_reward());
    ud->visits_today = 1;
    EXPECT_TRUE(ud->check_show_3_day_reward());
    int asked = 0;
    // The best-dressed reward takes the usual way: it is left pending and the server is asked once
    // for a balance report, which would then drop the pellet.
    ud->hooks.checkUserBalances = [&] { ++asked; };
    ud->show_best_dressed();
    EXPECT_EQ(ud->pending_fcash_reward, 10);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(popups(), (std::vector<std::string>{"three_day_reward", "best_dressed_list"}));
}

// Random runs: the server grants rewards, the player earns points (levels
// and mini levels come with them), buys a Fast Pass, reports arrive and
// pellets are collected in any order. After every step the shown balance
// is at most the server's; once the client has the server's latest figures
// and every pellet is collected, both are equal.
TEST_F(Balances, RandomRunsKeepTheShownBalanceWithinTheServers) {
    // The seed is fixed so that a failing run can be repeated. The standard fixes the engine's
    // numbers but not how the distribution maps them, so another standard library may play
    // different runs.
    std::mt19937 rng(20140307);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int run = 0; run < 200; ++run) {
        Pop_Up::resetForTests();
        pellets.clear();
        // S, P and L are the server's cash, points and level. M counts the mini level-ups gained
        // since the last report.
        std::int64_t S = 1000, P = 0, L = 1, M = 0;
        balances(S, P, L);
        ud->mini_level = ud->actual_mini_level = 0;
        ud->pending_fcash_reward = ud->pending_points_reward = 0;
        ud->pending_points_purchase = false;
        bool inSync = true;
        std::string log;
        for (int step = 0; step < 60; ++step) {
            int what = pick(0, 9);
            if (what == 0) {
                int r = pick(1, 600);
                S += r;
                // The pending figure is replaced, not added to, while S keeps every grant. Two
                // grants before one report leave only the later one pending, and the balances must
                // still meet in the end.
                ud->pending_fcash_reward = r;
                inSync = false;
                log += " cash" + std::to_string(r);
            } else if (what == 1) {
                int r = pick(1, 100);
                P += r;
                ud->pending_points_reward = r;
                inSync = false;
                log += " pts" + std::to_string(r);
            } else if (what == 2) {
                int g = pick(1, 300), rise = pick(0, 2), mini = pick(0, 2);
                P += g;
                L += rise;
                M += mini;
                // Uses the same rates as the cases above: a rise of 2 levels with 1 mini level-up
                // adds 60.
                S += 25 * rise + 10 * mini;
                inSync = false;
                log += " earn" + std::to_string(g) + "/" + std::to_string(rise) + "/" + std::to_string(mini);
            } else if (what == 3 && S >= 100 && !ud->pending_points_purchase) {
                // A Fast Pass costs 100 cash and gives 100 points and one mini level-up worth 10,
                // so S falls by 90. The mini level-up is what lets the next report clear the
                // pending purchase.
                S -= 100;
                P += 100;
                M += 1;
                S += 10;
                ud->pending_points_purchase = true;
                inSync = false;
                log += " fastpass";
            } else if (what <= 6) {
                // Reached for 4 to 6, and also for 3 when a Fast Pass cannot be bought because
                // cash is short or one is still pending.
                ud->checked_user_balances(P, L, S, M);
                // Each mini level-up is reported once. Sending it again would pay its 10 cash
                // twice.
                M = 0;
                inSync = !ud->pending_points_purchase;
                log += " report";
            } else if (!pellets.empty()) {
                collect(static_cast<std::size_t>(pick(0, static_cast<int>(pellets.size()) - 1)));
                log += " collect";
            }
            ASSERT_LE(ud->fcash, ud->actual_fcash) << "run " << run << ":" << log;
            ASSERT_LE(ud->points, ud->actual_points) << "run " << run << ":" << log;
            // With a report outstanding or a pellet uncollected the shown figures may rightly lag,
            // so equality is asked for only when neither is the case.
            if (inSync && pellets.empty()) {
                ASSERT_EQ(ud->fcash, S) << "run " << run << ":" << log;
                ASSERT_EQ(ud->actual_fcash, S) << "run " << run << ":" << log;
                ASSERT_EQ(ud->points, P) << "run " << run << ":" << log;
                ASSERT_EQ(ud->level, L) << "run " << run << ":" << log;
            }
        }
    }
}

} // namespace
