// The contest popups as the program's popups package draws them: what each
// button does, that it closes its popup first (or leaves it to the section
// change), and the weekly contest's text.
#include "tests/game/data/ContestFixture.h"

#include "game/avatar/DressingRoom.h"
#include "rt/display/TextField.h"
#include "game/main/GameState.h"
#include "game/util/Util.h"

using game::Pop_Up;

namespace {

// Hooks and canned answers live here so that each test can compare what a tap did with a list. The
// friend invitation is replaced by a recorder that appends to actions, and a test that taps
// several buttons clears that list between them.
class ContestPopupsTest : public gametest::ContestFixture {
protected:
    void SetUp() override {
        ContestFixture::SetUp();
        auto& n = game::Neighbours::get();
        n.inviteFriends = [this] { actions.push_back("invite friends"); };
        // Prepared before any popup opens, so a button that asks for a duel gets an answer at once
        // instead of failing on an unknown path.
        server.reply(svc("create_glamduel.php"), envelope("-1052"));
    }
    // Returns whatever the manager holds as its current popup after the call, so the result
    // belongs to this opening only until the next one. The arguments are moved into the manager
    // and are empty for popups that need no text.
    std::shared_ptr<rt::MovieClip> open(const std::string& key, Pop_Up::Args args = {}) {
        Pop_Up::getInstance()->display_popup(key, std::move(args));
        return Pop_Up::getInstance()->popup;
    }
    std::vector<std::string> actions;
};

TEST_F(ContestPopupsTest, EachButtonClosesItsPopupAndDoesItsPart) {
    struct Case {
        std::string key;
        const char* button;
        std::vector<std::string> actions;
        const char* section; // the section afterwards
    };
    // Each case starts on the runway, so "runway" in the last column means the tap left the
    // section alone. The same popup can appear twice with different buttons: continue_mc of
    // no_looks leads to the dressing room, while its skip_mc only closes it.
    for (const Case& c : {Case{"duplicate_look", "continue_btn", {}, "runway"},
                          Case{"already_voted", "return_mc", {}, "runway"},
                          Case{"vote_limit", "return_mc", {}, "city"},
                          Case{"no_looks", "continue_mc", {}, "dressing_room"},
                          Case{"no_my_looks", "continue_mc", {}, "dressing_room"},
                          Case{"no_looks", "skip_mc", {}, "runway"},
                          Case{"no_a_list_looks", "continue_mc", {"invite friends"}, "runway"},
                          Case{"no_a_lister_looks", "continue_mc", {"invite friends"}, "runway"},
                          Case{"no_team_looks", "continue_mc", {"invite friends"}, "runway"},
                          Case{"no_team_looks", "skip_mc", {}, "runway"},
                          Case{"glamduel_intro", "ok_btn", {}, "runway"},
                          Case{"best_dressed_list", "look_btn", {}, "dressing_room"}}) {
        SCOPED_TRACE(c.key + "." + c.button);
        // Set again for every case because an earlier one may have moved on: after vote_limit the
        // section is the city, and the next case would start from there.
        main->current_section = "runway";
        actions.clear();
        // Read before the tap, as the later comparison tells a fresh dressing room from the one
        // that was already current.
        auto room = game::DressingRoom::getCurrentInstance();
        auto popup = open(c.key);
        ASSERT_EQ(popup->name(), c.key);
        auto button = popup->getChildByName(c.button);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->buttonMode());
        tap(button);
        EXPECT_EQ(view->pop_up_container->numChildren(), 0);
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(main->current_section, c.section);
        bool newRoom = game::DressingRoom::getCurrentInstance() != room;
        // Tested in both directions: a case ending in the dressing room must have replaced the
        // instance, and every other case must have kept it.
        EXPECT_EQ(newRoom, std::string(c.section) == "dressing_room") << "a new dressing room for the visit";
        // A second tap on a popup gone does nothing.
        tap(button);
        // A repeated invitation would show here as two entries where the case expects one.
        EXPECT_EQ(actions, c.actions);
    }
}

TEST_F(ContestPopupsTest, TheLooksLimitsRunwayAndCityButtonsLeaveThePopupToTheSectionChange) {
    for (const char* button : {"runway_mc", "city_mc"}) {
        main->current_section = "dressing_room";
        auto popup = open("looks_limit");
        tap(popup->getChildByName(button));
        EXPECT_EQ(main->current_section, std::string(button) == "runway_mc" ? "runway" : "city") << button;
        EXPECT_EQ(view->pop_up_container->numChildren(), 0) << button;
    }
    // Read after both taps, so the welcome mode has to hold after the visit to the city too, which
    // comes second in the loop.
    EXPECT_EQ(game::Runway::getInstance()->mode, game::Runway::SHOW_WELCOME);
}

