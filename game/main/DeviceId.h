#pragma once
// The guest identity of the device: all digits. It starts with the local
// time at its creation (day of the month, month counted from 0, hours,
// minutes, seconds and milliseconds, each without leading zeros, joined
// without separators) and ends with kRandomDigits digits from the system's
// random source, so that two devices that start in the same millisecond do
// not share an id and an id cannot be guessed from the time alone.
#include "rt/core/Clock.h"

#include <cstdint>
#include <string>

namespace game {

class DeviceId {
public:
    static constexpr int kRandomDigits = 16;
    // Longest id the server keeps.
    static constexpr std::size_t kMaxLength = 32;

    // The id for that local time and random value (the value's last
    // kRandomDigits decimal digits, zero-padded).
    static std::string make(const rt::LocalDate& when, std::uint64_t random);
    // A fresh id from the clock's local date and its secure random source.
    static std::string make(rt::Clock& clock);
    // 1 to kMaxLength decimal digits.
    static bool isValid(const std::string& id);
};

} // namespace game
