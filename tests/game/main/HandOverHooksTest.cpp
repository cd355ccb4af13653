// The hooks through which the hand-over and the player's state reach the
// shell, the tracker and the free-item button are plugged by the game
// itself, not left for a test to fill.
#include "core/Loop.h"
#include "data/UserData.h"
#include "main/GameState.h"
#include "main/Main.h"
#include "main/Neighbours.h"

#include <gtest/gtest.h>

TEST(HandOverHooks, EveryHookTheShellAndTheTrackerServeIsPlugged) {
    game::GameState::resetForTests();
    rt::Loop loop(std::make_shared<rt::ManualClock>());
    auto main = game::Main::getInstance();
    const auto& h = main->hooks;
    EXPECT_TRUE(h.createShell);
    EXPECT_TRUE(h.requestFreeItem);
    EXPECT_TRUE(h.trackStartup);
    EXPECT_TRUE(h.getStartupData);
    EXPECT_TRUE(h.startShell);
    const auto& u = game::UserData::getInstance()->hooks;
    EXPECT_TRUE(u.setMyBoutiqueFlags);
    EXPECT_TRUE(u.track);
    EXPECT_TRUE(u.showFreeItemBtn);
    EXPECT_TRUE(u.externalInit);
    EXPECT_TRUE(game::Neighbours::get().openFreeItemPopup);
    game::GameState::resetForTests();
}
