#pragma once
// Time source of the server. Day and week boundaries are in UTC.

#include <atomic>
#include <cstdint>

namespace svs {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the Unix epoch.
    virtual std::int64_t nowMs() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t nowMs() const override;
};

// A clock that tests move by hand.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t startMs) : now_(startMs) {}
    std::int64_t nowMs() const override { return now_.load(); }
    void set(std::int64_t ms) { now_.store(ms); }
    void advance(std::int64_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<std::int64_t> now_;
};

constexpr std::int64_t kMsPerDay = 86'400'000;

// Whole UTC days since the epoch.
constexpr std::int64_t dayIndex(std::int64_t ms) { return ms >= 0 ? ms / kMsPerDay : (ms - kMsPerDay + 1) / kMsPerDay; }
// Weeks start on Monday 00:00 UTC; 1970-01-01 was a Thursday.
constexpr std::int64_t weekIndex(std::int64_t ms) {
    std::int64_t d = dayIndex(ms) + 3;
    return d >= 0 ? d / 7 : (d - 6) / 7;
}
constexpr std::int64_t weekStartMs(std::int64_t week) { return (week * 7 - 3) * kMsPerDay; }

} // namespace svs
