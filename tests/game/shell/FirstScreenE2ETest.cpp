// End to end, headless, against a fresh seeded local server and the built
// art: a new guest clicks play on the intro and reaches the city's first
// screen, a returning player (the same device, started again) reaches the
// boutique with the welcome center; both top bars show what the server
// holds; and the banner follows the heartbeat over the shell.
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "rt/core/Loop.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/driver/Driver.h"
#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/messages/MessageCenter.h"
#include "game/ui/TopMenu_left.h"
#include "game/ui/TopMenu_right.h"
#include "game/util/Tracer.h"
#include "game/user_boutique/ReDerezira.h"
#include "game/util/Util.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";

bool firstScreenArtBuilt() {
    for (const char* p : {"preloader_1_20", "intro_4_5", "city_10_26", "user_boutique_4_17", "game_assets_4_13",
                          "topMenu_left", "topMenu_right", "popups_4_18", "contestantBar_2_16", "message_center_3_29"})
        if (!fs::exists(kBuiltArt / (std::string(p) + ".svart"))) return false;
    return true;
}

class FirstScreenE2E : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#endif
        if (!firstScreenArtBuilt()) GTEST_SKIP() << "the first screen's art packages are not built";
        game::GameState::resetForTests();
    }
    void TearDown() override { stop(); game::GameState::resetForTests(); }

    // Launches the game and runs the steps; false with a message on the first that fails.
    bool launch(const std::string& url, const std::vector<std::string>& steps) {
        loop = std::make_unique<rt::Loop>(std::make_shared<rt::RealClock>());
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        game::GameLauncher::Options o;
        o.settingsFile = std::string(SV_SOURCE_DIR) + "/config/settings.json";
        o.server = url;
        o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
        o.storageFolder = (dir.path() / "storage").string();
        o.artFolder = kBuiltArt.string();
        std::string error;
        main = game::GameLauncher::launch(o, *stage, *loop, error);
        EXPECT_TRUE(main) << error;
        if (!main) return false;
        driver = std::make_unique<rt::Driver>(stage, *loop);
        for (const auto& step : steps) {
            auto r = driver->run(step);
            EXPECT_TRUE(r.ok) << step << ": " << r.message << "\n" << game::Tracer::getOutput();
            if (!r.ok) return false;
        }
        return true;
    }
    void stop() {
        driver.reset();
        if (main) game::GameState::shutdown();
        main.reset();
        stage.reset();
        loop.reset();
    }
    std::string barText(const std::string& path) const {
        auto bar = game::TopMenu_right::getInstance();
        auto f = bar->text(path);
        return f ? f->text() : "(no field)";
    }

    gametest::ScratchFolder dir;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<game::Main> main;
    std::unique_ptr<rt::Driver> driver;
};

const std::vector<std::string> kGuestToIntro = {
    "click mcEnterApp.btnFB.btnFbLogin", "wait mc_Fb_pop.btnPlayguest 5", "click mc_Fb_pop.btnPlayguest",
    "wait intro_container.intro_screen.play_btn 10"};

TEST_F(FirstScreenE2E, ANewGuestReachesTheCityAndAReturningPlayerTheBoutique) {
    gametest::LocalServer server(SV_SERVER_BIN, {"--seed", "--enable-faults"}, (dir.path() / "server.db").string());
    ASSERT_TRUE(server.ok()) << server.error();
    auto steps = kGuestToIntro;
    steps.push_back("click intro_container.intro_screen.play_btn");
    steps.push_back("wait FIRST_SCREEN_READY 15");
    steps.push_back("frames 30");
    steps.push_back("shot " + (dir.path() / "first.png").string());
    ASSERT_TRUE(launch(server.url(), steps));
    EXPECT_EQ(main->current_section, "city");
    EXPECT_TRUE(fs::exists(dir.path() / "first.png"));
    auto user = game::UserData::getInstance();
    auto view = main->view;
    EXPECT_TRUE(view->first_screen_shown());
    EXPECT_FALSE(view->preloaderShown());
    EXPECT_TRUE(game::Util::tooltipClass) << "the game assets bring the tooltip";
    // The bars show the player's state as the server sent it.
    EXPECT_EQ(barText("cash_mc.cash_txt"), std::to_string(user->fcash));
    EXPECT_EQ(barText("points_mc.points_text"), std::to_string(user->points));
    EXPECT_EQ(barText("points_mc.level_text"), std::to_string(user->actual_level));
    EXPECT_EQ(user->level, user->actual_level);
    EXPECT_EQ(user->fcash, user->actual_fcash - game::Constants::STARTING_CASH) << "the starting cash is withheld";
    EXPECT_EQ(game::TopMenu_left::getInstance()->selected->name(), "city_mc");
    EXPECT_EQ(view->header_container_left->numChildren(), 1);
    EXPECT_FALSE(game::MessageCenter::getInstance()->view) << "no welcome on a first visit";

    // The heartbeat over the shell: the banner shows above every layer, and hides.
    ASSERT_TRUE(server.setFault("orlenz_heartbeat.php", "close"));
    ASSERT_TRUE(loop->runUntil([&] { return main->bannerShown(); }, 10'000));
    EXPECT_EQ(main->getChildAt(main->numChildren() - 1)->name(), "mc_NotConnected");
    view->show_preloader();
    EXPECT_EQ(main->getChildAt(main->numChildren() - 1)->name(), "mc_NotConnected");
    view->hide_preloader();
    ASSERT_TRUE(server.setFault("orlenz_heartbeat.php", "clear"));
    EXPECT_TRUE(loop->runUntil([&] { return !main->bannerShown(); }, 10'000));
    stop();

    // The same device again, as a player of several visits already: a
    // returning player, in the boutique, welcomed.
    {
        gametest::SqliteFile db((dir.path() / "server.db").string());
        db.exec("UPDATE accounts SET visits = 5 WHERE npc = 0");
        ASSERT_EQ(db.value("SELECT COUNT(*) FROM accounts WHERE npc = 0 AND visits = 5"), "1");
    }
    game::GameState::resetForTests();
    ASSERT_TRUE(launch(server.url(), {"click mcEnterApp.btnFB.btnFbLogin", "wait mc_Fb_pop.btnPlayguest 5",
                                      "click mc_Fb_pop.btnPlayguest", "wait FIRST_SCREEN_READY 25", "frames 30"}));
    EXPECT_EQ(main->current_section, "my_boutique");
    EXPECT_EQ(game::TopMenu_left::getInstance()->selected->name(), "rederezira_mc");
    // The room on screen is the one the boutique loaded through load_asset.
    EXPECT_TRUE(loop->runUntil(
        [&] { auto room = game::ReDerezira::getInstance()->view; return room && main->view->screen == room; }, 5000));
    EXPECT_TRUE(game::MessageCenter::getInstance()->view) << game::Tracer::getOutput();
    EXPECT_TRUE(main->view->inMessageCenter());
    auto user2 = game::UserData::getInstance();
    EXPECT_EQ(barText("cash_mc.cash_txt"), std::to_string(user2->fcash));
    EXPECT_EQ(barText("points_mc.level_text"), std::to_string(user2->level));
}

} // namespace
