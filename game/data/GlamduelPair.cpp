/*
 * Checks the shape of a duel's JSON before filling two Look objects, so a failure yields no
 * partial pair.
 */
#include "game/data/GlamduelPair.h"

namespace game {

std::optional<GlamduelPair> GlamduelPair::parse(const rt::JsonValue& data, std::string* error) {
    const rt::JsonValue& list = data["avatars"];
    // The size is tested first, so list[0] and list[1] are read only when both exist.
    if (!list.isArray() || list.size() != 2 || !list[0].isObject() || !list[1].isObject()) {
        if (error) *error = "avatars is not a list of two looks";
        return std::nullopt;
    }
    GlamduelPair pair;
    pair.glamduelId = data["glamduelId"].asInt();
    for (std::size_t i = 0; i < 2; ++i) {
        pair.avatars[i] = std::make_shared<Look>();
        pair.avatars[i]->process_json(list[i]);
    }
    return pair;
}

} // namespace game
