// The A-List and team requests against a loopback server: what each posts,
// and what each answer leaves behind (the player's A-List and team, the
// callbacks, popups and alerts, the rewards waiting for the balance report),
// then the addition bought over the free limit.
#include "tests/game/data/PlayerRequestsFixture.h"

#include "game/data/DataManager.h"
#include "game/data/Team.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"

#include <functional>
#include <map>

using game::DataManager;

namespace {

using Strings = std::vector<std::string>;

class AListRequests : public gametest::PlayerRequestsFixture {
protected:
    void SetUp() override {
        PlayerRequestsFixture::SetUp();
        server.reply(json("get_user_balances.php"), {200, R"({"status":-1})"});
        game::Neighbours::get().messageCenterUpdateFCash = [this](std::int64_t n) { centerCash.push_back(n); };
        ud->hooks.updateTeamIcon = [this] { ++teamIcons; };
    }
    // The player's state before each request: Cy on the loaded A-List, the team of id 1.
    void freshState() {
        auto cy = std::make_shared<game::Friend>();
        cy->user_id = "5";
        cy->name = "Cy";
        ud->a_list = std::vector<game::FriendPtr>{cy};
        ud->a_list_ids = {{"5", true}};
        ud->a_lists_on.clear();
        ud->pending_fcash_reward = ud->pending_points_reward = 0;
        game::Team t;
        t.id = 1;
        ud->team = t;
        ud->fcash = ud->actual_fcash = 500;
        alerts.clear();
        centerCash.clear();
        teamIcons = 0;
        game::Pop_Up::resetForTests();
        dm = DataManager::create(main);
    }
    Strings listed() const {
        Strings ids;
        for (const auto& f : *ud->a_list) ids.push_back(f->user_id);
        return ids;
    }
    // Sends through `send` and waits until the reply and what it asked for have been handled.
    void sendAndSettle(const std::string& script, const std::function<void()>& send) {
        std::size_t n = countOf(script);
        send();
        ASSERT_TRUE(waitFor([&] { return countOf(script) == n + 1 && dm->inFlight() == 0; }));
        settle();
        ASSERT_TRUE(waitFor([&] { return dm->inFlight() == 0; }));
    }
    game::Team team3() const {
        game::Team t;
        t.id = 3;
        t.name = "Emerald";
        return t;
    }

