/*
 * Fills a team from a list entry, putting the shared folder paths before its image name, so the
 * folders must be set before parsing.
 */
#include "game/data/Team.h"

namespace game {

bool Team::parseServerTeam(const rt::JsonValue& o) {
    id = o["id"].asInt();
    name = o["name"].asText();
    std::string image = o["image"].asText();
    icon_url = icon_path + image;
    large_url = large_path + image;
    members = o["members"].asInt();
    leader = o["leader"].asText();
    leader_id = o["leader_id"].asText();
    votes = o["votes"].asInt();
    return true;
}

void Team::resetForTests() {
    icon_path.clear();
    large_path.clear();
}

} // namespace game
