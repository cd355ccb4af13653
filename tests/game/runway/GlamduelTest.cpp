// The glamduel against a loopback server: the duel after an entry holds the
// player's look and shows it on the right, duels that cannot be shown are
// skipped (not for ever), the choice's rewards and verdict, the first win,
// a refused verdict, the practice duel and its opponent that does not come,
// and replies that arrive after the runway left the glamduel.
#include "tests/game/data/ContestFixture.h"

#include "rt/display/TextField.h"

using game::GlamduelController;
using game::Runway;

namespace {

// Builds one look in the server's JSON form. With `items` false the look has an empty item list,
// which is what makes a duel impossible to show. The strings go in unescaped, so an owner must not
// contain quotes. "u1" is the player's own id in these tests.
std::string lookObject(int id, const std::string& owner, bool items = true) {
    return R"({"Avatar_ID":)" + std::to_string(id) + R"(,"user_ID":")" + owner + R"(","name":"N)" +
           std::to_string(id) + R"(","team_id":0,"items":)" +
           (items ? R"([{"id":11,"title":"Dress","category":"dresses","swf":"d11"}])" : "[]") +
           R"(,"styles":"1,1,25","colors":"1,1,1","skintone":1,"eyeshade":1,"eyebrows":1,"blush":1,"activeBoutique":1})";
}

// The order of the two looks matters: the first becomes the left look and the second the right
// one, unless the controller has just been told of an entered look that it must show on the right.
std::string pair(int duel, const std::string& left, const std::string& right) {
    return R"({"glamduelId":)" + std::to_string(duel) + R"(,"avatars":[)" + left + "," + right + "]}";
}

// Puts the runway on the glamduel and answers both verdict scripts with success, so a test has to
// serve only its duels and the replies it wants to differ. Serving a script again replaces its
// earlier reply.
class Glamduel : public gametest::ContestFixture {
protected:
    void SetUp() override {
        ContestFixture::SetUp();
        main->current_section = "runway";
        runway = Runway::getInstance();
        // Must be set before any fetch: a duel that arrives while the runway is in another mode is
        // dropped, and the waits for an open duel would fail.
        runway->mode = Runway::GLAMDUEL;
        server.reply(svc("judge_glamduel.php"), envelope("0", "{}"));
        server.reply(svc("judge_dummy_glamduel.php"), envelope("0", "{}"));
        server.reply(svc("track.php"), {200, "0"});
    }
    GlamduelController& duel() { return GlamduelController::getInstance(); }
    // Serves `reply` for the next duel and fetches it.
    void nextDuel(const svtest::CannedReply& reply) {
        server.reply(svc("create_glamduel.php"), reply);
        // The count is taken before the fetch and compared with "more than", so requests made
        // earlier in the test cannot end the wait. The settling afterwards lets the reply be
        // handled. A failed assertion here leaves only this helper, which is why callers check
        // judging() themselves.
        std::size_t n = countOf("create_glamduel.php");
        duel().get_glamduel();
        ASSERT_TRUE(waitFor([&] { return countOf("create_glamduel.php") > n; }));
        settle();
    }
    // Waits for a request to `script` beyond the first `n`.
    void waitPast(const std::string& script, std::size_t n) {
        // Pass the count taken before the action. Passing 0 is right only if the script has not
        // been asked for yet in the test.
        ASSERT_TRUE(waitFor([&] { return countOf(script) > n; }));
        settle();
    }
    std::shared_ptr<Runway> runway;
};

TEST_F(Glamduel, TheFirstDuelAfterAnEntryHoldsThePlayersLookOnTheRight) {
    ud->last_avatar_id = 42;
    // Announcing the look is what makes the next request carry include_id. The server then sends
    // 42 first, which would put it on the left, so finding it on the right proves that the
    // controller swapped the pair.
    duel().just_entered_look(42);
    nextDuel(envelope("0", pair(5, lookObject(42, "u1"), lookObject(7, "p7"))));
    EXPECT_EQ(field(requestsTo("create_glamduel.php")[0], "include_id"), "42");
    ASSERT_TRUE(duel().judging());
    EXPECT_EQ(duel().right_avatar->id, 42);
    EXPECT_EQ(duel().left_avatar->id, 7);
    // Back to -1 once the look has been shown, so the swap and the include_id apply to one duel
    // only.
    EXPECT_EQ(duel().fresh_avatar_id, -1);
    EXPECT_EQ(duel().counter, 1);

    // The next duels are shown as the server orders them, without include_id.
    server.reply(svc("create_glamduel.php"), envelope("0", pair(6, lookObject(42, "u1"), lookObject(8, "p8"))));
    // Nothing here fetches by hand: the accepted verdict brings the next duel. That is why duel 6
    // has to be served before the choice is made.
    duel().choose(true);
    waitPast("create_glamduel.php", 1);
    EXPECT_FALSE(hasField(requestsTo("create_glamduel.php").back(), "include_id"));
    ASSERT_TRUE(duel().judging());
    EXPECT_EQ(duel().glamduel_id, 6);
    // The same look 42 stays on the left this time, since it no longer counts as freshly entered.
    EXPECT_EQ(duel().left_avatar->id, 42);
}

