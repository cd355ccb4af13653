/*
 * Checks where a tooltip appears, how it slides in and when it goes away. A target of known size
 * sits on the stage, pointer moves over it trigger the tip, and the loop is stepped frame by frame
 * so that positions part of the way through the slide can be compared exactly. The tip's own size
 * depends on the measured text, so expected places are worked out from its text field. Further
 * tests cover separate hover clips, layers, skins, and tips or targets that are gone.
 */
#include "rt/ui/Tooltip.h"

#include "rt/core/Loop.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

namespace {

using rt::Tooltip;
using rt::TooltipH;
using rt::TooltipV;

// Draws at the sprite's own origin and then moves it, so on the stage it covers x..x + w by y..y +
// h.
std::shared_ptr<rt::Sprite> box(double x, double y, double w, double h) {
    auto s = std::make_shared<rt::Sprite>();
    s->graphics().beginFill(0x3366CC);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

class TooltipTest : public svtest::StageTest {
protected:
    // The target covers (200, 300)-(300, 340): its centre is (250, 320).
    std::shared_ptr<rt::Sprite> target = box(200, 300, 100, 40);

    void SetUp() override {
        stage->attachToLoop();
        stage->addChild(target);
    }
    // The tip's box is 12 px wider and higher than its text field. Reading the size from the field
    // keeps the tests independent of the font in use.
    static double boxW(const Tooltip& t) { return t.child<rt::TextField>("tip_txt")->boxWidth() + 12; }
    static double boxH(const Tooltip& t) { return t.child<rt::TextField>("tip_txt")->boxHeight() + 12; }
};

TEST_F(TooltipTest, ShowsOnRollOverSlidesInAndHidesOnRollOut) {
    auto tip = Tooltip::create("Enter the runway", "pink");
    tip->setOrientation(TooltipH::Right, TooltipV::Top);
    tip->attach(target);
    // Attaching alone does not put the tip on the stage.
    EXPECT_FALSE(tip->parent());

    stage->pointerMove(250, 320);
    ASSERT_TRUE(tip->showing());
    ASSERT_EQ(tip->parent(), stage.get());
    // The last child is drawn on top, so the tip must not end up under other clips.
    EXPECT_EQ(stage->getChildIndex(tip.get()), stage->numChildren() - 1);
    const double h = boxH(*tip);
    const double restY = 300 - 4 - h;
    // More than the 12 px added around the text, so the text was really measured.
    EXPECT_GT(h, 12);
    EXPECT_EQ(tip->x(), 250);
    // A tip above its target starts 10 px below its resting place, transparent, and rises into it.
    EXPECT_EQ(tip->y(), restY + 10);
    EXPECT_EQ(tip->alpha(), 0);

    loop.stepFrames(3);   // half-way: eased 1 - 0.5^2 = 0.75
    // With 0.75 of the way done, a quarter of the 10 px is left: 2.5.
    EXPECT_DOUBLE_EQ(tip->y(), restY + 2.5);
    EXPECT_DOUBLE_EQ(tip->alpha(), 0.75);
    loop.stepFrames(3);
    EXPECT_EQ(tip->y(), restY);
    EXPECT_EQ(tip->alpha(), 1);
    EXPECT_FALSE(tip->sliding());
    // Extra frames after the slide must not carry the tip further.
    loop.stepFrames(5);
    EXPECT_EQ(tip->y(), restY);

    stage->pointerMove(10, 10);
    EXPECT_FALSE(tip->showing());
    EXPECT_FALSE(tip->parent());
}

TEST_F(TooltipTest, OrientationPlacesTheBoxAroundTheTarget) {
    struct Case {
        TooltipH h;
        TooltipV v;
        const char* hs;
        const char* vs;
    } cases[] = {
        {TooltipH::Right, TooltipV::Top, "right", "top"},
        {TooltipH::Left, TooltipV::Top, "left", "top"},
        {TooltipH::Right, TooltipV::Bottom, "right", "bottom"},
        {TooltipH::Left, TooltipV::Bottom, "left", "bottom"},
    };
    // Each round checks that the names map to the enum values, then compares the resting place
    // with the target's edges. Right and left share the centre line; top and bottom differ in
    // which edge of the box is measured.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hs) + "/" + c.vs);
        EXPECT_EQ(Tooltip::horizontalOf(c.hs), c.h);
        EXPECT_EQ(Tooltip::verticalOf(c.vs), c.v);
        auto tip = Tooltip::create("A longer tip text to measure");
        tip->setOrientation(c.h, c.v);
        tip->attach(target);
        // The resting place is known before the tip is shown.
        auto p = tip->restingPosition();
        double w = boxW(*tip), h = boxH(*tip);
        // Right: starts at the target's centre (250); left: ends there.
        EXPECT_DOUBLE_EQ(c.h == TooltipH::Right ? p.x : p.x + w, 250);
        // Top: 4 px above the target's top (300); bottom: 4 px below its bottom (340).
        EXPECT_DOUBLE_EQ(c.v == TooltipV::Top ? p.y + h : p.y, c.v == TooltipV::Top ? 296 : 344);
        if (c.v == TooltipV::Bottom) {
            // Below the target it starts 10 px higher, nearer the target.
            tip->show();
            // It rests at 340 + 4 = 344 and starts at 344 - 10 = 334.
            EXPECT_DOUBLE_EQ(tip->y(), 334);
            tip->hide();
        }
    }
}

TEST_F(TooltipTest, ASeparateHoverClipAndTheTipNeverTakesThePointer) {
    auto hover = box(600, 100, 50, 50);   // centre (625, 125)
    stage->addChild(hover);
    auto tip = Tooltip::create("Buy");
    tip->setOrientation(TooltipH::Right, TooltipV::Bottom);
    tip->attach(target, hover);
    // With a separate hover clip the target only decides the place; the pointer over it shows
    // nothing.
    stage->pointerMove(250, 320);
    EXPECT_FALSE(tip->showing());
    stage->pointerMove(625, 125);
    ASSERT_TRUE(tip->showing());
    loop.stepFrames(Tooltip::SLIDE_FRAMES);
    // The pointer over the tip itself finds what lies under it.
    auto p = tip->restingPosition();
    EXPECT_NE(stage->hitTarget(p.x + 3, p.y + 3), tip);
    // The point is (253, 347), inside the tip but below the target's bottom edge at 340, so
    // nothing else lies there either.
    EXPECT_EQ(stage->hitTarget(p.x + 3, p.y + 3), nullptr);
}

TEST_F(TooltipTest, DestroyRemovesItsListenersAndCopesWithAGoneTarget) {
    auto tip = Tooltip::create("Tip");
    tip->attach(target);
    EXPECT_EQ(target->listenerCount(rt::MouseEvent::ROLL_OVER), 1u);
    stage->pointerMove(250, 320);
    ASSERT_TRUE(tip->showing());
    tip->destroy();
    EXPECT_FALSE(tip->parent());
    EXPECT_EQ(target->listenerCount(rt::MouseEvent::ROLL_OVER), 0u);
    EXPECT_EQ(target->listenerCount(rt::MouseEvent::ROLL_OUT), 0u);
    // Leaves and enters again, so that a fresh roll-over would reach a listener left behind.
    stage->pointerMove(10, 10);
    stage->pointerMove(250, 320);
    EXPECT_FALSE(tip->showing());
    // After `destroy`, even a direct call to `show` does nothing.
    tip->show();
    EXPECT_FALSE(tip->showing());

    // A tip whose target has gone: show and destroy do nothing harmful.
    auto other = box(0, 0, 10, 10);
    stage->addChild(other);
    auto orphan = Tooltip::create("Orphan");
    orphan->attach(other);
    stage->removeChild(other);
    // The stage and the test have both let go of the target now, so the tip must cope without it.
    other.reset();
    orphan->show();
    EXPECT_FALSE(orphan->showing());
    orphan->destroy();
}

TEST_F(TooltipTest, ATipDroppedWithoutDestroyLeavesNoListenerBehind) {
    {
        auto tip = Tooltip::create("Tip");
        tip->attach(target);
    }
    // The tip's end must take its listeners off the target. If they kept the tip alive, the count
    // here would not be 0.
    EXPECT_EQ(target->listenerCount(rt::MouseEvent::ROLL_OVER), 0u);
    stage->pointerMove(250, 320);   // nothing to show, nothing to crash
    // The target is the one child left.
    EXPECT_EQ(stage->numChildren(), 1);
}

TEST_F(TooltipTest, ShowingInALayerAboveEverything) {
    auto layer = std::make_shared<rt::Sprite>();
    layer->setX(100);   // the layer's space is shifted
    stage->addChild(layer);
    auto tip = Tooltip::create("In the layer");
    tip->setOrientation(TooltipH::Right, TooltipV::Bottom);
    // The null hover clip means the target itself is watched; the tip goes into the layer instead
    // of directly onto the stage.
    tip->attach(target, nullptr, layer);
    stage->pointerMove(250, 320);
    ASSERT_EQ(tip->parent(), layer.get());
    loop.stepFrames(Tooltip::SLIDE_FRAMES);
    // 250 on the stage less the layer's shift of 100. The layer is not shifted in y, so 344 stays
    // as it is.
    EXPECT_EQ(tip->x(), 150);   // the target's centre in the layer's space
    EXPECT_EQ(tip->y(), 344);
}

TEST(TooltipSkins, PresetsDifferAndUnknownNamesFallBack) {
    EXPECT_NE(Tooltip::skin("pink").fill, Tooltip::skin("dark").fill);
    // An unknown name gives the default skin rather than an error.
    EXPECT_EQ(Tooltip::skin("no-such-skin").fill, Tooltip::skin("default").fill);
    EXPECT_EQ(Tooltip::skin("dark").textColor, 0xFFFFFFu);
}

} // namespace
