// The first-screen gate on a manual clock: its eight conditions in any
// order open it once and never during the intro; the three openings (a new
// player's city, a returning player's city, the player's boutique); the
// intro's timer and play button end it once; and the calls into the bars,
// popups, notices and the city are plugged in.
#include "tests/game/common/ArtFolder.h"
#include "tests/game/common/GameFixture.h"

#include "rt/art/ArtPackage.h"
#include "game/cities/CityNewYork.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "game/main/Constants.h"
#include "game/main/Intro.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/main/Services.h"
#include "game/messages/MessageCenter.h"
#include "game/runway/ContestantBar.h"
#include "game/ui/TopMenu_left.h"
#include "game/ui/TopMenu_right.h"
#include "game/user_boutique/ReDerezira.h"
#include "game/util/Util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::Constants;
using game::MainViewController;

// Builds an art package in memory from generated text, so a test can hand art straight to a
// handler without a file or a wait. A parse error is recorded with its message, and the test
// carries on with whatever parse returned.
std::shared_ptr<const rt::ArtPackage> package(const std::string& name, const std::vector<std::string>& children = {}) {
    std::string text = gametest::packageText(name, "#3366CC", children);
    std::string error;
    auto p = rt::ArtPackage::parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), name, &error);
    EXPECT_TRUE(p) << error;
    return p;
}

// Drives a real MainViewController by hand. fresh() makes a shell with no condition met, satisfy()
// meets one at a time, and ready counts how often FIRST_SCREEN_READY arrives.
class GateTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        game::Services::getInstance().artFolder = art.path();
        Constants::createMainConstants();
        main = game::Main::getInstance();
        game::DataManager::create(main);
    }
    // Work run in one pass may queue more, so several passes let short chains finish. This is a
    // fixed number of rounds, not a wait; slower results need waitFor.
    void drain() {
        for (int i = 0; i < 5; ++i) loop->drain();
    }
    // A fresh shell waiting for its first screen in `section`.
    void fresh(const std::string& first, std::int64_t visits) {
        // These singletons outlive a single shell. Without the resets, bars loaded in an earlier
        // round would already meet conditions 4, 5 and 6 of the next one.
        game::TopMenu_left::resetForTests();
        game::TopMenu_right::resetForTests();
        game::ContestantBar::resetForTests();
        game::MessageCenter::resetForTests();
        game::ReDerezira::resetForTests();
        game::CityNewYork::resetForTests();
        MainViewController::resetForTests();
        view = MainViewController::create(main);
        main->view = view;
        view->init();
        view->first_section = first;
        main->first_section = first;
        // Starting directly in the first section keeps the shell out of the intro. A test that
        // wants the intro must change current_section after fresh(), because this line overwrites
        // it.
        main->current_section = first;
        auto user = game::UserData::getInstance();
        // UserData is not among the singletons reset above, so the name and A-List set by an
        // earlier round are cleared here. Otherwise conditions 0 and 1 would hold from the start.
        user->user_name.clear();
        user->a_list.reset();
        user->set_visits(visits);
        ready = 0;
        view->addEventListener(MainViewController::FIRST_SCREEN_READY, [this](rt::Event&) { ++ready; });
    }
    // Makes one of the gate's conditions true and runs the gate, as its event does.
    void satisfy(int condition) {
        auto user = game::UserData::getInstance();
        // Cases that only change state break out and reach the check at the end. Cases that call a
        // real handler return instead, so the handler itself has to run the gate; a check added
        // here would hide a handler that forgot to.
        switch (condition) {
        case 0: user->user_name = "Ada"; break;
        case 1: user->a_list.emplace(); break;
        case 2: view->city_data_received(); return;
        case 3: {
            // Sets both the screen field and the child of main_container, which is the state a
            // swapped-in section movie leaves behind.
            auto clip = package("city_10_26")->instantiateAs<rt::MovieClip>("asset");
            view->screen = clip;
            view->main_container->addChild(clip);
            break;
        }
        case 4: game::TopMenu_left::getInstance()->assetLoaded(package("l")->instantiate("asset"), "l"); return;
        case 5: game::TopMenu_right::getInstance()->assetLoaded(package("r")->instantiate("asset"), "r"); return;
        case 6: game::ContestantBar::getInstance().package_loaded(package("contestantBar_2_16")); return;
        case 7: view->game_assets_loaded(package("game_assets_4_13")); return;
        }
        view->check_first_screen_swfs();
    }
    void satisfyAll() {
        // Condition 7 comes last, so the gate opens from inside game_assets_loaded.
        for (int c = 0; c < 8; ++c) satisfy(c);
    }

    gametest::ArtFolder art;
    std::shared_ptr<game::Main> main;
    std::shared_ptr<MainViewController> view;
    // A count rather than a flag, so that a second opening shows up.
    int ready = 0;
};

