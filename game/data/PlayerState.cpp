/*
 * Passes one call on to the reset of each class that keeps player state, and holds nothing itself.
 * A new store needs its own line here, or its contents carry over between tests.
 */
#include "game/data/PlayerState.h"

#include "game/avatar/DressingRoom.h"
#include "game/cities/CityManager.h"
#include "game/data/CookieManager.h"
#include "game/data/DecorCategories.h"
#include "game/data/StartupRequests.h"
#include "game/data/UserData.h"
#include "game/user_boutique/CleanupController.h"

namespace game {

void PlayerState::resetForTests() {
    UserData::resetForTests();
    CookieManager::resetForTests();
    DressingRoom::resetForTests();
    CleanupController::resetForTests();
    CityManager::resetForTests();
    DecorCategories::resetForTests();
    StartupRequests::resetForTests();
}

} // namespace game