    std::vector<std::int64_t> centerCash;
    int teamIcons = 0;
};

// A request ("add", "accept", "remove", "reward", "team"), the answer it
// gets and what follows.
struct Case {
    const char* request;
    const char* reply;
    Strings list;
    int successes, failures;
    Strings popups, alerts;
    bool refresh;
    std::int64_t pendingCash, pendingPoints;
    Strings accepted;             // a_lists_on
    std::int64_t team;            // the player's team id
};

const std::string kTeamAlert = "Server error when trying to join DerizodIzed #3";
const std::string kRewardAlert = "Server error when trying to accept A-List reward";

TEST_F(AListRequests, EachAnswerOfEachRequest) {
    const Case cases[] = {
        // Ann (7) is added; "already on the A-List" is an addition too, without a refresh.
        {"add", R"({"status":0})", {"7", "5"}, 1, 0, {}, {}, false, 0, 0, {}, 1},
        {"add", R"({"status":"-1010"})", {"7", "5"}, 1, 0, {}, {}, false, 0, 0, {}, 1},
        {"add", R"({"status":-1011})", {"5"}, 0, 1, {"a_list_limit"}, {}, false, 0, 0, {}, 1},
        // Other refusals and unreadable answers leave the asking screen as it was.
        {"add", R"({"status":-1030,"message":"no such user"})", {"5"}, 0, 0, {}, {}, false, 0, 0, {}, 1},
        {"add", R"({"status":-9999})", {"5"}, 0, 0, {}, {}, false, 0, 0, {}, 1},
        {"add", "<html>busy</html>", {"5"}, 0, 0, {}, {}, false, 0, 0, {}, 1},
        // Ann's invitation accepted: she joins and two ZuzadivIder wait for the report.
        {"accept", R"({"status":0})", {"7", "5"}, 1, 0, {}, {}, true, 2, 0, {"7"}, 1},
        {"accept", R"({"status":-1010})", {"7", "5"}, 1, 0, {}, {}, false, 0, 0, {}, 1},
        {"accept", R"({"status":-1012})", {"5"}, 0, 1, {}, {}, false, 0, 0, {}, 1},
        // An answer that cannot be read ends the asker's wait like a refusal.
        {"accept", "", {"5"}, 0, 1, {}, {}, false, 0, 0, {}, 1},
        // Cy (5) removed; a refusal keeps her.
        {"remove", R"({"status":0})", {}, 1, 0, {}, {}, false, 0, 0, {}, 1},
        {"remove", R"({"status":-1012})", {"5"}, 0, 1, {}, {}, false, 0, 0, {}, 1},
        // The reward for being on Ann's A-List.
        {"reward", R"({"status":0,"data":{"reward":2}})", {"5"}, 1, 0, {}, {}, true, 2, 0, {"7"}, 1},
        {"reward", R"({"status":-1012})", {"5"}, 0, 1, {}, {kRewardAlert}, false, 0, 0, {}, 1},
        {"reward", "<html>busy</html>", {"5"}, 0, 1, {}, {}, false, 0, 0, {}, 1},
        // Team 3 joined: a hundred points wait for the report; a refusal keeps team 1.
        {"team", R"({"status":0})", {"5"}, 1, 0, {}, {}, true, 0, 100, {}, 3},
        {"team", R"({"status":-1040})", {"5"}, 0, 0, {}, {kTeamAlert}, false, 0, 0, {}, 1},
    };
    struct Request {
        std::string script, peerField, peer;
    };
    const std::map<std::string, Request> requests = {
        {"add", {"add_to_a_list.php", "target_id", "7"}},
        {"accept", {"accept_a_list_invite.php", "sender_id", "7"}},
        {"remove", {"remove_from_a_list.php", "target_id", "5"}},
        {"reward", {"accept_a_list_reward.php", "", ""}},
        {"team", {"join_team.php", "team_id", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.request) + " answered " + c.reply);
        freshState();
        const auto& r = requests.at(c.request);
        server.reply(svc(r.script), {200, c.reply});
        int successes = 0, failures = 0;
        auto ok = [&] { ++successes; };
        auto fail = [&] { ++failures; };
        std::size_t reports = countOf("get_user_balances.php");
        sendAndSettle(r.script, [&] {
            std::string req = c.request;
            if (req == "add") dm->add_to_a_list("7", "Ann", ok, fail);
            else if (req == "accept") dm->accept_a_list_invite("7", "Ann", ok, fail);
            else if (req == "remove") dm->remove_from_a_list("5", ok, fail);
            else if (req == "reward") dm->accept_a_list_reward("7", ok, fail);
            else dm->join_team(team3(), ok);
        });
        auto sent = requestsTo(r.script).back();
        EXPECT_EQ(field(sent, "user_id"), "u1");
        if (!r.peerField.empty()) {
            EXPECT_EQ(field(sent, r.peerField), r.peer);
        }
        for (const char* absent : {"buy", "target_id", "sender_id", "team_id"})
            if (absent != r.peerField) {
                EXPECT_FALSE(hasField(sent, absent)) << absent;
            }
        EXPECT_EQ(listed(), c.list);
        for (const auto& id : c.list) EXPECT_TRUE(ud->check_a_list(id)) << id;
        EXPECT_EQ(successes, c.successes);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(popups(), c.popups);
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(countOf("get_user_balances.php") - reports, c.refresh ? 1u : 0u);
        EXPECT_EQ(ud->pending_fcash_reward, c.pendingCash);
        EXPECT_EQ(ud->pending_points_reward, c.pendingPoints);
        EXPECT_EQ(ud->a_lists_on, c.accepted);
        ASSERT_TRUE(ud->team);
        EXPECT_EQ(ud->team->id, c.team);
        // The message center's welcome figure follows an accepted invitation; the team icon a joined team.
        EXPECT_EQ(centerCash, (std::string(c.request) == "accept" && c.pendingCash ? std::vector<std::int64_t>{2}
                                                                                  : std::vector<std::int64_t>{}));
        EXPECT_EQ(teamIcons, c.team == 3 ? 1 : 0);
    }
}

TEST_F(AListRequests, SomeoneAlreadyListedIsNotListedTwice) {
    freshState();
    server.reply(svc("add_to_a_list.php"), {200, R"({"status":-1010})"});
    server.reply(svc("accept_a_list_invite.php"), {200, R"({"status":-1010})"});
    sendAndSettle("add_to_a_list.php", [&] { dm->add_to_a_list("5", "Cy"); });
    sendAndSettle("accept_a_list_invite.php", [&] { dm->accept_a_list_invite("5", "Cy"); });
    EXPECT_EQ(listed(), Strings{"5"});
}

TEST_F(AListRequests, AnAdditionOverTheLimitIsBoughtAndSoIsEveryLaterOne) {
    freshState();
    int annDone = 0, annRefused = 0;
    server.reply(svc("add_to_a_list.php"), {200, R"({"status":-1011})"});
    sendAndSettle("add_to_a_list.php",
                  [&] { dm->add_to_a_list("7", "Ann", [&] { ++annDone; }, [&] { ++annRefused; }); });
    EXPECT_EQ(popups(), Strings{"a_list_limit"});
    EXPECT_EQ(annRefused, 1);

    // 99 shown ZuzadivIder: nothing is sent, the player is told.
    game::Pop_Up::resetForTests();
    ud->fcash = game::Constants::COST_A_LIST_INVITE - 1;
    dm->buy_a_list_invite();
    settle();
    EXPECT_EQ(popups(), Strings{"need_more_cash"});
    EXPECT_EQ(countOf("add_to_a_list.php"), 1u);
    EXPECT_FALSE(dm->buy_invites_over_limit);

    // 100: Ann's addition goes again, bought, with her own callbacks, and the balances follow.
    game::Pop_Up::resetForTests();
    ud->fcash = game::Constants::COST_A_LIST_INVITE;
    server.reply(svc("add_to_a_list.php"), {200, R"({"status":0})"});
    std::size_t reports = countOf("get_user_balances.php");
    sendAndSettle("add_to_a_list.php", [&] { dm->buy_a_list_invite(); });
    auto bought = requestsTo("add_to_a_list.php").back();
    EXPECT_EQ(field(bought, "target_id"), "7");
    EXPECT_EQ(field(bought, "buy"), "true");
    EXPECT_EQ(annDone, 1);
    EXPECT_EQ(listed(), (Strings{"7", "5"}));
    EXPECT_EQ(countOf("get_user_balances.php"), reports + 1);
    EXPECT_TRUE(popups().empty());

    // Bo next, not asked to be bought: sent as bought all the same, and refreshed.
    sendAndSettle("add_to_a_list.php", [&] { dm->add_to_a_list("8", "Bo"); });
    EXPECT_EQ(field(requestsTo("add_to_a_list.php").back(), "buy"), "true");
    EXPECT_EQ(countOf("get_user_balances.php"), reports + 2);
    EXPECT_EQ(listed(), (Strings{"8", "7", "5"}));
    EXPECT_EQ(dm->last_invite->uid, "8");
    // Someone listed already: an addition, bought or not, but nothing was spent, so no refresh.
    server.reply(svc("add_to_a_list.php"), {200, R"({"status":-1010})"});
    sendAndSettle("add_to_a_list.php", [&] { dm->add_to_a_list("5", "Cy"); });
    EXPECT_EQ(field(requestsTo("add_to_a_list.php").back(), "buy"), "true");
    EXPECT_EQ(countOf("get_user_balances.php"), reports + 2);
    EXPECT_EQ(listed(), (Strings{"8", "7", "5"}));
    server.reply(svc("add_to_a_list.php"), {200, R"({"status":0})"});

    // A new run (a new client) starts with free additions again, and nothing to buy.
    dm = DataManager::create(main);
    sendAndSettle("add_to_a_list.php", [&] { dm->add_to_a_list("9", "Di"); });
    EXPECT_FALSE(hasField(requestsTo("add_to_a_list.php").back(), "buy"));
    dm = DataManager::create(main);
    dm->buy_a_list_invite();
    settle();
    EXPECT_EQ(countOf("add_to_a_list.php"), 5u);
}

} // namespace
