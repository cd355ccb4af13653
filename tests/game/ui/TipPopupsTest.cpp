// The tutorial tips: requests made before their package has arrived, the
// tip's place in the popup layer and its close, and what each tip's buttons
// and set-up do.
#include "tests/game/events/TipArt.h"

#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/events/Tracker.h"
#include "game/main/Neighbours.h"
#include "game/ui/PopupIntro.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using game::MainViewController;
using game::PopupIntro;
using game::Tracker;

// Counts two close events apart: tipCloses hears the tips' own event and shellCloses the shell's,
// so a test can tell which of the two a close has sent.
class TipPopups : public gametest::ShellViewFixture {
protected:
    void SetUp() override {
        ShellViewFixture::SetUp();
        game::DataManager::user_id = "4242";
        game::DataManager::create(main);
        // The two scripts answer in different forms: track.php with a bare 0, credit_user.php with
        // a JSON object holding a status and data.
        for (const char* s : {"track.php", "credit_user.php"})
            server.reply(std::string("/testing/protected/services_ipad/") + s,
                         {200, std::string(s) == std::string("track.php") ? "0" : R"({"status":0,"data":{}})",
                          "text/plain"});
        user = game::UserData::getInstance();
        user->set_visits(1);
        tips = PopupIntro::getInstance();
        // The listener hangs on this one instance. A test that swaps tips for a new instance has
        // to add it again before relying on tipCloses.
        tips->addEventListener(PopupIntro::CLOSED_POPUP, [this](rt::Event&) { ++tipCloses; });
        view->addEventListener(MainViewController::CLOSED_POPUP, [this](rt::Event&) { ++shellCloses; });
    }
    // Puts the package where the loader looks for it. Until a test calls this, a load started by
    // display_popup fails, which one test below relies on.
    void writeTips() { art.write("popups_intro_2_7.svart", tipart::tipsText()); }
    std::vector<std::string> layer() const {
        std::vector<std::string> names;
        for (auto& c : view->pop_up_container->children()) names.push_back(c->name());
        return names;
    }
    // Gives null when the tip is not on the layer as well as when it lacks the button, so press
    // reports both as a failed assertion.
    std::shared_ptr<rt::DisplayObject> button(const std::string& tip, const std::string& name) const {
        auto clip = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(view->pop_up_container->getChildByName(tip));
        return clip ? clip->getChildByName(name) : nullptr;
    }
    // A failed assertion leaves only this helper, and the calling test goes on, so later failures
    // may stem from a button missing here.
    void press(const std::string& tip, const std::string& name) {
        auto b = button(tip, name);
        ASSERT_TRUE(b) << tip << "." << name;
        tap(b);
    }
    // What reached the server, in any order (requests run side by side).
    std::multiset<std::string> sent(const std::string& script, const std::string& a, const std::string& b) {
        // The pause lets requests still under way arrive, so a surplus one turns up in the result
        // too. Without it, a test could compare too early and miss a duplicate.
        settle(60);
        std::multiset<std::string> out;
        // Joins two fields of each request, such as "okay/first_time". The multiset keeps repeats,
        // so two equal credits count as two, and a field that was not sent reads "<absent>".
        for (auto& r : requestsTo(script)) out.insert(field(r, a) + "/" + field(r, b));
        return out;
    }

    std::shared_ptr<game::UserData> user;
    std::shared_ptr<PopupIntro> tips;
    int tipCloses = 0;
    int shellCloses = 0;
};

