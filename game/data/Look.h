#pragma once
// One entered look as the glamduel shows it: its owner, what it wears and
// its styles, read from a look object (Avatar_ID, user_ID, name, team_id,
// items, the look form of the styles, activeBoutique).
#include "game/data/Item.h"
#include "rt/data/JsonValue.h"
#include "game/data/Styles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

class AvatarController;

class Look {
public:
    std::int64_t id = 0;
    std::string user_id;
    std::string name;
    std::int64_t team = 0;
    // FB_PROFILE_URL followed by the owner's id.
    std::string profile_url;
    bool activeBoutique = false;
    std::vector<ItemPtr> items;
    StylesPtr styles = std::make_shared<Styles>();

    // Fills the look from a look object. Each entry of `items` is read as an
    // item object whose closet_category is its Closet_category_ID; entries
    // that are not objects are skipped, and a look object without an items
    // array gives a look without items (which the glamduel does not use).
    void process_json(const rt::JsonValue& o);
    // The look in JSON, for the trace log.
    std::string toString() const;
    // A look of the player's figure: its worn list and its styles record
    // themselves, the player's name, team, id and profile address; id 0.
    static std::shared_ptr<Look> from_avatar_controller(const std::shared_ptr<AvatarController>& figure);
};

using LookPtr = std::shared_ptr<Look>;

} // namespace game
