// The returning player's welcome chain and the queued tips: what shows, in
// which order, on which close; the three-day reward waits for the shell's
// "CLOSED_POPUP", never for a tip's.
#include "tests/game/events/TipArt.h"

#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/events/EventHandler.h"
#include "game/events/Tracker.h"
#include "game/main/Neighbours.h"
#include "game/ui/PopupIntro.h"
#include "game/ui/Pop_Up.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::EventHandler;
using game::MainViewController;
using game::PopupIntro;
using game::Pop_Up;
using game::Tracker;
using Chain = EventHandler::Chain;

// Plays the chain and the queued tips on the shell's view with small art packages, by tapping
// popups closed and comparing the names left in the layer. Two close events are kept apart
// throughout: the view's CLOSED_POPUP for ordinary popups and PopupIntro's own for tips. SetUp
// hands both popup classes their art before anything is shown. The chain tests set the player's
// data first, then get the handler, then hide the message center, which sets the chain going.
class WelcomeChain : public gametest::ShellViewFixture {
protected:
    void SetUp() override {
        ShellViewFixture::SetUp();
        game::DataManager::user_id = "4242";
        game::DataManager::create(main);
        server.reply("/testing/protected/services_ipad/track.php", {200, "0", "text/plain"});
        Pop_Up::getInstance()->popup_swf_loaded(
            tipart::popups({"three_day_reward", "my_boutique_welcome_back", "alert", "buy_item"}));
        PopupIntro::getInstance()->popup_swf_loaded(tipart::tips());
        user = game::UserData::getInstance();
        user->set_visits(5);
        // Counts the shell's event only; a tip's close must leave the number as it is.
        view->addEventListener(MainViewController::CLOSED_POPUP, [this](rt::Event&) { ++shellCloses; });
    }
    std::vector<std::string> layer() const {
        std::vector<std::string> names;
        for (auto& c : view->pop_up_container->children()) names.push_back(c->name());
        return names;
    }
    // A tap on the close control of the popup or tip `name` in the layer.
    void close(const std::string& name) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        auto clip = view->pop_up_container->getChildByName(name);
        ASSERT_TRUE(clip) << name;
        // The first control found is tapped. Ordinary popups have both close_mc and ok_btn, so
        // close_mc is used; tips have no close_mc and are closed by their own button.
        for (const char* control : {"close_mc", "ok_btn", "next_btn", "enter_btn"})
            if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(clip)->getChildByName(control)) {
                tap(c);
                return;
            }
        FAIL() << name << " has no control";
    }
    void closeWelcomeCenter() { view->hideMessageCenter(); }
    std::vector<std::string> tracked() const {
        std::vector<std::string> out;
        for (auto& r : requestsTo("track.php")) out.push_back(field(r, "event") + "/" + field(r, "target"));
        return out;
    }

    std::shared_ptr<game::UserData> user;
    int shellCloses = 0;
};

// One case of the table. `first` and `second` are the complete contents of the layer, and `second`
// is compared only when `first` is the reward.
struct Player {
    const char* name;
    int visitsToday;
    bool boutique;
    std::int64_t earnings;
    bool welcomeBackShown; // earlier in the run
    bool boutiqueTutorialDue;
    // What the layer holds after the welcome center closes, then after that closes.
    std::vector<std::string> first, second;
};

TEST_F(WelcomeChain, TheWelcomeCenterThenTheRewardThenTheBoutique) {
    // The reward comes only with visitsToday at 1. After it, or at once without it, the welcome
    // back shows if there are a boutique and earnings and it has not been shown yet; otherwise the
    // start tip shows if it is due. So 300 earned on the second visit gives the welcome back, 0
    // earned gives the start tip, and with nothing due the layer stays empty.
    const std::vector<Player> players = {
        {"first visit of the day, earnings", 1, true, 300, false, true, {"three_day_reward"}, {"my_boutique_welcome_back"}},
        {"second visit of the day, earnings", 2, true, 300, false, true, {"my_boutique_welcome_back"}, {}},
        {"first visit of the day, no boutique", 1, false, 0, false, true, {"three_day_reward"}, {"my_boutique_start"}},
        {"no earnings", 2, true, 0, false, true, {"my_boutique_start"}, {}},
        {"welcome back already shown", 2, true, 300, true, true, {"my_boutique_start"}, {}},
        {"nothing due", 2, true, 0, false, false, {}, {}},
        {"only the reward", 1, false, 0, false, false, {"three_day_reward"}, {}},
    };
    for (const auto& p : players) {
        SCOPED_TRACE(p.name);
        // The resets come before the case's values, or they would wipe the flags set below.
        EventHandler::resetForTests();
        Tracker::resetForTests();
        view->removePopups();
        user->visits_today = p.visitsToday;
        user->has_boutique = p.boutique;
        user->boutique_earnings = p.earnings;
        Tracker::shown_my_boutique_welcome_back = p.welcomeBackShown;
        Tracker::first_time_my_boutique_welcome = p.boutiqueTutorialDue;
        Tracker::first_time_my_boutique_start = p.boutiqueTutorialDue;
        auto chain = EventHandler::getInstance();
        EXPECT_TRUE(layer().empty());
        closeWelcomeCenter();
        EXPECT_EQ(layer(), p.first);
        const bool reward = !p.first.empty() && p.first.front() == "three_day_reward";
        if (reward) {
            // The chain halts while the reward is open. Nothing else is in the layer here, so
            // closing it lets the chain go on at once.
            EXPECT_EQ(chain->chain(), Chain::WaitingForReward);
            close("three_day_reward");
            EXPECT_EQ(layer(), p.second);
        }
        EXPECT_EQ(chain->chain(), Chain::Done);
        // The chain runs once: another close of the message center does nothing.
        view->removePopups();
        closeWelcomeCenter();
        EXPECT_TRUE(layer().empty());
        auto shows = [](const std::vector<std::string>& v) {
            return std::find(v.begin(), v.end(), "my_boutique_start") != v.end();
        };
        const bool started = shows(p.first) || shows(p.second);
        if (started) {
            // Showing the start tip uses up both flags, wherever in the chain it came.
            EXPECT_FALSE(Tracker::first_time_my_boutique_welcome);
            EXPECT_FALSE(Tracker::first_time_my_boutique_start);
        } else {
            // Without the start tip the flag keeps its value: in the first case the welcome back
            // shows and the tutorial remains due.
            EXPECT_EQ(Tracker::first_time_my_boutique_welcome, p.boutiqueTutorialDue);
        }
    }
    // Three of the seven cases reach the start tip, the third to the fifth, and each tracks one
    // event. The pause then lets a surplus one arrive before the exact comparison.
    ASSERT_TRUE(waitFor([&] { return countOf("track.php") >= 3; }));
    settle(60);
    EXPECT_EQ(tracked(), std::vector<std::string>(3, "create/first_time_my_boutique"));
}

