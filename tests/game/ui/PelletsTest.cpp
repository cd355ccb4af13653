// Reward pellets in the shell's game-element layer on a manual clock: taps
// and expiry credit once, the floating text, the flight, the drop points,
// and the mini-level payout that waits for the popups to close.
#include "tests/game/ui/ShellViewFixture.h"

#include "rt/art/ArtPackage.h"
#include "game/data/UserData.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Services.h"
#include "rt/tween/Tweener.h"
#include "game/ui/FloatingText.h"
#include "game/ui/MiniLevelController.h"
#include "game/ui/PelletFactory.h"
#include "game/ui/PlusOne.h"
#include "game/util/GameTimer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using game::MainViewController;
using game::PelletFactory;
using nlohmann::json;

// Each of the three clips is a single frame holding one dot. The dot spans -10 to 10 on both axes,
// so a clip's origin is also its centre and a position read from a pellet is the middle of its
// picture.
std::shared_ptr<const rt::ArtPackage> gameAssets() {
    json dot = {{"type", "shape"}, {"graphics", json::array({{{"op", "rect"}, {"x", -10}, {"y", -10}, {"width", 20}, {"height", 20}}})}};
    json symbols = {{"dot", dot}};
    for (const char* n : {"pellet_fcash", "pellet_xp", "plus_one"})
        symbols[n] = {{"type", "clip"}, {"frames", json::array({{{"children", json::array({{{"symbol", "dot"}}})}}})}};
    return gametest::packageOf(symbols);
}

class Pellets : public gametest::ShellViewFixture {
protected:
    // The singletons are reset before `user` is fetched, so the pointer is to the fresh instance
    // that the pellets will credit. The shown figures start well below the actual ones, 100
    // against 1000 and 10 against 100, which leaves room for the largest credits made below, 500
    // ZuzadivIder and 40 points.
    void SetUp() override {
        ShellViewFixture::SetUp();
        view->game_assets_loaded(gameAssets());
        main->current_section = "city";
        game::UserData::resetForTests();
        game::MiniLevelController::resetForTests();
        game::GameTimer::resetForTests();
        user = game::UserData::getInstance();
        user->fcash = 100;
        user->actual_fcash = 1000;
        user->points = 10;
        user->actual_points = 100;
        user->level = user->actual_level = 1;
    }
    void TearDown() override {
        game::MiniLevelController::resetForTests();
        game::GameTimer::resetForTests();
        game::UserData::resetForTests();
        GameFixture::TearDown();
    }
    // Steps the clock by 50 ms and drains after each step, so work queued by one tick is done
    // before the next. A length that is no multiple of 50 is rounded up: run(120) would advance
    // 150 ms.
    void run(double ms) {
        for (double t = 0; t < ms; t += 50) {
            loop->advance(50);
            drain();
        }
    }
    // The pellets and texts now in the game-element layer.
    std::vector<std::shared_ptr<rt::DisplayObject>> layer() const {
        // A copy in child order, so it keeps its contents when the layer changes afterwards. The
        // payout test relies on the order to tell the points pellet from the cash pellets.
        std::vector<std::shared_ptr<rt::DisplayObject>> out;
        for (auto& c : view->game_element_container->children()) out.push_back(c);
        return out;
    }
    // Pellets fail the cast and are skipped, which leaves the floating texts in the order they
    // were added.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (auto& c : layer())
            if (auto t = std::dynamic_pointer_cast<rt::TextField>(c)) out.push_back(t->text());
        return out;
    }

    std::shared_ptr<game::UserData> user;
};

TEST_F(Pellets, ATapCreditsOnceThenTheTextRisesAndThePelletFliesOff) {
    auto pellet = PelletFactory::make_cash_pellet(5);
    ASSERT_TRUE(pellet);
    EXPECT_TRUE(pellet->buttonMode());
    run(2000);
    // At rest up to 50 px either side of the city's drop point and 0 to 25 px below it.
    EXPECT_GE(pellet->x(), 330);
    EXPECT_LT(pellet->x(), 430);
    EXPECT_GE(pellet->y(), 400);
    EXPECT_LT(pellet->y(), 425);
    tap(pellet);
    // The pellet is still in the layer while it flies off, so a second tap can reach it. It must
    // add nothing: the balance is 105, not 110, and there is one text.
    tap(pellet);
    EXPECT_EQ(user->fcash, 105);
    EXPECT_EQ(texts(), std::vector<std::string>{"+5 ZuzadivIder"});
    // The expiry firing during the flight credits nothing more.
    run(9000);
    EXPECT_EQ(user->fcash, 105);
    EXPECT_FALSE(pellet->parent());
    EXPECT_TRUE(texts().empty()) << "the floating text is gone after its three seconds";
}

// The two kinds expire a second apart, cash on the ninth tick and points on the tenth. The run
// therefore stops at 8, 9 and 10 seconds to see each credit arrive separately.
TEST_F(Pellets, UncollectedPelletsCreditThemselvesAtTheirExpiry) {
    auto cash = PelletFactory::make_cash_pellet(30);
    auto points = PelletFactory::make_points_pellet(40);
    run(8000);
    EXPECT_EQ(user->fcash, 100);
    run(1000); // the ninth tick
    EXPECT_EQ(user->fcash, 130);
    EXPECT_EQ(user->points, 10);
    run(1000); // the tenth
    EXPECT_EQ(user->points, 50);
    // The cash text is a second old here and lasts three, so both texts are still up, oldest
    // first.
    EXPECT_EQ(texts(), (std::vector<std::string>{"+30 ZuzadivIder", "+40 Points"}));
    run(1500);
    EXPECT_FALSE(cash->parent());
    EXPECT_FALSE(points->parent());
    // An expired pellet must also give up its timer registration; one left behind would go on
    // being ticked after the pellet has gone.
    EXPECT_EQ(game::GameTimer::getInstance().registrations(), 0u);
}

