#include "data/UserBoutique.h"

#include "avatar/DressingRoom.h"

namespace game {

bool UserBoutique::floor_loaded(std::int64_t f) const {
    return f >= 0 && f <= floorCount() && floors[static_cast<std::size_t>(f)] != nullptr;
}

void UserBoutique::add_floor() {
    if (floors.empty()) floors.push_back(nullptr);
    auto floor = std::make_shared<UserBoutiqueFloor>();
    auto model = std::make_shared<UserBoutiqueModel>();
    model->floor = floorCount() + 1;
    model->items = DressingRoom::get_default_clothing();
    floor->models.push_back(std::move(model));
    floors.push_back(std::move(floor));
}

} // namespace game
