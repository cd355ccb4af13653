#include "FairMutex.h"

namespace svs {

void FairMutex::lock() {
    std::unique_lock lock(mutex_);
    if (!locked_ && waiters_.empty()) {
        locked_ = true;
        return;
    }
    Waiter me;
    waiters_.push_back(&me);
    me.cv.wait(lock, [&] { return me.granted; });
}

void FairMutex::unlock() {
    std::lock_guard lock(mutex_);
    if (waiters_.empty()) {
        locked_ = false;
        return;
    }
    // Handed on: it stays locked for the first in line.
    Waiter* next = waiters_.front();
    waiters_.pop_front();
    next->granted = true;
    next->cv.notify_one();
}

} // namespace svs
