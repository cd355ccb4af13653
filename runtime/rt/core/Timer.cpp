/*
 * Emits TIMER events from a chain of one-shot loop tasks, where each tick arms its successor
 * before dispatching, so a listener can stop, reset or destroy the timer, and TIMER_COMPLETE
 * follows the last repeat.
 */
#include "rt/core/Timer.h"

#include <algorithm>

namespace rt {

Timer::Timer(double delayMs, int repeatCount) : delay_(std::max(0.0, delayMs)), repeatCount_(repeatCount) {}

Timer::~Timer() {
    if (task_)
        if (auto* loop = Loop::currentOrNull()) loop->cancel(task_);
}

void Timer::arm(double at) {
    due_ = at;
    task_ = Loop::current().scheduleAt(at, [this] { tick(); });
}

void Timer::start() {
    if (running_) return;
    running_ = true;
    arm(Loop::current().now() + std::max(delay_, 1.0));
}

void Timer::stop() {
    if (!running_) return;
    running_ = false;
    if (task_)
        if (auto* loop = Loop::currentOrNull()) loop->cancel(task_);
    task_ = 0;
}

void Timer::reset() {
    stop();
    count_ = 0;
}

void Timer::setDelay(double ms) {
    delay_ = std::max(0.0, ms);
    if (running_) {
        stop();
        start();
    }
}

void Timer::tick() {
    task_ = 0;
    if (!running_) return;
    ++count_;
    bool last = repeatCount_ > 0 && count_ >= repeatCount_;
    // Counts from due_, not from now, so lateness does not add up: started at 1000 with delay 40,
    // ticks are due at 1040, 1080 and 1120. The 1 ms floor keeps a zero delay from coming due
    // again at the same instant without end.
    if (!last) arm(due_ + std::max(delay_, 1.0));
    else running_ = false;
    auto alive = lifeToken();
    Event e(TimerEvents::TIMER);
    dispatchEvent(e);
    if (alive.expired()) return; // a listener dropped the timer
    if (last) {
        Event done(TimerEvents::TIMER_COMPLETE);
        dispatchEvent(done);
    }
}

Loop::TaskId Timer::once(double delayMs, std::function<void()> fn) {
    return Loop::current().schedule(delayMs, std::move(fn));
}

} // namespace rt
