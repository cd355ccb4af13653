// End to end, headless, against the local server on a fresh database: the
// guest road from the start screen to the start-up data, then a second run
// on the same device.
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ProgramRun.h"
#include "tests/game/common/ScratchFolder.h"

#include "rt/core/Loop.h"
#include "game/data/DataManager.h"
#include "game/data/StartupData.h"
#include "rt/display/Stage.h"
#include "rt/driver/Driver.h"
#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/PrefsFile.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::vector<std::string> kGuestSteps = {
    "click mcEnterApp.btnFB.btnFbLogin",
    "wait mc_Fb_pop.btnPlayguest 5",
    "click mc_Fb_pop.btnPlayguest",
    "frames 240",
};

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunOutcome {
    std::string deviceId;     // what the game settled on
    std::int64_t accountId = 0;
    bool handedOver = false;
    std::string log;
};

// One run of the game in this process, as the program runs it headless.
RunOutcome runGame(const std::string& server, const std::filesystem::path& storage) {
    RunOutcome out;
    game::GameState::resetForTests();
    {
        rt::Loop loop(std::make_shared<rt::RealClock>());
        auto stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        game::GameLauncher::Options o;
        o.settingsFile = std::string(SV_SOURCE_DIR) + "/config/settings.json";
        o.server = server;
        o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
        o.storageFolder = storage.string();
        std::string error;
        auto main = game::GameLauncher::launch(o, *stage, loop, error);
        EXPECT_TRUE(main) << error;
        if (!main) return out;
        rt::Driver driver(stage, loop);
        for (const auto& step : kGuestSteps) {
            auto r = driver.run(step);
            EXPECT_TRUE(r.ok) << step << ": " << r.message;
            if (!r.ok) break;
        }
        out.deviceId = main->iUserId;
        out.accountId = game::StartupData::getInstance().uid;
        out.handedOver = main->handedOver();
        out.log = game::Tracer::getOutput();
        main.reset();
        // The stage takes the game down while the loop is still there.
        stage.reset();
    }
    game::GameState::resetForTests();
    return out;
}

#ifdef SV_SERVER_BIN

TEST(GuestE2E, AGuestRegistersAndIsFoundAgainOnTheSecondRun) {
    gametest::LocalServer server(SV_SERVER_BIN);
    ASSERT_TRUE(server.ok()) << server.error();
    gametest::ScratchFolder dir;
    auto storage = dir.path() / "stylvane";

    RunOutcome first = runGame(server.url(), storage);
    game::PrefsFile prefs(storage);
    std::string id = prefs.readDeviceId();
    ASSERT_FALSE(id.empty()) << readFile(prefs.path());
    EXPECT_EQ(first.deviceId, id);
    // The server holds the new guest under the device id.
    EXPECT_EQ(server.get("/testing/json/orl_get_device_userid.php?device_id=" + id), id + "#Guest");
    // The start-up data were asked for with the identity fields and answered
    // for that account: the hand-over ran.
    EXPECT_NE(first.log.find("send : load_user_data.php user_id=" + id), std::string::npos) << first.log;
    // The guest's secret, kept beside the id, went with the requests (the
    // server takes none without it) and stays out of the trace log.
    std::string key = prefs.readClientKey();
    ASSERT_EQ(key.size(), 32u) << readFile(prefs.path());
    EXPECT_EQ(first.log.find(key), std::string::npos);
    EXPECT_GT(first.accountId, 0);
    EXPECT_TRUE(first.handedOver);

    RunOutcome second = runGame(server.url(), storage);
    EXPECT_EQ(prefs.readDeviceId(), id);
    EXPECT_EQ(prefs.readClientKey(), key);
    EXPECT_EQ(second.deviceId, id);
    EXPECT_EQ(second.accountId, first.accountId);
    EXPECT_TRUE(second.handedOver);
    // An existing guest is renamed, not made again.
    EXPECT_NE(second.log.find("orl_name_update.php : user_id=" + id), std::string::npos) << second.log;
}

#ifdef SV_APP_BIN
// The same through the program itself, once it is built with the game.
TEST(GuestE2E, TheProgramRegistersAGuest) {
    gametest::LocalServer server(SV_SERVER_BIN);
    ASSERT_TRUE(server.ok()) << server.error();
    gametest::ScratchFolder dir;
    // In a sanitizer build the program reports fontconfig's one-time
    // allocations at exit, as the test binaries would without their list.
    auto supp = dir.path() / "lsan.supp";
    std::ofstream(supp) << "leak:libfontconfig.so\nleak:libSDL2-2.0.so\n";
    std::map<std::string, std::string> env{{"XDG_DATA_HOME", dir.path().string()},
                                           {"LSAN_OPTIONS", "suppressions=" + supp.string()}};
    auto probe = gametest::ProgramRun::run(
        SV_APP_BIN, {"--headless", "--server", server.url(), "--step", "wait mcEnterApp.btnFB.btnFbLogin 3"}, env);
    // A program that cannot start (or crashes at start) fails the test.
    ASSERT_EQ(probe.exitCode, 0) << probe.output;

    std::vector<std::string> args{"--headless", "--server", server.url()};
    for (const auto& s : kGuestSteps) {
        args.push_back("--step");
        args.push_back(s);
    }
    auto run = gametest::ProgramRun::run(SV_APP_BIN, args, env);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    game::PrefsFile prefs(dir.path() / "stylvane");
    std::string id = prefs.readDeviceId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(server.get("/testing/json/orl_get_device_userid.php?device_id=" + id), id + "#Guest");
    auto again = gametest::ProgramRun::run(SV_APP_BIN, args, env);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(prefs.readDeviceId(), id);
}
#endif

#endif

} // namespace
