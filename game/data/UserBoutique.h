#pragma once
// A boutique's layout: its head (id, owner, launched, visits, the floor a
// visit starts on), its floors by number and the owner's decor inventory,
// each article once with the owner's pieces of it as its instances.
//
// Slot 0 of `floors` is always empty; slots 1 to floorCount() are the floors,
// and a slot stays empty until that floor's layout is loaded.
#include "data/Decor.h"
#include "data/UserBoutiqueFloor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class UserBoutique {
public:
    std::int64_t id = 0;
    bool active = false;
    std::string user_id;
    std::string username;
    std::vector<UserBoutiqueFloorPtr> floors;
    // Decor id -> article; nothing until a layout was read.
    std::optional<std::map<std::int64_t, DecorPtr>> decors;
    std::int64_t visits = 0;
    std::int64_t daily_visits = 0;
    std::int64_t entry_floor = 0;
    bool visited = false;
    bool firstVisitAnyBoutique = false;

    // The number of floors the boutique has.
    std::int64_t floorCount() const { return floors.empty() ? 0 : static_cast<std::int64_t>(floors.size()) - 1; }
    // Whether floor f's slot holds a floor; false outside 0 to floorCount().
    bool floor_loaded(std::int64_t f) const;
    // Floor floorCount() + 1 at the end, with a new model standing on it
    // (in the placeholder outfit) as its first model.
    void add_floor();
};

using UserBoutiquePtr = std::shared_ptr<UserBoutique>;

} // namespace game
