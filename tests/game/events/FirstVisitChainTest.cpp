// The first-visit tip chain: sequences of the dressing room's game events,
// relayed by Main from the room on screen, into the room's tip visibility,
// the enter-look button and the tracked events the server receives; and the
// welcome tip on the first screen.
#include "tests/game/events/TipArt.h"

#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/events/FirstVisitEventHandler.h"
#include "game/events/GameEvent.h"
#include "game/events/Tracker.h"
#include "game/ui/PopupIntro.h"
#include "game/ui/Pop_Up.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using game::DressingRoom;
using game::FirstVisitEventHandler;
using game::GameEvent;
using Step = FirstVisitEventHandler::Step;

const std::string CLOSET = GameEvent::DRESSING_ROOM_DISPLAY_CLOSET;
const std::string MAKEUP = GameEvent::DRESSING_ROOM_DISPLAY_MAKEUP;
const std::string ADD = GameEvent::DRESSING_ROOM_ADD_ITEM;
const std::string ENTERED = GameEvent::DRESSING_ROOM_ENTERED_CONTEST;
// Not a code: the player leaves the room and comes back (a new room; the old one is torn down).
const std::string AGAIN = "(leave and come back)";

// One run of the chain: the events sent in order and what must hold after the last of them. The
// name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct Case {
    const char* name;
    // The count given to the player's data before the room opens; in the row with 5 the tips still
    // show but no event is tracked.
    int visits;
    std::vector<std::string> events;
    std::set<std::string> shownTips;
    // False only where tip1 is on screen. A new room starts with the button visible even though
    // the chain still stands at FirstItem.
    bool enterLookShown;
    // A multiset, so an event tracked twice fails the comparison instead of merging with the
    // first.
    std::multiset<std::string> tracked;
    Step step;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Written as event/target, the form that tracked() builds from each request.
const std::string OPEN_CLOSET = "open_closet/first_time";
const std::string OPEN_MAKEUP = "open_hair_makeup/first_time";

// The full path is CLOSET, ADD, MAKEUP, ENTERED, taking the step from Closet through FirstItem,
// Makeup and Contest to Done. An event that comes out of turn does not move the step: MAKEUP right
// after CLOSET leaves it at FirstItem. The table has to stay below the strings it copies, because
// globals in one source file are initialised in the order they are written.
const std::vector<Case> kCases = {
    {"NothingYet", 1, {}, {}, true, {}, Step::Closet},
    {"MakeupBeforeTheClosetIsIgnored", 1, {MAKEUP, ADD, ENTERED}, {}, true, {}, Step::Closet},
    {"TheClosetShowsTheFirstTip", 1, {CLOSET}, {"tip1"}, false, {OPEN_CLOSET}, Step::FirstItem},
    {"ASecondClosetOrEarlyMakeupChangeNothing", 1, {CLOSET, CLOSET, MAKEUP, ENTERED}, {"tip1"}, false, {OPEN_CLOSET},
     Step::FirstItem},
    {"TheFirstItemShowsTheMakeupTips", 1, {CLOSET, ADD}, {"tip2", "makeup_tip"}, true, {OPEN_CLOSET}, Step::Makeup},
    {"MoreItemsAndAnEarlyEntryChangeNothing", 1, {CLOSET, ADD, ADD, ENTERED, CLOSET}, {"tip2", "makeup_tip"}, true,
     {OPEN_CLOSET}, Step::Makeup},
    {"MakeupShowsTheContestTips", 1, {CLOSET, ADD, MAKEUP}, {"tip3", "enter_contest_tip"}, true,
     {OPEN_CLOSET, OPEN_MAKEUP}, Step::Contest},
    {"TheClosetAgainHidesOnlyTip3", 1, {CLOSET, ADD, MAKEUP, CLOSET, ADD, MAKEUP}, {"enter_contest_tip"}, true,
     {OPEN_CLOSET, OPEN_MAKEUP}, Step::Contest},
    {"TheEntryEndsTheChain", 1, {CLOSET, ADD, MAKEUP, ENTERED}, {}, true, {OPEN_CLOSET, OPEN_MAKEUP}, Step::Done},
    {"LaterEventsAfterTheEndAreIgnored", 1, {CLOSET, ADD, MAKEUP, ENTERED, CLOSET, ADD, MAKEUP}, {}, true,
     {OPEN_CLOSET, OPEN_MAKEUP}, Step::Done},
    {"LeavingAtTheLastStepEndsTheChain", 1, {CLOSET, ADD, MAKEUP, AGAIN, CLOSET}, {}, true,
     {OPEN_CLOSET, OPEN_MAKEUP}, Step::Done},
    {"ANewRoomStartsHiddenAndTheChainResumes", 1, {CLOSET, AGAIN}, {}, true, {OPEN_CLOSET}, Step::FirstItem},
    {"TheResumedStepShowsItsTipsInTheNewRoom", 1, {CLOSET, AGAIN, CLOSET, ADD}, {"tip2", "makeup_tip"}, true,
     {OPEN_CLOSET}, Step::Makeup},
    {"AReturningPlayerSeesTheTipsButTracksNothing", 5, {CLOSET, ADD, MAKEUP}, {"tip3", "enter_contest_tip"}, true,
     {}, Step::Contest},
};

