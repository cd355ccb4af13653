// The runway: pictures, contest entries, votes, look lists, the best-dressed
// check, the contestant bar and the saved look.

#include "tests/server/TestServer.h"

#include <regex>

namespace svs::test {
namespace {

// Exercises the runway scripts against a fresh server per test, as one guest whose requests refer
// to the contest read in SetUp. The helpers form a chain: upload or picture yields a file name,
// look puts it into an entry form, enter sends the form, and vote uses the look number that comes
// back. Time moves only through the server's test clock, so day limits and the change of week can
// be reached at once. The contest field stays at the first week, so a test that advances a week
// must ask for the new number itself.
class LookScripts : public ::testing::Test {
protected:
    // The guest comes first, since contestId sends that player's identity.
    void SetUp() override {
        s.guest(p, "Zoe");
        contest = contestId();
    }
    // EXPECT and not ASSERT, because ASSERT works only in functions that return void. The match
    // points into the local xml; returning it as a string copies the digits before xml is gone.
    std::string contestId() {
        std::string xml = s.body(X("ClockXML.php"), s.ident(p));
        std::smatch m;
        EXPECT_TRUE(std::regex_search(xml, m, std::regex("<CONTESTID>(\\d+)</CONTESTID>")));
        return m[1];
    }
    // With the default session the usual identity is sent; another value builds the query by hand
    // so that a wrong session can be tried. A failed request yields a JSON null instead of an
    // exception.
    json upload(const std::string& who, const std::string& body, const std::string& session = "null") {
        std::string query = session == "null" ? s.identQuery(who) : "client_key=null&session=" + session + "&user_id=" + who;
        auto r = s.client->Post(("/testing/protected/services_ipad/png_encoder.php?" + query).c_str(),
                                body, "application/octet-stream");
        EXPECT_TRUE(r);
        return json::parse(r ? r->body : "null", nullptr, false);
    }
    // For uploads expected to succeed: without a file name in the reply the conversion to a string
    // throws.
    std::string picture(const std::string& who) { return upload(who, tinyPng(200, 400))["data"]["filename"]; }
    // A complete, free entry; tests change single fields to provoke one refusal at a time.
    Form look(const std::string& items, const std::string& png, const std::string& styles = "3,2,25") {
        return {{"itemids", items}, {"styles", styles}, {"colors", "1,2,3"}, {"skintone", "2"}, {"eyeshade", "3"},
                {"eyebrows", "4"}, {"blush", "1"}, {"contestid", contest}, {"buy", "false"}, {"png_name", png}};
    }
    json enter(const std::string& who, Form f) { return s.envelope(S("enter_contest.php"), s.with(who, f)); }
    int vote(const std::string& who, std::int64_t lookId, int value, bool buy = false) {
        return s.status(S("avatar_vote.php"), s.with(who, {{"contestid", contest},
                                                           {"avatar_id", std::to_string(lookId)},
                                                           {"value", std::to_string(value)},
                                                           {"buy", buy ? "true" : "false"}}));
    }
    // The first look listed for a seeded player, so the guest has something to vote on that is not
    // its own.
    std::int64_t houseLook() {
        std::string xml = s.body(X("get_user_looks.php"), s.ident("100000000001001"));
        std::smatch m;
        EXPECT_TRUE(std::regex_search(xml, m, std::regex("<AVATAR ID=\"(\\d+)\"")));
        return std::stoll(m[1]);
    }
    // Guests who each enter a look: many distinct looks to vote on.
    std::vector<std::int64_t> crowdLooks(int guests) {
        std::vector<std::int64_t> ids;
        for (int g = 0; g < guests; ++g) {
            std::string who = s.guest(std::to_string(700000 + g));
            // Five is the number of free entries a day, and the changing item keeps one guest's
            // looks from being duplicates. Twenty guests thus give 100 looks.
            for (int k = 0; k < 5; ++k) {
                json r = enter(who, look("1000," + std::to_string(1008 + k), picture(who)));
                ids.push_back(r["data"]["avatar_id"].get<std::int64_t>());
            }
        }
        return ids;
    }
    TestServer s;
    std::string p = "6060";
    std::string contest;
};

TEST_F(LookScripts, PictureUploadChecksTheBody) {
    EXPECT_EQ(upload(p, "not a picture")["status"], -1);
    // A well-formed picture, refused for its width of 5000.
    EXPECT_EQ(upload(p, tinyPng(5000, 10))["status"], -1) << "too large a picture";
    json ok = upload(p, tinyPng(200, 400));
    ASSERT_EQ(ok["status"], 0);
    std::string name = ok["data"]["filename"];
    EXPECT_EQ(s.get("/testing/images/looks/" + name)->body, tinyPng(200, 400)) << "served back";
    // The guest sends "null" as its session; this account sends a wrong one and must be turned
    // away even though the picture is good.
    s.social("900000000000010", "Ann");
    EXPECT_EQ(upload("900000000000010", tinyPng(200, 400), "bad")["status"], -9999);
}

TEST_F(LookScripts, EnteringALook) {
    std::string png = picture(p);
    std::string other = picture(s.guest("6161"));
    // The rows run in order on one player. "1008,1000" gets -3 because it repeats the accepted
    // look before it, whatever the order of the items; the last row has the same items with
    // another style and counts as new. The earlier refusals cover a wrong contest, no items,
    // another player's picture, an unknown item and two styles in place of three.
    struct Case {
        Form fields;
        int status;
    } cases[] = {
        {[&] { Form f = look("1000", png); f["contestid"] = "999"; return f; }(), -1},
        {look("", png), -1060},
        {look("1000", other), -1},
        {look("1000,424242", png), -1},
        {look("1000", png, "3,2"), -1},
        {look("1000,1008", png), 0},
        {look("1008,1000", png), -3},
        {look("1000,1008", png, "4,2,25"), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(enter(p, c.fields)["status"], c.status) << c.fields.at("itemids");
    // Two of the eight rows were accepted, so 2010; a refused entry must not pay.
    EXPECT_EQ(s.coins(p), 2000 + 2 * 5) << "each entry earns 5";
    // Three more accepted looks bring the day to five, the free limit.
    for (int k = 0; k < 3; ++k) ASSERT_EQ(enter(p, look("1000," + std::to_string(1016 + k), png))["status"], 0);
    EXPECT_EQ(enter(p, look("1001", png))["status"], -2) << "five a day";
    Form bought = look("1001", png);
    bought["buy"] = "true";
    EXPECT_EQ(enter(p, bought)["status"], 0);
    // Five free entries earned 25 and the bought one cost 50: 2000 + 25 - 50 = 1975.
    EXPECT_EQ(s.coins(p), 2000 + 5 * 5 - 50) << "a bought entry costs 50 and earns nothing";
    // Both purchases spend coins until too few are left for another 50-coin entry.
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "1975"}})), "0");
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "190"}})), "0");
    // Another item than in the entry just bought, so that the refusal is about coins and not about
    // a duplicate.
    bought["itemids"] = "1002";
    EXPECT_EQ(enter(p, bought)["status"], -1032);
}

