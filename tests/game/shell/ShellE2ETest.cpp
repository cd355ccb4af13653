// End to end, headless, against the local server: the guest login hands
// over to the shell, the intro shows and the server holds "startup"; every
// section's package loads from the program's art folder through the shell;
// a missing or broken package leaves the game usable; and the program
// itself draws the intro.
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ProgramRun.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "game/asset/AssetManager.h"
#include "rt/core/Loop.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/driver/Driver.h"
#include "game/main/Constants.h"
#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/runway/Runway.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kGuestSteps = {
    "click mcEnterApp.btnFB.btnFbLogin",
    "wait mc_Fb_pop.btnPlayguest 5",
    "click mc_Fb_pop.btnPlayguest",
    "wait intro_container.intro_screen 10",
};

const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";

bool shellArtBuilt() {
    for (const char* p : {"preloader_1_20", "intro_4_5", "city_10_26", "runway_3_14", "user_boutique_4_17"})
        if (!fs::exists(kBuiltArt / (std::string(p) + ".svart"))) return false;
    return true;
}

// Which package each section's screen comes from.
struct SectionArt {
    std::string section;
    std::string package;
    bool bySection; // set_section loads it itself
};
const std::vector<SectionArt> kSections = {
    {"city", "city_10_26", true},          {"paris", "paris_2_1", false},
    {"paris_zoom", "paris_zoom_2_1", false}, {"boutique", "boutique_4_10", false},
    {"dressing_room", "user_boutique_4_17", false}, {"runway", "runway_3_14", false},
    {"my_boutique", "user_boutique_4_17", false},   {"boutique_visit", "user_boutique_4_17", false},
};

class ShellE2E : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#endif
        if (!shellArtBuilt()) GTEST_SKIP() << "the shell's art packages are not built";
        game::GameState::resetForTests();
    }
    void TearDown() override { game::GameState::resetForTests(); }

    // Starts the game on `artFolder` and logs in as a guest; the intro shows.
    bool start(const std::string& serverUrl, const fs::path& artFolder) {
        loop = std::make_unique<rt::Loop>(std::make_shared<rt::RealClock>());
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        game::GameLauncher::Options o;
        o.settingsFile = std::string(SV_SOURCE_DIR) + "/config/settings.json";
        o.server = serverUrl;
        o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
        o.storageFolder = (dir.path() / "storage").string();
        o.artFolder = artFolder.string();
        std::string error;
        main = game::GameLauncher::launch(o, *stage, *loop, error);
        EXPECT_TRUE(main) << error;
        if (!main) return false;
        auto& n = game::Neighbours::get();
        n.setBarsActive = [this](bool on) { barsActive = on; };
        driver = std::make_unique<rt::Driver>(stage, *loop);
        for (const auto& step : kGuestSteps) {
            auto r = driver->run(step);
            EXPECT_TRUE(r.ok) << step << ": " << r.message << "\n" << game::Tracer::getOutput();
            if (!r.ok) return false;
        }
        return true;
    }
    void stop() {
        driver.reset();
        main.reset();
        stage.reset();
        loop.reset();
    }
    bool waitFor(const std::function<bool()>& pred, double ms = 10'000) {
        return loop->runUntil(pred, ms);
    }
    // Enters a section the way its screen does: set_section, then its art
    // through the shell (load_asset and swap_swf) unless set_section loads it.
    void enter(const SectionArt& s) {
        main->set_section(s.section);
        if (s.bySection) return;
        auto view = main->view;
        view->load_asset(s.package, [view](const std::shared_ptr<rt::MovieClip>& clip, const std::string&) {
            view->swap_swf(clip);
        });
    }

    gametest::ScratchFolder dir;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<game::Main> main;
    std::unique_ptr<rt::Driver> driver;
    bool barsActive = true;
};

