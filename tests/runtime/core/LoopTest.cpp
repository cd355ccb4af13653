/*
 * Drives a Loop by hand through a manual clock and checks when timers, frame handlers and posted
 * tasks run. A test sets work up, calls advance(), stepFrames() or drain(), and then compares
 * counters or logs that the call-backs filled by reference. Nothing runs between those calls, so
 * expected times are exact. The Clock tests stand apart and check calendar fields, scripted random
 * numbers and the real clock. The last tests cover lifetime: a Timer destroyed from its own
 * listener, and which Loop is current as loops end in mixed order.
 */
#include "rt/core/Loop.h"
#include "rt/core/Timer.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace rt;

namespace {

// The number passed on is a wall time in milliseconds. It is separate from clock->now(), which
// starts at 0: the first tick of a 1000 ms timer below reads 1000.
struct ManualLoop : svtest::ManualLoopTest {
    ManualLoop() : ManualLoopTest(1'700'000'000'123.0) {}
};

} // namespace

TEST_F(ManualLoop, RepeatingTimerStaysInStepWithTheClock) {
    Timer t(1000, 3);
    std::vector<double> ticks;
    int completes = 0;
    t.addEventListener(TimerEvents::TIMER, [&](Event&) { ticks.push_back(clock->now()); });
    t.addEventListener(TimerEvents::TIMER_COMPLETE, [&](Event&) { ++completes; });
    t.start();
    // Odd steps must not shift the ticks off the whole seconds.
    for (int i = 0; i < 20; ++i) loop.advance(230);
    // Twenty steps of 230 make 4600 ms. The first tick falls due inside the fifth step, which runs
    // from 920 to 1150, and still reads 1000: the clock stands at the due time while a call-back
    // runs, not at the end of the step. A fourth tick at 4000 would fit too, so the repeat count
    // is what ends the timer.
    EXPECT_EQ(ticks, (std::vector<double>{1000, 2000, 3000}));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.currentCount(), 3);
}

TEST_F(ManualLoop, TimerStopResetAndForever) {
    // Without a repeat count the timer goes on until it is stopped.
    Timer t(100);
    int n = 0;
    t.addEventListener(TimerEvents::TIMER, [&](Event&) { ++n; });
    t.start();
    // Ticks fall at 100, 200 and 300; the 50 ms left over give none.
    loop.advance(350);
    EXPECT_EQ(n, 3);
    // stop() keeps currentCount() at 3; only the reset() below clears it.
    t.stop();
    loop.advance(1000);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(t.currentCount(), 3);
    t.reset();
    EXPECT_EQ(t.currentCount(), 0);
    t.start();
    loop.advance(100);
    // n is the test's own counter, so it goes on from 3 while the timer's count began again at 0.
    EXPECT_EQ(n, 4);
}

TEST_F(ManualLoop, TimerDestroyedBeforeItsTickIsSilent) {
    int n = 0;
    {
        Timer t(50, 1);
        t.addEventListener(TimerEvents::TIMER, [&](Event&) { ++n; });
        // The timer ends at the brace with its tick still due at 50 ms. Its destructor has to
        // withdraw that call-back, or the advance below would call into a dead object.
        t.start();
    }
    loop.advance(200);
    EXPECT_EQ(n, 0);
}

TEST_F(ManualLoop, FramesFollowTheFrameRate) {
    int frames = 0;
    loop.addFrameHandler(0, [&] { ++frames; });
    loop.setFrameRate(24);
    loop.advance(1000);
    // A frame lasts 1000/24, about 41.67 ms. Rounding it up to 42 would fit only 23 frames into
    // the second, so the fraction has to be carried along.
    EXPECT_EQ(frames, 24);
    loop.setFrameRate(120);
    frames = 0;
    loop.advance(1000);
    // At 120 frames a second the period is 8.33 ms, and the last frame may land just past the end
    // of the window, so one fewer is accepted.
    EXPECT_GE(frames, 119);
    EXPECT_LE(frames, 120);
    frames = 0;
    // Counts in frames, not milliseconds, so the result here is exact.
    loop.stepFrames(5);
    EXPECT_EQ(frames, 5);
}

