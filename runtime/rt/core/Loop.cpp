/*
 * Runs the work of one thread in turns: the posted batch, then the pumps, then up to 256 due
 * timers and frames, after which sleep() waits for the nearest deadline or a wake. On a manual
 * clock, advance() instead moves time from one due item to the next and drains posted work in
 * between. The mutex covers the post queue, the wake flag and the waiter, which post() touches
 * from other threads; timers, handlers and pumps are unlocked and must stay on the loop's thread.
 */
#include "rt/core/Loop.h"

#include "rt/core/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace rt {

namespace {
// The loops alive on this thread, oldest first; the last is the current one.
// Loops may end in any order, so each takes itself out wherever it stands.
thread_local std::vector<Loop*> tlsLoops;
// Counting starts at 1, which leaves 0 free to mean "no task", as Timer uses it.
std::atomic<Loop::TaskId> nextId{1};
Loop::TaskId freshId() { return nextId.fetch_add(1); }
} // namespace

Loop::Loop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = std::make_shared<RealClock>();
    serial_ = freshId();
    tlsLoops.push_back(this);
    lastFrame_ = frameEpoch_ = clock_->now();
    nextFrame_ = lastFrame_ + frameInterval();
}

Loop::~Loop() {
    workers_.reset();
    std::erase(tlsLoops, this);
}

Loop& Loop::current() {
    if (tlsLoops.empty()) throw std::logic_error("no rt::Loop on this thread");
    return *tlsLoops.back();
}

Loop* Loop::currentOrNull() { return tlsLoops.empty() ? nullptr : tlsLoops.back(); }

void Loop::post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(fn));
        woken_ = true;
    }
    cv_.notify_one();
    std::shared_ptr<Waiter> waiter;
    {
        // The waiter is copied under the lock but woken outside it: the copy keeps it alive if it
        // is removed meanwhile, and wake() may take locks of its own.
        std::lock_guard<std::mutex> lock(mutex_);
        waiter = waiter_;
    }
    if (waiter) waiter->wake();
}

WorkerPool& Loop::workers() {
    if (!workers_) workers_ = std::make_unique<WorkerPool>(*this, WorkerPool::defaultThreads(), clock_->isManual());
    return *workers_;
}

Loop::TaskId Loop::schedule(double delayMs, std::function<void()> fn) {
    return scheduleAt(clock_->now() + std::max(0.0, delayMs), std::move(fn));
}

Loop::TaskId Loop::scheduleAt(double timeMs, std::function<void()> fn) {
    TaskId id = freshId();
    timers_.emplace(timeMs, Scheduled{id, std::move(fn)});
    // Timers with equal times keep their insertion order in the multimap, so they fire in the
    // order they were scheduled. The index stores the exact key, which lets cancel() find the
    // entry by equality.
    timerIndex_[id] = timeMs;
    return id;
}

void Loop::cancel(TaskId id) {
    auto it = timerIndex_.find(id);
    if (it == timerIndex_.end()) return;
    auto range = timers_.equal_range(it->second);
    for (auto t = range.first; t != range.second; ++t) {
        if (t->second.id == id) {
            timers_.erase(t);
            break;
        }
    }
    timerIndex_.erase(it);
}

bool Loop::isScheduled(TaskId id) const { return timerIndex_.count(id) != 0; }

void Loop::setFrameRate(double fps) {
    if (!(fps > 0)) return;
    fps = std::min(fps, 1000.0);
    if (fps == fps_) return;
    fps_ = fps;
    // The new rate counts from the last frame shown.
    frameEpoch_ = std::max(clock_->now() - frameInterval(), lastFrame_);
    frameIndex_ = 0;
    // With the last frame at 1000 and the clock at 1030, a change to 50 fps gives the epoch
    // max(1010, 1000) = 1010 and a frame due at once, at 1030; a change to 10 fps gives max(930,
    // 1000) = 1000 and a frame at 1100.
    nextFrame_ = frameEpoch_ + frameInterval();
}

