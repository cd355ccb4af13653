#include "data/PlayerState.h"

#include "avatar/DressingRoom.h"
#include "cities/CityManager.h"
#include "data/CookieManager.h"
#include "data/DecorCategories.h"
#include "data/StartupRequests.h"
#include "data/UserData.h"
#include "user_boutique/CleanupController.h"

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