TEST_F(LookScripts, Voting) {
    std::int64_t theirs = houseLook();
    json mine = enter(p, look("1000", picture(p)));
    std::int64_t own = mine["data"]["avatar_id"];
    // The first three votes are refused and must leave no trace: the check below finds one vote
    // for the day and 2006 coins, 5 from the entry and 1 from the accepted vote.
    EXPECT_EQ(vote(p, theirs, 6), -1);
    EXPECT_EQ(vote(p, 999999, 3), -1);
    EXPECT_EQ(vote(p, own, 3), -1) << "not one's own look";
    EXPECT_EQ(vote(p, theirs, 4), 0);
    EXPECT_EQ(vote(p, theirs, 4), 1) << "voted already";
    EXPECT_EQ(s.coins(p), 2000 + 5 + 1);
    EXPECT_EQ(s.userData(p)["dayVotes"], 1);

    auto crowd = crowdLooks(20);
    // Starts at 1 because the vote on the house look counts toward the day. The loop then casts 99
    // more, on crowd[0] to crowd[98], and leaves crowd[99] without a vote.
    int cast = 1;
    for (auto id : crowd)
        if (cast < 100) {
            ASSERT_EQ(vote(p, id, 5), 0);
            ++cast;
        }
    // crowd[99] is read next, so the list must hold at least 100 looks.
    ASSERT_GT(crowd.size(), 99u);
    EXPECT_EQ(vote(p, crowd[99], 5), 2) << "a hundred votes a day";
    // The same vote that was just refused goes through when it is paid for.
    EXPECT_EQ(vote(p, crowd[99], 5, true), 0) << "a bought vote";
    s.clock.advance(7 * kMsPerDay);
    // This look already has the player's vote, but the reply is -1 and not 1: the contest's end is
    // what counts.
    EXPECT_EQ(vote(p, crowd[98], 5), -1) << "that contest is over";
}

