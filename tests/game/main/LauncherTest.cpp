/*
 * Checks how the launcher turns options into a running game on a stage. It reads the settings,
 * lets the server option override their hosts, loads the start art and puts the main object on the
 * stage; when a step fails it returns nothing, explains why in the error text and leaves the stage
 * empty. The game uses the loop, so in each test the loop is created before the stage and outlives
 * it. Game state is process-wide and is reset around each test.
 */
#include "game/main/GameLauncher.h"

#include "tests/game/common/ScratchFolder.h"
#include "rt/core/Loop.h"
#include "rt/display/Stage.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "rt/net/HttpClient.h"
#include "rt/system/Lifecycle.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace {

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override { game::GameState::resetForTests(); }
    void TearDown() override { game::GameState::resetForTests(); }
    // Options that launch as they are: real start art and a storage folder inside the scratch
    // folder. The settings file and the server stay at their defaults, and a test overrides just
    // what it is about.
    game::GameLauncher::Options options() const {
        game::GameLauncher::Options o;
        o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
        o.storageFolder = (dir.path() / "storage").string();
        return o;
    }
    // Writes a file into the scratch folder and returns its path, ready to be used as an option.
    // The temporary stream closes within the statement, so the launcher sees the full text.
    std::string write(const std::string& name, const std::string& text) const {
        auto p = dir.path() / name;
        std::ofstream(p) << text;
        return p.string();
    }
    gametest::ScratchFolder dir;
};

TEST_F(LauncherTest, TheServerOptionPointsEveryHostOfTheFileAtOneServer) {
    rt::Loop loop(std::make_shared<rt::ManualClock>());
    auto stage = std::make_shared<rt::Stage>();
    auto o = options();
    // The file names four different hosts, so finding a single address in all of them proves the
    // override. The social section has no part in it, and its app id of 42 must survive.
    o.settingsFile = write("settings.json", R"({"hosts": {"application": "app.example", "resource": "res.example",
        "picture": "pic.example", "catalog": "cat.example"}, "social": {"app_id": "42"}})");
    o.server = "http://127.0.0.1:4567";
    std::string error;
    auto main = game::GameLauncher::launch(o, *stage, loop, error);
    ASSERT_TRUE(main) << error;
    const auto& s = game::Constants::settings();
    for (const auto* host : {&s.applicationHost, &s.resourceHost, &s.pictureHost, &s.catalogHost})
        EXPECT_EQ(*host, "127.0.0.1:4567");
    EXPECT_EQ(s.socialAppId, "42");
    EXPECT_EQ(game::Constants::accountScriptFolder(), "http://127.0.0.1:4567/testing/json/");
    // Main is the document root; the game's holder comes after it.
    EXPECT_EQ(stage->getChildAt(0).get(), main.get());
    EXPECT_EQ(stage->getChildAt(1)->name(), "game_session");
    EXPECT_TRUE(game::Services::getInstance().lifecycle->active());
    // The stage holds its own reference to the main object as child 0, so dropping this one does
    // not end the game yet.
    main.reset();
    // Taking the stage down takes the game down with it.
    stage.reset();
    EXPECT_EQ(game::Services::getInstance().http, nullptr);
}

TEST_F(LauncherTest, AListenerThatThrowsGoesToTheTraceLog) {
    rt::Loop loop(std::make_shared<rt::ManualClock>());
    auto stage = std::make_shared<rt::Stage>();
    std::string error;
    auto main = game::GameLauncher::launch(options(), *stage, loop, error);
    ASSERT_TRUE(main) << error;
    // Drops the lines written during launch, so that the search below sees only this dispatch.
    game::Tracer::resetForTests();
    int after = 0;
    // The throwing listener is registered first on purpose: the counter reaches 1 only if the
    // dispatch carries on after the exception.
    main->addEventListener("poke", [](rt::Event&) { throw std::runtime_error("a broken reply"); });
    main->addEventListener("poke", [&](rt::Event&) { ++after; });
    main->dispatchEvent("poke");
    EXPECT_EQ(after, 1);
    EXPECT_NE(game::Tracer::getOutput().find("fault: a listener of \"poke\" threw: a broken reply"), std::string::npos)
        << game::Tracer::getOutput();
    // Both go while the loop is still there.
    main.reset();
    stage.reset();
}

TEST_F(LauncherTest, RefusalsSayWhy) {
    struct Case {
        const char* name;
        std::string settings;
        const char* server;
        std::string art;
        const char* mentions;
    };
    // An empty settings or server text means that option is not given, and an empty art keeps the
    // fixture's good one, so each row has a single cause of failure. The last column is a fragment
    // the error must contain, such as the key "hosts.application" for a host given as a number.
    const Case cases[] = {
        {"bad settings", write("bad.json", "{\"hosts\": {\"application\": 7}}"), "", "", "hosts.application"},
        {"missing settings", (dir.path() / "none.json").string(), "", "", "none.json"},
        {"plain http off loopback", "", "http://games.example:80", "", "loopback"},
        {"missing art", "", "", (dir.path() / "none.svart").string(), "start art"},
        {"broken art", "", "", write("broken.json", "{\"format\": \"svart\""), "start art"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new loop and stage for each row, so that the empty-stage check at the end speaks for
        // this launch alone.
        rt::Loop loop(std::make_shared<rt::ManualClock>());
        auto stage = std::make_shared<rt::Stage>();
        auto o = options();
        o.settingsFile = c.settings;
        o.server = c.server;
        if (!c.art.empty()) o.startArt = c.art;
        std::string error;
        EXPECT_FALSE(game::GameLauncher::launch(o, *stage, loop, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        // A refused launch must not leave a half-built game on the stage.
        EXPECT_EQ(stage->numChildren(), 0);
    }
}

} // namespace
