#pragma once
// The jewel cleanup game of a friend's boutique. What start-up needs of it:
// the jewels the player may still collect today, 21 at load
// (TOTAL_DAILY_CLEANUP_REWARD / CLEANUP_REWARD), lowered by the start-up
// data's cleanupRewards. The game itself is a later part.
#include <cstdint>

namespace game {

class CleanupController {
public:
    static std::int64_t& total_jewels();
    static void resetForTests();
};

} // namespace game
