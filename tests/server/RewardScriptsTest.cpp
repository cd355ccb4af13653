// Credits, experience, the Fast Pass, the like reward, tracked events,
// developer alerts and albums.

#include "server/src/Database.h"
#include "tests/server/TestServer.h"

namespace svs::test {
namespace {

// Tests here share one pattern: SetUp registers guest 2020 on a server built for that test alone,
// the test posts to a reward script, then reads coins, balances or user data back to see what was
// really stored. Because the fixture is rebuilt for each test, the sums can start from a new
// guest's 2000 coins and no reward claimed. Time moves only when a test advances s.clock, which is
// how the daily limits are crossed.
class RewardScripts : public ::testing::Test {
protected:
    void SetUp() override { s.guest(p); }
    TestServer s;
    std::string p = "2020";
};

TEST_F(RewardScripts, CreditsAreDecidedByTheServer) {
    // The rows run in order on one account, so their order matters. The second complete_tutorial
    // gets -1091 because the first was paid. The refused start_my_boutique with a client amount of
    // 5000 must not use up that reward, as the next row still collects 100. A well-formed but
    // unknown reason gets -10000, a malformed one -1.
    struct Case {
        Form fields;
        int status;
        int credited;
    } cases[] = {
        {{{"reason", "complete_tutorial"}}, 0, 50},
        {{{"reason", "complete_tutorial"}}, -1091, 0},
        {{{"reason", "start_my_boutique"}, {"credit_amount", "5000"}}, -1, 0},
        {{{"reason", "start_my_boutique"}}, 0, 100},
        {{{"reason", "cleanup_reward"}, {"credit_amount", "10"}}, 0, 10},
        {{{"reason", "cleanup_reward"}, {"credit_amount", "11"}}, -1, 0},
        {{{"reason", "free_money"}}, -10000, 0},
        {{{"reason", "bad reason!"}}, -1, 0},
    };
    for (const auto& c : cases) {
        // The balance is read anew for each row, so a row is judged by its own change. Refused
        // rows carry 0 in credited and so prove that no coins moved.
        std::int64_t before = s.coins(p);
        json reply = s.envelope(S("credit_user.php"), s.with(p, c.fields));
        EXPECT_EQ(reply["status"], c.status) << c.fields.at("reason");
        if (c.status == 0) {
            EXPECT_EQ(reply["data"]["credit_amount"], c.credited);
        }
        EXPECT_EQ(s.coins(p), before + c.credited) << c.fields.at("reason");
    }
}

TEST_F(RewardScripts, CleanupJewelsHaveADailyCap) {
    // Twenty-one rewards of 10 go through, 210 coins in all, and the twenty-second request is
    // turned down with -1002 without raising the stored counter.
    for (int i = 0; i < 21; ++i)
        ASSERT_EQ(s.status(S("credit_user.php"), s.with(p, {{"reason", "cleanup_reward"}, {"credit_amount", "10"}})), 0);
    EXPECT_EQ(s.status(S("credit_user.php"), s.with(p, {{"reason", "cleanup_reward"}, {"credit_amount", "10"}})), -1002);
    EXPECT_EQ(s.userData(p)["cleanupRewards"], 21);
    // A day later the count starts again. This request also leaves out credit_amount, which the
    // script accepts.
    s.clock.advance(kMsPerDay);
    EXPECT_EQ(s.status(S("credit_user.php"), s.with(p, {{"reason", "cleanup_reward"}})), 0);
}

TEST_F(RewardScripts, FirstVisitExperienceNeedsAFirstVisit) {
    // Code 7 is not accepted at all (-1090), while code 1000 is known but has nothing to pay yet
    // (-1091).
    EXPECT_EQ(s.status(S("earn_experience.php"), s.with(p, {{"code", "7"}})), -1090);
    EXPECT_EQ(s.status(S("earn_experience.php"), s.with(p, {{"code", "1000"}})), -1091) << "no boutique visited yet";
    ASSERT_EQ(s.status(S("get_user_boutique.php"),
                       s.with(p, {{"owner_id", "100000000001001"}, {"initial_load", "true"}})),
              0);
    EXPECT_EQ(s.status(S("earn_experience.php"), s.with(p, {{"code", "1000"}})), 0);
    EXPECT_EQ(s.balances(p)["points"], 25);
    EXPECT_EQ(s.status(S("earn_experience.php"), s.with(p, {{"code", "1000"}})), -1091) << "once per boutique";
}

TEST_F(RewardScripts, FastPassBuysPointsAndTheirLevels) {
    EXPECT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "0"}})), "-1");
    EXPECT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "abc"}})), "-1");
    // A point costs one coin: 2001 points are one more than the 2000 coins held, so the purchase
    // fails and the balance stays whole.
    EXPECT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "2001"}})), "-1032");
    EXPECT_EQ(s.coins(p), 2000);
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "2000"}})), "0");
    json b = s.balances(p);
    EXPECT_EQ(b["points"], 2000);
    EXPECT_EQ(b["level"], 2);
    // The purchase takes all 2000 coins, so what is left is the level rewards alone: 25 + 200 =
    // 225.
    EXPECT_EQ(b["coins"], 25 + 20 * 10) << "one level and twenty mini levels paid";
}