TEST_F(ContestPopupsTest, TheLooksLimitsContinueBuysTheRefusedEntry) {
    main->current_section = "dressing_room";
    // The first entry is refused with this answer, which opens the popup. The accepting answer for
    // the same path is set only afterwards, just before continue_mc is tapped, so the two requests
    // get different replies.
    server.reply(svc("enter_contest.php"), envelope("-2"));
    uploadsAnswered({envelope("0", R"({"filename":"look_1.png"})")}, [&] { dm->submit_look(dressedFigure()); });
    entryEnded();
    ASSERT_EQ(opened, std::vector<std::string>{"looks_limit"});
    server.reply(svc("enter_contest.php"), envelope("0", R"({"avatar_id":9})"));
    tap(Pop_Up::getInstance()->popup->getChildByName("continue_mc"));
    EXPECT_EQ(view->pop_up_container->numChildren(), 0);
    entryEnded();
    // Stops the test if the second request is absent, because the next line indexes it. Entry 0 is
    // the refused request and entry 1 the one sent by the button, which has to carry the buy flag.
    ASSERT_EQ(countOf("enter_contest.php"), 2u);
    EXPECT_EQ(field(requestsTo("enter_contest.php")[1], "buy"), "true");
}

TEST_F(ContestPopupsTest, TheFirstWinsOkFetchesOneDuelAndItsCloseButtonNone) {
    main->current_section = "runway";
    game::Runway::getInstance()->mode = game::Runway::GLAMDUEL;
    for (const char* button : {"ok_btn", "close_mc"}) {
        // The request log keeps growing through the loop, so each button is judged by the
        // difference from this count. The first round's request would otherwise be charged to
        // close_mc.
        std::size_t n = countOf("create_glamduel.php");
        tap(open("first_glamduel_win")->getChildByName(button));
        EXPECT_EQ(view->pop_up_container->numChildren(), 0) << button;
        // Time for a late request to turn up; without it the zero expected for close_mc could pass
        // too early.
        settle(300);
        EXPECT_EQ(countOf("create_glamduel.php") - n, std::string(button) == "ok_btn" ? 1u : 0u) << button;
    }
}

TEST_F(ContestPopupsTest, TheWeeklyChallengeShowsItsTextCentredInItsBox) {
    auto field = open("weekly_challenge", {std::string("Short")})->child<rt::TextField>("txt");
    ASSERT_TRUE(field);
    // Works back to the top of the box from the centred position. With a field 100 high and text
    // 20 high, the centring offset is 40, so y less 40 is the top.
    double y0 = field->y() - (field->height() - field->textHeight()) / 2;
    EXPECT_EQ(field->text(), "Short");
    EXPECT_TRUE(field->embedFonts());
    EXPECT_EQ(field->defaultTextFormat().font, "arial_narrow_bold");
    EXPECT_EQ(field->defaultTextFormat().bold, true);
    std::string text = "Dress for a garden party in the spring sunshine, with hats, gloves, pearls and a parasol "
                       "for the lawn, then walk the runway before the week runs out!";
    auto longer = open("weekly_challenge", {text})->child<rt::TextField>("txt");
    // The two openings must yield separate text fields: if the second reused the first, both
    // heights would be equal and this would fail.
    EXPECT_GT(longer->textHeight(), field->textHeight());
    // The longer text has to be centred from the same top edge with its own, smaller offset. The
    // check after it keeps that offset from going negative, which would push the text above the
    // box.
    EXPECT_NEAR(longer->y(), y0 + (longer->height() - longer->textHeight()) / 2, 1e-9);
    EXPECT_GE(longer->y(), y0);
}

} // namespace

// The program itself installs the set-ups and plugs what they call.
TEST(ContestPopupsPlugged, ThePopupManagerHasThem) {
    game::GameState::resetForTests();
    {
        // The loop outlives the game state: the reset at the end of this block runs while the loop
        // still exists. This test has no fixture, so no recorder of the tests above can stand in
        // for the program's own hooks.
        rt::Loop loop(std::make_shared<rt::ManualClock>());
        auto main = game::Main::getInstance();
        auto popups = Pop_Up::getInstance();
        for (const auto& key : {Pop_Up::LOOKS_LIMIT, Pop_Up::DUPLICATE_LOOK, Pop_Up::VOTE_LIMIT, Pop_Up::ALREADY_VOTED,
                                Pop_Up::NO_LOOKS, Pop_Up::NO_MY_LOOKS, Pop_Up::NO_A_LIST_LOOKS, Pop_Up::NO_A_LISTER_LOOKS,
                                Pop_Up::NO_TEAM_LOOKS, Pop_Up::GLAMDUEL_INTRO, Pop_Up::FIRST_GLAMDUEL_WIN,
                                Pop_Up::BEST_DRESSED_LIST, Pop_Up::WEEKLY_CHALLENGE})
            EXPECT_TRUE(popups->hasSetUp(key)) << key;
        EXPECT_TRUE(game::Neighbours::get().glamduelShoppingTip);
        EXPECT_TRUE(game::Neighbours::get().displayTip);
        game::GameState::resetForTests();
    }
}