TEST_F(TipPopups, ARequestWaitsForThePackageAndTheLastOneWins) {
    writeTips();
    // The start-up's preload and the welcome's own load, both under way: one welcome.
    tips->load_swf();
    tips->display_popup(PopupIntro::WELCOME1);
    // One load comes from load_swf and one from display_popup, which does not join the load
    // already under way.
    EXPECT_EQ(tips->loadsUnderWay(), 2u);
    EXPECT_FALSE(view->preloaderShown()) << "no preloader for a tip";
    drain();
    EXPECT_EQ(layer(), std::vector<std::string>{"welcome1"});
    // The waiting request is gone once shown, so the other load's arrival has nothing left to put
    // on the layer.
    EXPECT_FALSE(tips->pending_popup);
    EXPECT_EQ(tips->loadsUnderWay(), 0u);

    // Two requests before the package: only the later one shows.
    view->removePopups();
    // The first half left the package loaded in the old instance. Only a fresh one makes the next
    // two requests wait again.
    PopupIntro::resetForTests();
    tips = PopupIntro::getInstance();
    // Showing a shopping tip clears this flag, so it serves as a probe: still true at the end
    // means the replaced tip was never set up, not merely covered or removed.
    user->shopping_welcome = true;
    tips->display_popup(PopupIntro::SHOPPING_TIP);
    tips->display_popup(PopupIntro::MY_BOUTIQUE_TIP);
    drain();
    EXPECT_EQ(layer(), std::vector<std::string>{"my_boutique_tip"});
    EXPECT_TRUE(user->shopping_welcome) << "the dropped shopping tip paid nothing";
}

TEST_F(TipPopups, APackageThatDoesNotLoadLeavesTheRequestUnshownUntilTheNextOne) {
    // No package has been written at this point, so the load started here fails.
    tips->display_popup(PopupIntro::WELCOME1);
    drain();
    EXPECT_TRUE(layer().empty());
    // The failed load keeps the request. The blocker stays hidden meanwhile, so the player is not
    // shut out by a tip that never came.
    ASSERT_TRUE(tips->pending_popup);
    EXPECT_EQ(tips->pending_popup->type, "welcome1");
    EXPECT_FALSE(view->pop_up_blocker->visible());
    EXPECT_EQ(tips->loadsUnderWay(), 0u) << "no retry by itself";
    writeTips();
    // The new request starts a new load and takes the place of the kept "welcome1", so only
    // "welcome5" appears once the package is there.
    tips->display_popup(PopupIntro::WELCOME5);
    drain();
    EXPECT_EQ(layer(), std::vector<std::string>{"welcome5"});
    // A key the package lacks shows nothing and leaves the blocker alone.
    view->hide_popup_blocker();
    // The package is loaded by now, so the request is settled within the call and the checks need
    // no drain.
    tips->display_popup(PopupIntro::WELCOME3);
    EXPECT_EQ(layer(), std::vector<std::string>{"welcome5"});
    EXPECT_FALSE(view->pop_up_blocker->visible());
    EXPECT_NE(game::Tracer::getOutput().find("the tips hold no \"welcome3\""), std::string::npos);
}

TEST_F(TipPopups, ATipStaysWhereItsArtPutsItAndItsCloseSendsOnlyItsOwnEvent) {
    tips->popup_swf_loaded(tipart::tips());
    auto popups = game::Pop_Up::getInstance();
    // The popups get a package of their own with just the alert, because tips and popups share one
    // layer but not their art.
    popups->popup_swf_loaded(tipart::popups({"alert"}));
    popups->alert("over");
    tips->display_popup(PopupIntro::MY_BOUTIQUE_TIP);
    EXPECT_EQ(layer(), (std::vector<std::string>{"alert", "my_boutique_tip"})) << "a tip goes on top";
    auto tip = view->pop_up_container->getChildByName("my_boutique_tip");
    EXPECT_EQ(tips->popup, tip);
    EXPECT_DOUBLE_EQ(tip->x(), 0);
    EXPECT_DOUBLE_EQ(tip->y(), 0);
    EXPECT_DOUBLE_EQ(tip->alpha(), 1) << "not faded in";
    EXPECT_TRUE(button("my_boutique_tip", "enter_btn")->useHandCursor());
    // Closed over a popup: the blocker stays, nobody hears of it.
    press("my_boutique_tip", "enter_btn");
    EXPECT_EQ(layer(), std::vector<std::string>{"alert"});
    // The blocker belongs to the whole layer: it must stay while the alert is still underneath,
    // and goes with the last popup.
    EXPECT_TRUE(view->pop_up_blocker->visible());
    EXPECT_EQ(tipCloses, 0);
    EXPECT_EQ(shellCloses, 0);
    // Closed alone: the blocker goes and the tips' own event is sent, not the shell's.
    popups->remove_current_pop_up();
    // Closing the alert, an ordinary popup, does send the shell's event. The count stands at 1
    // from here on, so the same 1 at the end shows that the tip added nothing.
    EXPECT_EQ(shellCloses, 1);
    tips->display_popup(PopupIntro::MY_BOUTIQUE_TIP);
    // The button is fetched once and kept, since looking it up again after the first tap would
    // give null. The second tap must not send a second close event.
    auto enter = button("my_boutique_tip", "enter_btn");
    tap(enter);
    tap(enter);
    EXPECT_TRUE(layer().empty());
    EXPECT_FALSE(view->pop_up_blocker->visible());
    EXPECT_EQ(tipCloses, 1);
    EXPECT_EQ(shellCloses, 1);
}