TEST_F(RewardScripts, LikeRewardOnce) {
    json first = s.envelope(S("show_like_button.php"), s.ident(p));
    EXPECT_EQ(first["status"], 0);
    EXPECT_EQ(first["data"]["reward"], 10);
    EXPECT_EQ(s.status(S("show_like_button.php"), s.ident(p)), -1091);
    // One reward of 10 on top of 2000; the second call added nothing.
    EXPECT_EQ(s.coins(p), 2010);
    EXPECT_EQ(s.userData(p)["like_button_shown"], 1);
}

TEST_F(RewardScripts, TrackedEventsAreCountedAndDailyOnesResetAtMidnight) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(s.body(S("track.php"), s.with(p, {{"event", "visit"}, {"target", "paris"}})), "0");
    ASSERT_EQ(s.body(S("track.php"), s.with(p, {{"event", "request_free_item"}})), "0");
    EXPECT_EQ(s.body(S("track.php"), s.with(p, {{"event", "<script>"}})), "-1");
    EXPECT_EQ(s.body(S("track.php"), s.with(p, {{"target", "x"}})), "-1");
    // User data is fetched again on every call, so a count taken after the clock moves shows the
    // new day. An event that is missing gives -1, which keeps it apart from one listed with a
    // count of 0.
    auto count = [&](const std::string& event) {
        json data = s.userData(p);
        for (const auto& t : data["tracks"])
            if (t["event"] == event) return t["count"].get<int>();
        return -1;
    };
    EXPECT_EQ(count("visit"), 3);
    EXPECT_EQ(count("request_free_item"), 1);
    s.clock.advance(kMsPerDay);
    EXPECT_EQ(count("visit"), 3);
    // The daily event stays in the list with its count back at 0, while the count of visit is
    // carried over.
    EXPECT_EQ(count("request_free_item"), 0);
}

TEST_F(RewardScripts, AlertsAndAlbumsAreKept) {
    EXPECT_EQ(s.status(S("alert.php"), s.with(p, {{"message", "user look not in glamduel"}, {"content", "log"}})), 0);
    EXPECT_EQ(s.status(S("alert.php"), s.with(p, {{"content", "log"}})), -1);
    EXPECT_EQ(s.status(S("alert.php"), s.with(p, {{"message", "long"}, {"content", std::string(100000, 'x')}})), 0)
        << "a whole trace log fits";
    EXPECT_EQ(s.status(S("save_album.php"), s.with(p, {{"album_type", "looks"}, {"album_id", "a1"}})), 0);
    EXPECT_EQ(s.status(S("save_album.php"), s.with(p, {{"album_type", "looks"}, {"album_id", "a2"}})), 0);
    EXPECT_EQ(s.status(S("save_album.php"), s.with(p, {{"album_type", "holiday"}, {"album_id", "a3"}})), -1);
    // The whole object is compared: a2 has replaced a1 under the same type, and the refused
    // holiday type left no key behind.
    EXPECT_EQ(s.userData(p)["albums"], json({{"looks", "a2"}}));
}

TEST_F(RewardScripts, AnAlertKeepsItsMultiLineTraceLog) {
    // The client sends the newest lines of its trace log, line breaks and all.
    const std::string log = "DataManager > buy_item\n\tstatus -1\r\nRunway > ready\n";
    EXPECT_EQ(s.status(S("alert.php"), s.with(p, {{"message", "No items received by enter_contest.php"}, {"content", log}})),
              0);
    // The reply carries just a status, so the newest row is read straight from the table to
    // compare the tab, the carriage return and the newlines byte for byte.
    auto kept = s.server->database().transaction(
        [](Tx& tx) { return tx.queryText("SELECT content FROM alerts ORDER BY id DESC LIMIT 1"); });
    EXPECT_EQ(kept.value_or("(none)"), log);
    // The hex escape takes in the letter b, so the content is an a followed by the single control
    // byte 0x1b.
    EXPECT_EQ(s.status(S("alert.php"), s.with(p, {{"message", "m"}, {"content", std::string("a\x01b")}})), -1)
        << "other control characters are still refused";
    EXPECT_EQ(s.status(S("alert.php"), s.with(p, {{"message", "two\nlines"}, {"content", "log"}})), -1)
        << "the message itself is one line";
}

} // namespace
} // namespace svs::test
