// Glamduels: creating, judging, and the practice duel.

#include "tests/server/TestServer.h"

#include <regex>

namespace svs::test {
namespace {

// Drives the duel scripts over HTTP against a server the fixture owns, with one guest signed in
// before each test. A test first asks for a duel or a practice opponent, takes the numbers from
// that reply and sends them back to the judging script, so creation has to come first. Rewards are
// checked through the guest's balance, which starts at 2000 coins. enterLook gives the guest a
// look of its own for the duel that must include it.
class GlamduelScripts : public ::testing::Test {
protected:
    void SetUp() override { s.guest(p, "Zoe"); }
    // The contest number comes from the clock reply and the picture is uploaded first, because the
    // entry form must name both. Returns the avatar_id of the new look.
    std::int64_t enterLook(const std::string& who) {
        std::string xml = s.body(X("ClockXML.php"), s.ident(who));
        std::smatch m;
        std::regex_search(xml, m, std::regex("<CONTESTID>(\\d+)</CONTESTID>"));
        auto r = s.client->Post(("/testing/protected/services_ipad/png_encoder.php?" + s.identQuery(who)).c_str(),
                                tinyPng(200, 400), "application/octet-stream");
        std::string png = json::parse(r->body)["data"]["filename"];
        json e = s.envelope(S("enter_contest.php"),
                            s.with(who, {{"itemids", "1000,1008"}, {"styles", "3,2,25"}, {"colors", "1,2,3"},
                                         {"skintone", "2"}, {"eyeshade", "3"}, {"eyebrows", "4"}, {"blush", "1"},
                                         {"contestid", m[1]}, {"buy", "false"}, {"png_name", png}}));
        return e["data"]["avatar_id"];
    }
    TestServer s;
    std::string p = "7070";
};

TEST_F(GlamduelScripts, ADuelIsJudgedOnce) {
    json duel = s.envelope(S("create_glamduel.php"), s.ident(p));
    ASSERT_EQ(duel["status"], 0);
    json avatars = duel["data"]["avatars"];
    ASSERT_EQ(avatars.size(), 2u);
    for (const char* key : {"Avatar_ID", "user_ID", "name", "team_id", "items", "styles", "colors", "skintone",
                            "eyeshade", "eyebrows", "blush", "activeBoutique"})
        EXPECT_TRUE(avatars[0].contains(key)) << key;
    EXPECT_TRUE(avatars[0]["items"][0].contains("Closet_category_ID"));
    EXPECT_NE(avatars[0]["Avatar_ID"], avatars[1]["Avatar_ID"]);
    std::string id = std::to_string(duel["data"]["glamduelId"].get<int>());
    std::string left = std::to_string(avatars[0]["Avatar_ID"].get<int>());

    // The rows run in order against one duel. The two refusals must leave it open, or the third
    // row could not get 0; repeating that row then gets -1051.
    struct Case {
        Form fields;
        int status;
    } cases[] = {
        {{{"glamduel_id", "999"}, {"avatar_id", left}}, -1050},
        {{{"glamduel_id", id}, {"avatar_id", "424242"}}, -1050},
        {{{"glamduel_id", id}, {"avatar_id", left}}, 0},
        {{{"glamduel_id", id}, {"avatar_id", left}}, -1051},
    };
    for (const auto& c : cases) EXPECT_EQ(s.status(S("judge_glamduel.php"), s.with(p, c.fields)), c.status);
    // The duel is already judged here, yet a stranger gets -1050 and not -1051: ownership decides
    // the reply before the judged state does.
    s.guest("7171");
    EXPECT_EQ(s.status(S("judge_glamduel.php"), s.with("7171", {{"glamduel_id", id}, {"avatar_id", left}})), -1050)
        << "another player's duel";
    EXPECT_EQ(s.coins(p), 2000) << "another player's look won";
}

TEST_F(GlamduelScripts, OwnLookInTheDuelAndItsReward) {
    EXPECT_EQ(s.status(S("create_glamduel.php"), s.with(p, {{"include_id", "1"}})), -1050) << "not Zoe's look";
    std::int64_t own = enterLook(p);
    json duel = s.envelope(S("create_glamduel.php"), s.with(p, {{"include_id", std::to_string(own)}}));
    ASSERT_EQ(duel["status"], 0);
    EXPECT_EQ(duel["data"]["avatars"][1]["Avatar_ID"], own) << "the player's look on the right";
    // Read after the entry, since entering a look pays coins too and would blur the duel's 5.
    std::int64_t before = s.coins(p);
    ASSERT_EQ(s.status(S("judge_glamduel.php"), s.with(p, {{"glamduel_id", std::to_string(duel["data"]["glamduelId"].get<int>())},
                                                          {"avatar_id", std::to_string(own)}})),
              0);
    json b = s.balances(p);
    EXPECT_EQ(b["coins"], before + 5);
    EXPECT_EQ(b["points"], 5);
    EXPECT_EQ(s.status(S("create_glamduel.php"), s.with(p, {{"include_id", "-1"}})), 0) << "-1: an entry under way";
}

TEST_F(GlamduelScripts, TooFewLooks) {
    // The fixture's server is seeded with looks, so this test starts a second one without seed
    // data, where no pair can be formed.
    TestServer empty(Options{.seed = false});
    empty.guest("1");
    EXPECT_EQ(empty.status(S("create_glamduel.php"), empty.ident("1")), -1052);
    EXPECT_EQ(empty.status(J("get_dummy_glamduel_opponent.php"), empty.ident("1")), -1052);
}

TEST_F(GlamduelScripts, PracticeDuel) {
    json opponent = s.envelope(J("get_dummy_glamduel_opponent.php"), s.ident(p));
    ASSERT_EQ(opponent["status"], 0);
    std::string owner = opponent["data"]["user_ID"];
    std::string look = std::to_string(opponent["data"]["Avatar_ID"].get<int>());
    EXPECT_FALSE(opponent["data"]["items"].empty());
    // Three refusals, then three accepted calls. The flag must be 1 or 0 here ("true" gets -1), an
    // unknown owner gets -1030, and a look that is not the named owner's gets -1050.
    struct Case {
        Form fields;
        int status;
    } cases[] = {
        {{{"owner_id", owner}, {"avatar_id", look}, {"won", "true"}}, -1},
        {{{"owner_id", "100000000009999"}, {"avatar_id", look}, {"won", "1"}}, -1030},
        {{{"owner_id", p}, {"avatar_id", look}, {"won", "1"}}, -1050},
        {{{"owner_id", owner}, {"avatar_id", look}, {"won", "1"}}, 0},
        {{{"owner_id", owner}, {"avatar_id", look}, {"won", "0"}}, 0},
        {{{"owner_id", owner}, {"avatar_id", look}, {"won", "0"}}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(s.status(S("judge_dummy_glamduel.php"), s.with(p, c.fields)), c.status);
    // The three accepted calls together add 5, 2000 to 2005, so the repeated "0" must add nothing.
    EXPECT_EQ(s.coins(p), 2005) << "choosing one's own look pays once";
}

} // namespace
} // namespace svs::test
