// The worker pool: work off the loop thread, results back on it in each
// requester's order, nothing for a requester that is gone (and its result
// freed on the loop), inline pools for manual-clock tests.
#include "rt/core/Loop.h"
#include "rt/core/WorkerPool.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace rt;

namespace {

// Holds a job on its worker until opened.
class Gate {
public:
    // The flag changes under the lock, so a waiter cannot check it, miss the notification and then
    // sleep. The gate never closes again: a later wait() returns at once.
    void open() {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    // Gives true once the gate is open and false when the time runs out, so a job that is never
    // released ends a test with a failure and not a hang.
    bool wait(int ms = 5000) {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

// A result that says where it was freed.
struct Probe {
    explicit Probe(int v) : value(v) {}
    // Adds one entry per destroyed Probe. The tests pass Probes around by shared_ptr, so the entry
    // names the thread that let go of the last reference.
    ~Probe() {
        std::lock_guard<std::mutex> lock(mutex());
        freedOn().push_back(std::this_thread::get_id());
    }
    int value;
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    // Callers must hold mutex(), because destructors on other threads append here.
    static std::vector<std::thread::id>& freedOn() {
        static std::vector<std::thread::id> v;
        return v;
    }
    // Copies the list under the lock, so a test can compare it without holding anything.
    static std::vector<std::thread::id> freed() {
        std::lock_guard<std::mutex> lock(mutex());
        return freedOn();
    }
};

// Polls pred about once a millisecond on the calling thread, which lets pred drain the loop
// itself. It is tried at least once, and the steady clock keeps the limit free of wall time
// changes.
bool eventually(const std::function<bool()>& pred, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Pool : svtest::ManualLoopTest {
    // The fixture is built on the thread that later drains the loop, so this is the id results
    // should come back on.
    std::thread::id loopThread = std::this_thread::get_id();
    void SetUp() override {
        std::lock_guard<std::mutex> lock(Probe::mutex());
        // The list is static and outlives a test, so entries left by an earlier one have to go.
        Probe::freedOn().clear();
    }
};

TEST_F(Pool, ResultsComeBackOnTheLoopInEachRequestersOrder) {
    // Three threads: one is held by job 1 while the others finish 2, 10 and 3.
    WorkerPool pool(loop, 3, false);
    auto a = std::make_shared<int>(0), b = std::make_shared<int>(0);
    Gate holdFirst;
    // Written by the workers, hence atomic. got and deliveredOnLoop are plain because deliveries
    // run in this thread's drain().
    std::atomic<int> worked{0};
    std::atomic<bool> workOffLoop{true};
    std::vector<int> got;
    bool deliveredOnLoop = true;
    // v and gate are copied, since they are parameters that end before the job runs; the other
    // captures are locals of the test. A null gate means the job doesn't wait.
    auto job = [&](int v, Gate* gate) {
        return std::function<int()>([&, v, gate] {
            if (gate) gate->wait();
            if (std::this_thread::get_id() == loopThread) workOffLoop = false;
            ++worked;
            return v;
        });
    };
    auto done = [&](int) {
        return std::function<void(int)>([&](int v) {
            deliveredOnLoop = deliveredOnLoop && std::this_thread::get_id() == loopThread;
            got.push_back(v);
        });
    };
    pool.submit<int>(a, job(1, &holdFirst), done(0));
    pool.submit<int>(a, job(2, nullptr), done(0));
    pool.submit<int>(b, job(10, nullptr), done(0));
    pool.submit<int>(a, job(3, nullptr), done(0));
    EXPECT_TRUE(got.empty()) << "nothing is delivered inside submit";

    // 2, 3 and 10 are done while 1 is held: b's result comes, a's wait for 1.
    ASSERT_TRUE(eventually([&] {
        // Results arrive only through a drain, so each poll makes one. worked reaches 3 without
        // job 1, which counts itself only after its gate.
        loop.drain();
        return worked == 3 && !got.empty();
    }));
    // Gives a result delivered out of turn some time to show up before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    loop.drain();
    EXPECT_EQ(got, (std::vector<int>{10}));
    // Pending covers more than running work: job 1 is held, and 2 and 3 are finished but wait for
    // their turn.
    EXPECT_EQ(pool.pending(), 3u);

    holdFirst.open();
    ASSERT_TRUE(pool.waitUntilIdle(5000));
    // Idle means that the work is done, not that it is delivered; this drain hands out 1, 2 and 3.
    loop.drain();
    EXPECT_EQ(got, (std::vector<int>{10, 1, 2, 3}));
    EXPECT_TRUE(workOffLoop);
    EXPECT_TRUE(deliveredOnLoop);
    EXPECT_EQ(pool.pending(), 0u);
}

TEST_F(Pool, ARequesterGoneMidWorkGetsNothingAndItsResultIsFreedOnTheLoop) {
    // A single thread, so the second job has to queue behind the first.
    WorkerPool pool(loop, 1, false);
    auto requester = std::make_shared<int>(0);
    Gate started, release;
    std::atomic<bool> queuedRan{false};
    int delivered = 0;
    pool.submit<std::shared_ptr<Probe>>(
        requester,
        [&] {
            started.open();
            release.wait();
            return std::make_shared<Probe>(1);
        },
        [&](std::shared_ptr<Probe>) { ++delivered; });
    // Behind it on the one worker: never started once the requester is gone.
    pool.submit<std::shared_ptr<Probe>>(
        requester,
        [&] {
            queuedRan = true;
            return std::make_shared<Probe>(2);
        },
        [&](std::shared_ptr<Probe>) { ++delivered; });
    // Waits until the first job is really running. Dropping the requester earlier could cancel it
    // in the queue, and no Probe would be made at all.
    ASSERT_TRUE(started.wait());
    // Must be the end of the requester, so the pool may only watch it and not share its ownership.
    requester.reset();
    release.open();
    ASSERT_TRUE(pool.waitUntilIdle(5000));
    loop.drain();
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(queuedRan);
    // Exactly one entry: the first job's Probe, made on the worker but freed on the loop. The
    // second job never made one.
    EXPECT_EQ(Probe::freed(), (std::vector<std::thread::id>{loopThread}));
    EXPECT_EQ(pool.pending(), 0u);
}

TEST_F(Pool, EndingThePoolDropsWhatItHasNotDelivered) {
    auto requester = std::make_shared<int>(0);
    int delivered = 0;
    {
        WorkerPool pool(loop, 2, false);
        pool.submit<std::shared_ptr<Probe>>(
            requester, [] { return std::make_shared<Probe>(1); }, [&](std::shared_ptr<Probe>) { ++delivered; });
        // The work is done but the loop has not been drained, so the pool ends with a finished
        // result in hand.
        ASSERT_TRUE(pool.waitUntilIdle(5000));
    }
    // Whatever the pool left posted on the loop runs now, after its end, and must neither deliver
    // nor reach into the pool.
    loop.drain();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(Probe::freed(), (std::vector<std::thread::id>{loopThread}));
}

TEST_F(Pool, InlinePoolsRunEachJobOnTheLoopAtTheNextTurn) {
    // The inline flag outweighs the 4: no thread is started, as threads() shows.
    WorkerPool pool(loop, 4, true);
    EXPECT_TRUE(pool.runsInline());
    EXPECT_EQ(pool.threads(), 0);
    auto a = std::make_shared<int>(0), gone = std::make_shared<int>(0);
    std::vector<std::string> log;
    bool onLoop = true;
    for (int v : {1, 2}) {
        pool.submit<int>(
            a,
            [&, v] {
                onLoop = onLoop && std::this_thread::get_id() == loopThread;
                log.push_back("work " + std::to_string(v));
                return v;
            },
            [&](int r) { log.push_back("done " + std::to_string(r)); });
    }
    pool.submit<int>(
        gone, [&] { log.push_back("work of a gone requester"); return 0; }, [&](int) { log.push_back("late"); });
    // Let go before the first drain, so its job is dropped when its turn comes, and not even the
    // work runs.
    gone.reset();
    EXPECT_TRUE(log.empty());
    loop.drain();
    // Each job is delivered before the next one starts, so work and done alternate.
    EXPECT_EQ(log, (std::vector<std::string>{"work 1", "done 1", "work 2", "done 2"}));
    EXPECT_TRUE(onLoop);

    // A loop makes its own pool inline under a manual clock, with threads otherwise.
    EXPECT_TRUE(loop.workers().runsInline());
    Loop real(std::make_shared<RealClock>());
    EXPECT_FALSE(real.workers().runsInline());
    EXPECT_GE(real.workers().threads(), 1);
}

TEST_F(Pool, AJobThatThrowsReachesTheLoopAndLaterResultsStillCome) {
    WorkerPool pool(loop, 2, false);
    auto a = std::make_shared<int>(0);
    std::vector<int> got;
    pool.submit<int>(
        a, []() -> int { throw std::runtime_error("bad bytes"); }, [&](int v) { got.push_back(v); });
    pool.submit<int>(a, [] { return 2; }, [&](int v) { got.push_back(v); });
    // A job that threw counts as finished too, or this wait would run out.
    ASSERT_TRUE(pool.waitUntilIdle(5000));
    // The exception comes out where the result would have been delivered,
    // and goes the way of any exception in a posted task.
    for (int i = 0; i < 3; ++i) {
        // Both ways are accepted: the exception may leave drain() or be reported inside the loop.
        // If it cuts a drain short, the next pass delivers what is left.
        try {
            loop.drain();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "bad bytes");
        }
    }
    EXPECT_EQ(got, (std::vector<int>{2}));
    EXPECT_EQ(pool.pending(), 0u);
}

} // namespace