Loop::TaskId Loop::addFrameHandler(int order, std::function<void()> fn) {
    auto h = std::make_shared<Handler>(Handler{freshId(), order, std::move(fn)});
    // Handlers of equal order run in the order they were added, since upper_bound lands after
    // them.
    auto pos = std::upper_bound(frameHandlers_.begin(), frameHandlers_.end(), order,
                                [](int o, const std::shared_ptr<Handler>& x) { return o < x->order; });
    frameHandlers_.insert(pos, h);
    return h->id;
}

void Loop::removeFrameHandler(TaskId id) {
    std::erase_if(frameHandlers_, [&](const std::shared_ptr<Handler>& h) {
        if (h->id != id) return false;
        // A frame in progress walks a snapshot that still holds this handler; the flag keeps it
        // from running there.
        h->removed = true;
        return true;
    });
}

Loop::TaskId Loop::addPump(std::function<void()> fn) {
    auto h = std::make_shared<Handler>(Handler{freshId(), 0, std::move(fn)});
    pumps_.push_back(h);
    return h->id;
}

void Loop::removePump(TaskId id) {
    std::erase_if(pumps_, [&](const std::shared_ptr<Handler>& h) {
        if (h->id != id) return false;
        h->removed = true;
        return true;
    });
}

void Loop::setWaiter(std::shared_ptr<Waiter> waiter) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiter_ = std::move(waiter);
}

void Loop::removeWaiter(const Waiter* waiter) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiter_.get() == waiter) waiter_.reset();
}

void Loop::reportFault(const std::string& line) {
    Loop* loop = currentOrNull();
    if (loop && loop->faultHandler_) {
        auto handler = loop->faultHandler_; // it may replace itself
        try {
            handler(line);
            return;
        } catch (...) {
            // a handler that fails: the line still goes somewhere
        }
    }
    std::fprintf(stderr, "fault: %s\n", line.c_str());
}

void Loop::runGuarded(const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        reportFault(std::string(what) + " threw: " + e.what());
    } catch (...) {
        reportFault(std::string(what) + " threw an exception that is not a std::exception");
    }
}

void Loop::runPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the queue out lets tasks call post() without deadlock; what they post waits for
        // the next batch. Clearing woken_ under the same lock means a later post sets it again, so
        // the coming sleep does not miss it.
        batch.swap(posted_);
        woken_ = false;
    }
    for (auto& fn : batch) runGuarded("a posted task", fn);
}

void Loop::runPumps() {
    auto snapshot = pumps_;
    for (auto& p : snapshot)
        if (!p->removed) runGuarded("a pump", p->fn);
}

void Loop::runFrame() {
    ++frames_;
    auto snapshot = frameHandlers_;
    for (auto& h : snapshot)
        if (!h->removed) runGuarded("a frame handler", h->fn);
}

// Fires the earliest timer or frame due at or before upTo. Timers due at the
// same instant as a frame run first.
bool Loop::fireNextDue(double upTo) {
    double timerAt = timers_.empty() ? INFINITY : timers_.begin()->first;
    double frameAt = nextFrame_;
    if (timerAt > upTo && frameAt > upTo) return false;
    auto* manual = clock_->isManual() ? dynamic_cast<ManualClock*>(clock_.get()) : nullptr;
    if (timerAt <= frameAt) {
        auto it = timers_.begin();
        Scheduled task = std::move(it->second);
        if (manual) manual->set(it->first);
        // Both records go before the call, so inside it the id is no longer scheduled and the
        // call-back may schedule or cancel freely.
        timers_.erase(it);
        timerIndex_.erase(task.id);
        runGuarded("a timer call-back", task.fn);
    } else {
        if (manual) manual->set(frameAt);
        // Keep in step: the next frame is due one interval after this one was,
        // unless we have fallen far behind.
        lastFrame_ = frameAt;
        ++frameIndex_;
        nextFrame_ = frameEpoch_ + double(frameIndex_ + 1) * frameInterval();
        // On a real clock missed frames are dropped: at 24 fps, a frame due at 1000 but run at
        // 1100 would put the next at 1041.67, so the epoch restarts at 1100 and the next comes at
        // 1141.67. A manual clock plays them one by one.
        if (!manual && nextFrame_ < clock_->now()) {
            frameEpoch_ = clock_->now();
            frameIndex_ = 0;
            nextFrame_ = frameEpoch_ + frameInterval();
        }
        // Runs after the schedule is updated, so a handler that calls setFrameRate() has its new
        // nextFrame_ kept.
        runFrame();
    }
    return true;
}