// The six orders end in conditions 7, 0, 4, 5, 6 and 2, so each handler that runs the gate itself
// is the last one once. Conditions 1 and 3 are met at various earlier places.
TEST_F(GateTest, TheEightConditionsInAnyOrderOpenTheGateOnceAndOnlyOnTheLast) {
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {3, 7, 0, 5, 2, 6, 1, 4},
        {4, 2, 6, 0, 7, 1, 3, 5}, {1, 3, 5, 7, 0, 2, 4, 6}, {6, 0, 4, 1, 5, 3, 7, 2},
    };
    for (const auto& order : orders) {
        fresh(Constants::SECTION_CITY, 1);
        for (std::size_t i = 0; i < order.size(); ++i) {
            satisfy(order[i]);
            // With eight conditions, i runs from 0 to 7: ready must stay 0 up to i = 6 and become
            // 1 at i = 7.
            EXPECT_EQ(ready, i + 1 == order.size() ? 1 : 0) << "condition " << order[i] << " at " << i;
        }
        EXPECT_TRUE(view->first_screen_shown());
        // Later replies (the A-List of the message center, say) change nothing.
        satisfy(1);
        view->check_first_screen_swfs();
        EXPECT_EQ(ready, 1);
    }
}

// The conditions met during the intro are kept, not lost: once the section changes, a single check
// opens the gate without any of them being met again.
TEST_F(GateTest, NothingOpensDuringTheIntroAndTheUserDataReplyOpensItAfterwards) {
    fresh(Constants::SECTION_CITY, 1);
    main->current_section = Constants::SECTION_INTRO;
    satisfyAll();
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(view->first_screen_shown());
    main->current_section = Constants::SECTION_CITY;
    view->check_first_screen_swfs();
    EXPECT_EQ(ready, 1);
}

// Tells the openings apart by their traces: the tab hook shows whether a section change took
// place, and pendingInit shows whether the welcome was requested.
TEST_F(GateTest, TheOpeningFollowsTheFirstSectionAndOnlyAReturningPlayerGetsTheWelcome) {
    struct Row {
        std::string first;
        std::int64_t visits;
        std::string sectionAfter;
        bool welcome;
    };
    const std::vector<Row> rows = {
        // A new player's city: the controller starts without a section change.
        {Constants::SECTION_CITY, 1, Constants::SECTION_CITY, false},
        {Constants::SECTION_CITY, 4, Constants::SECTION_CITY, true},
        {Constants::SECTION_MY_BOUTIQUE, 4, Constants::SECTION_MY_BOUTIQUE, true},
    };
    for (const auto& r : rows) {
        fresh(r.first, r.visits);
        std::vector<std::string> tabs;
        // Installed after fresh() so that it records only what the opening itself does.
        game::Neighbours::get().selectLeftTab = [&](const std::string& t) { tabs.push_back(t); };
        // Entering a section sets the frame rate, so an unchanged rate is a second sign that the
        // new player's opening made no section change.
        double rate = loop->frameRate();
        satisfyAll();
        ASSERT_EQ(ready, 1) << r.first;
        EXPECT_EQ(main->current_section, r.sectionAfter);
        EXPECT_EQ(game::MessageCenter::getInstance()->pendingInit, r.welcome) << r.first << " " << r.visits;
        EXPECT_TRUE(game::ContestantBar::getInstance().did_init);
        EXPECT_EQ(game::ContestantBar::getInstance().view->parent(), view->footer_container.get());
        EXPECT_EQ(game::TopMenu_left::getInstance()->menu->parent(), view->header_container_left.get());
        EXPECT_TRUE(game::TopMenu_right::getInstance()->initialised());
        // Only the city rows expect the CityNewYork controller, and it must have taken over the
        // very clip that is on screen.
        if (r.first == Constants::SECTION_CITY) {
            EXPECT_EQ(main->screen_controller, game::CityNewYork::getInstance());
            EXPECT_EQ(game::CityNewYork::getInstance()->mc, view->screen);
        }
        if (r.visits == 1) {
            EXPECT_TRUE(tabs.empty()) << "no section change";
            EXPECT_EQ(loop->frameRate(), rate);
        } else {
            // Comparing the whole list also proves that the section was entered just once.
            EXPECT_EQ(tabs, std::vector<std::string>{r.sectionAfter});
        }
        // The hook refers to this round's local tabs, so it is removed before that vector goes
        // away.
        game::Neighbours::get().selectLeftTab = nullptr;
    }
}