TEST_F(TipPopups, TheWelcomesOpenTheDressingRoomAndTrackTheirSteps) {
    tips->popup_swf_loaded(tipart::tips());
    tips->show_intro_popup();
    press("welcome1", "next_btn");
    // The step jumps from the first welcome straight to 5, the number of the next one shown, and
    // the same press changes the section to the dressing room.
    EXPECT_EQ(tips->step, 5);
    EXPECT_EQ(main->current_section, "dressing_room");
    EXPECT_TRUE(game::DressingRoom::getCurrentInstance());
    EXPECT_EQ(layer(), std::vector<std::string>{"welcome5"});
    press("welcome5", "ok_btn");
    EXPECT_TRUE(layer().empty());
    // A second first welcome in the run tracks the step it stands at.
    tips->show_intro_popup();
    press("welcome1", "next_btn");
    EXPECT_EQ(layer(), std::vector<std::string>{"welcome5"});
    // Waits for the three expected events; the pause inside sent then gives a fourth, unwanted one
    // time to show up.
    ASSERT_TRUE(waitFor([&] { return countOf("track.php") >= 3; }));
    // The three events all differ, so a second press of next_btn tracked under the first one's
    // name would fail here.
    EXPECT_EQ(sent("track.php", "event", "target"),
              (std::multiset<std::string>{"okay/first_time", "get_dressed/first_time", "next4/first_time"}));
}

TEST_F(TipPopups, TheShoppingTipsPayFourPelletsAndOpenTheDressesShopOutsideTheShops) {
    tips->popup_swf_loaded(tipart::tips());
    std::vector<std::string> shopsOpened;
    game::Neighbours::get().setupBoutiqueByName = [&](const std::string& s) { shopsOpened.push_back(s); };
    // One round of the table: the tip, its arguments, the section the player is in, and what must
    // follow. opensShop is false just for "boutique" and "my_boutique", where the player is
    // already among shops.
    struct Case {
        std::string key;
        std::vector<std::any> args;
        std::string section;
        bool opensShop;
        int messageFrame; // 0: no message clip
    };
    const std::vector<Case> cases = {
        {"shopping_tip", {}, "runway", true, 0},
        {"shopping_tip", {}, "boutique", false, 0},
        {"shopping_tip", {}, "my_boutique", false, 0},
        {"shopping_tip", {}, "city", true, 0},
        {"glamduel_shopping_tip", {false}, "runway", true, 2},
        {"glamduel_shopping_tip", {true}, "runway", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " in " + c.section);
        shopsOpened.clear();
        // 2000 of the server's ZuzadivIder are still withheld.
        user->actual_fcash = 2400;
        // The shown balance starts 2000 below the real one: 400 plus four pellets of 500 gives
        // 2400, exactly the server's figure.
        user->fcash = 400;
        // Each display clears the flag, so it has to be set again for every round or the check
        // below would prove nothing after the first.
        user->shopping_welcome = true;
        main->current_section = c.section;
        tips->display_popup(c.key, c.args);
        EXPECT_FALSE(user->shopping_welcome);
        if (c.messageFrame) {
            auto message = std::dynamic_pointer_cast<rt::MovieClip>(
                std::dynamic_pointer_cast<rt::DisplayObjectContainer>(tips->popup)->getChildByName("message_txt"));
            ASSERT_TRUE(message);
            // The boolean argument picks the message: true stops the clip on frame 1, false on
            // frame 2.
            EXPECT_EQ(message->currentFrame(), c.messageFrame);
        }
        // The pellets pay over time, so the balance is complete only after the drain, while the
        // flag above is cleared during the display itself.
        drain();
        EXPECT_EQ(user->fcash, 2400) << "four pellets of 500 catch the shown balance up";
        press(c.key, "ok_btn");
        // Leaving the tip opens "dresses" once from the runway or the city. Inside a shop section
        // the list must stay empty.
        EXPECT_EQ(shopsOpened, c.opensShop ? std::vector<std::string>{"dresses"} : std::vector<std::string>{});
    }
    EXPECT_TRUE(Tracker::first_time_shopping_welcome);
    ASSERT_TRUE(waitFor([&] { return countOf("track.php") >= 1; }));
    // Six tips were shown but one event is expected, because the tracker's first-time flag
    // outlives the single tip.
    EXPECT_EQ(sent("track.php", "event", "target"), std::multiset<std::string>{"shopping_welcome/first_time"})
        << "tracked once a run";
}

