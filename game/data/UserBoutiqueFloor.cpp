/*
 * Edits a floor's model list, where position 0 is the main model and position 1 the second, and
 * describes the floor for the trace log.
 */
#include "game/data/UserBoutiqueFloor.h"

#include <algorithm>

namespace game {

void UserBoutiqueFloor::set_model(const UserBoutiqueModelPtr& m) {
    if (models.empty()) models.push_back(m);
    else models[0] = m;
}

void UserBoutiqueFloor::set_second_model(const UserBoutiqueModelPtr& m) {
    if (models.size() < 2) models.push_back(m);
    else models[1] = m;
}

bool UserBoutiqueFloor::both_models_visible() const {
    auto first = model(), second = second_model();
    return first && first->placed && second && second->placed;
}

// Compares pointers, so a separate model with equal contents is still appended; null is dropped.
void UserBoutiqueFloor::check_add_model(const UserBoutiqueModelPtr& m) {
    if (!m || std::find(models.begin(), models.end(), m) != models.end()) return;
    models.push_back(m);
}

std::string UserBoutiqueFloor::toString() const {
    std::string out = "floor: " + std::to_string(models.size()) + " models, " + std::to_string(userDecors.size()) +
                      " pieces of decor";
    // Null entries are counted above but not described.
    for (const auto& m : models)
        if (m) out += "; " + m->toString();
    return out;
}

} // namespace game
