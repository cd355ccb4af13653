#pragma once
// The set-up tests of the display tree and the loop share, as GoogleTest
// fixtures, each building on the one before:
//   ManualLoopTest   a manual clock and a loop on it: time moves only when
//                    the test advances it;
//   StageTest        and a stage of the default size, not yet hearing
//                    frames (a test that wants them calls attachToLoop());
//   DrivenStageTest  and the stage attached to the loop, a sprite named
//                    "root" as its first child (the document root that
//                    driver paths start at), and a driver over both.
// The runtime context is the test's own already (the test listener's).
#include "rt/core/Clock.h"
#include "rt/core/Loop.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/driver/Driver.h"

#include <gtest/gtest.h>

#include <memory>

namespace svtest {

class ManualLoopTest : public ::testing::Test {
protected:
    // `wallStart`: the clock's wall time at the start, in ms since the epoch.
    explicit ManualLoopTest(double wallStart = 1'700'000'000'000.0)
        : clock(std::make_shared<rt::ManualClock>(wallStart)), loop(clock) {}

    std::shared_ptr<rt::ManualClock> clock;
    rt::Loop loop;
};

class StageTest : public ManualLoopTest {
protected:
    std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
};

class DrivenStageTest : public StageTest {
protected:
    DrivenStageTest() {
        stage->attachToLoop();
        root->setName("root");
        stage->addChild(root);
    }

    std::shared_ptr<rt::Sprite> root = std::make_shared<rt::Sprite>();
    rt::Driver driver{stage, loop};
};

} // namespace svtest
