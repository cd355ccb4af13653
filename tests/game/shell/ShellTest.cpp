// The screen shell and the sections on a manual clock, with a scratch art
// folder: the section table, a preloader arriving late, stale section
// movies, the swap of art and controllers, the popup layer, load_asset and
// its failure, and the relay of the dressing room's game events.
#include "tests/game/common/ArtFolder.h"
#include "tests/game/common/GameFixture.h"

#include "game/asset/AssetManager.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "game/events/GameEvent.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/main/ScreenController.h"
#include "game/main/Services.h"
#include "game/runway/Runway.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>

namespace {

using game::Constants;
using game::Main;
using game::MainViewController;

// A controller that writes its life into a shared log.
class LoggingController : public game::ScreenController {
public:
    // The log is held by reference, so several controllers write into one list and their order
    // relative to each other can be compared.
    LoggingController(std::string name, std::vector<std::string>& log, bool relay = false)
        : name_(std::move(name)), log_(log), relay_(relay) {}
    void init() override { log_.push_back("init " + name_); }
    // The event is dispatched from inside destroy(), so it reaches Main only if the shell keeps
    // its relay attached until destroy() has returned.
    void destroy() override {
        log_.push_back("destroy " + name_);
        if (relay_) {
            game::GameEvent e(game::GameEvent::DRESSING_ROOM_DESTROY);
            dispatchEvent(e);
        }
    }
    // Tells the shell whether this controller's game events are to be passed on to Main.
    bool dispatchesGameEvents() const override { return relay_; }

private:
    std::string name_;
    std::vector<std::string>& log_;
    bool relay_;
};

// Runs the real Main and shell but replaces the calls into the bars, notices and tips with
// recorders. Tests clear calls just before the step they look at, because the setup and earlier
// fades write to it too.
class ShellTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        game::Services::getInstance().artFolder = art.path();
        Constants::createMainConstants();
        // Only these packages and the preloader exist in the scratch folder, so a request for any
        // other name, such as city_missing, takes the failure path.
        for (const char* p : {"intro_4_5", "city_10_26", "runway_3_14", "paris_2_1", "user_boutique_4_17"})
            art.package(p);
        art.package("preloader_1_20", "#FF0000", {"preLoaderClip"});
        main = Main::getInstance();
        game::DataManager::create(main);
        // Creating Main plugs in its own hooks, so the recorders are set after getInstance(); set
        // earlier, they would be replaced.
        auto& n = game::Neighbours::get();
        n.selectLeftTab = [this](const std::string& t) { calls.push_back("tab " + t); };
        n.rightMenu = [this](bool shown) { calls.push_back(shown ? "right shown" : "right hidden"); };
        n.setBarsActive = [this](bool on) { calls.push_back(on ? "bars active" : "bars inactive"); };
        n.clearNotifications = [this] { calls.push_back("notices cleared"); };
        n.displayTip = [this](const std::string& k) { calls.push_back("tip " + k); };
        n.parisTrackVisit = [this] { calls.push_back("paris visit"); };
        makeShell();
    }
    // A new shell on Main; unless settled, its preloader's movie has not arrived yet.
    void makeShell(bool settled = true) {
        // Takes the previous shell's layers off Main, so that child positions and the topmost
        // layer refer to the new shell alone.
        main->removeChildren();
        view = MainViewController::create(main);
        main->view = view;
        view->init();
        // Draining delivers the preloader's movie. Tests of a late preloader pass false and let it
        // arrive themselves.
        if (settled) drain();
    }
    void drain() {
        for (int i = 0; i < 5; ++i) loop->drain();
    }
    // Runs frames and timers for `ms` of the manual clock.
    void run(double ms) {
        // Timers fire while the clock advances; the drain then runs the work they queued. Tests
        // pass 1100 to get past the one-second fade of a swap.
        loop->advance(ms);
        drain();
    }

    gametest::ArtFolder art;
    std::shared_ptr<Main> main;
    std::shared_ptr<MainViewController> view;
    // Hook calls in the order they came, as short texts.
    std::vector<std::string> calls;
    // The shared log of the LoggingControllers.
    std::vector<std::string> life;
};

