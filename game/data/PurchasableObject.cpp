/*
 * Finds a restriction code by exact text; an article without a list has none.
 */
#include "game/data/PurchasableObject.h"

#include <algorithm>

namespace game {

bool PurchasableObject::hasRestriction(const std::string& code) const {
    return restrictions && std::find(restrictions->begin(), restrictions->end(), code) != restrictions->end();
}

} // namespace game
