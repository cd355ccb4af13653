// The one-second clock on a manual clock: registrations and their order, the
// countdown text, the day change and the end of the week, also after the
// program was suspended past it.
#include "rt/core/Loop.h"
#include "game/data/UserData.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/util/GameTimer.h"

#include <gtest/gtest.h>

namespace {

using game::GameTimer;

class GameTimerTest : public ::testing::Test {
protected:
    // Monday 5 January 2026 00:00:00 UTC, in seconds.
    static constexpr long long kNow = 1'767'571'200;

    void SetUp() override {
        game::GameState::resetForTests();
        clock = std::make_shared<rt::ManualClock>(double(kNow) * 1000);
        loop = std::make_unique<rt::Loop>(clock);
        auto& n = game::Neighbours::get();
        n.displayTime = [this](const std::string& t, long long) { texts.push_back(t); };
        n.reloadChallenge = [this] {
            calls.push_back("reload_challenge in " + game::Main::getInstance()->current_section);
        };
        timer = &GameTimer::getInstance();
    }
    void TearDown() override {
        game::GameState::resetForTests();
        loop.reset();
    }
    void seconds(int n) {
        for (int i = 0; i < n; ++i) loop->advance(1000);
    }

    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::Loop> loop;
    GameTimer* timer = nullptr;
    std::vector<std::string> texts, calls;
};

TEST_F(GameTimerTest, TheCountdownText) {
    struct Case {
        long long left;
        const char* text;
    };
    for (const Case& c : {Case{604800, "7:00:00:00"}, Case{86400, "1:00:00:00"}, Case{86399, "0:23:59:59"},
                          Case{93784, "1:02:03:04"}, Case{59, "0:00:00:59"}, Case{0, "0:00:00:00"}})
        EXPECT_EQ(GameTimer::format(c.left), c.text) << c.left;
}

TEST_F(GameTimerTest, RegistrationsRunLastFirstAndUnregisteringTakesTheNewestOfOne) {
    std::vector<std::string> order;
    auto id = rt::ListenerId::keyed(this, "pellet");
    timer->registerForSingleEvent(1, [&] { order.push_back("A"); });
    timer->registerForSingleEvent(1, [&] { order.push_back("B"); }, id);
    timer->registerForSingleEvent(1, [&] { order.push_back("C"); });
    timer->registerForSingleEvent(1, [&] { order.push_back("B2"); }, id);
    timer->registerForSingleEvent(0, [&] { order.push_back("never"); });
    timer->unregisterCallback(id);
    int repeats = 0;
    timer->registerForRepeatEvent(2, [&] {
        ++repeats;
        // Counted from the next tick.
        timer->registerForSingleEvent(1, [&] { order.push_back("late"); });
    });
    seconds(1);
    EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "A"}));
    seconds(3);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(order.back(), "late");
    EXPECT_EQ(std::count(order.begin(), order.end(), "never"), 0);
}

TEST_F(GameTimerTest, TheDayChangesAtTheBoundaryAndTheWeekEndsOnce) {
    auto user = game::UserData::getInstance();
    // Two seconds before a day boundary, three days and two seconds before the week's end.
    long long weekEnd = kNow + 3 * 86400 + 2;
    user->didGetBestDressed = true;
    timer->setExpiry(weekEnd, kNow + 2, kNow);
    EXPECT_EQ(timer->weekTime, "3:00:00:02");
    EXPECT_TRUE(user->didGetBestDressed);
    int ticks = 0;
    timer->addEventListener(GameTimer::TIMER, [&](rt::Event&) { ++ticks; });
    seconds(2);
    EXPECT_EQ(timer->weekTime, "3:00:00:00");
    EXPECT_TRUE(user->didGetBestDressed);
    seconds(1);
    EXPECT_EQ(timer->weekTime, "2:23:59:59");
    EXPECT_FALSE(user->didGetBestDressed);
    EXPECT_EQ(ticks, 3);
    // The program sleeps past the end of the week (the wall clock jumps).
    clock->setWallTime(double(kNow + 5 * 86400) * 1000);
    seconds(1);
    EXPECT_EQ(timer->weekTime, "0:00:00:00");
    EXPECT_EQ(calls, (std::vector<std::string>{"reload_challenge in city"}));
    EXPECT_EQ(game::Main::getInstance()->current_section, "city");
    seconds(5);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(ticks, 4);
}

TEST_F(GameTimerTest, TheLastSecondIsShownAndDispatchedBeforeTheWeekEnds) {
    timer->setExpiry(kNow + 2, kNow + 2, kNow + 0);
    std::vector<std::string> seen;
    timer->addEventListener(GameTimer::TIMER, [&](rt::Event&) { seen.push_back("timer " + timer->weekTime); });
    game::Neighbours::get().reloadChallenge = [&] { seen.push_back("reload"); };
    seconds(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"timer 0:00:00:01", "timer 0:00:00:00", "reload"}));
    // A second contest clock replaces the countdown: one second per tick.
    timer->setExpiry(kNow + 100, kNow + 50, kNow + 2);
    seconds(3);
    EXPECT_EQ(timer->time_left, 95);
}

TEST_F(GameTimerTest, AServerClockAheadOfTheDeviceCountsFromTheServersTime) {
    // The server is 30 seconds ahead: 30 seconds fewer are left.
    timer->setExpiry(kNow + 1000, kNow + 500, kNow + 30);
    EXPECT_EQ(timer->local_offset, 30);
    EXPECT_EQ(timer->time_left, 970);
    // A week already over by the server's time stands at zero and reloads nothing.
    timer->setExpiry(kNow - 10, kNow - 10, kNow);
    EXPECT_EQ(timer->weekTime, "0:00:00:00");
    seconds(3);
    EXPECT_TRUE(calls.empty());
}

} // namespace