TEST_F(Glamduel, DuelsThatCannotBeShownAreSkippedButNotForEver) {
    // The player's look missing from the duel that should hold it.
    duel().just_entered_look(42);
    ud->last_avatar_id = 42;
    // The same pair answers every request. The first time it is skipped because look 42 is
    // missing; the second time the controller no longer insists on 42, so the very same pair can
    // be shown.
    server.reply(svc("create_glamduel.php"), envelope("0", pair(5, lookObject(3, "p3"), lookObject(7, "p7"))));
    duel().get_glamduel();
    // Both conditions are needed: the alert reports the missing look, and the second request shows
    // that the controller went on by itself.
    ASSERT_TRUE(waitFor([&] { return countOf("alert.php") == 1 && countOf("create_glamduel.php") >= 2; }));
    EXPECT_EQ(field(requestsTo("alert.php")[0], "message"), "user look not in glamduel");
    // That second duel is shown as it comes.
    settle();
    EXPECT_TRUE(duel().judging());

    // Looks without items, duel after duel.
    server.reply(svc("create_glamduel.php"), envelope("0", pair(9, lookObject(3, "p3", false), lookObject(7, "p7"))));
    std::size_t before = countOf("create_glamduel.php");
    duel().get_glamduel();
    ASSERT_TRUE(waitFor([&] { return !alerts.empty(); }));
    settle();
    // The limit counts requests, the first one included, so the difference must match it exactly.
    // Reaching it gives one alert, not one for each skipped duel.
    EXPECT_EQ(countOf("create_glamduel.php") - before, std::size_t(GlamduelController::MAX_SKIPPED_DUELS));
    EXPECT_EQ(alerts, std::vector<std::string>{"No Glamduels to view at this time!"});
}