// Children are listed from back to front, so the expected names give the stacking order: a layer
// moved in this list changes what covers what.
TEST_F(ShellTest, TheLayersStandAboveTheStartScreenInTheirOrder) {
    std::vector<std::string> names;
    for (auto& c : main->children()) names.push_back(c->name());
    const std::vector<std::string> expected = {
        "main_container",    "cleanup_container",      "footer_container",      "header_container_left",
        "header_container_right", "intro_container",   "message_center_container",
        "snapshot_container", "pop_up_blocker",        "pop_up_container",      "level_up_container",
        "specials_container", "game_element_container", "notification_container", "tip_container",
        // The preloader's arrival showed it, which raised its layer to the top.
        "pre_loader_container"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(view->footer_container->x(), 150);
    EXPECT_EQ(view->footer_container->y(), 555);
    EXPECT_EQ(view->header_container_left->alpha(), 0);
    EXPECT_FALSE(view->pop_up_blocker->visible());
    // The preloader arrived and showed itself on top.
    EXPECT_TRUE(view->preloaderShown());
    // Asking for a preloader that is already shown must still leave its layer on top.
    view->show_preloader();
    EXPECT_EQ(main->getChildAt(main->numChildren() - 1), view->pre_loader_container);
}

// Checks the section table row by row through set_section, comparing the complete list of hook
// calls so that a surplus or reordered call fails too.
TEST_F(ShellTest, EachSectionSetsItsFrameRateBarsAndPackage) {
    // An empty loads means that the section requests no movie itself and the last requested file
    // name stays as it was.
    struct Row {
        std::string section;
        double fps;
        std::vector<std::string> calls;
        std::string loads;
    };
    // The row "nowhere" shows what an unknown name gets: 120 frames, an empty tab name and the
    // right menu shown. "boutique" leaves the right menu alone, while "runway" hides it.
    const std::vector<Row> rows = {
        {"intro", 24, {"notices cleared"}, "/swf/intro_4_5.svart"},
        {"city", 120, {"notices cleared", "tab city", "right shown"}, "/swf/city_10_26.svart"},
        {"paris", 120, {"notices cleared", "tab ", "right shown", "paris visit"}, ""},
        {"paris_zoom", 120, {"notices cleared", "tab ", "right shown", "paris visit"}, ""},
        {"boutique", 120, {"notices cleared", "tab "}, ""},
        {"dressing_room", 120, {"notices cleared", "tab dressing_room", "right shown"}, ""},
        {"runway", 216, {"notices cleared", "tab runway", "right hidden"}, ""},
        {"my_boutique", 120, {"notices cleared", "tab my_boutique", "right shown"}, ""},
        {"boutique_visit", 120, {"notices cleared", "tab ", "right shown"}, ""},
        {"nowhere", 120, {"notices cleared", "tab ", "right shown"}, ""},
    };
    for (const auto& r : rows) {
        calls.clear();
        // Taken anew for each row because the name carries over: after the city row, the paris row
        // still expects /swf/city_10_26.svart.
        std::string before = view->swf_filename();
        main->set_section(r.section);
        EXPECT_EQ(main->current_section, r.section);
        EXPECT_DOUBLE_EQ(loop->frameRate(), r.fps) << r.section;
        EXPECT_EQ(calls, r.calls) << r.section;
        EXPECT_EQ(view->swf_filename(), r.loads.empty() ? before : r.loads) << r.section;
        // Lets this row's movie arrive now, so that its effects do not land among the next row's
        // calls.
        drain();
    }
    // Without load, nothing is requested.
    std::string before = view->swf_filename();
    main->set_section("city", false);
    EXPECT_EQ(view->swf_filename(), before);
}

TEST_F(ShellTest, AStaleSectionMovieIsDroppedAndTheOldArtStaysForTheFade) {
    // Enters the city without loading, so the two requests below are the only ones in play.
    main->set_section("city", false);
    view->load_swf("/swf/runway_3_14.svart");
    view->load_swf("/swf/city_10_26.svart");
    drain();
    // Only the later request is shown.
    ASSERT_EQ(view->main_container->numChildren(), 1);
    auto first = view->screen;
    // The new art starts transparent. Draining leaves the manual clock where it is, so the fade
    // has not moved yet.
    EXPECT_EQ(first->alpha(), 0);
    EXPECT_NE(game::Tracer::getOutput().find("runway_3_14.svart arrived after a later request, dropped"),
              std::string::npos);
    run(1100);
    EXPECT_EQ(first->alpha(), 1);
    // A second swap: the previous art lies under the new one for the second of the fade.
    view->load_swf("/swf/city_10_26.svart");
    drain();
    ASSERT_EQ(view->main_container->numChildren(), 2);
    // Index 0 is the back, so the old art is still visible through the new one while that fades
    // in.
    EXPECT_EQ(view->main_container->getChildAt(0), first);
    // Halfway through the fade both clips must still be there. The later 600 ms bring the total to
    // 1100 ms, past the second at which the old one is removed.
    run(500);
    EXPECT_EQ(view->main_container->numChildren(), 2);
    // Cleared in mid-fade, so the single "bars active" below can only come from the end of the
    // fade.
    calls.clear();
    run(600);
    EXPECT_EQ(view->main_container->numChildren(), 1);
    EXPECT_NE(view->main_container->getChildAt(0), first);
    EXPECT_EQ(calls, (std::vector<std::string>{"bars active"}));
}

// Art reaches the screen through set_section, through load_asset with swap_swf, and through the
// runway's own load. This test overlaps two of these at a time, to show that they share one notion
// of the newest request.
TEST_F(ShellTest, OnlyTheNewestRequestsArtIsSwappedInWhicheverRoadItCameBy) {
    auto swap = [this](const std::shared_ptr<rt::MovieClip>& clip, const std::string&) { view->swap_swf(clip); };
    auto runway = [] { game::Runway::getInstance()->load(); };
    auto room = [&] {
        // The section is set first and its art requested second, as a screen that loads its own
        // art does.
        main->set_section("my_boutique");
        view->load_asset(Constants::USER_BOUTIQUE_FILENAME, swap);
    };
    auto city = [this] { main->set_section("city"); };
    // The earlier request has to be the slow one. If it were served at once there would be no
    // overlap to test.
    struct Row {
        std::string what;
        std::function<void()> earlier; // on its way while the later one is served from the cache
        std::function<void()> later;
        std::string stale;
    };
    // The runway's art is not cached before the first row, and is after it.
    const std::vector<Row> rows = {
        {"the runway's art after the room", runway, room, "runway_3_14.svart"},
        {"the city's movie after the runway", city, runway, "city_10_26.svart"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // What the later request needs is in the cache.
        auto before = view->screen;
        // A trial run of the later request fills the cache. The run past the fade then leaves a
        // single clip on screen, so the child count at the end is meaningful.
        r.later();
        ASSERT_TRUE(waitFor([&] { return view->screen != before; }));
        run(1100);
        r.earlier();
        // Served from the cache, this swaps its art in during the call, while the earlier request
        // is still loading. That is why the newest screen can be read on the next line.
        r.later();
        auto newest = view->screen;
        ASSERT_NE(newest, nullptr);
        // The two rows wait for different file names, so a message left in the trace by the first
        // row cannot satisfy the second.
        auto dropped = [&] {
            return game::Tracer::getOutput().find(r.stale + " arrived after a later request, dropped") !=
                   std::string::npos;
        };
        // The earlier request's art has arrived: dropped, or swapped in over the newest.
        ASSERT_TRUE(waitFor([&] { return dropped() || view->screen != newest; }));
        drain();
        EXPECT_TRUE(dropped());
        EXPECT_EQ(view->screen.get(), newest.get());
        run(1100);
        // Checked after the fade time, when the replaced art has been taken away. Late art that
        // had been added after all would show up here as a second or a different child.
        ASSERT_EQ(view->main_container->numChildren(), 1);
        EXPECT_EQ(view->main_container->getChildAt(0).get(), newest.get());
        EXPECT_FALSE(view->preloaderShown());
    }
}

// Follows two controllers through a change of section. The old one must be destroyed before the
// new one's init, and its events must reach Main up to and including the one sent from destroy().
TEST_F(ShellTest, TheOldControllerIsDestroyedAsTheNewOneStartsAndGameEventsAreRelayed) {
    // Main looks up a factory by section name, so replacing the entry puts a logging controller in
    // place of the real one.
    main->controllers["dressing_room"] = [this] {
        return std::make_shared<LoggingController>("dressing room", life, true);
    };
    main->controllers["my_boutique"] = [this] { return std::make_shared<LoggingController>("boutique", life); };
    std::vector<std::string> relayed;
    std::vector<std::string> values;
    main->addEventListener(game::GameEvent::GAME_EVENT, [&](rt::Event& e) {
        auto& ge = dynamic_cast<game::GameEvent&>(e);
        relayed.push_back(ge.code);
        // dataAs gives null when the event carries no string, which is recorded as "none".
        auto* v = ge.dataAs<std::string>();
        values.push_back(v ? *v : "none");
    });
    main->set_section("dressing_room");
    view->load_asset(Constants::USER_BOUTIQUE_FILENAME, [this](const std::shared_ptr<rt::MovieClip>& clip,
                                                               const std::string&) { view->swap_swf(clip); });
    // The controller starts when the art is swapped in, not at set_section, so its init entry
    // marks the end of the load.
    ASSERT_TRUE(waitFor([&] { return life.size() == 1; }));
    game::GameEvent closet(game::GameEvent::DRESSING_ROOM_DISPLAY_CLOSET, std::string("closet page 1"));
    main->screen_controller->dispatchEvent(closet);
    main->set_section("my_boutique");
    // set_section has not replaced the controller yet, so this is still the dressing room's.
    // Holding it here keeps it alive after the swap, for the late event below.
    auto room = main->screen_controller;
    view->load_asset(Constants::USER_BOUTIQUE_FILENAME, [this](const std::shared_ptr<rt::MovieClip>& clip,
                                                               const std::string&) { view->swap_swf(clip); });
    // Cached: swapped in inside the call.
    EXPECT_EQ(life, (std::vector<std::string>{"init dressing room", "destroy dressing room", "init boutique"}));
    // The second entry was sent from inside destroy(), so the relay must be cut after that call
    // and not before it.
    EXPECT_EQ(relayed, (std::vector<std::string>{"DRESSING_ROOM_DISPLAY_CLOSET", "DRESSING_ROOM_DESTROY"}));
    EXPECT_EQ(values, (std::vector<std::string>{"closet page 1", "none"})) << "a relay keeps the event's value";
    // The old room no longer reaches Main.
    game::GameEvent late(game::GameEvent::DRESSING_ROOM_ADD_ITEM);
    // The destroyed controller can still dispatch, but with its relay gone the count stays at 2.
    room->dispatchEvent(late);
    EXPECT_EQ(relayed.size(), 2u);
}

// The bars go off with each load_asset and must come back on both ways out: after the fade, or
// when the package cannot be loaded.
TEST_F(ShellTest, LoadAssetKeepsTheBarsOffUntilTheArtHasFadedInAndGivesThemBackOnFailure) {
    // This first load only puts the package in the cache, for the call further down that swaps at
    // once.
    view->load_asset(Constants::USER_BOUTIQUE_FILENAME, [this](const std::shared_ptr<rt::MovieClip>& clip,
                                                               const std::string&) { view->swap_swf(clip); });
    ASSERT_TRUE(waitFor([&] { return view->screen != nullptr; }));
    calls.clear();
    // Cached now: the swap runs inside the call, the bars go off right after.
    view->load_asset(Constants::USER_BOUTIQUE_FILENAME, [this](const std::shared_ptr<rt::MovieClip>& clip,
                                                               const std::string&) { view->swap_swf(clip); });
    EXPECT_EQ(calls, (std::vector<std::string>{"bars active", "bars inactive"}));
    run(1100);
    // Only the last call matters here: whatever the two overlapping swaps reported, the bars must
    // end up active.
    EXPECT_EQ(calls.back(), "bars active");
    // A package that is not there: the preloader ends and the bars come back.
    view->show_preloader();
    calls.clear();
    bool called = false;
    view->load_asset("runway_missing", [&](const std::shared_ptr<rt::MovieClip>&, const std::string&) { called = true; });
    // Two calls make up the whole failure path: off when the load starts and on again when it
    // fails.
    ASSERT_TRUE(waitFor([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"bars inactive", "bars active"}));
    EXPECT_FALSE(view->preloaderShown());
    // On failure the callback is not run at all, so callbacks such as the swap above need no case
    // for missing art.
    EXPECT_FALSE(called);
    // A section movie that fails ends the preloader too.
    view->show_preloader();
    view->load_swf("/swf/city_missing.svart");
    ASSERT_TRUE(waitFor([&] { return !view->preloaderShown(); }));
}

// Each row does something between the request for the preloader and its arrival. A load that ends
// in that gap, by failure or by a swap, cancels the pending request, and a new request restores
// it.
TEST_F(ShellTest, ThePreloaderArrivingLateShowsOnlyIfNoLoadHasEndedSinceItWasAskedFor) {
    // The room's art in the cache: the next load_asset swaps it in inside the call.
    auto swap = [this](const std::shared_ptr<rt::MovieClip>& clip, const std::string&) { view->swap_swf(clip); };
    view->load_asset(Constants::USER_BOUTIQUE_FILENAME, swap);
    ASSERT_TRUE(waitFor([&] { return view->screen != nullptr; }));
    struct Row {
        std::string what;
        std::function<void()> before; // runs before the preloader's movie arrives
        bool shown;
    };
    const std::vector<Row> rows = {
        {"nothing ended since the hand-over", [] {}, true},
        // The file's absence is found before the preloader's package is read.
        {"a section package failed", [this] { view->load_swf("/swf/city_missing.svart"); }, false},
        {"cached art was swapped in", [&] { view->load_asset(Constants::USER_BOUTIQUE_FILENAME, swap); }, false},
        {"asked for again after a hide",
         [this] {
             // There is no movie to hide yet, so these calls act only on the pending request. The
             // last one decides: hide withdraws it and show makes it again.
             view->hide_preloader();
             view->show_preloader();
         },
         true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Gives each row the same section to start from without requesting a movie, since a load
        // that ended would itself settle whether the preloader shows.
        main->set_section("city", false);
        makeShell(false);
        r.before();
        // If the movie were already here, the row would test an ordinary hide or show instead of a
        // late arrival, so the test stops.
        ASSERT_FALSE(view->preloader()) << "the preloader arrived too early for this test";
        ASSERT_TRUE(waitFor([&] { return view->preloader() != nullptr; }));
        // Waits for the work that follows the arrival, so a preloader that shows itself a little
        // later is noticed too.
        drain();
        EXPECT_EQ(view->preloaderShown(), r.shown);
        // Hidden or not, it is there for the next load.
        view->show_preloader();
        EXPECT_TRUE(view->preloaderShown());
        EXPECT_EQ(main->getChildAt(main->numChildren() - 1), view->pre_loader_container);
    }
}

// set_section clears the popup layer. CLOSED_POPUP is sent only when a removal takes the layer
// from holding something to being empty.
TEST_F(ShellTest, RemovingPopupsKeepsTheOneMarkedToStayAndReportsTheLayerEmpty) {
    int closed = 0;
    view->addEventListener(MainViewController::CLOSED_POPUP, [&](rt::Event&) { ++closed; });
    // The layer is empty already, so nothing was closed and no event may come.
    view->removePopups();
    EXPECT_EQ(closed, 0);
    auto a = std::make_shared<rt::Sprite>(), stays = std::make_shared<rt::Sprite>(), b = std::make_shared<rt::Sprite>();
    stays->props().setFlag("no_remove", true);
    // The popup that stays sits between the other two, so the removal has to step over it and
    // still reach the one behind.
    for (auto& p : {a, stays, b}) view->addPopup(p);
    EXPECT_TRUE(view->pop_up_blocker->visible());
    main->set_section("city", false);
    ASSERT_EQ(view->pop_up_container->numChildren(), 1);
    EXPECT_EQ(view->pop_up_container->getChildAt(0), stays);
    // One popup is left, so the layer does not count as closed yet.
    EXPECT_EQ(closed, 0);
    stays->props().setFlag("no_remove", false);
    // The level-up layer is separate: its sprite survives the section change and does not hold
    // back CLOSED_POPUP.
    view->level_up_container->addChild(std::make_shared<rt::Sprite>());
    main->set_section("city", false);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(view->pop_up_blocker->visible());
    // Still true with the popup layer empty and its blocker hidden, because in_popup() also takes
    // the level-up layer into account.
    EXPECT_TRUE(view->in_popup());
}

// Covers two effects that depend on the section being left as well as the one being entered: the
// tracking from city to boutique, and the tip from runway to dressing room.
TEST_F(ShellTest, AFirstVisitTracksItsFirstShopOnceAndTheShoppingTipFollowsTheRunway) {
    auto user = game::UserData::getInstance();
    user->set_visits(1);
    main->set_section("city", false);
    main->set_section("boutique", false);
    // Walks the same way a second time; the single request expected below shows that only the
    // first passage is tracked.
    main->set_section("city", false);
    main->set_section("boutique", false);
    // Gives the requests time to arrive, including a surplus second one, before they are counted.
    settle(100);
    auto tracked = requestsTo("track.php");
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(field(tracked[0], "event"), "boutique_from_city");
    EXPECT_EQ(field(tracked[0], "target"), "first_time");
    EXPECT_TRUE(game::Tracker::first_time_boutique);
    main->set_section("runway", false);
    // Drops what entering the runway recorded, so the positions below count from the dressing
    // room's first call.
    calls.clear();
    main->set_section("dressing_room", false);
    // The first call is "notices cleared", as in the section table. The tip comes right after it,
    // ahead of the calls for the tab and the right menu.
    EXPECT_EQ(calls[1], "tip shopping_tip");
}

} // namespace
