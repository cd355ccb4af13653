/*
 * Tests the easing curves at known points, then tweens on a sprite under a manual clock. One
 * shared Tweener moves the sprite's properties as the loop advances, and the fixture's 100 ms
 * frames put the checks on frame boundaries. A tween is given its target values, duration and
 * delay in seconds, curve name and an optional completion callback.
 */
#include "rt/core/Loop.h"
#include "rt/display/Sprite.h"
#include "rt/tween/Easing.h"
#include "rt/tween/Tweener.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

using namespace rt;

TEST(Easing, KnownPoints) {
    struct Case { const char* name; double t; double expected; };
    // Two values worked out: the bounce at 0.5 is 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625,
    // and easeOutExpo is 1 - 2^-5 = 0.96875.
    const Case cases[] = {
        {"easeOutBounce", 0.5, 0.765625},
        {"easeOutExpo", 0.5, 0.96875},
        {"easeInOutSine", 0.25, 0.146447},   // (1 - cos(pi/4)) / 2
        {"easeInSine", 0.5, 0.292893},       // 1 - cos(pi/4)
        {"easeOutSine", 0.5, 0.707107},      // sin(pi/4)
        {"easeInExpo", 0.5, 0.03125},        // 2^(10 * -0.5)
        {"linear", 0.3, 0.3},
        {"none", 0.7, 0.7},
        {"easeInQuad", 0.5, 0.25},
        {"easeOutQuad", 0.5, 0.75},
        {"easeInCubic", 0.5, 0.125},
        // Period 0.45, s = 0.1125: 1 + 0.5 * 2^-2 * sin((0.2 - 0.1125) * 2pi / 0.45) = 1 + 0.125 * sin(70 deg).
        {"easeInOutElastic", 0.6, 1.1174616},
        {"easeInOutElastic", 0.4, -0.1174616}, // the mirror image
        {"easeInOutElastic", 0.5, 0.5},
    };
    for (const auto& c : cases) {
        Easing e = easingByName(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        // The tolerance allows for expected values rounded to six decimals.
        EXPECT_NEAR(e(c.t), c.expected, 5e-7) << c.name;
    }
    // Every curve starts at 0 and lands on 1.
    for (const char* n : {"easeOutBounce", "easeInOutSine", "easeOutBack", "easeInElastic", "easeInOutElastic",
                          "easeOutInCubic"}) {
        EXPECT_NEAR(easingByName(n)(0), 0, 1e-12) << n;
        EXPECT_NEAR(easingByName(n)(1), 1, 1e-12) << n;
    }
}

TEST(Easing, NamesIgnoreCase) {
    EXPECT_EQ(easingByName("easeinoutsine"), easingByName("easeInOutSine"));
    EXPECT_EQ(easingByName("EASEOUTEXPO"), easingByName("easeOutExpo"));
    EXPECT_EQ(easingByName("Linear"), easingByName("none"));
    // An unknown name gives null and no fallback curve, so a caller has to check before using the
    // result.
    EXPECT_EQ(easingByName("easeSideways"), nullptr);
    EXPECT_EQ(easingByName(""), nullptr);
}

namespace {

struct TweenFixture : svtest::ManualLoopTest {
    std::shared_ptr<Sprite> box = std::make_shared<Sprite>();
    void SetUp() override {
        loop.setFrameRate(10); // a frame every 100 ms keeps the arithmetic exact
    }
};

} // namespace

TEST_F(TweenFixture, DelayDurationAndCompletionOnTheManualClock) {
    int completed = 0;
    // The delay takes the first 500 ms. After that x grows by 10 a frame: 50 at 1000 ms, 90 at
    // 1400 ms and 100 at 1500 ms.
    Tweener::instance().addTween(box, {{{TweenProperty::X, 100}}, 1.0, 0.5, "linear", [&] { ++completed; }});
    loop.advance(500);
    EXPECT_EQ(box->x(), 0);
    loop.advance(500);
    EXPECT_DOUBLE_EQ(box->x(), 50);
    loop.advance(400);
    EXPECT_DOUBLE_EQ(box->x(), 90);
    EXPECT_EQ(completed, 0);
    loop.advance(100);
    EXPECT_EQ(box->x(), 100); // lands exactly
    EXPECT_EQ(completed, 1);
    loop.advance(1000);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(Tweener::instance().isTweening(box.get()));
}

TEST_F(TweenFixture, EasedValuesFollowTheCurve) {
    box->setAlpha(0);
    Tweener::instance().addTween(box, {{{TweenProperty::Alpha, 1}}, 1.0, 0, "easeOutExpo"});
    // Half the duration. Alpha runs from 0 to 1, so it equals the curve's own value at 0.5.
    loop.advance(500);
    EXPECT_NEAR(box->alpha(), 0.96875, 1e-9);
}

TEST_F(TweenFixture, NewTweenTakesOverOnlyItsProperty) {
    std::vector<std::string> done;
    Tweener::instance().addTween(box, {{{TweenProperty::X, 100}, {TweenProperty::Alpha, 0}}, 1.0, 0, "linear",
                                       [&] { done.push_back("first"); }});
    loop.advance(500);
    EXPECT_DOUBLE_EQ(box->x(), 50);
    // Takes x away from the first tween, which keeps its alpha and still reports its completion.
    Tweener::instance().addTween(box, {{{TweenProperty::X, 0}}, 1.0, 0, "linear", [&] { done.push_back("second"); }});
    loop.advance(500);
    EXPECT_DOUBLE_EQ(box->x(), 25);    // the second tween, from 50 towards 0
    EXPECT_DOUBLE_EQ(box->alpha(), 0); // the first tween still ran its alpha to the end
    EXPECT_EQ(done, (std::vector<std::string>{"first"}));
    loop.advance(500);
    EXPECT_EQ(box->x(), 0);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TweenFixture, RemoveStopsWhereItIsWithoutCompletion) {
    int completed = 0;
    Tweener::instance().addTween(box, {{{TweenProperty::Y, 200}, {TweenProperty::ScaleX, 3}}, 1.0, 0, "linear",
                                       [&] { ++completed; }});
    loop.advance(500);
    // Half-way through, y is 100 of 200, and scaleX is 2, between its initial 1 and 3. Both must
    // stay there.
    Tweener::instance().removeTweens(box.get());
    loop.advance(2000);
    EXPECT_DOUBLE_EQ(box->y(), 100);
    EXPECT_DOUBLE_EQ(box->scaleX(), 2);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenFixture, TweenDoesNotOutliveItsObject) {
    int completed = 0;
    Tweener::instance().addTween(box, {{{TweenProperty::X, 100}}, 1.0, 0, "linear", [&] { ++completed; }});
    // Drops the fixture's reference. The running tween must not keep the sprite alive, nor report
    // a completion for it.
    box.reset();
    loop.advance(2000);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tweener::instance().count(), 0u);
}

TEST_F(TweenFixture, CompletionMayStartTheNextTween) {
    Tweener::instance().addTween(box, {{{TweenProperty::X, 10}}, 0.1, 0, "linear", [&] {
        // Started from inside the first tween's callback, on the same property. Each tween lasts
        // one frame, so x is 10 at 100 ms and 0 at 200 ms.
        Tweener::instance().addTween(box, {{{TweenProperty::X, 0}}, 0.1, 0, "linear"});
    }});
    loop.advance(100);
    EXPECT_EQ(box->x(), 10);
    loop.advance(100);
    EXPECT_EQ(box->x(), 0);
}
