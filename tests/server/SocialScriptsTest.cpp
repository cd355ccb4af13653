// The A-List and the weekly teams.

#include "tests/server/TestServer.h"

namespace svs::test {
namespace {

// Both players are guests on a server that is new for each test, so each starts with 2000 coins,
// an empty A-List and no invitation from the other.
class SocialScripts : public ::testing::Test {
protected:
    void SetUp() override {
        s.guest(p, "Zoe");
        s.guest(q, "Kit");
    }
    json roster(const std::string& who) { return s.envelope(J("get_a_list.php?time=1"), s.ident(who))["data"]; }
    // Returns the script's status code. The buy field is left out entirely unless asked for, which
    // is how a free addition is requested.
    int add(const std::string& who, const std::string& target, bool buy = false) {
        Form f = {{"target_id", target}};
        if (buy) f["buy"] = "true";
        return s.status(S("add_to_a_list.php"), s.with(who, f));
    }
    TestServer s;
    std::string p = "5050", q = "5151";
    // Adding 1000 keeps the tail at four digits, so house(1) is "100000000001001". The leading
    // digits are what makes ident() send a session token for such an id.
    std::string house(int n) { return "10000000000" + std::to_string(1000 + n); }
};

TEST_F(SocialScripts, AddingToTheAList) {
    EXPECT_EQ(add(p, "nobody"), -1030);
    EXPECT_EQ(add(p, p), -1);
    EXPECT_EQ(add(p, q), 0);
    // A repeated addition is refused with -1010, and the size check below confirms that no second
    // entry appears.
    EXPECT_EQ(add(p, q), -1010);
    json r = roster(p);
    ASSERT_EQ(r["a_list"].size(), 1u);
    for (const char* key : {"user_ID", "name", "first_name", "points", "fb_profile_url", "fb_pic_url", "activeBoutique"})
        EXPECT_TRUE(r["a_list"][0].contains(key)) << key;
    EXPECT_EQ(r["a_list"][0]["user_ID"], q);
    // The points count the lists a player is on, so Kit has one although Kit's own list is empty.
    EXPECT_EQ(roster(q)["vip_points"], 1) << "Kit is on one A-List";
}

TEST_F(SocialScripts, FreeAdditionsAreLimitedAndThenBought) {
    // Five different players use up the day's free additions; naming one twice would give -1010
    // instead of testing the limit.
    for (int n = 1; n <= 5; ++n) ASSERT_EQ(add(p, house(n)), 0) << n;
    EXPECT_EQ(add(p, house(6)), -1011);
    EXPECT_EQ(s.coins(p), 2000);
    // The same player refused a moment ago is accepted once buying is requested, at a price of 100
    // coins.
    EXPECT_EQ(add(p, house(6), true), 0);
    EXPECT_EQ(s.coins(p), 1900);
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "1900"}})), "0");
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "190"}})), "0");
    // The two point purchases above leave less than 100 coins, so a bought addition now fails for
    // lack of money.
    EXPECT_EQ(add(p, house(7), true), -1032);
    s.clock.advance(kMsPerDay);
    // The coins are still short here, so success without the buy field shows that the addition was
    // free.
    EXPECT_EQ(add(p, house(7)), 0) << "a new day brings new free additions";
}

TEST_F(SocialScripts, InvitationsAndRewards) {
    ASSERT_EQ(add(q, p), 0); // Kit puts Zoe on her A-List: Zoe is invited
    // This house player exists but never invited Zoe, hence -1012; an unknown sender gives -1030
    // below.
    EXPECT_EQ(s.status(S("accept_a_list_invite.php"), s.with(p, {{"sender_id", house(8)}})), -1012);
    EXPECT_EQ(s.status(S("accept_a_list_invite.php"), s.with(p, {{"sender_id", "nobody"}})), -1030);
    // Accepting pays 2 coins and also puts Kit on Zoe's list, which is why the repeat answers
    // -1010.
    EXPECT_EQ(s.status(S("accept_a_list_invite.php"), s.with(p, {{"sender_id", q}})), 0);
    EXPECT_EQ(s.coins(p), 2002);
    EXPECT_EQ(s.status(S("accept_a_list_invite.php"), s.with(p, {{"sender_id", q}})), -1010);
    EXPECT_EQ(s.coins(p), 2002) << "no second reward";

    // The welcome A-List addition of a house player waits as a reward.
    EXPECT_EQ(s.status(S("accept_a_list_reward.php"), s.ident(p)), -1012) << "the house player's list does not hold Zoe";
    // Used as a probe: -1010 shows that Kit still lists Zoe, and the call changes nothing.
    ASSERT_EQ(add(q, p) == -1010, true);
    ASSERT_EQ(add(p, q), -1010);
    // Kit has to come off Zoe's list first, because adding a listed player is refused and would
    // send no new invitation.
    ASSERT_EQ(s.status(S("remove_from_a_list.php"), s.with(p, {{"target_id", q}})), 0);
    ASSERT_EQ(add(p, q), 0); // a fresh invitation for Kit
    // Both players now list each other, so there is nothing to add and Kit just collects the 2
    // coins. The second attempt finds no open reward.
    EXPECT_EQ(s.status(S("accept_a_list_reward.php"), s.ident(q)), 0);
    EXPECT_EQ(s.coins(q), 2002);
    EXPECT_EQ(s.status(S("accept_a_list_reward.php"), s.ident(q)), -1012);
}

