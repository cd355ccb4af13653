#pragma once
// A timer on the loop's clock: one-shot or repeating with a repeat count
// (0 repeats forever). Ticks stay in step with the clock: each is due one
// delay after the previous one was due, not after it ran. Dispatches
// TimerEvents::TIMER on each tick and TIMER_COMPLETE after the last.
#include "rt/core/EventDispatcher.h"
#include "rt/core/Loop.h"

namespace rt {

class Timer : public EventDispatcher {
public:
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    void start();
    void stop();
    // Stops and sets the count back to 0.
    void reset();

    bool running() const { return running_; }
    double delay() const { return delay_; }
    void setDelay(double ms);
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int n) { repeatCount_ = n; }
    int currentCount() const { return count_; }

    // A one-shot call-back after delayMs; the returned id cancels it through the loop.
    static Loop::TaskId once(double delayMs, std::function<void()> fn);

private:
    void arm(double at);
    void tick();
    double delay_;
    int repeatCount_;
    int count_ = 0;
    bool running_ = false;
    double due_ = 0;
    Loop::TaskId task_ = 0;
};

} // namespace rt
