/*
 * Joins the time's numbers and the random digits into one id, and checks an id by length and
 * digits only.
 */
#include "game/main/DeviceId.h"

namespace game {

std::string DeviceId::make(const rt::LocalDate& when, std::uint64_t random) {
    // At most 13 digits, so with the 16 random ones an id has at most 29 and fits kMaxLength.
    std::string id = std::to_string(when.date) + std::to_string(when.month) + std::to_string(when.hours) +
                     std::to_string(when.minutes) + std::to_string(when.seconds) +
                     std::to_string(when.milliseconds);
    std::string tail(kRandomDigits, '0');
    // Filled from the right, so unused places keep their zero: 42 gives fourteen zeros and then
    // 42.
    for (int i = kRandomDigits - 1; i >= 0; --i) {
        tail[std::size_t(i)] = char('0' + random % 10);
        random /= 10;
    }
    return id + tail;
}

std::string DeviceId::make(rt::Clock& clock) { return make(clock.localDate(), clock.secureRandom()); }

bool DeviceId::isValid(const std::string& id) {
    if (id.empty() || id.size() > kMaxLength) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace game