class FirstVisitChain : public gametest::ShellViewFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ShellViewFixture::SetUp();
        game::DataManager::user_id = "4242";
        game::DataManager::create(main);
        // Set before any event is sent, so each tracking request finds its answer.
        server.reply("/testing/protected/services_ipad/track.php", {200, "0", "text/plain"});
        Pop_Up()->popup_swf_loaded(tipart::popups({"alert"}));
    }
    static std::shared_ptr<game::Pop_Up> Pop_Up() { return game::Pop_Up::getInstance(); }

    // The room goes on screen as the shell puts it there: the previous
    // controller is destroyed, the new one relayed and initialised.
    void enterRoom() {
        auto next = DressingRoom::getNewInstance();
        // The room needs its view before init_screen_controller runs.
        next->view = tipart::room();
        main->current_section = "dressing_room";
        main->destroy_screen_controller();
        main->init_screen_controller();
        // Confirms that Main picked up this very room. A failed ASSERT in a helper returns from
        // the helper only, so the calling test would go on.
        ASSERT_EQ(main->screen_controller, next);
    }
    std::set<std::string> shownTips() const {
        std::set<std::string> shown;
        // Looked up on each call, because coming back to the room replaces the instance and its
        // view.
        auto view = DressingRoom::getCurrentInstance()->view;
        for (const auto& n : tipart::roomTips())
            if (view->getChildByName(n)->visible()) shown.insert(n);
        return shown;
    }
    std::multiset<std::string> tracked() const {
        std::multiset<std::string> out;
        for (auto& r : requestsTo("track.php")) out.insert(field(r, "event") + "/" + field(r, "target"));
        return out;
    }
};

TEST_P(FirstVisitChain, GameEventsIntoTipsAndTrackedEvents) {
    const Case& c = GetParam();
    game::UserData::getInstance()->set_visits(c.visits);
    // Held across room changes: the rooms are replaced, but the step reached so far stays with
    // this one handler.
    auto chain = FirstVisitEventHandler::getInstance();
    enterRoom();
    EXPECT_TRUE(shownTips().empty()) << "the room starts with its tips hidden";
    for (const auto& code : c.events) {
        // Not sent as an event; it swaps the room, and the events after it go to the new one.
        if (code == AGAIN) {
            enterRoom();
            continue;
        }
        GameEvent e(code);
        // Sent to the room and not to the chain, so the relay through Main is tested along with
        // it.
        DressingRoom::getCurrentInstance()->dispatchEvent(e);
    }
    EXPECT_EQ(shownTips(), c.shownTips);
    auto view = DressingRoom::getCurrentInstance()->view;
    EXPECT_EQ(view->getChildByPath("model_ui.enter_look_btn")->visible(), c.enterLookShown);
    EXPECT_EQ(chain->step(), c.step);
    // Tips that show are on top of the room.
    for (const auto& tip : c.shownTips)
        EXPECT_GE(view->getChildIndex(view->getChildByName(tip).get()), view->numChildren() - 2) << tip;
    // Waits for at least the expected number, which is met at once when none is expected. The
    // pause after it gives surplus requests time to arrive, and the exact comparison then catches
    // them.
    ASSERT_TRUE(waitFor([&] { return countOf("track.php") >= c.tracked.size(); }));
    settle(60);
    EXPECT_EQ(tracked(), c.tracked);
}

INSTANTIATE_TEST_SUITE_P(Sequences, FirstVisitChain, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

class FirstVisitWelcome : public gametest::ShellViewFixture {};

TEST_F(FirstVisitWelcome, TheFirstScreenShowsTheWelcomeTipOnceAndTheClosetStepLoadsThePopups) {
    auto chain = FirstVisitEventHandler::getInstance();
    auto tips = game::PopupIntro::getInstance();
    // Loaded by hand before the first screen is announced, so the welcome tip has its art when its
    // turn comes.
    tips->popup_swf_loaded(tipart::tips());
    // Game events do not wait for the welcome.
    auto room = DressingRoom::getNewInstance();
    room->view = tipart::room();
    main->current_section = "dressing_room";
    main->init_screen_controller();
    GameEvent closet(CLOSET);
    room->dispatchEvent(closet);
    EXPECT_EQ(chain->step(), Step::FirstItem);
    EXPECT_TRUE(game::Pop_Up::getInstance()->loading()) << "the closet step loads the popups";
    EXPECT_FALSE(chain->welcomeShown());
    // Announced twice on purpose: the container must still hold a single child afterwards.
    for (int i = 0; i < 2; ++i) view->dispatchEvent(game::MainViewController::FIRST_SCREEN_READY);
    EXPECT_TRUE(chain->welcomeShown());
    ASSERT_EQ(view->pop_up_container->numChildren(), 1);
    EXPECT_EQ(view->pop_up_container->getChildAt(0)->name(), "welcome1");
    EXPECT_TRUE(view->pop_up_blocker->visible());
}

TEST_F(FirstVisitWelcome, TheListenerOperationsAddAndRemoveAHandler) {
    auto chain = FirstVisitEventHandler::getInstance();
    rt::EventDispatcher d;
    int heard = 0;
    // Both registrations use this one key, so the second adds no further call. The first dispatch
    // brings heard to 1, and after the removal by the same key the second dispatch leaves it
    // there; two separate handlers would have made it 2.
    auto id = rt::ListenerId::keyed(this, "browser");
    chain->listen_interaction(d, "CHANGE", id, [&](rt::Event&) { ++heard; });
    chain->listen_interaction(d, "CHANGE", id, [&](rt::Event&) { ++heard; });
    d.dispatchEvent("CHANGE");
    chain->remove_listener(d, "CHANGE", id);
    d.dispatchEvent("CHANGE");
    EXPECT_EQ(heard, 1);
}

} // namespace