TEST_F(SocialScripts, Removing) {
    ASSERT_EQ(add(p, q), 0);
    EXPECT_EQ(s.status(S("remove_from_a_list.php"), s.with(p, {{"target_id", q}})), 0);
    EXPECT_EQ(s.status(S("remove_from_a_list.php"), s.with(p, {{"target_id", q}})), -1012);
    EXPECT_EQ(s.status(S("remove_from_a_list.php"), s.with(p, {{"target_id", "nobody"}})), -1030);
    EXPECT_TRUE(roster(p)["a_list"].empty());
}

// The ids a client names are taken only as the caller's own data bears
// them out: an invitation to this caller, still open; a member of this
// caller's A-List; a well-formed user id.
TEST_F(SocialScripts, PeerIdsAreCheckedAgainstTheCallersOwnData) {
    std::string r = "5252";
    s.guest(r, "Rae");
    ASSERT_EQ(add(q, r), 0); // Kit invites Rae, not Zoe
    ASSERT_EQ(add(r, q), 0); // Rae lists Kit
    struct Case {
        const char* what;
        std::string script, field, peer;
        int status;
    };
    // The first two rows name a real player who has the right relation to Rae but not to Zoe, so
    // they expect -1012 and not the unknown-player code -1030. The last three expect -1, which
    // means the form of the id is judged before any player is looked up.
    const Case cases[] = {
        {"an invitation sent to another player", "accept_a_list_invite.php", "sender_id", q, -1012},
        {"another player's A-Lister", "remove_from_a_list.php", "target_id", q, -1012},
        {"an id that is no user id", "add_to_a_list.php", "target_id", "5151' OR '1'='1", -1},
        {"an id that is no user id", "accept_a_list_invite.php", "sender_id", "../5151", -1},
        {"an empty id", "remove_from_a_list.php", "target_id", "", -1},
    };
    // Balance and list are read again after each row, so a refusal that still changed something is
    // pinned to the row that caused it.
    for (const auto& c : cases) {
        EXPECT_EQ(s.status(S(c.script), s.with(p, {{c.field, c.peer}})), c.status) << c.what << ": " << c.script;
        EXPECT_EQ(s.coins(p), 2000) << c.what;
        EXPECT_TRUE(roster(p)["a_list"].empty()) << c.what;
    }
    EXPECT_EQ(roster(r)["a_list"].size(), 1u) << "Rae's list is hers";

    // An invitation pays once: accepted, the inviter removed, it cannot be taken again.
    ASSERT_EQ(s.status(S("accept_a_list_invite.php"), s.with(r, {{"sender_id", q}})), -1010);
    // While Kit is listed the answer would stay -1010 and hide the state of the invitation.
    // Removing Kit lets the next call show that it is closed.
    ASSERT_EQ(s.status(S("remove_from_a_list.php"), s.with(r, {{"target_id", q}})), 0);
    EXPECT_EQ(s.status(S("accept_a_list_invite.php"), s.with(r, {{"sender_id", q}})), -1012)
        << "answered as already listed, the invitation is closed";
    ASSERT_EQ(add(p, q), 0); // Zoe invites Kit
    ASSERT_EQ(s.status(S("accept_a_list_invite.php"), s.with(q, {{"sender_id", p}})), 0);
    ASSERT_EQ(s.status(S("remove_from_a_list.php"), s.with(q, {{"target_id", p}})), 0);
    // The same check for an invitation that was really accepted and paid: removal does not reopen
    // it, so Kit stays at 2002.
    EXPECT_EQ(s.status(S("accept_a_list_invite.php"), s.with(q, {{"sender_id", p}})), -1012);
    EXPECT_EQ(s.coins(q), 2002);
    EXPECT_EQ(s.coins(r), 2000);
}

// The first team of a week is a joining and leaves the weekly change unused; moving to a different
// team afterwards spends it.
TEST_F(SocialScripts, JoiningATeamAndOneChangeAWeek) {
    EXPECT_EQ(s.status(S("join_team.php"), s.with(p, {{"team_id", "9"}})), -1);
    EXPECT_EQ(s.status(S("join_team.php"), s.with(p, {{"team_id", "2"}})), 0);
    json d = s.userData(p);
    EXPECT_EQ(d["team"], 2);
    EXPECT_EQ(d["canChangeTeam"], true) << "the week's one change is still there";
    EXPECT_EQ(d["points"], 100);
    EXPECT_EQ(s.status(S("join_team.php"), s.with(p, {{"team_id", "2"}})), -1040) << "the same team is no change";
    // The change: a new team, the old one remembered, no second joining reward.
    EXPECT_EQ(s.status(S("join_team.php"), s.with(p, {{"team_id", "3"}})), 0);
    // The earlier value is a snapshot of one reply, so the data must be loaded again to see the
    // change.
    d = s.userData(p);
    EXPECT_EQ(d["team"], 3);
    EXPECT_EQ(d["prev_team"], 2);
    EXPECT_EQ(d["canChangeTeam"], false);
    EXPECT_EQ(d["points"], 100);
    EXPECT_EQ(s.status(S("join_team.php"), s.with(p, {{"team_id", "1"}})), -1040);
    // Seven days from Monday noon is the next Monday noon, which lies in a new week.
    s.clock.advance(7 * kMsPerDay);
    d = s.userData(p);
    EXPECT_EQ(d["team"], 0) << "teams are weekly";
    EXPECT_EQ(d["canChangeTeam"], true);
    EXPECT_EQ(s.status(S("join_team.php"), s.with(p, {{"team_id", "1"}})), 0);
    // The previous team survives the turn of the week, although the current team was reset to 0 in
    // between.
    EXPECT_EQ(s.userData(p)["prev_team"], 3);
    EXPECT_EQ(s.userData(p)["canChangeTeam"], true);
}

} // namespace
} // namespace svs::test