// A new week's contest is opened before the first request of that week,
// also when that request only reads (reads may not write).
TEST_F(LookScripts, TheWeeksRollOverIsNotWrittenByARead) {
    s.clock.advance(7 * kMsPerDay);
    // The first request after the jump is a read, and it must already name the new contest.
    std::string next = contestId();
    EXPECT_NE(next, contest);
    std::string runway = s.body(X("participating_avatars.php"), s.with(p, {{"contestid", next}}));
    EXPECT_NE(runway.find("TOTAL=\"8\""), std::string::npos) << "the house players entered the new week: " << runway;
    // The error code must not appear anywhere in the body, so the list can be read in the new week
    // too.
    EXPECT_EQ(s.body(X("get_top_looks.php"), s.with(p, {{"count", "3"}})).find("-1"), std::string::npos);
}

TEST_F(LookScripts, LookLists) {
    std::string all = s.body(X("participating_avatars.php?time=1"), s.with(p, {{"contestid", contest}}));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(all, m, std::regex("TOTAL=\"(\\d+)\"")));
    EXPECT_EQ(m[1], "16");
    EXPECT_NE(all.find("<SWF NAME=\"STYLES\">"), std::string::npos);
    EXPECT_NE(all.find("<SWF NAME=\"BLUSH\">"), std::string::npos);
    EXPECT_NE(all.find("ACTIVE_BOUTIQUE=\"1\""), std::string::npos);
    // Going forward from 9 gives 8 but not 9: the list runs from high numbers to low and starts
    // after the look last viewed. The total appears on the first page only.
    std::string next = s.body(X("participating_avatars.php"),
                              s.with(p, {{"contestid", contest}, {"direction", "forward"}, {"lastViewed", "9"}}));
    EXPECT_EQ(next.find("TOTAL="), std::string::npos);
    EXPECT_NE(next.find("<AVATAR ID=\"8\""), std::string::npos);
    EXPECT_EQ(next.find("<AVATAR ID=\"9\""), std::string::npos);

    // -1 answers a value that is missing or cannot be understood, such as "x", "many" or "back";
    // -2 answers a well-formed one that fits nothing, such as contest 999, team 99 or a count of
    // 0.
    struct Case {
        std::string script;
        Form fields;
        std::string reply;
    } errors[] = {
        {"participating_avatars.php", {{"contestid", "999"}}, "-2"},
        {"participating_avatars.php", {{"contestid", "x"}}, "-1"},
        {"participating_avatars.php", {{"contestid", contest}, {"direction", "back"}}, "-1"},
        {"get_top_looks.php", {{"count", "0"}}, "-2"},
        {"get_top_looks.php", {{"count", "many"}}, "-1"},
        {"get_team_looks.php", {{"team_id", "99"}, {"count", "50"}}, "-2"},
        {"get_team_looks.php", {{"count", "50"}}, "-1"},
    };
    for (const auto& e : errors) EXPECT_EQ(s.body(X(e.script), s.with(p, e.fields)), e.reply) << e.script;
    EXPECT_EQ(s.body(X("get_user_looks.php"), {{"user_id", "nobody"}, {"session", "null"}}), "-2");

    std::string top = s.body(X("get_top_looks.php"), s.with(p, {{"count", "3"}}));
    std::regex votesRe("VOTES=\"(\\d+)\"");
    std::vector<int> votes;
    for (auto it = std::sregex_iterator(top.begin(), top.end(), votesRe); it != std::sregex_iterator(); ++it)
        votes.push_back(std::stoi((*it)[1]));
    ASSERT_EQ(votes.size(), 3u);
    // Sorted when read backwards means highest first; equal votes may stand next to each other.
    EXPECT_TRUE(std::is_sorted(votes.rbegin(), votes.rend()));

    std::string team = s.body(X("get_team_looks.php"), s.with(p, {{"team_id", "1"}, {"count", "50"}}));
    int teamLooks = 0;
    // The space after the tag name keeps longer names from matching, and pos + 1 moves the search
    // past the hit just counted.
    for (auto pos = team.find("<AVATAR "); pos != std::string::npos; pos = team.find("<AVATAR ", pos + 1)) ++teamLooks;
    EXPECT_EQ(teamLooks, 4) << "two players, two looks each";

    // With the friends flag the script lists looks of the caller's A-List, not the caller's own,
    // so adding one player is enough to fill it.
    EXPECT_EQ(s.body(X("get_user_looks.php"), s.with(p, {{"friends", "true"}})), "<looks/>") << "an empty A-List";
    ASSERT_EQ(s.status(S("add_to_a_list.php"), s.with(p, {{"target_id", "100000000001003"}})), 0);
    std::string friends = s.body(X("get_user_looks.php"), s.with(p, {{"friends", "true"}}));
    EXPECT_NE(friends.find("UID=\"100000000001003\""), std::string::npos);
}

