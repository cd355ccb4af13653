// End to end, in one process against the local server and the built art:
// a level-1 player one point short of the second city buys the flight's
// Fast Pass, the level popup of the new level opens and stays through the
// flight; then an item of a level too high is Fast Passed, the balance
// report raises the level, the level popup buys the item, and it lands in
// the closet and in the server's database. Every button is clicked through
// the real hit test; once every pellet is collected the shown balances are
// the server's. The level-up and three-day reward popups are then drawn to
// pictures for a look.
#include "tests/game/state/ServerProcess.h"
#include "tests/game/state/SqliteFile.h"

#include "rt/art/ArtPackage.h"
#include "tests/game/common/ScratchFolder.h"
#include "rt/core/Loop.h"
#include "game/data/DataManager.h"
#include "game/data/Item.h"
#include "game/data/StartupData.h"
#include "game/data/UserData.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/driver/Driver.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"
#include "rt/net/HttpClient.h"
#include "tests/support/LoopWaits.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using game::Pop_Up;
using gametest::SqliteFile;

constexpr const char* kPlayer = "e2e0fast0pass0road";
// The guest's secret, as the client keeps it in prefs.conf.
constexpr const char* kPlayerKey = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";

class FastPassRoad : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#endif
        for (const char* p : {"preloader_1_20", "popups_4_18", "game_assets_4_13"})
            if (!fs::exists(kBuiltArt / (std::string(p) + ".svart"))) GTEST_SKIP() << p << " is not built";
        db = (folder.path() / "game.db").string();
        {
            gametest::ServerProcess first(db);
            first.get("/testing/json/orl_deviceid_insert.php?device_id=" + std::string(kPlayer) +
                      "&name=Ada%20Swift&client_key=" + kPlayerKey);
        }
        {
            SqliteFile sql(db);
            me = std::to_string(sql.number(std::string("SELECT id FROM accounts WHERE user_key = '") + kPlayer + "'"));
            ASSERT_NE(me, "0");
            // A returning player of level 1, one point short of level 2.
            sql.exec("UPDATE accounts SET visits = 5, points = 1999, level = 1, mini_level = 19, "
                     "mini_level_reported = 19, coins = 5000 WHERE id = " + me);
            auto row = sql.rows("SELECT id, title, category, price, level FROM items WHERE level = 3 AND price > 0 "
                                "AND (restrictions IS NULL OR restrictions = '') ORDER BY id LIMIT 1");
            ASSERT_EQ(row.size(), 1u);
            wanted = std::make_shared<game::Item>();
            wanted->id = std::stoll(row[0].at("id"));
            wanted->name = row[0].at("title");
            wanted->category = row[0].at("category");
            wanted->setPrice(std::stoll(row[0].at("price")));
            wanted->level = 3;
        }
        server = std::make_unique<gametest::ServerProcess>(db, false);
        game::GameState::resetForTests();
        clock = std::make_shared<rt::ManualClock>(1'767'604'023'045.0);
        loop = std::make_unique<rt::Loop>(clock);
        http = std::make_shared<rt::HttpClient>(*loop);
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        auto& services = game::Services::getInstance();
        services.http = http;
        services.storageFolder = folder.path() / "device";
        services.artFolder = kBuiltArt;
        game::Settings s;
        std::string error;
        ASSERT_TRUE(s.pointAtServer(server->url(), &error)) << error;
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        // The shell with its layers, the popups and the game assets, as the start-up leaves them.
        main = game::Main::getInstance();
        view = game::MainViewController::create(main);
        main->view = view;
        view->init();
        stage->addChild(main);
        Pop_Up::getInstance()->load_popups();
        auto assets = rt::ArtPackage::fromFile((kBuiltArt / "game_assets_4_13.svart").string(), &error);
        ASSERT_TRUE(assets) << error;
        assets->registerFonts();
        view->game_assets_loaded(assets);
        ASSERT_TRUE(wait([] { return Pop_Up::getInstance()->loaded(); }));
        view->hide_preloader();
        driver = std::make_unique<rt::Driver>(stage, *loop);
    }
    void TearDown() override {
        driver.reset();
        game::GameState::resetForTests();
        stage.reset();
        http.reset();
        loop.reset();
        server.reset();
    }
    bool wait(const std::function<bool()>& pred) { return svtest::waitForReplies(*loop, *http, pred, 20000); }
    // Frames and the one-second clock, in steps of 50 ms.
    void run(double ms) {
        for (double t = 0; t < ms; t += 50) {
            loop->advance(50);
            loop->drain();
        }
    }
    void click(const std::string& path) {
        run(400); // the popup has faded in
        auto r = driver->run("click " + path);
        ASSERT_TRUE(r.ok) << r.message;
    }
    std::vector<std::string> popupLayer() const {
        std::vector<std::string> out;
        for (auto& c : view->pop_up_container->children()) out.push_back(c->name());
        return out;
    }
    std::string text(const std::string& path) const {
        auto f = std::dynamic_pointer_cast<rt::TextField>(main->getChildByPath(path));
        return f ? f->text() : "(no field at " + path + ")";
    }
    SqliteFile::Row account() {
        SqliteFile sql(db);
        return sql.rows("SELECT points, level, coins FROM accounts WHERE id = " + me).at(0);
    }

    gametest::ScratchFolder folder;
    std::string db, me;
    game::ItemPtr wanted;
    std::unique_ptr<gametest::ServerProcess> server;
    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::HttpClient> http;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<game::Main> main;
    std::shared_ptr<game::MainViewController> view;
    std::unique_ptr<rt::Driver> driver;
};

