/*
 * Keeps one jewel count for the whole run in a function-local static, handed out by reference so
 * that callers change it in place.
 */
#include "game/user_boutique/CleanupController.h"

#include "game/main/Constants.h"

namespace game {

namespace {
constexpr std::int64_t kJewelsAtLoad = Constants::TOTAL_DAILY_CLEANUP_REWARD / Constants::CLEANUP_REWARD;
}

std::int64_t& CleanupController::total_jewels() {
    static std::int64_t jewels = kJewelsAtLoad;
    return jewels;
}

void CleanupController::resetForTests() { total_jewels() = kJewelsAtLoad; }

} // namespace game