TEST_F(ShellE2E, AfterTheGuestLoginTheIntroShowsAndEverySectionLoadsItsPackage) {
    std::string db = (dir.path() / "server.db").string();
    gametest::LocalServer server(SV_SERVER_BIN, {}, db);
    ASSERT_TRUE(server.ok()) << server.error();
    ASSERT_TRUE(start(server.url(), kBuiltArt));
    auto view = main->view;
    ASSERT_TRUE(view);
    EXPECT_EQ(main->current_section, "intro");
    // The first screen's movie is on its way while the intro plays.
    EXPECT_EQ(view->swf_filename(), "/swf/city_10_26.svart");
    ASSERT_TRUE(view->intro_screen);
    EXPECT_TRUE(view->intro_screen->visible());
    EXPECT_FALSE(main->art("mcEnterApp")->visible());
    // The player taps play; the sections are walked from the first screen on.
    for (const char* step : {"wait intro_container.intro_screen.play_btn 10", "click intro_container.intro_screen.play_btn",
                             "wait FIRST_SCREEN_READY 15"}) {
        auto r = driver->run(step);
        ASSERT_TRUE(r.ok) << step << ": " << r.message << "\n" << game::Tracer::getOutput();
    }

    for (const auto& s : kSections) {
        auto before = view->screen;
        enter(s);
        ASSERT_TRUE(waitFor([&] { return view->screen && view->screen != before; })) << s.section;
        EXPECT_EQ(main->current_section, s.section);
        EXPECT_DOUBLE_EQ(loop->frameRate(), game::Main::frameRateFor(s.section)) << s.section;
        if (!s.bySection) {
            EXPECT_TRUE(game::AssetManager::getInstance().isCached("/swf/" + s.package + ".svart")) << s.section;
        }
        EXPECT_FALSE(view->preloaderShown()) << s.section;
    }
    std::string log = game::Tracer::getOutput();
    stop();
    // The server counted the tracked event "startup" and the intro's "initial_visit".
    gametest::SqliteFile file(db);
    auto rows = file.rows("SELECT event, target, total FROM tracks ORDER BY event");
    std::map<std::string, std::string> tracked;
    for (auto& r : rows) tracked[r["event"] + "/" + r["target"]] = r["total"];
    EXPECT_EQ(tracked["startup/"], "1") << log;
    EXPECT_EQ(tracked["initial_visit/Intro"], "1");
}

TEST_F(ShellE2E, AMissingOrBrokenSectionPackageLeavesTheGameUsable) {
    gametest::LocalServer server(SV_SERVER_BIN);
    ASSERT_TRUE(server.ok()) << server.error();
    fs::path art = dir.path() / "art";
    fs::create_directories(art);
    for (auto& e : fs::directory_iterator(kBuiltArt))
        if (e.path().extension() == ".svart") fs::copy_file(e.path(), art / e.path().filename());
    fs::remove(art / "runway_3_14.svart");
    std::ofstream(art / "city_10_26.svart", std::ios::trunc) << "{\"format\": \"svart\", \"version\": 1, \"ro";
    ASSERT_TRUE(start(server.url(), art));
    auto view = main->view;

    // The city's movie is broken: the preloader ends, the screen stays.
    main->set_section("city");
    ASSERT_TRUE(waitFor([&] { return !view->preloaderShown(); }));
    // The runway's package is missing: the preloader ends and the bars work again.
    view->show_preloader();
    game::Runway::getInstance()->load(game::Runway::SHOW_WELCOME);
    EXPECT_FALSE(barsActive);
    ASSERT_TRUE(waitFor([&] { return barsActive && !view->preloaderShown(); }));
    EXPECT_EQ(main->screen_controller, nullptr);
    // And the next section opens as it should.
    enter({"my_boutique", "user_boutique_4_17", false});
    ASSERT_TRUE(waitFor([&] { return view->screen != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return barsActive; }));
    stop();
}

#ifdef SV_APP_BIN
TEST_F(ShellE2E, TheProgramDrawsTheIntroAfterTheGuestLogin) {
    gametest::LocalServer server(SV_SERVER_BIN);
    ASSERT_TRUE(server.ok()) << server.error();
    auto supp = dir.path() / "lsan.supp";
    std::ofstream(supp) << "leak:libfontconfig.so\nleak:libSDL2-2.0.so\n";
    std::map<std::string, std::string> env{{"XDG_DATA_HOME", dir.path().string()},
                                           {"LSAN_OPTIONS", "suppressions=" + supp.string()}};
    auto shot = dir.path() / "intro.png";
    std::vector<std::string> args{"--headless", "--server", server.url()};
    for (const auto& s : kGuestSteps) {
        args.push_back("--step");
        args.push_back(s);
    }
    args.push_back("--step");
    args.push_back("ms 1200");
    args.push_back("--step");
    args.push_back("shot " + shot.string());
    auto run = gametest::ProgramRun::run(SV_APP_BIN, args, env);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(fs::file_size(shot), 1000u);
}
#endif

} // namespace