// The wrapper animates its own scale from 0.2 to 1 while the instance inside stays at 2, so the
// drop animation cannot overwrite the requested size. At rest the picture is 1 x 2 = 2 times as
// large. The size does not multiply the amount: 100 + 500 = 600.
TEST_F(Pellets, ALargerPelletIsAScaledInstanceInAWrapper) {
    auto pellet = PelletFactory::make_cash_pellet(500, 2);
    ASSERT_EQ(pellet->numChildren(), 1);
    EXPECT_DOUBLE_EQ(pellet->scaleX(), 0.2);
    run(1500);
    EXPECT_DOUBLE_EQ(pellet->scaleX(), 1);
    EXPECT_DOUBLE_EQ(pellet->getChildAt(0)->scaleX(), 2);
    tap(pellet);
    EXPECT_EQ(user->fcash, 600);
}

TEST_F(Pellets, DropPointsBySection) {
    struct Case {
        const char* section;
        double x, y;
    };
    for (const Case& c : {Case{"city", 380, 400}, Case{"dressing_room", 380, 400}, Case{"boutique", 650, 30},
                          Case{"my_boutique", 100, 400}, Case{"paris", 100, 400}, Case{"boutique_visit", 100, 400}}) {
        // The drop point is worked out from the section at the time of the call, so setting the
        // field is enough.
        main->current_section = c.section;
        auto p = PelletFactory::dropPoint();
        EXPECT_EQ(p.x, c.x) << c.section;
        EXPECT_EQ(p.y, c.y) << c.section;
    }
}

TEST_F(Pellets, APelletLivesOnAcrossAScreenChange) {
    auto pellet = PelletFactory::make_cash_pellet(5);
    // Just the section's name changes here, after the pellet was made for the city. The pellet has
    // to stay in the layer and still pay out when tapped.
    main->current_section = "runway";
    run(1000);
    ASSERT_TRUE(pellet->parent());
    tap(pellet);
    EXPECT_EQ(user->fcash, 105);
}

TEST_F(Pellets, MiniLevelPayoutWaitsUntilNoPopupIsOpen) {
    auto mini = game::MiniLevelController::getInstance();
    // Two mini levels pay 2 x 10 ZuzadivIder as separate pellets, and the 40 points come as one.
    mini->set_reward(2, 40);
    // One points pellet of 40 and two of 10 ZuzadivIder.
    ASSERT_EQ(layer().size(), 3u);
    EXPECT_EQ(layer()[0]->props().value<std::int64_t>("points_gain"), 40);
    EXPECT_EQ(layer()[1]->props().value<std::int64_t>("cash_gain"), 10);
    // Takes the pellets away uncollected, so the counts below start from an empty layer.
    view->game_element_container->removeChildren();

    auto popup = std::make_shared<rt::Sprite>();
    view->level_up_container->addChild(popup);
    mini->set_reward(2, 40);
    // Adds to the payout already waiting: 2 + 1 mini levels and 40 + 0 points, hence three cash
    // pellets and one points pellet, four in all.
    mini->set_reward(1, 0);
    EXPECT_TRUE(layer().empty());
    view->closed_popup(); // the level-up layer is still occupied
    EXPECT_TRUE(layer().empty());
    view->level_up_container->removeChild(popup);
    view->closed_popup();
    ASSERT_EQ(layer().size(), 4u) << "one points pellet for the summed points, one cash pellet per mini level";
    EXPECT_EQ(layer()[0]->props().value<std::int64_t>("points_gain"), 40);
    EXPECT_FALSE(mini->pending);
    // A later close drops nothing more.
    view->closed_popup();
    EXPECT_EQ(layer().size(), 4u);
}

TEST_F(Pellets, WithoutTheGameAssetsTheAmountIsCreditedAtOnce) {
    // The view is held by main, by the fixture and by its own singleton. All three let go, so the
    // factory finds no view to drop a pellet into.
    main->view = nullptr;
    view.reset();
    MainViewController::resetForTests();
    // Dropped by a balance report: credited after the report, within the new server balance.
    user->fcash = user->actual_fcash = 100;
    user->hooks.makeCashPellet = [](std::int64_t a, double s) { PelletFactory::make_cash_pellet(a, s); };
    user->hooks.playPelletDrop = [] {};
    user->pending_fcash_reward = 25;
    user->checked_user_balances(100, 1, 125, 0);
    // The credit is queued during the report and not applied inside it, so the old figure still
    // shows until the drain. After that it is 100 + 25 = 125, exactly the reported balance.
    EXPECT_EQ(user->fcash, 100);
    drain();
    EXPECT_EQ(user->fcash, 125);
}

TEST_F(Pellets, ThePlusOneRisesAndGoesOnceOnTheStage) {
    auto badge = game::PlusOne::create();
    ASSERT_EQ(badge->numChildren(), 1);
    auto holder = std::make_shared<rt::Sprite>();
    holder->addChild(badge);
    // Off the stage, the badge waits for as long as its whole animation is given below, 500 + 700
    // ms. That it still rises afterwards shows that the wait used up none of its time.
    run(1200);
    EXPECT_TRUE(badge->parent()) << "nothing moves before the badge is on the stage";
    EXPECT_EQ(badge->alpha(), 1);
    auto stage = std::make_shared<rt::Stage>();
    // The badge is added to the stage through its holder, so it must notice an ancestor's arrival
    // and not just its own.
    stage->addChild(holder);
    run(500);
    EXPECT_LT(badge->y(), 0);
    run(700);
    EXPECT_FALSE(badge->parent());
}

} // namespace