TEST_F(WelcomeChain, TheRewardWaitsForTheOrdinaryLayerToEmptyAndNotForATipsClose) {
    user->visits_today = 1;
    user->has_boutique = true;
    // With a boutique and 120 earned, the popup due after the reward is the welcome back.
    user->boutique_earnings = 120;
    auto chain = EventHandler::getInstance();
    closeWelcomeCenter();
    ASSERT_EQ(layer(), std::vector<std::string>{"three_day_reward"});
    // Another popup and a tip open over the reward.
    Pop_Up::getInstance()->alert("hello");
    PopupIntro::getInstance()->display_popup(PopupIntro::MY_BOUTIQUE_TIP);
    // Neither of these two closes empties the layer, as the tip is still open, so the chain must
    // stay where it is.
    close("three_day_reward");
    close("alert");
    EXPECT_EQ(layer(), std::vector<std::string>{"my_boutique_tip"});
    EXPECT_EQ(chain->chain(), Chain::WaitingForReward);
    // The tip's close empties the layer but sends only its own event.
    int tipCloses = 0;
    PopupIntro::getInstance()->addEventListener(PopupIntro::CLOSED_POPUP, [&](rt::Event&) { ++tipCloses; });
    close("my_boutique_tip");
    EXPECT_EQ(tipCloses, 1);
    // Still zero after two ordinary closes, because the layer was occupied each time.
    EXPECT_EQ(shellCloses, 0);
    EXPECT_FALSE(view->pop_up_blocker->visible());
    EXPECT_EQ(chain->chain(), Chain::WaitingForReward);
    EXPECT_TRUE(layer().empty());
    // The shell's next close goes on.
    Pop_Up::getInstance()->alert("again");
    // The alert was alone in the layer, so its close empties it and sends the event the chain
    // waits for.
    close("alert");
    EXPECT_EQ(layer(), std::vector<std::string>{"my_boutique_welcome_back"});
    EXPECT_EQ(chain->chain(), Chain::Done);
}

TEST_F(WelcomeChain, AQueuedTipShowsOnceForEachAwaitedClose) {
    struct Queue {
        const char* name;
        std::function<void()> ask;
        std::string tip;
        bool onTipsClose; // waits for a tip's close instead of the shell's
    };
    auto handler = [] { return EventHandler::getInstance(); };
    const std::vector<Queue> queues = {
        {"boutique start, from a purchase", [] { game::Neighbours::get().queueMyBoutiqueStart(); }, "my_boutique_start",
         false},
        {"boutique start", [&] { handler()->queue_my_boutique_start(); }, "my_boutique_start", false},
        {"shopping tip", [&] { handler()->queue_shopping_tip(); }, "shopping_tip", false},
        {"boutique start after shopping", [&] { handler()->queue_my_boutique_start_after_shopping(); },
         "my_boutique_start", true},
    };
    for (const auto& q : queues) {
        SCOPED_TRACE(q.name);
        // The handler is not reset between the rows, so a tip left queued by one row would show up
        // in the next.
        view->removePopups();
        // Raised for each row, since showing the start tip lowers it.
        Tracker::first_time_my_boutique_start = true;
        q.ask();
        // Asked twice on purpose: two requests must still give one tip.
        q.ask();
        EXPECT_TRUE(layer().empty());
        // The other kind of close does not release it.
        if (q.onTipsClose) {
            Pop_Up::getInstance()->alert("a");
            close("alert");
        } else {
            PopupIntro::getInstance()->display_popup(PopupIntro::BOUTIQUE_VISIT_TIP);
            close("boutique_visit_tip");
        }
        EXPECT_TRUE(layer().empty());
        // Its own close shows it once.
        if (q.onTipsClose) {
            PopupIntro::getInstance()->display_popup(PopupIntro::BOUTIQUE_VISIT_TIP);
            close("boutique_visit_tip");
        } else {
            Pop_Up::getInstance()->alert("b");
            close("alert");
        }
        EXPECT_EQ(layer(), std::vector<std::string>{q.tip});
        // Only the start tip lowers its flag; after the shopping tip it is still raised.
        EXPECT_EQ(Tracker::first_time_my_boutique_start, q.tip != "my_boutique_start");
        // And no more.
        view->removePopups();
        // Both kinds of close follow once more, so a second showing would be noticed whichever
        // close it waited for.
        Pop_Up::getInstance()->alert("c");
        close("alert");
        PopupIntro::getInstance()->display_popup(PopupIntro::BOUTIQUE_VISIT_TIP);
        close("boutique_visit_tip");
        EXPECT_TRUE(layer().empty());
    }
}

} // namespace
