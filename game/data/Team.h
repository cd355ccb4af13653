#pragma once
// One weekly fashion team, as the team list describes it.
#include "rt/data/JsonValue.h"

#include <cstdint>
#include <string>

namespace game {

class Team {
public:
    // The picture folders the team list sets; shared by every team made afterwards.
    static inline std::string icon_path;
    static inline std::string large_path;

    std::int64_t id = 0;
    std::string name;
    std::string icon_url;
    std::string large_url;
    std::int64_t members = 0;
    std::string leader;
    std::string leader_id;
    std::int64_t votes = 0;

    // Fills the team from one entry of the team list; whole numbers are read
    // loosely (a number or a numeric text). Answers true.
    bool parseServerTeam(const rt::JsonValue& o);

    static void resetForTests();
};

} // namespace game
