/*
 * Builds an album record from a type and an id, and maps the four known types to fixed English
 * titles; an empty or unknown type gives nullopt.
 */
#include "game/data/Album.h"

namespace game {

Album::Album(const std::string& type_, const std::string& id_) {
    if (!type_.empty()) type = type_;
    if (!id_.empty()) id = id_;
}

std::optional<std::string> Album::nameForType(const std::string& t) {
    if (t == TYPE_MY_LOOKS) return "My Stylvane GlamDuel Looks";
    if (t == TYPE_LOOKS) return "My Favorite Stylvane GlamDuel Looks";
    if (t == TYPE_MY_BOUTIQUE) return "My Stylvane GlamDuel Boutique";
    if (t == TYPE_BOUTIQUES) return "My Favorite Stylvane GlamDuel Boutiques";
    return std::nullopt;
}

} // namespace game