// The rounds share one player, so their order matters. Round one picks the right look, 7, and
// loses, which must not use up the first win. Round two picks the right look, now 42, and gets the
// popup. Round three picks 42 on the left and wins again without a popup.
TEST_F(Glamduel, ChoosingThePlayersLookEarnsTheRewardAndTheFirstWinShowsItsPopupOnce) {
    struct Case {
        bool left; // the player's look is on the left
        bool chooseLeft;
        bool won;
        std::vector<std::string> popups;
    };
    // Follows what first_glamduel_won should be across the rounds: false after the loss, true from
    // the second round on.
    bool wonBefore = false;
    for (const Case& c : {Case{true, false, false, {}}, Case{false, false, true, {"first_glamduel_win"}},
                          Case{true, true, true, {}}}) {
        SCOPED_TRACE(std::to_string(c.chooseLeft) + std::to_string(c.won));
        std::string own = lookObject(42, "u1"), other = lookObject(7, "p7");
        nextDuel(envelope("0", c.left ? pair(5, own, other) : pair(5, other, own)));
        ASSERT_TRUE(duel().judging());
        // Cleared so that a reward of 5 left from the round before cannot pass for, or add to,
        // this round's.
        ud->pending_fcash_reward = ud->pending_points_reward = 0;
        opened.clear();
        // Taken after nextDuel, whose own request must not count as the fetch that follows the
        // verdict.
        std::size_t judged = countOf("judge_glamduel.php"), duels = countOf("create_glamduel.php");
        std::size_t tracks = countOf("track.php");
        duel().choose(c.chooseLeft);
        EXPECT_FALSE(duel().judging());
        // A second choice, for the other side, finds the duel already closed. It must neither send
        // another verdict nor change the reward.
        duel().choose(!c.chooseLeft);
        // Checked before waiting for the verdict, because the reward is added at the moment of
        // choosing.
        EXPECT_EQ(ud->pending_fcash_reward, c.won ? 5 : 0);
        EXPECT_EQ(ud->pending_points_reward, c.won ? 5 : 0);
        waitPast("judge_glamduel.php", judged);
        ASSERT_EQ(countOf("judge_glamduel.php"), judged + 1) << "one verdict per duel";
        auto r = requestsTo("judge_glamduel.php").back();
        EXPECT_EQ(field(r, "glamduel_id"), "5");
        // The player's look was chosen when both flags agree. In round two both are false, so the
        // right look was picked and it is 42; in round one they differ, so it is 7.
        EXPECT_EQ(field(r, "avatar_id"), c.chooseLeft == c.left ? "42" : "7");
        // The longer wait gives an unwanted extra fetch or popup time to turn up before the counts
        // are compared.
        settle(300);
        EXPECT_EQ(opened, c.popups);
        bool firstWin = !c.popups.empty();
        // After a first win the next duel waits for the popup, so no request may go out yet. In
        // the other rounds the verdict itself leads to exactly one.
        EXPECT_EQ(countOf("create_glamduel.php") - duels, firstWin ? 0u : 1u) << "the popup fetches the next";
        EXPECT_EQ(countOf("track.php") - tracks, firstWin ? 1u : 0u);
        if (firstWin) {
            EXPECT_EQ(field(requestsTo("track.php").back(), "event"), "win");
            EXPECT_EQ(field(requestsTo("track.php").back(), "target"), "glamduel");
        }
        wonBefore = wonBefore || c.won;
        EXPECT_EQ(ud->first_glamduel_won, wonBefore);
        EXPECT_FALSE(duel().user_won);
        // Removes the popup so that the next round starts with an empty container.
        view->pop_up_container->removeChildren();
    }
}

TEST_F(Glamduel, ARefusedVerdictNeitherRefreshesNorFetches) {
    nextDuel(envelope("0", pair(5, lookObject(42, "u1"), lookObject(7, "p7"))));
    // Served after the duel is open, replacing the fixture's success reply for this test.
    server.reply(svc("judge_glamduel.php"), envelope("-1"));
    std::size_t balances = countOf("get_user_balances.php"), duels = countOf("create_glamduel.php");
    duel().choose(true);
    waitPast("judge_glamduel.php", 0);
    EXPECT_EQ(countOf("get_user_balances.php"), balances);
    EXPECT_EQ(countOf("create_glamduel.php"), duels);
    // The reward was added when the player's look 42 was chosen, and the refusal does not take it
    // back.
    EXPECT_EQ(ud->pending_fcash_reward, 5) << "paid with the next balance refresh";
}

TEST_F(Glamduel, AnEntryUnderWayAsksForIncludeIdMinusOne) {
    ud->last_avatar_id = -1;
    int got = 0;
    server.reply(svc("create_glamduel.php"), envelope("-1052"));
    // Calls the data layer directly, since the controller would not ask for a look without an
    // entered id. The final `true` makes include_id go out even though last_avatar_id is -1. The
    // refused reply must run the second callback, and exactly once.
    dm->get_glamduel([](const rt::JsonValue&) {}, [&] { ++got; }, true);
    waitPast("create_glamduel.php", 0);
    EXPECT_EQ(field(requestsTo("create_glamduel.php")[0], "include_id"), "-1");
    EXPECT_EQ(got, 1);
}

