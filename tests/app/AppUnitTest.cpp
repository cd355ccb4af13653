/*
 * Checks parts of the program from inside the test process: where the stage lands in a window of
 * another size, how command-line words become options and times, and how loaders fetch pictures
 * over HTTP. The first two call plain functions and compare the results. The HTTP test joins a
 * local server, an event loop and a shared client, and its loaders succeed just while a Platform
 * holding that client is alive. The time test switches the process to UTC, which stays in force
 * for tests that run after it.
 */
#include "app/Options.h"
#include "app/Platform.h"
#include "app/Window.h"

#include "tests/support/TestHttpServer.h"
#include "rt/art/Loader.h"
#include "rt/display/BitmapData.h"
#include "rt/net/HttpClient.h"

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
        // The stage is 1104x690 in all cases. Spare or cropped space is halved: a 1104x1380 window
        // leaves 690 rows, so y is 345, and a picture 1380 high in a 690 window starts at -345.
        auto vp = Window::viewportFor(c.mode, 1104, 690, c.w, c.h);
        EXPECT_DOUBLE_EQ(vp.x, c.expected.x);
        EXPECT_DOUBLE_EQ(vp.y, c.expected.y);
        EXPECT_DOUBLE_EQ(vp.w, c.expected.w);
        EXPECT_DOUBLE_EQ(vp.h, c.expected.h);
    }
}

TEST(Options, WallTimeFromTheCommandLine) {
    // A date written without a zone is read as local time, so the expected numbers hold only with
    // the zone fixed.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(app::parseWallTime("1700000000123"), 1700000000123.0);
    EXPECT_EQ(app::parseWallTime("2023-11-14T22:13:20"), 1700000000000.0);
    EXPECT_EQ(app::parseWallTime("2023-11-14T22:13:20.5"), 1700000000500.0);
    EXPECT_EQ(app::parseWallTime("2023-11-14T22:13:20.123"), 1700000000123.0);
    // A date alone means midnight, 80000 seconds before 22:13:20. Results are in milliseconds, and
    // ".5" above is a decimal fraction, hence 500.
    EXPECT_EQ(app::parseWallTime("2023-11-14"), 1699920000000.0);
    EXPECT_FALSE(app::parseWallTime("yesterday"));
    EXPECT_FALSE(app::parseWallTime("2023-11-14Tnoon"));
    EXPECT_FALSE(app::parseWallTime(""));
}

TEST(Options, StepsKeepTheirOrderAndSpaces) {
    const char* argv[] = {"stylvane", "--headless", "--step", "click a.b", "--step", "type a.c hello world",
                          "--step", "frames 3", "--time", "2023-11-14"};
    app::Options o;
    // The count must match the ten words in argv. An empty result means the program may go on; a
    // value is its exit code, such as 2 for the unreadable time below.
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

TEST(Platform, LoadersFetchOverTheProgramsHttpClient) {
    rt::Loop loop(std::make_shared<rt::RealClock>());
    svtest::TestHttpServer server;
    rt::BitmapData pic(3, 2, true, 0xFF00FF00);
    auto png = pic.encodePNG();
    server.reply("/images/pic.png", {200, std::string(png.begin(), png.end()), "image/png"});
    server.reply("/images/gone.png", {404, "no", "text/plain"});
    auto http = std::make_shared<rt::HttpClient>(loop);
    {
        app::Platform platform(false);
        platform.useHttp(http);
        struct Case { std::string path; bool ok; };
        for (const Case& c : {Case{"/images/pic.png", true}, Case{"/images/gone.png", false}}) {
            auto loader = std::make_shared<rt::Loader>();
            bool done = false, failed = false;
            loader->contentLoaderInfo().addEventListener(rt::Event::COMPLETE, [&](rt::Event&) { done = true; });
            // An error sets done as well, so the 404 case ends the wait at once and does not run
            // into the 5000 limit.
            loader->contentLoaderInfo().addEventListener(rt::IOEvents::IO_ERROR, [&](rt::Event&) { done = failed = true; });
            loader->load(server.url(c.path));
            ASSERT_TRUE(loop.runUntil([&] { return done; }, 5000)) << c.path;
            EXPECT_EQ(!failed, c.ok) << c.path;
            if (c.ok) {
                ASSERT_EQ(loader->numChildren(), 1);
                EXPECT_EQ(loader->getChildAt(0)->width(), 3);
            }
        }
    }
    // The platform gone, loaders have no fetcher again.
    auto loader = std::make_shared<rt::Loader>();
    bool failed = false;
    // Added before load(), so an error raised during that call is caught as well as one that comes
    // later through the loop.
    loader->contentLoaderInfo().addEventListener(rt::IOEvents::IO_ERROR, [&](rt::Event&) { failed = true; });
    loader->load(server.url("/images/pic.png"));
    loop.runUntil([&] { return failed; }, 1000);
    EXPECT_TRUE(failed);
}