TEST_F(TipPopups, TheBoutiqueAndTutorialTipsCreditAndGoOn) {
    tips->popup_swf_loaded(tipart::tips());
    // The boutique's start: credited at once; outside My Boutique it opens it,
    // inside it shows the boutique tip.
    main->current_section = "city";
    tips->display_popup(PopupIntro::MY_BOUTIQUE_START);
    press("my_boutique_start", "next_btn");
    EXPECT_EQ(main->current_section, "my_boutique");
    EXPECT_TRUE(layer().empty());
    // The first pass moved the player to "my_boutique", so the same button now takes the other
    // branch and shows the boutique tip.
    tips->display_popup(PopupIntro::MY_BOUTIQUE_START);
    press("my_boutique_start", "next_btn");
    EXPECT_EQ(layer(), std::vector<std::string>{"my_boutique_tip"});
    press("my_boutique_tip", "enter_btn");

    // The visit tip runs its callback once the tip is gone.
    std::vector<std::size_t> layerAtCallback;
    // The arguments travel as std::any, which keeps the exact type put in. The lambda is therefore
    // wrapped in std::function<void()> first; passed bare, it would be stored under its own type
    // and a cast to std::function would not match.
    tips->display_popup(PopupIntro::BOUTIQUE_VISIT_TIP,
                        {std::function<void()>([&] { layerAtCallback.push_back(layer().size()); })});
    press("boutique_visit_tip", "enter_btn");
    // A single 0 says two things: the callback ran once, and the tip had already left the layer
    // when it did.
    EXPECT_EQ(layerAtCallback, std::vector<std::size_t>{0});
    // The callback is optional: without one the button just closes the tip.
    tips->display_popup(PopupIntro::BOUTIQUE_VISIT_TIP);
    press("boutique_visit_tip", "enter_btn");
    EXPECT_TRUE(layer().empty());

    tips->display_popup(PopupIntro::TUTORIAL_END);
    EXPECT_TRUE(Tracker::first_time_tutorial_end);
    press("tutorial_end", "ok_btn");
    EXPECT_TRUE(layer().empty());

    // Three credits are due: two from showing the boutique's start twice and one from the
    // tutorial's end.
    ASSERT_TRUE(waitFor([&] { return countOf("credit_user.php") >= 3 && countOf("track.php") >= 1; }));
    // The requests name only a reason and carry no amount, so "<absent>" is the expected value
    // here, not a gap in the test.
    EXPECT_EQ(sent("credit_user.php", "reason", "credit_amount"),
              (std::multiset<std::string>{"start_my_boutique/<absent>", "start_my_boutique/<absent>",
                                        "complete_tutorial/<absent>"}));
    EXPECT_EQ(sent("track.php", "event", "target"), std::multiset<std::string>{"tutorial_end/first_time"});
    // Each credit asks for the balances when it is answered; the boutique's start also at once.
    EXPECT_GE(countOf("get_user_balances.php"), 5u);
}

} // namespace
