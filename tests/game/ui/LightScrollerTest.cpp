// The drag scroll bar over a masked list on a stage, driven by the stage's
// pointer: when it shows, how long its thumb is, where a drag takes the
// thumb and the list (and no further than the list's ends), what the owner's
// redraw event changes, and a bar whose list has gone.
#include "game/ui/LightScroller.h"

#include "rt/core/Loop.h"
#include "rt/display/Stage.h"

#include <gtest/gtest.h>

namespace {

using game::LightScroller;

class Scroller : public ::testing::Test {
protected:
    static constexpr double kMaskH = 200, kListY = 40;

    void SetUp() override {
        stage->addChild(view);
        view->setX(100);
        view->setY(50);
        list->setY(kListY);
        mask->graphics().beginFill(0xFFFFFF, 1);
        mask->graphics().drawRect(0, 0, 500, kMaskH);
        mask->graphics().endFill();
        mask->setY(kListY);
        view->addChild(list);
        view->addChild(mask);
        list->setMask(mask);
    }
    // The list's content: one block of that height.
    void content(double height) {
        list->graphics().clear();
        list->graphics().beginFill(0x884466, 1);
        list->graphics().drawRect(0, 0, 500, height);
        list->graphics().endFill();
    }
    std::shared_ptr<LightScroller> bar(double contentHeight) {
        content(contentHeight);
        auto b = LightScroller::create(list, owner);
        b->setX(710);
        b->setY(list->y());
        view->addChild(b);
        b->addEventListener(LightScroller::SCROLLED, [this](rt::Event&) { ++scrolled; });
        return b;
    }
    void changed() {
        rt::Event e(LightScroller::TARGET_CHANGED);
        owner->dispatchEvent(e);
    }
    // Presses the thumb at its middle, moves the pointer by each step in
    // turn, and answers the thumb's y and the list's y after each.
    std::vector<std::pair<double, double>> drag(const std::shared_ptr<LightScroller>& b, std::vector<double> steps,
                                                bool release = true) {
        auto t = b->thumb();
        rt::Point at = t->localToGlobal({0, b->thumbHeight() / t->scaleY() / 2});
        stage->pointerMove(at.x, at.y);
        stage->pointerDown(at.x, at.y);
        std::vector<std::pair<double, double>> out;
        double y = at.y;
        for (double s : steps) {
            y += s;
            stage->pointerMove(at.x + 30, y);
            out.emplace_back(t->y(), list->y());
        }
        if (release) stage->pointerUp(at.x + 30, y);
        return out;
    }

    rt::Loop loop{std::make_shared<rt::ManualClock>()};
    std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
    std::shared_ptr<rt::Sprite> view = std::make_shared<rt::Sprite>();
    std::shared_ptr<rt::Sprite> list = std::make_shared<rt::Sprite>();
    std::shared_ptr<rt::Sprite> mask = std::make_shared<rt::Sprite>();
    std::shared_ptr<rt::EventDispatcher> owner = std::make_shared<rt::EventDispatcher>();
    int scrolled = 0;
};

TEST_F(Scroller, ABarShowsOnlyWhileTheListIsTallerThanItsMask) {
    auto b = bar(kMaskH);
    EXPECT_FALSE(b->visible()) << "as tall as the mask";
    EXPECT_EQ(b->trackLength(), kMaskH);
    content(kMaskH + 1);
    changed();
    EXPECT_TRUE(b->visible());
    content(kMaskH - 50);
    changed();
    EXPECT_FALSE(b->visible()) << "shrunk back";
}

TEST_F(Scroller, ADragMovesTheListBetweenItsEndsAndNoFurther) {
    auto b = bar(2 * kMaskH);
    ASSERT_TRUE(b->visible());
    EXPECT_DOUBLE_EQ(b->thumbHeight(), kMaskH / 2) << "half the track for twice the mask";
    EXPECT_DOUBLE_EQ(b->thumb()->y(), 0);
    // The thumb travels 100 px, the list 200 px; the thumb follows the
    // pointer's distance from where it pressed.
    struct Step {
        double move, thumbY, listY;
    } steps[] = {
        {30, 30, kListY - 60},   // a third of the way: the list follows twice as far
        {70, 100, kListY - 200}, // to the bottom: the list's bottom meets the mask's
        {150, 100, kListY - 200}, // below the track: held at the end
        {-400, 0, kListY},        // above the track: back at the start
        {160, 10, kListY - 20},   // the pointer 10 px below where it pressed: so is the thumb
    };
    std::vector<double> moves;
    for (const auto& s : steps) moves.push_back(s.move);
    auto seen = drag(b, moves);
    ASSERT_EQ(seen.size(), std::size(steps));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].first, steps[i].thumbY, 1e-9) << "step " << i;
        EXPECT_NEAR(seen[i].second, steps[i].listY, 1e-9) << "step " << i;
    }
    EXPECT_EQ(scrolled, 5) << "one report per step";
    EXPECT_TRUE(stage->takeDrawRequest()) << "each step is drawn at once";

    // Released: later moves are not followed.
    EXPECT_FALSE(b->dragging());
    stage->pointerMove(300, 600);
    EXPECT_NEAR(list->y(), kListY - 20, 1e-9);
    EXPECT_EQ(scrolled, 5);
}

TEST_F(Scroller, NewContentShrinksTheThumbAtTheListsUnchangedPlace) {
    auto b = bar(2 * kMaskH);
    drag(b, {50}); // thumb at 50, list 100 px up
    ASSERT_NEAR(list->y(), kListY - 100, 1e-9);
    content(4 * kMaskH);
    changed();
    EXPECT_DOUBLE_EQ(b->thumbHeight(), kMaskH / 4);
    // (200 - 50) x 100 / (800 - 200)
    EXPECT_NEAR(b->thumb()->y(), 25, 1e-9);
    EXPECT_NEAR(list->y(), kListY - 100, 1e-9) << "the list stays where it was";
    // The drag goes on from there, over the new length.
    auto seen = drag(b, {150});
    EXPECT_NEAR(seen[0].first, 150, 1e-9);
    EXPECT_NEAR(seen[0].second, kListY - 600, 1e-9);
}

TEST_F(Scroller, ABarWhoseListHasGoneDoesNothing) {
    auto b = bar(2 * kMaskH);
    drag(b, {20}, false);
    view->removeChild(list.get());
    list.reset();
    mask.reset();
    stage->pointerMove(800, 400);
    changed();
    EXPECT_FALSE(b->visible());
    stage->pointerUp(800, 400);
    EXPECT_EQ(scrolled, 1);
}

} // namespace
