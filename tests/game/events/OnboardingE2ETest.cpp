// End to end, headless, against a fresh seeded local server and the built
// art: a new guest is walked through the first-visit tips (the dressing
// room's game events dispatched by the test, as its wardrobe will send
// them) to the tutorial's end, and the server holds the tracked events; a
// returning player meets the welcome chain in order, first with the
// three-day reward and the boutique invitation, then with the boutique's
// welcome back.
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "game/avatar/DressingRoom.h"
#include "rt/core/Loop.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/driver/Driver.h"
#include "game/events/GameEvent.h"
#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/messages/MessageCenter.h"
#include "game/ui/PopupIntro.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using game::DressingRoom;
using game::GameEvent;

// Each test starts a local server on a database file in its scratch folder, launches the game
// against it with `launch`, and drives it by text steps while the loop runs in real time. What
// happened is then read from two sides: the display list of the running game, and the server's
// SQLite file, opened directly. The order counts: `launch` has to succeed before main, loop or
// driver are used, and `stop` comes before a second launch and before the stored data is changed
// by hand.
const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";

// One absent package is enough to skip the tests, so that an unbuilt tree does not show up as
// failed waits.
bool artBuilt() {
    for (const char* p : {"preloader_1_20", "intro_4_5", "city_10_26", "user_boutique_4_17", "game_assets_4_13",
                          "topMenu_left", "topMenu_right", "popups_4_18", "popups_intro_2_7", "contestantBar_2_16",
                          "message_center_3_29"})
        if (!fs::exists(kBuiltArt / (std::string(p) + ".svart"))) return false;
    return true;
}

// Each click after the first has a wait for its target before it, since the target appears only as
// a result of the step before. The last wait makes `launch` return with the first screen ready.
const std::vector<std::string> kGuestToFirstScreen = {
    "click mcEnterApp.btnFB.btnFbLogin", "wait mc_Fb_pop.btnPlayguest 5", "click mc_Fb_pop.btnPlayguest",
    "wait intro_container.intro_screen.play_btn 10", "click intro_container.intro_screen.play_btn",
    "wait FIRST_SCREEN_READY 15"};

class OnboardingE2E : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#endif
        // GTEST_SKIP returns from SetUp, and the test body is then not run.
        if (!artBuilt()) GTEST_SKIP() << "the art packages are not built";
        game::GameState::resetForTests();
    }
    // This runs after a skipped SetUp too, when main, stage, loop and driver are still null, so
    // `stop` has to cope with that.
    void TearDown() override {
        stop();
        game::GameState::resetForTests();
    }

    // Builds a whole new game on the same scratch folder, so one test can play several visits. A
    // failure is recorded here and returned as false; the caller's ASSERT_TRUE is what ends the
    // test.
    bool launch(const std::string& url) {
        // SetUp resets only once per test, while a test may launch several times in the same
        // process.
        game::GameState::resetForTests();
        // The server answers in its own time, so the loop runs on the real clock and the waits are
        // real waits.
        loop = std::make_unique<rt::Loop>(std::make_shared<rt::RealClock>());
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        game::GameLauncher::Options o;
        o.settingsFile = std::string(SV_SOURCE_DIR) + "/config/settings.json";
        o.server = url;
        // The start screen is read as JSON from the source tree, not from the built art, which is
        // why `artBuilt` does not ask for it.
        o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
        // The storage lies in the scratch folder and outlives `stop`: the next launch of the same
        // test finds what this one stored.
        o.storageFolder = storage().string();
        o.artFolder = kBuiltArt.string();
        std::string error;
        main = game::GameLauncher::launch(o, *stage, *loop, error);
        // EXPECT and a return, because the ASSERT macros work only in functions that return void.
        EXPECT_TRUE(main) << error;
        if (!main) return false;
        driver = std::make_unique<rt::Driver>(stage, *loop);
        return steps(kGuestToFirstScreen);
    }
    // Stops at the first failing step, as the later ones build on it, and adds the game's trace to
    // the message.
    bool steps(const std::vector<std::string>& list) {
        for (const auto& step : list) {
            auto r = driver->run(step);
            EXPECT_TRUE(r.ok) << step << ": " << r.message << "\n" << game::Tracer::getOutput();
            if (!r.ok) return false;
        }
        return true;
    }
    // Takes things down from the user to the used: the driver works on stage and loop, and main
    // was launched on both, so the loop goes last. A second call does nothing, since main is null
    // by then and shutdown is passed over; TearDown relies on this after a test that has stopped
    // the game itself.
    void stop() {
        driver.reset();
        if (main) game::GameState::shutdown();
        main.reset();
        stage.reset();
        loop.reset();
    }
    fs::path storage() const { return dir.path() / "storage"; }
    std::string db() const { return (dir.path() / "server.db").string(); }
    // The names come in child order, so comparing the whole list checks that nothing else is open
    // as well.
    std::vector<std::string> layer() const {
        std::vector<std::string> names;
        for (auto& c : main->view->pop_up_container->children()) names.push_back(c->name());
        return names;
    }
    // Needs a current dressing room whose view is there already. A tip that is absent from the
    // view counts as not shown, just like a hidden one.
    std::set<std::string> shownRoomTips() const {
        std::set<std::string> shown;
        auto view = DressingRoom::getCurrentInstance()->view;
        for (const char* n : {"tip1", "tip2", "makeup_tip", "tip3", "enter_contest_tip"})
            if (auto tip = view->getChildByName(n); tip && tip->visible()) shown.insert(n);
        return shown;
    }
    // False both for a hidden button and for one that is not in the view.
    bool enterLookShown() const {
        auto b = DressingRoom::getCurrentInstance()->view->getChildByPath("model_ui.enter_look_btn");
        return b && b->visible();
    }
    // Waits, in real time, until the server has counted each event/target of `wanted`.
    bool serverTracked(const std::set<std::string>& wanted, double ms = 10'000) {
        // Events arrive some time after the action that caused them, so the database is polled
        // while the loop keeps the game running. On a timeout the result is false.
        return loop->runUntil(
            [&] {
                // Opened anew at each poll, to read what the server has written since the last
                // one.
                gametest::SqliteFile file(db());
                std::set<std::string> have;
                // Only accounts with npc = 0 count, so the tracks of other accounts cannot end the
                // wait. A row with event okay and target first_time becomes "okay/first_time".
                for (auto& r : file.rows("SELECT t.event, t.target FROM tracks t JOIN accounts a ON a.id = "
                                         "t.account_id WHERE a.npc = 0 AND t.total > 0"))
                    have.insert(r["event"] + "/" + r["target"]);
                // Further events in the table do no harm; only the wanted ones must all be there.
                for (const auto& w : wanted)
                    if (!have.count(w)) return false;
                return true;
            },
            ms);
    }
    // Declared first and so destroyed last: the folder outlives the game objects that use files in
    // it.
    gametest::ScratchFolder dir;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<game::Main> main;
    std::unique_ptr<rt::Driver> driver;
};

