// The hooks through which the hand-over and the player's state reach the
// shell, the tracker and the free-item button are plugged by the game
// itself, not left for a test to fill.
#include "rt/core/Loop.h"
#include "game/data/UserData.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"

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
    // My Boutique hears of bought and given decor and of another floor.
    EXPECT_TRUE(u.decorPurchased);
    EXPECT_TRUE(u.decorGift);
    EXPECT_TRUE(u.myBoutiqueAddFloor);
    EXPECT_TRUE(u.saveAlbum);
    game::GameState::resetForTests();
}

TEST(HandOverHooks, TheShellInstallsTheBoutiquePopups) {
    game::GameState::resetForTests();
    rt::Loop loop(std::make_shared<rt::ManualClock>());
    auto main = game::Main::getInstance();
    main->hooks.createShell(*main);
    auto popups = game::Pop_Up::getInstance();
    for (const auto& key : {game::Pop_Up::ADD_FLOOR, game::Pop_Up::ADD_FLOOR_CONFIRM, game::Pop_Up::SELECT_MODEL,
                            game::Pop_Up::MY_BOUTIQUE_WELCOME_BACK, game::Pop_Up::RESET_MY_BOUTIQUE_CONFIRM,
                            game::Pop_Up::LIKE_STYLVANE})
        EXPECT_TRUE(popups->hasSetUp(key)) << key;
    game::GameState::resetForTests();
}
