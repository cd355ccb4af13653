/*
 * Supplies a running clock and a hand-stepped one, plus the split of a wall time into local date
 * fields. The real clock measures elapsed time on the steady clock, so changes to the system time
 * do not disturb it, while its wall time follows the system clock plus a fixed offset.
 */
#include "rt/core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>

namespace rt {

LocalDate localDateOf(double epochMs) {
    // No time at all (NaN, infinities) or one past any calendar reads as the
    // epoch rather than handing localtime a value out of range.
    constexpr double kCalendarLimitMs = 8.64e15; // 100 million days either side
    // Negated because NaN fails every comparison and so must land here too.
    if (!(std::fabs(epochMs) <= kCalendarLimitMs)) epochMs = 0;
    double secs = std::floor(epochMs / 1000.0);
    auto t = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalDate d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon;
    d.date = tm.tm_mday;
    d.day = tm.tm_wday;
    d.hours = tm.tm_hour;
    d.minutes = tm.tm_min;
    d.seconds = tm.tm_sec;
    // Flooring keeps this from going negative before 1970: -1500 gives secs = -2 and 500 ms.
    d.milliseconds = static_cast<int>(epochMs - secs * 1000.0);
    return d;
}

static std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

static double systemMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

RealClock::RealClock(std::optional<double> wallStartMs) : startNs_(steadyNs()) {
    std::random_device rd;
    rng_.seed((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    // Only the offset is stored: a start 1000 ms behind the system clock gives -1000, added at
    // each reading.
    if (wallStartMs) wallOffsetMs_ = *wallStartMs - systemMs();
}

double RealClock::now() const { return static_cast<double>(steadyNs() - startNs_) / 1e6; }
double RealClock::wallTime() const { return systemMs() + wallOffsetMs_; }
double RealClock::random() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }

std::uint64_t RealClock::secureRandom() {
    std::random_device rd; // the kernel's source on Linux
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

ManualClock::ManualClock(double wallMs, std::uint64_t seed) : wall_(wallMs), rng_(seed) {}

double ManualClock::random() {
    if (!sequence_.empty()) {
        // With two values the third call returns the first again; while a sequence is set, rng_ is
        // not advanced here.
        double v = sequence_[next_ % sequence_.size()];
        ++next_;
        return v;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
}

void ManualClock::setRandomSequence(std::vector<double> values) {
    sequence_ = std::move(values);
    next_ = 0;
}

} // namespace rt
