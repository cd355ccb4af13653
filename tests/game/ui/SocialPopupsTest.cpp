// The A-List limit, the invitation of friends and the second city's welcome
// on the shell's layers with a small popups package: where each button
// leads, what it asks of the neighbouring screens, and that each closes its
// popup once.
#include "tests/game/ui/ShellViewFixture.h"

#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using game::Pop_Up;
using nlohmann::json;
using Strings = std::vector<std::string>;

// Builds a clip of one frame whose children all use the symbol "btn" and differ only by name,
// which is how press finds the one to tap.
json clipWith(const Strings& buttons) {
    json kids = json::array();
    for (const auto& b : buttons) kids.push_back({{"symbol", "btn"}, {"name", b}});
    return {{"type", "clip"}, {"frames", json::array({{{"children", kids}}})}};
}

// The symbol keys double as the names the tests read back from the popup layer, so a renamed key
// has to change in the expectations too. A popup that a test expects on the layer needs its symbol
// here.
std::shared_ptr<const rt::ArtPackage> socialPopups() {
    json symbols = {
        {"btn", {{"type", "shape"},
                 {"graphics", json::array({{{"op", "beginFill"}, {"color", "#CC3366"}},
                                           {{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 20}, {"height", 10}}})}}},
        {"a_list_limit", clipWith({"continue_mc", "close_mc"})},
        {"make_me_a_star", clipWith({"okBtn", "close_mc"})},
        {"paris_welcome", clipWith({"share_mc", "skip_mc", "close_mc"})},
        {"paris_intro_1", clipWith({"ok_btn"})},
        {"paris_intro_2", clipWith({"ok_btn"})},
        {"need_more_cash", clipWith({"close_mc"})},
    };
    return gametest::packageOf(symbols);
}

class SocialPopups : public gametest::ShellViewFixture {
protected:
    void SetUp() override {
        ShellViewFixture::SetUp();
        popups = Pop_Up::getInstance();
        // Handing the package over directly means display_popup has its art at once, with no load
        // to wait for.
        popups->popup_swf_loaded(socialPopups());
        auto& n = game::Neighbours::get();
        // The hooks note what was on top at the moment they were called, so the text records order
        // as well as the call: "invite with nothing" means the popup had already left the layer.
        n.inviteFriends = [this] { asked.push_back("invite with " + top()); };
        n.shareParis = [this] { asked.push_back("share with " + top()); };
        n.setupBoutiqueByName = [this](const std::string& shop) { asked.push_back("shop " + shop); };
    }
    void TearDown() override {
        // The tests change the balance and the A-List on the shared user, so it is reset before
        // the next test can see those values.
        game::UserData::resetForTests();
        ShellViewFixture::TearDown();
    }
    // Names run from the bottom of the layer to the top, so the last one is the popup the player
    // sees in front.
    Strings shown() const {
        Strings names;
        for (auto& c : view->pop_up_container->children()) names.push_back(c->name());
        return names;
    }
    std::string top() const {
        auto s = shown();
        return s.empty() ? "nothing" : s.back();
    }
    // Taps the button of the popup on top, twice: the second tap finds it gone.
    void press(const std::string& button) {
        // Needs at least one popup on the layer. The pointers to the clip and its button are taken
        // before the first tap, so the second tap still has an object to go to after the popup has
        // left.
        auto p = std::dynamic_pointer_cast<rt::MovieClip>(view->pop_up_container->children().back());
        ASSERT_TRUE(p);
        auto b = p->getChildByName(button);
        ASSERT_TRUE(b) << button;
        EXPECT_TRUE(b->buttonMode()) << button;
        tap(b);
        tap(b);
        drain();
    }

    std::shared_ptr<Pop_Up> popups;
    Strings asked;
};

TEST_F(SocialPopups, EveryWayThroughTheSecondCitysWelcomeEndsInItsFirstShop) {
    struct Case {
        const char* button;
        Strings asked;
    };
    const Case cases[] = {
        {"share_mc", {"share with paris_intro_1", "shop giorgios"}},
        {"skip_mc", {"shop giorgios"}},
        {"close_mc", {"shop giorgios"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The fixture's list lives through the whole loop, so without this the second case would
        // still hold the first one's entries.
        asked.clear();
        popups->display_popup(Pop_Up::PARIS_WELCOME);
        press(c.button);
        // All three buttons lead to the same first intro. The share hook has already seen that
        // intro on top, so the next popup is up before the sharing is asked for.
        EXPECT_EQ(shown(), Strings{"paris_intro_1"});
        press("ok_btn");
        EXPECT_EQ(shown(), Strings{"paris_intro_2"});
        press("ok_btn");
        EXPECT_TRUE(shown().empty());
        // The whole list is compared, so a shop opened twice by the double taps, or opened before
        // the sharing, fails here.
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(SocialPopups, TheStarPopupAsksForTheInvitationOfFriendsOnceClosed) {
    popups->display_popup(Pop_Up::MAKE_ME_A_STAR);
    press("okBtn");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(asked, Strings{"invite with nothing"});
}

TEST_F(SocialPopups, TheLimitPopupBuysTheRememberedAdditionWithEnoughZuzadivIder) {
    auto dm = game::DataManager::create(main);
    auto user = game::UserData::getInstance();
    // The status -1011 is what brings up the limit popup; the first addition, of "7", is refused
    // with it.
    server.reply("/testing/protected/services_ipad/add_to_a_list.php", {200, R"({"status":-1011})"});
    dm->add_to_a_list("7", "Ann");
    ASSERT_TRUE(waitFor([&] { return shown() == Strings{"a_list_limit"}; }));

    // 99: closed, and the player reads that it takes more.
    user->fcash = 99;
    press("continue_mc");
    EXPECT_EQ(shown(), Strings{"need_more_cash"});
    // The one request is the refused addition itself, so pressing continue with 99 sent no
    // purchase.
    EXPECT_EQ(countOf("add_to_a_list.php"), 1u);

    // 100: closed, and the addition asked for last goes again as bought.
    view->pop_up_container->removeChildren();
    // This second refused addition replaces "7" as the remembered one, which is why the purchase
    // below must carry "8".
    dm->add_to_a_list("8", "Bo");
    ASSERT_TRUE(waitFor([&] { return shown() == Strings{"a_list_limit"}; }));
    user->fcash = 100;
    // The answer is swapped before the press, so that the repeated addition succeeds instead of
    // meeting the limit again.
    server.reply("/testing/protected/services_ipad/add_to_a_list.php", {200, R"({"status":0})"});
    server.reply(json("get_user_balances.php"), {200, R"({"status":-1})"});
    press("continue_mc");
    EXPECT_TRUE(shown().empty());
    // Three requests in total: "7" refused, "8" refused, then "8" again with buy set.
    ASSERT_TRUE(waitFor([&] { return countOf("add_to_a_list.php") == 3; }));
    auto bought = requestsTo("add_to_a_list.php").back();
    EXPECT_EQ(field(bought, "target_id"), "8");
    EXPECT_EQ(field(bought, "buy"), "true");
    // The friend joins the list only after the answer has been handled, hence the wait rather than
    // a plain check.
    ASSERT_TRUE(waitFor([&] { return user->check_a_list("8"); }));
}

} // namespace