TEST_F(OnboardingE2E, ANewGuestIsWalkedThroughTheFirstVisitTipsToTheTutorialsEnd) {
    gametest::LocalServer server(SV_SERVER_BIN, {"--seed"}, db());
    ASSERT_TRUE(server.ok()) << server.error();
    ASSERT_TRUE(launch(server.url()));
    EXPECT_EQ(main->current_section, "city");
    // The first screen greets the player with the first welcome tip.
    ASSERT_TRUE(steps({"wait pop_up_container.welcome1.next_btn 10", "click pop_up_container.welcome1.next_btn",
                       "wait pop_up_container.welcome5.ok_btn 10"}));
    EXPECT_EQ(layer(), std::vector<std::string>{"welcome5"});
    EXPECT_EQ(main->current_section, "dressing_room");
    auto room = DressingRoom::getCurrentInstance();
    ASSERT_TRUE(room);
    // The section's name changes before the room has to be complete. Until its view exists,
    // `shownRoomTips` would go through a null pointer.
    ASSERT_TRUE(loop->runUntil([&] { return main->screen_controller == room && room->view; }, 10'000))
        << game::Tracer::getOutput();
    EXPECT_EQ(main->view->screen, room->view);
    EXPECT_TRUE(shownRoomTips().empty());
    ASSERT_TRUE(steps({"click pop_up_container.welcome5.ok_btn", "frames 2"}));
    EXPECT_TRUE(layer().empty());
    EXPECT_FALSE(main->view->pop_up_blocker->visible());

    // The wardrobe's game events, one after the other, as the player acts.
    struct Act {
        std::string code;
        std::set<std::string> tips;
        bool enterLook;
    };
    // The order is part of the test, as the same event gives another result later on:
    // DISPLAY_MAKEUP shows no tip at first, but tip3 and enter_contest_tip once an item was added.
    // The enter-look button is hidden only between opening the closet and adding the item.
    const std::vector<Act> acts = {
        {GameEvent::DRESSING_ROOM_DISPLAY_MAKEUP, {}, true},
        {GameEvent::DRESSING_ROOM_DISPLAY_CLOSET, {"tip1"}, false},
        {GameEvent::DRESSING_ROOM_ADD_ITEM, {"tip2", "makeup_tip"}, true},
        {GameEvent::DRESSING_ROOM_DISPLAY_MAKEUP, {"tip3", "enter_contest_tip"}, true},
        {GameEvent::DRESSING_ROOM_DISPLAY_CLOSET, {"enter_contest_tip"}, true},
        {GameEvent::DRESSING_ROOM_ENTERED_CONTEST, {}, true},
    };
    for (const auto& a : acts) {
        SCOPED_TRACE(a.code);
        GameEvent e(a.code);
        room->dispatchEvent(e);
        ASSERT_TRUE(steps({"frames 2"}));
        // The sets must be equal, so the tips of the act before have to be gone: after ADD_ITEM
        // tip1 no longer shows.
        EXPECT_EQ(shownRoomTips(), a.tips);
        EXPECT_EQ(enterLookShown(), a.enterLook);
    }
    // The player's boutique opens for the first time: the tutorial ends.
    game::PopupIntro::getInstance()->display_popup(game::PopupIntro::TUTORIAL_END);
    ASSERT_TRUE(steps({"wait pop_up_container.tutorial_end.ok_btn 5", "click pop_up_container.tutorial_end.ok_btn",
                       "frames 2"}));
    EXPECT_TRUE(layer().empty());
    EXPECT_TRUE(serverTracked({"okay/first_time", "get_dressed/first_time", "open_closet/first_time",
                               "open_hair_makeup/first_time", "tutorial_end/first_time"}))
        << game::Tracer::getOutput();
    // The reward has its own table and is waited for separately. A second row would make the count
    // 2 and let the wait run out.
    EXPECT_TRUE(loop->runUntil(
        [&] {
            gametest::SqliteFile file(db());
            return file.number("SELECT COUNT(*) FROM once_rewards WHERE reward = 'complete_tutorial'") == 1;
        },
        5000));
    // With the game gone, no further action can add to the totals counted next.
    stop();
    gametest::SqliteFile file(db());
    // Closet and makeup were each dispatched twice above. Tracked once each, they give two rows
    // with total 1; an event tracked again would have total 2 and drop out of the count.
    EXPECT_EQ(file.number("SELECT COUNT(*) FROM tracks WHERE event IN ('open_closet', 'open_hair_makeup') AND total = 1"),
              2)
        << "each tracked once";
}

TEST_F(OnboardingE2E, AReturningPlayerMeetsTheWelcomeChainInOrder) {
    gametest::LocalServer server(SV_SERVER_BIN, {"--seed"}, db());
    ASSERT_TRUE(server.ok()) << server.error();
    // The account is made by a first visit, then it is one of several visits,
    // without a boutique, and the device remembers no visit today.
    ASSERT_TRUE(launch(server.url()));
    // The game is down while its account and storage are edited, so the next launch starts from
    // the edited state. The server runs on throughout.
    stop();
    {
        gametest::SqliteFile file(db());
        file.exec("UPDATE accounts SET visits = 5 WHERE npc = 0");
    }
    for (auto& e : fs::directory_iterator(storage()))
        if (e.path().filename() != "prefs.conf") fs::remove_all(e.path());

    ASSERT_TRUE(launch(server.url()));
    // The new guest started in the city; with visits at 5 the same account starts in My Boutique.
    EXPECT_EQ(main->current_section, "my_boutique");
    // The extra frames give a popup that comes too early the time to appear before the layer is
    // checked.
    ASSERT_TRUE(steps({"wait message_center_container.welcome_messages.close_mc 10", "frames 5"}));
    EXPECT_TRUE(layer().empty()) << "nothing before the welcome center closes";
    ASSERT_TRUE(steps({"click message_center_container.welcome_messages.close_mc",
                       "wait pop_up_container.three_day_reward 10", "frames 5"}));
    // The boutique invitation is due as well, but must not open beside the reward.
    EXPECT_EQ(layer(), std::vector<std::string>{"three_day_reward"});
    ASSERT_TRUE(steps({"click pop_up_container.three_day_reward.ok_btn", "frames 2"}));
    ASSERT_TRUE(steps({"wait pop_up_container.my_boutique_start.next_btn 10"}));
    EXPECT_EQ(layer(), std::vector<std::string>{"my_boutique_start"});
    EXPECT_TRUE(serverTracked({"create/first_time_my_boutique"})) << game::Tracer::getOutput();
    // Its button: the player is in My Boutique already, so the boutique tip follows.
    ASSERT_TRUE(steps({"click pop_up_container.my_boutique_start.next_btn", "wait pop_up_container.my_boutique_tip 5",
                       "click pop_up_container.my_boutique_tip.enter_btn", "frames 2"}));
    EXPECT_TRUE(layer().empty());
    EXPECT_TRUE(loop->runUntil(
        [&] {
            gametest::SqliteFile file(db());
            return file.number("SELECT COUNT(*) FROM once_rewards WHERE reward = 'start_my_boutique'") == 1;
        },
        5000));
    stop();

    // Later the same day, with an opened boutique that has earned: no reward,
    // the welcome back follows the welcome center at once.
    {
        gametest::SqliteFile file(db());
        // The first run's My Boutique has made the player's boutique row already.
        file.exec("INSERT INTO boutiques (account_id, opened, active, earnings, created_ms) "
                  "SELECT id, 1, 1, 250, 0 FROM accounts WHERE npc = 0 "
                  "ON CONFLICT (account_id) DO UPDATE SET opened = 1, active = 1, earnings = 250");
    }
    // This time the storage is left as it was, so the device still knows of today's visit and the
    // three-day reward stays away.
    ASSERT_TRUE(launch(server.url()));
    ASSERT_TRUE(steps({"wait message_center_container.welcome_messages.close_mc 10",
                       "click message_center_container.welcome_messages.close_mc",
                       "wait pop_up_container.my_boutique_welcome_back 10", "frames 5"}));
    EXPECT_EQ(layer(), std::vector<std::string>{"my_boutique_welcome_back"});
}

} // namespace
