#pragma once
// The two looks of one glamduel: the `data` of the reply of
// "create_glamduel.php", {glamduelId, avatars: [look, look]}, left first.
#include "rt/data/JsonValue.h"
#include "game/data/Look.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace game {

class GlamduelPair {
public:
    std::int64_t glamduelId = 0;
    std::array<LookPtr, 2> avatars;

    // Nothing, with the reason, unless `avatars` holds exactly two objects.
    static std::optional<GlamduelPair> parse(const rt::JsonValue& data, std::string* error = nullptr);
};

} // namespace game
