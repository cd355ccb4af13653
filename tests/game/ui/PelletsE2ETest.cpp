// End to end, headless, against a seeded local server and the built art: a
// reward the server grants drops a ZuzadivIder pellet over the game screen;
// a tap through the real hit test collects it, its floating text rises, and
// the shown balance reaches the server's. Pictures of both moments are
// written beside the build for a look.
#include "tests/game/ui/LaunchedGame.h"

#include "game/ui/FloatingText.h"

namespace {

using PelletsE2E = uitest::LaunchedGame;

std::shared_ptr<rt::DisplayObject> firstOf(const std::shared_ptr<rt::DisplayObjectContainer>& layer,
                                          const std::function<bool(const rt::DisplayObject&)>& is) {
    for (int i = 0; layer && i < layer->numChildren(); ++i)
        if (auto c = layer->getChildAt(i); c && is(*c)) return c;
    return nullptr;
}

TEST_F(PelletsE2E, AGrantedRewardDropsAPelletWhoseTapShowsItsFloatingText) {
    ASSERT_TRUE(launchToBoutique());
    auto user = game::UserData::getInstance();
    auto view = game::MainViewController::getInstance();
    const std::int64_t before = serverCoins();
    // The tutorial's reward: the server pays 50, the report holds it back as a pellet.
    game::DataManager::getInstance()->credit_user("complete_tutorial");
    auto layer = view->game_element_container;
    auto isPellet = [](const rt::DisplayObject& o) { return o.props().has("cash_gain"); };
    ASSERT_TRUE(runUntil([&] { return firstOf(layer, isPellet) != nullptr; }));
    auto pellet = firstOf(layer, isPellet);
    EXPECT_EQ(serverCoins(), before + 50);
    EXPECT_EQ(user->fcash, before) << "withheld until collected";
    EXPECT_EQ(barCash(), std::to_string(before));
    ASSERT_TRUE(step("frames 40"));
    ASSERT_TRUE(step("shot " + std::string(SV_BINARY_DIR) + "/pellet_dropped.png"));

    // A tap at the pellet's centre, through the stage's hit test.
    auto box = pellet->getBounds(stage.get());
    double x = box.x + box.width / 2, y = box.y + box.height / 2;
    stage->pointerDown(x, y);
    stage->pointerUp(x, y);
    auto isText = [](const rt::DisplayObject& o) { return dynamic_cast<const game::FloatingText*>(&o) != nullptr; };
    ASSERT_TRUE(firstOf(layer, isText));
    EXPECT_EQ(std::static_pointer_cast<game::FloatingText>(firstOf(layer, isText))->text(), "+50 ZuzadivIder");
    ASSERT_TRUE(step("ms 600"));
    ASSERT_TRUE(step("shot " + std::string(SV_BINARY_DIR) + "/pellet_collected.png"));
    EXPECT_EQ(user->fcash, before + 50);
    EXPECT_EQ(barCash(), std::to_string(before + 50));
    // The text fades out and goes; the pellet flies off and goes.
    ASSERT_TRUE(runUntil([&] { return !firstOf(layer, isText) && !firstOf(layer, isPellet); }, 6000));
    // The drop and the coin were heard: the server serves the sound effects.
    for (const char* effect : {"Chime.mp3", "Coin.mp3"})
        EXPECT_EQ(game::Tracer::getOutput().find(std::string("load error : ") + effect), std::string::npos) << effect;
}

} // namespace
