#include "Options.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

using app::Window;
using rt::StageScaleMode;

TEST(Viewport, ScaleModes) {
    struct Case { StageScaleMode mode; int w, h; Window::Viewport expected; };
    const Case cases[] = {
        // Exact fit stretches each axis on its own.
        {StageScaleMode::ExactFit, 2208, 690, {0, 0, 2208, 690}},
        {StageScaleMode::ExactFit, 552, 1380, {0, 0, 552, 1380}},
        // Show all keeps the aspect and letterboxes: 2208x690 fits 1104x690 at scale 1, centred.
        {StageScaleMode::ShowAll, 2208, 690, {552, 0, 1104, 690}},
        {StageScaleMode::ShowAll, 1104, 1380, {0, 345, 1104, 690}},
        // No border fills and crops: scale 2 on a 2208x690 window.
        {StageScaleMode::NoBorder, 2208, 690, {0, -345, 2208, 1380}},
        {StageScaleMode::NoScale, 1304, 790, {100, 50, 1104, 690}},
    };
    for (const auto& c : cases) {
        auto vp = Window::viewportFor(c.mode, 1104, 690, c.w, c.h);
        EXPECT_DOUBLE_EQ(vp.x, c.expected.x);
        EXPECT_DOUBLE_EQ(vp.y, c.expected.y);
        EXPECT_DOUBLE_EQ(vp.w, c.expected.w);
        EXPECT_DOUBLE_EQ(vp.h, c.expected.h);
    }
}

TEST(Options, WallTimeFromTheCommandLine) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(app::parseWallTime("1700000000123"), 1700000000123.0);
    EXPECT_EQ(app::parseWallTime("2023-11-14T22:13:20"), 1700000000000.0);
    EXPECT_EQ(app::parseWallTime("2023-11-14T22:13:20.5"), 1700000000500.0);
    EXPECT_EQ(app::parseWallTime("2023-11-14T22:13:20.123"), 1700000000123.0);
    EXPECT_EQ(app::parseWallTime("2023-11-14"), 1699920000000.0);
    EXPECT_FALSE(app::parseWallTime("yesterday"));
    EXPECT_FALSE(app::parseWallTime("2023-11-14Tnoon"));
    EXPECT_FALSE(app::parseWallTime(""));
}

TEST(Options, StepsKeepTheirOrderAndSpaces) {
    const char* argv[] = {"stylvane", "--headless", "--step", "click a.b", "--step", "type a.c hello world",
                          "--step", "frames 3", "--time", "2023-11-14"};
    app::Options o;
    auto code = app::parseOptions(10, const_cast<char**>(argv), o);
    EXPECT_FALSE(code);
    EXPECT_TRUE(o.headless);
    ASSERT_EQ(o.steps.size(), 3u);
    EXPECT_EQ(o.steps[1], "type a.c hello world");
    EXPECT_EQ(o.steps[2], "frames 3");
    ASSERT_TRUE(o.wallTime);

    const char* bad[] = {"stylvane", "--time", "soon"};
    app::Options o2;
    EXPECT_EQ(app::parseOptions(3, const_cast<char**>(bad), o2), 2);
}
