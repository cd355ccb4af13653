#pragma once
// One floor of a boutique: its models (the first is the floor's main model)
// and the owned pieces of decor placed on it.
#include "data/UserBoutiqueModel.h"
#include "data/UserDecor.h"

#include <memory>
#include <vector>

namespace game {

class UserBoutiqueFloor {
public:
    std::vector<UserBoutiqueModelPtr> models;
    std::vector<std::shared_ptr<UserDecor>> userDecors;

    // The floor's main model, or nullptr when it has none.
    UserBoutiqueModelPtr model() const { return models.empty() ? nullptr : models.front(); }
};

using UserBoutiqueFloorPtr = std::shared_ptr<UserBoutiqueFloor>;

} // namespace game
