/*
 * Reads the system's wall clock, which can jump when it is adjusted.
 */
#include "server/src/Clock.h"

#include <chrono>

namespace svs {

std::int64_t SystemClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace svs
