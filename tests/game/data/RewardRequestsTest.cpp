// The balance, reward and Fast Pass requests against a loopback server:
// what each posts, and what each reply leaves in the player's state.
#include "tests/game/data/PlayerRequestsFixture.h"

#include "game/data/DataManager.h"
#include "game/data/Errors.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"

using game::Constants;
using game::DataManager;
using game::UserData;

namespace {

class RewardRequests : public gametest::PlayerRequestsFixture {};

// Follows one credit through two requests: the credit itself, then the balance report that comes
// after it. Both replies agree on 50, as the credit_amount and as the step from 1000 to 1050
// coins.
TEST_F(RewardRequests, CreditSendsItsAmountOnlyWhenGivenAndPaysTheCreditOutAsAPellet) {
    server.reply(svc("credit_user.php"), {200, R"({"status":0,"data":{"credit_amount":"50"}})"});
    server.reply(json("get_user_balances.php"),
                 {200, R"({"status":0,"data":{"points":10,"level":1,"coins":1050,"mini_level_ups":0}})"});
    // The two cash figures start equal so that the end of the test can tell them apart:
    // actual_fcash takes the server's 1050 while fcash stays at 1000, the 50 being handed out as a
    // pellet.
    ud->fcash = ud->actual_fcash = 1000;
    ud->level = ud->actual_level = 1;
    dm->credit_user(Constants::REASON_COMPLETE_TUTORIAL);
    // Counting the request is not enough, since the server sees it before its reply has reached
    // the player's state.
    ASSERT_TRUE(waitFor([&] { return countOf("get_user_balances.php") == 1 && ud->actual_fcash == 1050; }));
    auto first = requestsTo("credit_user.php")[0];
    EXPECT_EQ(field(first, "reason"), "complete_tutorial");
    // Without an amount the field is left out altogether, not sent empty or as zero.
    EXPECT_FALSE(hasField(first, "credit_amount"));
    EXPECT_EQ(field(first, "user_id"), "u1");
    EXPECT_EQ(field(first, "session"), "null");
    EXPECT_EQ(cashPellets, std::vector<std::int64_t>{50});
    EXPECT_EQ(ud->fcash, 1000);
    // A prefix test: rfind with position 0 can match only at the start, and the value after time=
    // is left open.
    EXPECT_EQ(requestsTo("get_user_balances.php")[0].query.rfind("time=", 0), 0u);

    dm->credit_user(Constants::REASON_CLEANUP_REWARD, Constants::CLEANUP_REWARD);
    ASSERT_TRUE(waitFor([&] { return countOf("credit_user.php") == 2; }));
    EXPECT_EQ(field(requestsTo("credit_user.php")[1], "credit_amount"), "10");
}

TEST_F(RewardRequests, AFailedBalanceReportLeavesTheBalances) {
    server.reply(json("get_user_balances.php"), {200, R"({"status":-1,"message":"down"})"});
    ud->fcash = ud->actual_fcash = 7;
    // Not zero, so that a failed report which cleared the pending reward would show.
    ud->pending_fcash_reward = 3;
    dm->check_user_balances();
    ASSERT_TRUE(waitFor([&] { return countOf("get_user_balances.php") == 1; }));
    // Unchanged values give nothing to wait for, so the test allows time for a wrong write to
    // arrive before it looks.
    settle();
    EXPECT_EQ(ud->fcash, 7);
    EXPECT_EQ(ud->pending_fcash_reward, 3);
}

// The success reply carries no figure, so the 25 pending points can only come from the amount
// passed by the caller. A refused code leaves 0 pending, and -1091 does so without an alert.
TEST_F(RewardRequests, EarnExperienceStoresTheCallersFigureOrAlerts) {
    struct Case {
        const char* reply;
        std::int64_t pending;
        std::vector<std::string> alerts;
    };
    std::vector<Case> cases = {
        {R"({"status":0})", 25, {}},
        {R"({"status":-9999})", 0, {game::Errors::SESSION_EXPIRED_TEXT}},
        {R"({"status":-1090})", 0, {"Oops! Invalid reward code"}},
        {R"({"status":-1091})", 0, {}},
    };
    // Balance reports fail throughout, so no balances from the server mix with the pending points
    // under test.
    server.reply(json("get_user_balances.php"), {200, R"({"status":-1})"});
    std::size_t n = 0;
    for (const auto& c : cases) {
        server.reply(svc("earn_experience.php"), {200, c.reply});
        // The same player object serves all the cases, so what the previous one left is cleared
        // first.
        ud->pending_points_reward = 0;
        alerts.clear();
        dm->earn_experience(Constants::XP_CODE_FIRST_USER_BOUTIQUE_VISIT, Constants::FIRST_USER_BOUTIQUE_VISIT_REWARD);
        ++n;
        ASSERT_TRUE(waitFor([&] { return countOf("earn_experience.php") == n; }));
        settle();
        EXPECT_EQ(field(requestsTo("earn_experience.php").back(), "code"), "1000");
        EXPECT_EQ(ud->pending_points_reward, c.pending) << c.reply;
        EXPECT_EQ(alerts, c.alerts) << c.reply;
    }
}

TEST_F(RewardRequests, OnlyAFastPassAnsweredWithZeroIsBought) {
    // An answer that is none of the codes, and a request that got none, may
    // follow a sale the server made: the balances are asked for.
    struct Case {
        const char* body;
        bool bought;
        std::vector<std::string> alerts;
        std::vector<std::string> popups;
        // How many balance requests this case adds, not the running total.
        std::size_t balanceRequests;
        int status = 200;
    };
    // "7" is a number but none of the known codes, so it ends like the HTML page: an alert and a
    // balance request. The empty body does too, although ReplyForm::bareCode reads it as 0. The
    // HTTP 500 asks for the balances without an alert.
    std::vector<Case> cases = {
        {"0", true, {}, {}, 1},
        {" 0\n", true, {}, {}, 1},
        {"-1032", false, {}, {"need_more_cash"}, 0},
        {"-9999", false, {game::Errors::SESSION_EXPIRED_TEXT}, {}, 0},
        {"-1", false, {"buy points - general error"}, {}, 0},
        {"<html>oops</html>", false, {"buy points - general error"}, {}, 1},
        {"7", false, {"buy points - general error"}, {}, 1},
        {"", false, {"buy points - general error"}, {}, 1},
        {"down", false, {}, {}, 1, 500},
    };
    server.reply(json("get_user_balances.php"), {200, R"({"status":-1})"});
    std::size_t n = 0;
    for (const auto& c : cases) {
        server.reply(svc("buy_points.php"), {c.status, c.body});
        game::Pop_Up::resetForTests();
        alerts.clear();
        ud->pending_points_purchase = false;
        // Something has to be waiting behind the Fast Pass, or the check that a refusal drops it
        // would prove nothing.
        ud->pending_purchase = std::make_shared<game::PurchasableObject>();
        // The server's count runs on across the cases, so each one is measured from its own
        // starting value.
        std::size_t balances = countOf("get_user_balances.php");
        dm->buy_points(1960);
        ++n;
        // Waits for the purchase to finish as well as for the request, so the reply has been
        // handled and the next case does not start during a running purchase.
        ASSERT_TRUE(waitFor([&] { return countOf("buy_points.php") == n && !dm->buyingPoints(); }));
        settle();
        EXPECT_EQ(field(requestsTo("buy_points.php").back(), "points"), "1960");
        EXPECT_EQ(ud->pending_points_purchase, c.bought) << c.body;
        EXPECT_EQ(countOf("get_user_balances.php"), balances + c.balanceRequests) << c.body;
        // A refused Fast Pass drops what was waiting to be bought behind it.
        EXPECT_EQ(bool(ud->pending_purchase), c.bought) << c.body;
        EXPECT_EQ(alerts, c.alerts) << c.body;
        EXPECT_EQ(popups(), c.popups) << c.body;
    }
}

TEST_F(RewardRequests, NoFastPassIsPostedForNothing) {
    dm->buy_points(0);
    dm->buy_points(-40);
    settle();
    EXPECT_EQ(countOf("buy_points.php"), 0u);
    // Nothing may be under way either, which a look at the server's count alone could miss.
    EXPECT_EQ(dm->inFlight(), 0u);
}

TEST_F(RewardRequests, TheLikeRewardIsPaidOnceAndItsButtonGoes) {
    server.reply(svc("show_like_button.php"), {200, R"({"status":0,"data":{"reward":20}})"});
    server.reply(json("get_user_balances.php"),
                 {200, R"({"status":0,"data":{"points":0,"level":1,"coins":120,"mini_level_ups":0}})"});
    ud->fcash = ud->actual_fcash = 100;
    ud->level = ud->actual_level = 1;
    ud->show_like_button = true;
    dm->show_like_button();
    ASSERT_TRUE(waitFor([&] { return ud->actual_fcash == 120; }));
    EXPECT_FALSE(ud->show_like_button);
    EXPECT_EQ(cashPellets, std::vector<std::int64_t>{20});

    // The code that earn_experience passes over in silence brings an alert here, and the refusal
    // leaves the button flag set, whereas the paid reward above cleared it.
    server.reply(svc("show_like_button.php"), {200, R"({"status":-1091})"});
    ud->show_like_button = true;
    dm->show_like_button();
    ASSERT_TRUE(waitFor([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts, std::vector<std::string>{"Oops!  You already received this reward"});
    EXPECT_TRUE(ud->show_like_button);
}

} // namespace