TEST_F(Glamduel, ThePracticeDuelSetsTheFirstLookAgainstTheServersOpponent) {
    auto first = std::make_shared<game::Look>();
    first->id = 0;
    first->user_id = "u1";
    first->name = "Me";
    first->items = {item(11, "dresses", "d11")};
    duel().just_entered_first_look(first);
    // The data is a single look, not a pair: the other side of a practice duel is the look handed
    // over above.
    server.reply(json("get_dummy_glamduel_opponent.php"), envelope("0", lookObject(77, "house3")));
    duel().get_glamduel();
    // Checked before the opponent arrives. The controller shows the very object it was given, at
    // once, and fills the left side later.
    EXPECT_EQ(duel().right_avatar, first);
    waitPast("get_dummy_glamduel_opponent.php", 0);
    ASSERT_TRUE(duel().judging());
    EXPECT_EQ(duel().left_avatar->id, 77);
    EXPECT_EQ(countOf("create_glamduel.php"), 0u);

    std::size_t tracks = countOf("track.php");
    // Picks the right side, the player's own look. The practice verdict is told from the
    // opponent's side, so it names look 77 and its owner with won "0", though the player has won.
    duel().choose(false);
    waitPast("judge_dummy_glamduel.php", 0);
    auto r = requestsTo("judge_dummy_glamduel.php")[0];
    EXPECT_EQ(field(r, "owner_id"), "house3");
    EXPECT_EQ(field(r, "avatar_id"), "77");
    EXPECT_EQ(field(r, "won"), "0");
    EXPECT_EQ(tips, std::vector<std::string>{"glamduel_shopping_tip:won"});
    EXPECT_TRUE(ud->first_glamduel_won);
    EXPECT_EQ(ud->pending_fcash_reward, 5);
    ASSERT_TRUE(waitFor([&] { return countOf("get_user_balances.php") == 1; })) << "the verdict refreshes the balances";
    EXPECT_EQ(countOf("track.php"), tracks) << "no win event";
    EXPECT_EQ(countOf("create_glamduel.php"), 0u) << "no further duel";
}

TEST_F(Glamduel, APracticeOpponentThatDoesNotComeIsAskedForAFewTimes) {
    auto first = std::make_shared<game::Look>();
    first->user_id = "u1";
    first->items = {item(11, "dresses", "d11")};
    duel().just_entered_first_look(first);
    // Two ways to have no opponent: a refused request, and a look without items. The practice look
    // is handed over once, before the loop, so the second round also shows that a failed run
    // leaves it in place.
    for (const auto& reply : {envelope("-1052"), envelope("0", lookObject(77, "house3", false))}) {
        SCOPED_TRACE(reply.body);
        server.reply(json("get_dummy_glamduel_opponent.php"), reply);
        tips.clear();
        alerts.clear();
        std::size_t n = countOf("get_dummy_glamduel_opponent.php");
        duel().get_glamduel();
        ASSERT_TRUE(waitFor([&] {
            return countOf("get_dummy_glamduel_opponent.php") == n + GlamduelController::DUMMY_OPPONENT_TRIES;
        }));
        // Reaching the number of tries does not prove that the asking stops, so the count is
        // checked again after a pause. The first request counts as one of the tries.
        settle(300);
        EXPECT_EQ(countOf("get_dummy_glamduel_opponent.php"), n + GlamduelController::DUMMY_OPPONENT_TRIES);
        EXPECT_EQ(tips, std::vector<std::string>{"glamduel_shopping_tip:won"});
        EXPECT_EQ(alerts, std::vector<std::string>{"No Glamduels to view at this time!"});
        EXPECT_FALSE(duel().judging());
        EXPECT_EQ(duel().right_avatar, first) << "the player's look stays alone on the right";
    }
}

TEST_F(Glamduel, RepliesAfterTheRunwayLeftTheGlamduelAreDropped) {
    for (const auto& reply : {envelope("0", pair(5, lookObject(42, "u1"), lookObject(7, "p7"))), envelope("-1052")}) {
        // This reply comes late, which leaves time to change the mode after the request has
        // arrived but before its answer does.
        server.reply(svc("create_glamduel.php"), {reply.status, reply.body, "text/plain", 150});
        std::size_t n = countOf("create_glamduel.php");
        duel().get_glamduel();
        ASSERT_TRUE(waitFor([&] { return countOf("create_glamduel.php") == n + 1; }));
        runway->mode = Runway::ALL_LOOKS;
        settle(400);
        EXPECT_FALSE(duel().judging()) << reply.body;
        // Holds for the refused reply too: on the glamduel it would lead to an alert, but off it
        // the player is told nothing.
        EXPECT_TRUE(alerts.empty()) << reply.body;
        runway->mode = Runway::GLAMDUEL;
    }
    // A verdict that comes back off the glamduel keeps the win, and opens nothing.
    nextDuel(envelope("0", pair(5, lookObject(42, "u1"), lookObject(7, "p7"))));
    // The duel was already open, so only the verdict is late here. The choice counts all the same:
    // the first win is recorded, while its popup is left out.
    server.reply(svc("judge_glamduel.php"), {200, R"({"status":0,"data":{}})", "text/plain", 150});
    opened.clear();
    duel().choose(true);
    ASSERT_TRUE(waitFor([&] { return countOf("judge_glamduel.php") == 1; }));
    runway->mode = Runway::ALL_LOOKS;
    settle(400);
    EXPECT_TRUE(ud->first_glamduel_won);
    EXPECT_TRUE(opened.empty());
    // Two requests from the loop and one from nextDuel. A fourth would mean that the late verdict
    // had fetched another duel.
    EXPECT_EQ(countOf("create_glamduel.php"), 3u);
}

