#pragma once
// A mutex that hands itself to its waiters in the order they came, so that
// under a queue of writers none waits much longer than the others.

#include <condition_variable>
#include <deque>
#include <mutex>

namespace svs {

class FairMutex {
public:
    void lock();
    void unlock();

private:
    struct Waiter {
        std::condition_variable cv;
        bool granted = false;
    };
    std::mutex mutex_;
    bool locked_ = false;
    std::deque<Waiter*> waiters_;
};

} // namespace svs
