#pragma once
// The guest's secret: 128 random bits as 32 lower-case hex digits, made
// once at the guest's first registration and kept in "prefs.conf" beside the
// device id. It goes with every request as `client_key`; the game server
// takes a guest's requests only with it, since the device id (the guest's
// user id) is shown to other players.
#include "rt/core/Clock.h"

#include <string>

namespace game {

class ClientKey {
public:
    static constexpr std::size_t kLength = 32;

    // A fresh secret from the clock's secure random source.
    static std::string make(rt::Clock& clock);
    // kLength lower-case hex digits.
    static bool isValid(const std::string& key);
};

} // namespace game