TEST_F(Glamduel, ThePanelShowsTheOwnersAndItsButtonsChooseOnlyAnOpenDuel) {
    std::string error;
    auto package = rt::ArtPackage::fromFile(std::string(SV_BINARY_DIR) + "/art/" + game::Constants::RUNWAY_FILENAME +
                                                game::Constants::ART_EXTENSION,
                                            &error);
    ASSERT_TRUE(package) << error;
    auto clip = package->instantiateAs<rt::MovieClip>("asset");
    auto panel = clip->child<rt::MovieClip>("glamduel_ui");
    ud->new_to_glamduel = true;
    ud->last_avatar_id = 42;
    duel().init_ui(panel);
    duel().show_ui();
    // Shown twice on purpose: the intro popup must not open again.
    duel().show_ui();
    EXPECT_EQ(opened, std::vector<std::string>{"glamduel_intro"}) << "once per run";
    EXPECT_TRUE(panel->visible());
    EXPECT_TRUE(panel->getChildByName("glamduel_choose_tip")->visible());
    // The button already works, but with no duel open a tap must not send a verdict.
    tap(panel->getChildByName("left_look_btn"));
    settle();
    EXPECT_EQ(countOf("judge_glamduel.php"), 0u) << "no duel yet";

    nextDuel(envelope("0", pair(5, lookObject(42, "u1"), lookObject(7, "p7"))));
    // Look 42 is the player's but was not announced as just entered, so it stays on the left as
    // served. Its visit button is hidden there because its owner is the player.
    EXPECT_EQ(panel->child<rt::TextField>("left_avatar_ui.name_txt")->text(), "N42");
    EXPECT_EQ(panel->child<rt::TextField>("right_avatar_ui.name_txt")->text(), "N7");
    EXPECT_FALSE(panel->getChildByPath("left_avatar_ui.visit_btn")->visible()) << "the player's own";
    EXPECT_TRUE(panel->getChildByPath("right_avatar_ui.visit_btn")->visible());
    tap(panel->getChildByName("right_look_btn"));
    waitPast("judge_glamduel.php", 0);
    EXPECT_EQ(field(requestsTo("judge_glamduel.php")[0], "avatar_id"), "7");
    EXPECT_FALSE(panel->getChildByName("glamduel_choose_tip")->visible());
}

} // namespace

namespace {

TEST_F(Glamduel, TheRunwayOpenedFromALookEntryStartsOnTheGlamduel) {
    std::string error;
    auto package = rt::ArtPackage::fromFile(std::string(SV_BINARY_DIR) + "/art/" + game::Constants::RUNWAY_FILENAME +
                                                game::Constants::ART_EXTENSION,
                                            &error);
    ASSERT_TRUE(package) << error;
    // Served before init(), which fetches the first duel itself; no test line below asks for one.
    server.reply(svc("create_glamduel.php"), envelope("0", pair(5, lookObject(3, "p3"), lookObject(7, "p7"))));
    runway->mode = Runway::FROM_DRESSING_ROOM;
    // The art has to be in place before init(), which finds the glamduel panel in it and hands it
    // to the controller.
    runway->runway = package->instantiateAs<rt::MovieClip>("asset");
    runway->init();
    EXPECT_EQ(runway->mode, Runway::GLAMDUEL);
    auto panel = runway->runway->child<rt::MovieClip>("glamduel_ui");
    EXPECT_EQ(duel().ui, panel);
    EXPECT_TRUE(panel->visible());
    EXPECT_FALSE(runway->runway->getChildByName("welcome_mc")->visible());
    ASSERT_TRUE(waitFor([&] { return duel().judging(); }));
    EXPECT_EQ(panel->child<rt::TextField>("right_avatar_ui.name_txt")->text(), "N7");
    runway->destroy();
    // The controller is a singleton that outlives this runway, so it must let go of the panel when
    // the runway is destroyed.
    EXPECT_FALSE(duel().ui) << "the panel goes with the runway";
}

} // namespace
