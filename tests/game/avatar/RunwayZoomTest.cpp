// The runway figure's zoom, worked by hand from x 473.5, y 100 and a
// mirrored figure (scale x -1): five steps of 0.3 in scale, 26 in x and 5
// in y, reversals that retrace the steps made, and reset_zoom at any point.
#include "tests/game/avatar/StagedFigure.h"

#include <cmath>

using game::AvatarController;

namespace {

struct Place {
    double scaleX, scaleY, x, y;
};
// The start place has the scales -1 and 1: the figure is mirrored, so its x scale grows away from
// zero while it zooms in.
constexpr Place kStart{-1, 1, 473.5, 100};
// Five steps from kStart: the scales go from 1 to 1 + 5 * 0.3 = 2.5 in size, x to 473.5 + 5 * 26 =
// 603.5 and y to 100 - 5 * 5 = 75.
constexpr Place kIn{-2.5, 2.5, 603.5, 75};

class RunwayZoom : public figuretest::StagedFigure {
protected:
    // The clip exists only once dressable() has returned, so the start place is set after it. The
    // y scale is left at the 1 that kStart expects.
    void SetUp() override {
        StagedFigure::SetUp();
        dressable();
        clip()->setX(kStart.x);
        clip()->setY(kStart.y);
        clip()->setScaleX(kStart.scaleX);
        auto frames = std::make_shared<rt::Timeline>();
        // The zoom shows frame 2 of the button when going in and frame 1 when going out, so the
        // timeline needs both.
        frames->frames.resize(2);
        button = std::make_shared<rt::MovieClip>(frames);
        button->setButtonMode(true);
        button->setUseHandCursor(true);
        stage->addChild(button);
    }
    // Both flags must be off to count as locked.
    bool locked() const { return !button->mouseEnabled() && !button->useHandCursor(); }
    // The places are reached by adding 0.3 again and again, which binary fractions cannot hold
    // exactly, hence the small tolerance.
    void expectAt(const Place& p) {
        EXPECT_NEAR(clip()->scaleX(), p.scaleX, 1e-9);
        EXPECT_NEAR(clip()->scaleY(), p.scaleY, 1e-9);
        EXPECT_NEAR(clip()->x(), p.x, 1e-9);
        EXPECT_NEAR(clip()->y(), p.y, 1e-9);
    }

    std::shared_ptr<rt::MovieClip> button;
};

} // namespace

TEST_F(RunwayZoom, StepsReversalsAndResetsLandWhereWorkedOut) {
    enum class Act { In, Out, Reset };
    struct Step {
        Act act;
        int frames;                 // stepped after the act
        // Counted from 1 within this step: two steps in and then a reversal have two steps to
        // retrace, so the event comes on frame 2 and the third frame must change nothing.
        int completesAfter;         // the frame "zoom_complete" comes on, 0 for none
        std::optional<Place> place; // where the figure is then
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The fourth case in numbers: two steps out of kIn give scale 2.5 - 0.6 = 1.9, x 603.5 - 52 =
    // 551.5 and y 75 + 10 = 85. Going in again then needs just those two steps.
    const std::vector<Case> cases = {
        {"five steps in", {{Act::In, 5, 5, kIn}}},
        {"in and out again", {{Act::In, 5, 5, kIn}, {Act::Out, 5, 5, kStart}}},
        {"two in, then reversed", {{Act::In, 2, 0, {}}, {Act::Out, 3, 2, kStart}}},
        {"fully in, two out, in again",
         {{Act::In, 5, 5, kIn}, {Act::Out, 2, 0, Place{-1.9, 1.9, 551.5, 85}}, {Act::In, 3, 2, kIn}}},
        {"reset during a zoom out",
         {{Act::In, 5, 5, kIn}, {Act::Out, 2, 0, {}}, {Act::Reset, 1, 0, kStart}, {Act::In, 5, 5, kIn}}},
        {"reset when in", {{Act::In, 6, 5, kIn}, {Act::Reset, 0, 0, kStart}, {Act::In, 5, 5, kIn}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one figure and one button, and some end zoomed in, so each starts from a
        // reset.
        figure->reset_zoom();
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            const Step& step = c.steps[s];
            SCOPED_TRACE("step " + std::to_string(s + 1));
            events.clear();
            if (step.act == Act::Reset) {
                // A reset acts at once, before a frame is stepped. It is not handed the button,
                // yet the one given to the last zoom must be unlocked and back on frame 1.
                figure->reset_zoom();
                EXPECT_FALSE(figure->zoomed_in);
                EXPECT_FALSE(locked());
                EXPECT_EQ(button->currentFrame(), 1);
            } else {
                figure->set_avatar_zoom(step.act == Act::In, button);
                // Checked before the first frame: zoomed_in tells the direction asked for, not
                // that the figure has arrived.
                EXPECT_FALSE(figure->bZoomComplete);
                EXPECT_TRUE(locked());
                EXPECT_EQ(figure->zoomed_in, step.act == Act::In);
                EXPECT_EQ(button->currentFrame(), step.act == Act::In ? 2 : 1);
            }
            int completedOn = 0;
            for (int f = 1; f <= step.frames; ++f) {
                loop->stepFrames(1);
                // The event stays in the list on later frames, so only the first sighting counts.
                // Without the guard, six frames in would report 6 instead of 5.
                if (!completedOn && count(AvatarController::ZOOM_COMPLETE)) completedOn = f;
                if (step.act != Act::Reset) {
                    EXPECT_EQ(locked(), completedOn == 0) << "frame " << f;
                }
            }
            EXPECT_EQ(completedOn, step.completesAfter);
            EXPECT_LE(count(AvatarController::ZOOM_COMPLETE), 1u);
            if (step.completesAfter) {
                EXPECT_TRUE(figure->bZoomComplete);
            }
            if (step.place) expectAt(*step.place);
        }
    }
}

// A figure facing the other way (scale x 1) zooms the other way.
TEST_F(RunwayZoom, AnUnmirroredFigureMovesLeft) {
    clip()->setScaleX(1);
    // With x scale 1 the same five steps take x down to 473.5 - 130 = 343.5, while y still goes to
    // 75.
    figure->set_avatar_zoom(true);
    loop->stepFrames(5);
    expectAt({2.5, 2.5, 473.5 - 130, 75});
    EXPECT_TRUE(figure->bZoomComplete);
    figure->set_avatar_zoom(false);
    loop->stepFrames(5);
    expectAt({1, 1, 473.5, 100});
}

// A zoom started from "zoom_complete" keeps the button locked until it ends.
TEST_F(RunwayZoom, AZoomStartedOnCompletionKeepsTheButtonLocked) {
    // The zoom out ends with the same event and reaches this listener again; the flag keeps it
    // from starting a third zoom.
    bool back = false;
    figure->addEventListener(AvatarController::ZOOM_COMPLETE, [&](rt::Event&) {
        if (!back) {
            back = true;
            figure->set_avatar_zoom(false, button);
        }
    });
    figure->set_avatar_zoom(true, button);
    // The fifth frame ends the zoom in and, inside its event, starts the zoom out. Unlocking for
    // the first zoom must therefore not undo the lock taken by the second.
    loop->stepFrames(5);
    ASSERT_TRUE(back);
    EXPECT_TRUE(locked());
    loop->stepFrames(5);
    EXPECT_FALSE(locked());
    expectAt(kStart);
}
