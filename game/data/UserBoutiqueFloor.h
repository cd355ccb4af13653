#pragma once
// One floor of a boutique: its models (the first is the floor's main model)
// and the owned pieces of decor placed on it.
#include "game/data/UserBoutiqueModel.h"
#include "game/data/UserDecor.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class UserBoutiqueFloor {
public:
    std::vector<UserBoutiqueModelPtr> models;
    std::vector<std::shared_ptr<UserDecor>> userDecors;

    // The floor's main model, or nullptr when it has none.
    UserBoutiqueModelPtr model() const { return models.empty() ? nullptr : models.front(); }
    // The second model, or nullptr when there is none.
    UserBoutiqueModelPtr second_model() const { return models.size() < 2 ? nullptr : models[1]; }
    // Replace the first or second model; writing past the end of the list appends.
    void set_model(const UserBoutiqueModelPtr& m);
    void set_second_model(const UserBoutiqueModelPtr& m);
    // A first model that is placed and a second that is placed too.
    bool both_models_visible() const;
    // Appends `m` unless this very model is in the list already.
    void check_add_model(const UserBoutiqueModelPtr& m);
    // For the trace log.
    std::string toString() const;
};

using UserBoutiqueFloorPtr = std::shared_ptr<UserBoutiqueFloor>;

} // namespace game