TEST_F(ManualLoop, TimersAndFramesInterleaveInTimeOrder) {
    std::vector<std::string> log;
    loop.setFrameRate(10); // a frame every 100 ms
    loop.addFrameHandler(0, [&] { log.push_back("f" + std::to_string(int(clock->now()))); });
    // Scheduled before the 100 ms timer although due later: due time decides the order, not the
    // order of the calls.
    loop.schedule(150, [&] { log.push_back("t150"); });
    loop.schedule(100, [&] { log.push_back("t100"); }); // same instant as a frame: the timer first
    // Due at 120, inside the advanced span, so without the cancel it would show up between f100
    // and t150.
    auto cancelled = loop.schedule(120, [&] { log.push_back("never"); });
    loop.cancel(cancelled);
    // Stops short of the frame at 300, which leaves two frames in the log.
    loop.advance(250);
    EXPECT_EQ(log, (std::vector<std::string>{"t100", "f100", "t150", "f200"}));
}

TEST_F(ManualLoop, PostedWorkRunsOnTheLoop) {
    int n = 0;
    // The inner task is posted while the outer one runs. A single drain() has to pick it up as
    // well, so it works until the queue is empty and not just through the tasks it found at the
    // start.
    loop.post([&] { ++n; loop.post([&] { ++n; }); });
    loop.drain();
    EXPECT_EQ(n, 2);
    // The condition already holds, so the answer is true without any further work.
    EXPECT_TRUE(loop.runUntil([&] { return n == 2; }, 10));
}

// Work that throws is reported and the loop goes on: the timers after it,
// the rest of a batch of posted tasks, the next frames, a Timer's next ticks.
TEST_F(ManualLoop, WorkThatThrowsIsReportedAndTheLoopGoesOn) {
    std::vector<std::string> faults, ran;
    loop.setFaultHandler([&](const std::string& line) { faults.push_back(line); });
    loop.schedule(10, [] { throw std::runtime_error("timer fault"); });
    loop.schedule(20, [&] { ran.push_back("timer"); });
    // Posted tasks run before the clock moves on, so "posted" precedes the timer due at 20
    // although it was posted later.
    loop.post([] { throw std::runtime_error("posted fault"); });
    loop.post([&] { ran.push_back("posted"); });
    loop.setFrameRate(10);
    int frames = 0;
    // Throws in the frame at 100 only; the frame at 200 shows that the handler is still installed.
    loop.addFrameHandler(0, [&] {
        if (++frames == 1) throw std::out_of_range("frame fault");
    });
    Timer ticking(30, 3);
    int ticks = 0;
    // Each tick counts first and then throws, so ticks reaches 3 only if a throw neither stops the
    // timer nor loses its next schedule.
    ticking.addEventListener(TimerEvents::TIMER, [&](Event&) {
        ++ticks;
        throw std::runtime_error("tick fault");
    });
    ticking.start();
    loop.advance(250);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "timer"}));
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(ticks, 3);
    // The faults come in time order: the posted task at 0, the timer at 10, ticks at 30, 60 and
    // 90, the frame at 100. Listener faults are caught in the event dispatch, which is why they
    // carry the event's name and not the text for a timer call-back.
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "a posted task threw: posted fault", "a timer call-back threw: timer fault",
                          "a listener of \"timer\" threw: tick fault (listener of this object; heard on rt::Timer)",
                          "a listener of \"timer\" threw: tick fault (listener of this object; heard on rt::Timer)",
                          "a listener of \"timer\" threw: tick fault (listener of this object; heard on rt::Timer)",
                          "a frame handler threw: frame fault"}));
}

TEST(Clock, LocalDateFieldsAndManualWallTime) {
    // The fields depend on the local time zone, so it is fixed to UTC; tzset() makes the C library
    // take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2023-11-14 22:13:20.123 UTC, a Tuesday.
    LocalDate d = localDateOf(1'700'000'000'123.0);
    EXPECT_EQ(d.year, 2023);
    // Months count from 0, so 10 is November. Weekdays below count from 0 for Sunday, so 2 is
    // Tuesday.
    EXPECT_EQ(d.month, 10);
    EXPECT_EQ(d.date, 14);
    EXPECT_EQ(d.day, 2);
    EXPECT_EQ(d.hours, 22);
    EXPECT_EQ(d.minutes, 13);
    EXPECT_EQ(d.seconds, 20);
    EXPECT_EQ(d.milliseconds, 123);

    auto clock = std::make_shared<ManualClock>(1'700'000'000'000.0);
    Loop loop(clock);
    loop.advance(86'400'000); // a day later
    EXPECT_EQ(clock->localDate().date, 15);
    clock->setWallTime(0);
    EXPECT_EQ(clock->localDate().year, 1970);
    // The sequence starts over when used up: 0.25, 0.5, 0.25 and so on.
    clock->setRandomSequence({0.25, 0.5});
    EXPECT_EQ(clock->random(), 0.25);
    EXPECT_EQ(clock->random(), 0.5);
    EXPECT_EQ(clock->random(), 0.25);
    // This is the fourth draw, 0.5, which gives 10 + 0.5 * (20 - 10) = 15.
    EXPECT_DOUBLE_EQ(clock->randomBetween(10, 20), 15);
}