double Loop::nextDeadline() const {
    double t = nextFrame_;
    if (!timers_.empty()) t = std::min(t, timers_.begin()->first);
    return t;
}

void Loop::drain() {
    // Posted tasks may post more; bounded so a task that keeps posting cannot hang us.
    for (int i = 0; i < 64; ++i) {
        bool any;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Read before the pumps run, so they get one more pass after the last batch; what they
            // post in that pass stays queued.
            any = !posted_.empty();
        }
        runPumps();
        if (!any) break;
        runPosted();
    }
}

void Loop::turn() {
    runPosted();
    runPumps();
    // Read once, so work with a later due time waits for the next turn even if the clock passes it
    // during the batch.
    double now = clock_->now();
    // Fire what is due; bound the batch so one turn stays short.
    for (int i = 0; i < 256 && fireNextDue(now); ++i) {
    }
}

void Loop::sleep(double maxWaitMs) {
    double wait = std::clamp(nextDeadline() - clock_->now(), 0.0, std::max(0.0, maxWaitMs));
    if (wait <= 0 || quit_) return;
    std::shared_ptr<Waiter> waiter;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waiter = waiter_;
        if (!waiter) {
            // The predicate catches a post made since runPosted() took its batch: woken_ is
            // already set, and the wait ends without blocking.
            cv_.wait_for(lock, std::chrono::duration<double, std::milli>(wait), [&] { return woken_; });
            return;
        }
    }
    waiter->wait(wait);
}

void Loop::runOnce(double maxWaitMs) {
    turn();
    sleep(maxWaitMs);
}

void Loop::run() {
    quit_ = false;
    while (!quit_) runOnce(50);
}

void Loop::quit() {
    quit_ = true;
    post([] {});
}

bool Loop::runUntil(const std::function<bool()>& pred, double ms) {
    if (clock_->isManual()) {
        double end = clock_->now() + ms;
        drain();
        while (!pred()) {
            if (clock_->now() >= end) return false;
            // Stops at each deadline so the predicate is tested there: for 100 ms from a fresh
            // loop at 24 fps, at 0, 41.67, 83.33 and finally 100.
            double step = std::min(end, nextDeadline());
            advance(std::max(0.0, step - clock_->now()));
        }
        return true;
    }
    double end = clock_->now() + ms;
    quit_ = false;
    // The predicate is checked after each turn, before sleeping, so a reply that
    // makes it true ends the wait at once.
    while (true) {
        turn();
        if (pred()) return true;
        if (clock_->now() >= end || quit_) return false;
        sleep(std::min(10.0, end - clock_->now()));
    }
}

void Loop::advance(double ms) {
    auto* manual = dynamic_cast<ManualClock*>(clock_.get());
    if (!manual) throw std::logic_error("Loop::advance needs a ManualClock");
    double target = manual->now() + std::max(0.0, ms);
    drain();
    while (fireNextDue(target)) drain();
    // Time left after the last due item still passes: a fresh loop at 24 fps advanced by 100 runs
    // frames at 41.67 and 83.33, then stands at 100.
    manual->set(target);
    drain();
}

void Loop::stepFrames(int n) {
    for (int i = 0; i < n; ++i) {
        auto* manual = dynamic_cast<ManualClock*>(clock_.get());
        if (!manual) throw std::logic_error("Loop::stepFrames needs a ManualClock");
        // The distance is worked out afresh for each frame, so a rate change made by a handler
        // counts, and a first step from 50 to 83.33 moves just 33.33 ms.
        advance(std::max(0.0, nextFrame_ - manual->now()));
    }
}

} // namespace rt
