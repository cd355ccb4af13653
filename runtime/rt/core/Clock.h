#pragma once
// Time and chance for the whole program: monotonic milliseconds for timers,
// frames and tweens; the wall time with its local date fields; a random source.
// RealClock serves a run, ManualClock is stepped by hand in tests.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace rt {

struct LocalDate {
    int year = 1970;
    int month = 0;        // counted from 0
    int date = 1;         // day of the month, from 1
    int day = 0;          // day of the week, 0 = Sunday
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
};

// Local date fields of a wall time in milliseconds since the epoch (the TZ of the process).
LocalDate localDateOf(double epochMs);

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds since the clock started.
    virtual double now() const = 0;
    // Milliseconds since the Unix epoch.
    virtual double wallTime() const = 0;
    LocalDate localDate() const { return localDateOf(wallTime()); }
    // Uniform in [0, 1).
    virtual double random() = 0;
    // Uniform in [a, b).
    double randomBetween(double a, double b) { return a + (b - a) * random(); }
    // Bytes for identifiers that must not be guessed (the system's random source in a run).
    virtual std::uint64_t secureRandom() = 0;
    virtual bool isManual() const { return false; }
};

class RealClock final : public Clock {
public:
    // wallStartMs, when set, makes the wall time start from that instant and run on.
    explicit RealClock(std::optional<double> wallStartMs = std::nullopt);
    double now() const override;
    double wallTime() const override;
    double random() override;
    std::uint64_t secureRandom() override;

private:
    std::int64_t startNs_;
    double wallOffsetMs_ = 0;
    std::mt19937_64 rng_;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(double wallMs = 1'700'000'000'000.0, std::uint64_t seed = 1);
    double now() const override { return now_; }
    double wallTime() const override { return wall_ + now_; }
    double random() override;
    std::uint64_t secureRandom() override { return rng_(); }
    bool isManual() const override { return true; }

    // Moves monotonic and wall time on together. Loop::advance is the usual way
    // to do this, since it also fires what falls due.
    void set(double nowMs) { if (nowMs > now_) now_ = nowMs; }
    void setWallTime(double epochMs) { wall_ = epochMs - now_; }
    // Fixed answers for random(), used in turn and repeated from the start.
    void setRandomSequence(std::vector<double> values);

private:
    double now_ = 0;
    double wall_;
    std::mt19937_64 rng_;
    std::vector<double> sequence_;
    std::size_t next_ = 0;
};

} // namespace rt
