#pragma once
// The one loop of the program. Everything runs on its thread, each piece to
// completion: posted tasks, scheduled callbacks (timers), frames at the
// stage's frame rate and pumps (I/O). Work on other threads hands its results
// back with post(). A run uses a RealClock and run(); tests use a ManualClock
// and advance()/stepFrames(), so nothing sleeps.
#include "rt/core/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

// Blocks the loop until work may be due; a pump that has its own way of
// waiting (curl's poll, say) installs one so that it wakes the loop.
class Waiter {
public:
    virtual ~Waiter() = default;
    virtual void wait(double maxMs) = 0;
    virtual void wake() = 0;
};

class WorkerPool;

class Loop {
public:
    using TaskId = std::uint64_t;

    explicit Loop(std::shared_ptr<Clock> clock);
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // The loop of the calling thread: the most recently constructed one still alive.
    static Loop& current();
    static Loop* currentOrNull();

    // Unique per loop, so holders can tell a new loop from an old one at the same address.
    std::uint64_t serial() const { return serial_; }
    Clock& clock() { return *clock_; }
    std::shared_ptr<Clock> clockPtr() const { return clock_; }
    double now() const { return clock_->now(); }

    // Thread-safe: runs fn on the loop thread at the next turn.
    void post(std::function<void()> fn);

    // The loop's few worker threads for costly work such as decoding, made on
    // first use; results come back through post(). On a ManualClock the pool
    // runs each job inline on the loop, at the next turn.
    WorkerPool& workers();

    // Runs fn once at now()+delayMs (or at an absolute time). Ids are unique
    // across all loops, so cancel() on a stale id is harmless.
    TaskId schedule(double delayMs, std::function<void()> fn);
    TaskId scheduleAt(double timeMs, std::function<void()> fn);
    void cancel(TaskId id);
    bool isScheduled(TaskId id) const;

    // Frames: handlers run in ascending order on every frame.
    void setFrameRate(double fps);
    double frameRate() const { return fps_; }
    double frameInterval() const { return 1000.0 / fps_; }
    std::uint64_t frameCount() const { return frames_; }
    TaskId addFrameHandler(int order, std::function<void()> fn);
    void removeFrameHandler(TaskId id);

    // Pumps run on every turn of the loop (I/O without its own thread).
    TaskId addPump(std::function<void()> fn);
    void removePump(TaskId id);
    void setWaiter(std::shared_ptr<Waiter> waiter);
    // Goes back to the loop's own way of sleeping if `waiter` is the one installed.
    void removeWaiter(const Waiter* waiter);

    // Faults: a timer, posted task, frame handler or pump that throws, and a
    // listener that throws (EventDispatcher), is reported here and the loop
    // goes on with the next piece of work. The line goes to the handler of the
    // thread's current loop, or to stderr without one.
    using FaultHandler = std::function<void(const std::string& line)>;
    void setFaultHandler(FaultHandler handler) { faultHandler_ = std::move(handler); }
    static void reportFault(const std::string& line);

    // Real run: turns until quit(). runOnce does one turn and waits at most maxWaitMs.
    void run();
    void runOnce(double maxWaitMs);
    void quit();
    bool quitting() const { return quit_; }
    // Turns for up to `ms` of the clock's time, or until pred() holds.
    bool runUntil(const std::function<bool()>& pred, double ms);

    // Manual clock: moves time on by ms, firing every timer and frame that
    // falls due, in time order, with the clock set to each one's instant.
    void advance(double ms);
    // Advances by n frame intervals.
    void stepFrames(int n);
    // Runs posted tasks and pumps without moving time.
    void drain();

private:
    struct Scheduled {
        TaskId id;
        std::function<void()> fn;
    };
    struct Handler {
        TaskId id;
        int order;
        std::function<void()> fn;
        bool removed = false;
    };
    // Runs one piece of work; what it throws is reported as a fault of `what`.
    static void runGuarded(const char* what, const std::function<void()>& fn);
    void runPosted();
    // One turn: posted tasks, pumps, then what has fallen due.
    void turn();
    // Waits for work, at most maxWaitMs.
    void sleep(double maxWaitMs);
    void runPumps();
    bool fireNextDue(double upTo);
    void runFrame();
    double nextDeadline() const;

    std::shared_ptr<Clock> clock_;
    std::uint64_t serial_ = 0;

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::function<void()>> posted_;
    bool woken_ = false;

    std::multimap<double, Scheduled> timers_;
    std::map<TaskId, double> timerIndex_;

    double fps_ = 24;
    double nextFrame_ = 0;
    double lastFrame_ = 0;
    // Frames are due at epoch + k * interval, so they do not drift.
    double frameEpoch_ = 0;
    std::uint64_t frameIndex_ = 0;
    std::uint64_t frames_ = 0;
    std::vector<std::shared_ptr<Handler>> frameHandlers_;
    std::vector<std::shared_ptr<Handler>> pumps_;
    std::shared_ptr<Waiter> waiter_;
    FaultHandler faultHandler_;
    bool quit_ = false;
    // Ended first when the loop ends, while its posting is still possible.
    std::unique_ptr<WorkerPool> workers_;
};

} // namespace rt