// Round 0 lets the timer run out and round 1 presses play. Both must leave the same state behind.
TEST_F(GateTest, TheIntroEndsOnceByItsTimerOrItsPlayButton) {
    art.package("preloader_1_20", "#FF0000", {"preLoaderClip"});
    art.package("intro_4_5", "#FF99CC", {"play_btn", "test_btn", "mc_test"});
    for (int byButton = 0; byButton < 2; ++byButton) {
        fresh(Constants::SECTION_CITY, 1);
        // This static flag is not touched by fresh(), so the second round would otherwise inherit
        // it from the first.
        game::Intro::gameStarted = false;
        view->startup();
        ASSERT_TRUE(waitFor([&] {
            drain();
            return bool(view->intro_screen);
        }));
        EXPECT_EQ(main->current_section, Constants::SECTION_INTRO);
        // The first screen's movie was asked for with the intro.
        EXPECT_EQ(view->swf_filename(), "/swf/city_10_26.svart");
        // Stops 100 ms short of the end. The later step of 200 ms lands 100 ms past it, so in the
        // button round the timer's moment also passes after play was pressed and must not end the
        // intro again.
        loop->advance(MainViewController::INTRO_MS - 100);
        drain();
        EXPECT_FALSE(view->introEnded()) << "the intro lasts its seconds";
        if (byButton) view->intro()->onPlay();
        loop->advance(200);
        drain();
        EXPECT_TRUE(view->introEnded());
        EXPECT_FALSE(view->intro_screen);
        EXPECT_EQ(main->current_section, Constants::SECTION_CITY);
        // The preloader's own package may still be on its way at this point, so a missing
        // preloader is accepted as well as a visible one.
        EXPECT_TRUE(view->preloaderShown() || !view->preloader());
        if (byButton) view->intro()->onPlay(); // a late tap does nothing more
        // exit_intro asked for the user data again, once per run.
        EXPECT_TRUE(waitFor([&] { return countOf("load_user_data.php") == std::size_t(byButton + 1); }));
        // The wait above stops at the first match, so time is given for a surplus request to
        // appear before the count is compared again. Requests add up over the rounds: 1 after the
        // timer round, 2 after the button round.
        settle();
        EXPECT_EQ(countOf("load_user_data.php"), std::size_t(byButton + 1));
    }
}

TEST_F(GateTest, TheCallsIntoTheBarsPopupsNoticesAndTheCityArePluggedIn) {
    // SetUp has already created Main, so the hooks are emptied and Main is built anew. Any hook
    // found set below was therefore plugged in by that construction.
    game::Neighbours::get().resetForTests();
    game::Main::resetForTests();
    game::Main::getInstance();
    auto& n = game::Neighbours::get();
    // The tip popups, the Paris city and the free-item popup come with their own screens.
    EXPECT_TRUE(n.selectLeftTab);
    EXPECT_TRUE(n.rightMenu);
    EXPECT_TRUE(n.setBarsActive);
    EXPECT_TRUE(n.displayTime);
    EXPECT_TRUE(n.reloadChallenge);
    EXPECT_TRUE(n.dailyCountdownText);
    EXPECT_TRUE(n.clearNotifications);
    EXPECT_TRUE(n.cityFreeItemButton);
    EXPECT_TRUE(n.alert);
}

} // namespace