TEST_F(FastPassRoad, TheFlightAndAnItemBoughtThroughTheirFastPassesAndTheLevelPopups) {
    game::UserData::install();
    auto dm = game::DataManager::create(main);
    game::DataManager::user_id = kPlayer;
    dm->client_key = kPlayerKey;
    dm->get_user_data_FirstTime();
    ASSERT_TRUE(wait([] { return game::StartupData::getInstance().bUserDataLoaded; }));
    auto user = game::UserData::getInstance();
    ASSERT_EQ(user->level, 1);
    ASSERT_EQ(user->points, 1999);
    int flights = 0;
    // The flight stands in for the second city's screen: it changes sections.
    game::Neighbours::get().parisLoadZoom = [&] {
        ++flights;
        main->set_section(game::Constants::SECTION_PARIS_ZOOM, false);
    };

    // The flight: one point short.
    auto popups = Pop_Up::getInstance();
    popups->display_popup(Pop_Up::PARIS_LEVEL_LOW);
    EXPECT_EQ(text("pop_up_container.paris_insufficient_level.points_txt"),
              "Oops, you need 1 point to\u00a0fly to\u00a0Dudazaz Oduzu!");
    click("pop_up_container.paris_insufficient_level.buy_fast_pass");
    ASSERT_TRUE(wait([&] { return flights == 1; })) << game::Tracer::getOutput();
    EXPECT_EQ(popupLayer(), std::vector<std::string>{"level_paris"});
    EXPECT_EQ(user->level, 2);
    EXPECT_EQ(account().at("level"), "2");
    EXPECT_EQ(account().at("points"), "2000");
    main->set_section(game::Constants::SECTION_PARIS, false);
    EXPECT_EQ(popupLayer(), std::vector<std::string>{"level_paris"}) << "it stays through the arrival";
    click("pop_up_container.level_paris.skip_mc");
    EXPECT_TRUE(popupLayer().empty());

    // The item: level 3 is 1000 points away.
    user->buy_item(wanted);
    EXPECT_EQ(text("pop_up_container.level_too_low.points_txt"),
              "*Your Fast Pass to get to this level is 1000 ZuzadivIder");
    click("pop_up_container.level_too_low.buy_fast_pass");
    ASSERT_TRUE(wait([&] { return user->owns(wanted) && !dm->buying(wanted->id, false); }))
        << game::Tracer::getOutput();
    EXPECT_EQ(popupLayer(), std::vector<std::string>{"level_3"});
    EXPECT_FALSE(popups->pending_item_purchase);
    {
        SqliteFile sql(db);
        EXPECT_EQ(sql.value("SELECT COUNT(*) FROM closet WHERE account_id = " + me +
                            " AND item_id = " + std::to_string(wanted->id)),
                  "1");
    }
    // 5000 - 1 + 25 + 10 for the flight, - 1000 + 25 + 10 x 10 for the item's level, - its price.
    std::int64_t coins = 5000 - 1 + 25 + 10 - 1000 + 25 + 100 - wanted->price;
    EXPECT_EQ(account().at("coins"), std::to_string(coins));
    EXPECT_EQ(account().at("level"), "3");
    ASSERT_TRUE(wait([&] { return user->actual_fcash == coins; })) << "the refresh after the purchase";

    // Closing the level popup lets the mini levels pay out; every pellet
    // collects itself, and then the shown balances are the server's.
    click("pop_up_container.level_3.skip_mc");
    run(12'000);
    EXPECT_EQ(view->game_element_container->numChildren(), 0) << "every pellet collected";
    EXPECT_EQ(user->fcash, coins);
    EXPECT_EQ(user->points, 3000);
    EXPECT_EQ(user->level, 3);
    EXPECT_EQ(popups->pending_flight, false);

    // Pictures for a look: the level-up popup and the third day's reward with its pellet.
    user->level = 12;
    popups->display_popup(Pop_Up::LEVEL_UP);
    run(400);
    auto shot = driver->run("shot " + std::string(SV_BINARY_DIR) + "/level_up_popup.png");
    EXPECT_TRUE(shot.ok) << shot.message;
    click("level_up_container.level_up.skip_mc");
    user->three_day_reward_days = 3;
    popups->display_popup(Pop_Up::THREE_DAY_REWARD);
    run(1500);
    shot = driver->run("shot " + std::string(SV_BINARY_DIR) + "/three_day_reward_popup.png");
    EXPECT_TRUE(shot.ok) << shot.message;
    EXPECT_EQ(view->game_element_container->numChildren(), 1) << "the day's pellet";
}

} // namespace