// A time that is no time (NaN, infinite, far past any calendar) must not give
// garbage fields: it reads as the epoch, 1970-01-01 00:00:00.000, a Thursday.
TEST(Clock, LocalDateOfNoTimeIsTheEpoch) {
    setenv("TZ", "UTC", 1);
    tzset();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e300 is finite, so a test for NaN and infinity alone would let it through to an integer
    // conversion it doesn't fit.
    for (double t : {std::nan(""), inf, -inf, 1e300, -1e300}) {
        SCOPED_TRACE(t);
        LocalDate d = localDateOf(t);
        EXPECT_EQ(d.year, 1970);
        EXPECT_EQ(d.month, 0);
        EXPECT_EQ(d.date, 1);
        EXPECT_EQ(d.day, 4);
        EXPECT_EQ(d.hours, 0);
        EXPECT_EQ(d.minutes, 0);
        EXPECT_EQ(d.seconds, 0);
        EXPECT_EQ(d.milliseconds, 0);
    }
    // Just before the epoch: the last millisecond of 1969.
    LocalDate before = localDateOf(-1);
    // Negative times have to round down. Cutting -1 ms towards zero would give second 0 and
    // millisecond -1 instead of 59 and 999.
    EXPECT_EQ(before.year, 1969);
    EXPECT_EQ(before.seconds, 59);
    EXPECT_EQ(before.milliseconds, 999);
}

TEST(Clock, RealClockRunsForwardFromAGivenWallTime) {
    RealClock c(86'400'000.0 * 365);
    // Real time passes between the two calls, so a second of slack is allowed.
    EXPECT_NEAR(c.wallTime(), 86'400'000.0 * 365, 1000);
    double a = c.now();
    double r = c.random();
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 1);
    // Two quick reads may give the same value, so equal is accepted but backwards is not.
    EXPECT_GE(c.now(), a);
    EXPECT_NE(c.secureRandom(), c.secureRandom());
}

// A screen that owns its timer may drop it from the timer's own listener: on
// the last tick that must not go on to dispatch on the freed timer.
TEST_F(ManualLoop, TimerDroppedByItsOwnListenerStaysSilent) {
    struct Case {
        int repeats;
        const char* dropOn;
        int expectTicks;
        int expectCompletes;
    };
    // With drops on "timer", the first tick ends it all: no further tick and no completion, even
    // when that tick was the last one. The third case ticks at 100 and 200 and is dropped only in
    // the completion event.
    for (Case c : {Case{1, "timer", 1, 0}, Case{3, "timer", 1, 0}, Case{2, "timerComplete", 2, 1}}) {
        SCOPED_TRACE(std::string(c.dropOn) + " x" + std::to_string(c.repeats));
        auto owned = std::make_unique<Timer>(100, c.repeats);
        int ticks = 0, completes = 0;
        // The lambda reaches owned by reference and resets it as its last act. The Timer is then
        // destroyed with its own dispatch still on the stack, so what runs after the listener must
        // not touch the Timer's members.
        owned->addEventListener(TimerEvents::TIMER, [&](Event&) {
            ++ticks;
            if (std::string(c.dropOn) == TimerEvents::TIMER) owned.reset();
        });
        owned->addEventListener(TimerEvents::TIMER_COMPLETE, [&](Event&) {
            ++completes;
            owned.reset();
        });
        owned->start();
        loop.advance(1000);
        EXPECT_EQ(ticks, c.expectTicks);
        EXPECT_EQ(completes, c.expectCompletes);
        EXPECT_EQ(owned, nullptr);
    }
}

// The current loop is the newest one still alive, whatever order loops go in.
TEST(LoopCurrent, NewestLiveLoopWhateverTheOrderOfDestruction) {
    // May be null or a loop made elsewhere; the test only asks that the same value is back at the
    // end.
    Loop* outer = Loop::currentOrNull();
    auto a = std::make_unique<Loop>(std::make_shared<ManualClock>());
    auto b = std::make_unique<Loop>(std::make_shared<ManualClock>());
    auto c = std::make_unique<Loop>(std::make_shared<ManualClock>());
    EXPECT_EQ(Loop::currentOrNull(), c.get());
    b.reset(); // from the middle
    EXPECT_EQ(Loop::currentOrNull(), c.get());
    c.reset();
    EXPECT_EQ(Loop::currentOrNull(), a.get()); // not the freed b
    a.reset();
    EXPECT_EQ(Loop::currentOrNull(), outer);
}