TEST_F(LookScripts, BestDressedOncePerDay) {
    // Nothing entered yet. The reply is a JSON string, so the quotes belong to the expected body.
    EXPECT_EQ(s.body(J("check_best_dressed_list.php"), s.ident(p)), "\"false\"");
    std::int64_t own = enter(p, look("1000", picture(p)))["data"]["avatar_id"];
    // Ten new guests, because a player can vote for a look once: ten votes of 5 lift it onto the
    // list.
    for (int g = 0; g < 10; ++g) ASSERT_EQ(vote(s.guest(std::to_string(800000 + g)), own, 5), 0);
    // Taken after the entry has paid its 5 coins, so the difference is the reward for being on the
    // list.
    std::int64_t before = s.coins(p);
    EXPECT_EQ(s.body(J("check_best_dressed_list.php"), s.ident(p)), "\"true\"");
    EXPECT_EQ(s.coins(p), before + 10);
    // The look still has its votes, but the day's reward has been collected.
    EXPECT_EQ(s.body(J("check_best_dressed_list.php"), s.ident(p)), "\"false\"");
}

TEST_F(LookScripts, ContestantBar) {
    // The bar shows a team leader only to a player with a team, as the guest without one at the
    // end proves by getting null.
    ASSERT_EQ(s.status(S("join_team.php"), s.with(p, {{"team_id", "1"}})), 0);
    ASSERT_EQ(s.status(S("add_to_a_list.php"), s.with(p, {{"target_id", "100000000001002"}})), 0);
    json bar = s.envelope(J("get_runway_contestant_bar_data.php?time=1"), s.ident(p))["data"];
    ASSERT_TRUE(bar["daily_leader"].is_object());
    ASSERT_TRUE(bar["team_leader"].is_object());
    for (const char* key : {"user_id", "name", "first_name", "points", "profile_url", "pic_url", "fb_friend", "a_list",
                            "activeBoutique", "votes", "looks"})
        EXPECT_TRUE(bar["daily_leader"].contains(key)) << key;
    ASSERT_EQ(bar["a_list"].size(), 1u);
    EXPECT_EQ(bar["a_list"][0]["user_id"], "100000000001002");
    // This player has entered nothing in the test; the two looks are seeded ones.
    EXPECT_EQ(bar["a_list"][0]["looks"], 2);
    EXPECT_EQ(bar["a_list"][0]["a_list"], true);
    s.guest("6262");
    EXPECT_TRUE(s.envelope(J("get_runway_contestant_bar_data.php"), s.ident("6262"))["data"]["team_leader"].is_null());
}

// Three style values are refused, while ten are accepted with known items. The unknown item is
// tried with ten values so that the item alone causes the refusal.
TEST_F(LookScripts, SavedLook) {
    EXPECT_EQ(s.status(S("save_user_avatar.php"), s.with(p, {{"items", "1000"}, {"style", "1,2,3"}})), -1);
    EXPECT_EQ(s.status(S("save_user_avatar.php"), s.with(p, {{"items", "777777"}, {"style", "1,1,25,1,1,1,1,1,1,1"}})),
              -1);
    ASSERT_EQ(s.status(S("save_user_avatar.php"),
                       s.with(p, {{"items", "1000,1008"}, {"style", "2,3,4,5,6,7,8,9,10,2"}, {"pet_items", "1200"}})),
              0);
    json avatar = s.userData(p)["defaultAvatar"];
    EXPECT_EQ(avatar["style"], "2,3,4,5,6,7,8,9,10,2");
    // Two items and one pet item: the saved look keeps them in one list with the pet item at the
    // end.
    ASSERT_EQ(avatar["items"].size(), 3u);
    EXPECT_EQ(avatar["items"][2]["Cat_Name"], "pet_models");
}

} // namespace
} // namespace svs::test
