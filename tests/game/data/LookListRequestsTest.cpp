// The look lists against a loopback server: what each request sends, which
// replies reach the runway, the error texts, lists dropped after the player
// left the runway, and lists that never come.
#include "tests/game/data/ContestFixture.h"

#include "rt/data/XmlDocument.h"

using game::Runway;

namespace {

// Puts the player on the runway before each test, because the runway lists are handed on only
// while that section is current. Tests that want a list refused, or want to show that a request
// ignores the section, change current_section themselves.
class LookLists : public gametest::ContestFixture {
protected:
    void SetUp() override {
        ContestFixture::SetUp();
        main->current_section = "runway";
        runway = Runway::getInstance();
    }
    // Waits for one more request to `script` and lets its reply be handled.
    void sent(const std::string& script, const std::function<void()>& ask) {
        // The count is taken before asking, so earlier requests to the same script cannot satisfy
        // the wait. A failed ASSERT here leaves only this helper; the calling test carries on with
        // its own checks.
        std::size_t n = countOf(script);
        ask();
        ASSERT_TRUE(waitFor([&] { return countOf(script) == n + 1; }));
        settle();
    }
    // The same runway serves every case of a test, so the loops set the fields they check again
    // before each request.
    std::shared_ptr<Runway> runway;
};

// TOTAL agrees with the two children, and ID 9 stands before 8, so finding "9" at index 0 shows
// that the looks were not sorted by ascending ID.
const char* kTwoLooks = R"(<looks TOTAL="2"><AVATAR ID="9" UID="a"/><AVATAR ID="8" UID="b"/></looks>)";

TEST_F(LookLists, EachListGoesToItsSetterWithTheFieldsItNeeds) {
    // Each entry of fields must be sent with exactly that value, and no name in absent may be sent
    // at all.
    struct Case {
        const char* what;
        const char* script;
        int mode;
        std::function<void(game::DataManager&, const std::shared_ptr<Runway>&)> ask;
        std::vector<std::pair<std::string, std::string>> fields;
        std::vector<std::string> absent;
    };
    // My looks and A-List looks share one script and differ by the friends field alone, so its
    // absence in the one case matters as much as its presence in the other.
    const std::vector<Case> cases = {
        {"all looks", "participating_avatars.php", Runway::ALL_LOOKS,
         [](auto& dm, auto& r) { dm.get_runway_avatar_xml(r); }, {{"contestid", "7"}}, {"direction", "lastViewed"}},
        {"top looks", "get_top_looks.php", Runway::TOP_LOOKS, [](auto& dm, auto& r) { dm.get_top_looks_xml(r); },
         {{"count", "50"}}, {}},
        {"my looks", "get_user_looks.php", Runway::MY_LOOKS, [](auto& dm, auto& r) { dm.get_user_looks_xml(r); },
         {{"user_id", "u1"}}, {"friends", "owner_id"}},
        {"A-List looks", "get_user_looks.php", Runway::A_LIST_LOOKS,
         [](auto& dm, auto& r) { dm.get_user_looks_xml(r, true); }, {{"friends", "true"}}, {"owner_id"}},
        {"team looks", "get_team_looks.php", Runway::TEAM_LOOKS,
         [](auto& dm, auto& r) {
             // The team request takes a callback instead of a runway, so the test passes the list
             // on itself. The captured shared pointer keeps the runway alive until the reply
             // comes.
             dm.get_team_looks_xml(3, [r](const rt::XmlDocument& l) { r->set_team_looks(l); });
         },
         {{"team_id", "3"}, {"count", "50"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.reply(xml(c.script), {200, kTwoLooks});
        runway->mode = c.mode;
        // The previous case left 2 here; without the zero, a list that never arrived would still
        // pass the check below.
        runway->total_looks = 0;
        // Shown beforehand, so finding it hidden afterwards proves that the reply took it down.
        view->show_preloader();
        sent(c.script, [&] { c.ask(*dm, runway); });
        auto r = requestsTo(c.script).back();
        for (const auto& [name, value] : c.fields) EXPECT_EQ(field(r, name), value) << name;
        for (const auto& name : c.absent) EXPECT_FALSE(hasField(r, name)) << name;
        EXPECT_TRUE(r.queryFields.count("time"));
        // No session is set in this test, and the field is still sent, holding the text "null".
        EXPECT_EQ(field(r, "session"), "null");
        EXPECT_EQ(runway->total_looks, 2);
        EXPECT_EQ(runway->looks()[0].attributeOr("ID"), "9");
        EXPECT_FALSE(view->preloaderShown());
        EXPECT_TRUE(opened.empty());
    }
}

// Another player's looks name that player in a field of their own: the
// caller's credential only ever goes with the caller's own user_id.
TEST_F(LookLists, AnAListersLooksAreAskedForAsTheCaller) {
    dm->setSession("token-of-u1");
    // From this same script "-2" is an error for get_user_looks_xml, but here it must come through
    // as an empty list.
    server.reply(xml("get_user_looks.php"), {200, "-2"});
    // Stays unset until the callback runs, which tells an empty list apart from no call at all.
    std::optional<rt::XmlDocument> got;
    main->current_section = "city";
    sent("get_user_looks.php", [&] { dm->get_a_lister_looks_xml("friend5", [&](const rt::XmlDocument& l) { got = l; }); });
    auto r = requestsTo("get_user_looks.php").back();
    EXPECT_EQ(field(r, "user_id"), "u1");
    EXPECT_EQ(field(r, "owner_id"), "friend5");
    EXPECT_EQ(field(r, "session"), "token-of-u1");
    ASSERT_TRUE(got) << "handed on whatever the section; \"-2\" is a list without looks";
    EXPECT_EQ(got->root().childCount(), 0u);

    server.reply(xml("get_user_looks.php"), {200, "-1"});
    got.reset();
    sent("get_user_looks.php", [&] { dm->get_a_lister_looks_xml("friend5", [&](const rt::XmlDocument& l) { got = l; }); });
    EXPECT_FALSE(got);
    // The alerts are not cleared between the two requests, so the single entry also shows that
    // "-2" raised none. The section is still "city": this alert does not depend on the runway.
    EXPECT_EQ(alerts, std::vector<std::string>{"get_a_lister_looks_xml > general error"});
}

TEST_F(LookLists, TheErrorTextsShowTheirAlertsOnlyOnTheRunway) {
    struct Case {
        const char* script;
        const char* body;
        std::function<void()> ask;
        const char* alert;
    };
    // The team cases pass an empty callback. Calling it would throw, so an error text has to end
    // before the list is handed on.
    const std::vector<Case> cases = {
        {"participating_avatars.php", "-1", [&] { dm->get_runway_avatar_xml(runway); }, "get_top_looks > general error"},
        {"participating_avatars.php", "-2", [&] { dm->get_runway_avatar_xml(runway); },
         "get_top_looks > failed to query for top 50 looks"},
        {"get_top_looks.php", "-2", [&] { dm->get_top_looks_xml(runway); },
         "get_top_looks > failed to query for top 50 looks"},
        {"get_user_looks.php", "-1", [&] { dm->get_user_looks_xml(runway); }, "get_user_looks > general error"},
        {"get_user_looks.php", "-2", [&] { dm->get_user_looks_xml(runway, true); },
         "get_user_looks > failed to look up friends"},
        {"get_team_looks.php", "-1", [&] { dm->get_team_looks_xml(3, {}); }, "get_team_looks > general error"},
        {"get_team_looks.php", "-2", [&] { dm->get_team_looks_xml(3, {}); },
         "get_team_looks > failed to query for top 50 team looks"},
    };
    runway->mode = Runway::ALL_LOOKS;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.body);
        server.reply(xml(c.script), {200, c.body});
        // Each error is played twice: on the runway it gives one alert and hides the preloader,
        // elsewhere it gives no alert and leaves the preloader up.
        for (const char* section : {"runway", "city"}) {
            main->current_section = section;
            alerts.clear();
            // Neither zero nor the size of a list used here, so a runway that was cleared or
            // refilled by the error would show.
            runway->total_looks = 5;
            view->show_preloader();
            sent(c.script, c.ask);
            bool onRunway = std::string(section) == "runway";
            EXPECT_EQ(alerts, onRunway ? std::vector<std::string>{c.alert} : std::vector<std::string>{}) << section;
            EXPECT_EQ(view->preloaderShown(), !onRunway) << section;
            EXPECT_EQ(runway->total_looks, 5) << "nothing is passed on";
        }
    }
}

TEST_F(LookLists, AListThatArrivesAfterTheRunwayWasLeftIsDropped) {
    // The reply is held back for 150 ms, which leaves time to change the section between the
    // request's arrival and its answer.
    server.reply(xml("get_top_looks.php"), {200, kTwoLooks, "text/plain", 150});
    runway->mode = Runway::TOP_LOOKS;
    dm->get_top_looks_xml(runway);
    // sent() would not do here, since it also lets the reply be handled before the player has
    // left.
    ASSERT_TRUE(waitFor([&] { return countOf("get_top_looks.php") == 1; }));
    main->current_section = "city";
    // Must outlast the 150 ms delay, or the check would pass before the list had come.
    settle(400);
    EXPECT_EQ(runway->total_looks, 0);
}

TEST_F(LookLists, ALookShopsCatalogReachesItOnlyInTheBoutique) {
    server.reply(xml("boutique_looks.php"), {200, "<LOOKS><LOOK ID=\"1\"/></LOOKS>"});
    // Counts over both sections: two replies arrive, and just one may reach the callback.
    int got = 0;
    for (const char* section : {"boutique", "city"}) {
        main->current_section = section;
        sent("boutique_looks.php", [&] { dm->get_looks_xml("12", [&](const rt::XmlDocument&) { ++got; }); });
    }
    EXPECT_EQ(got, 1);
    auto r = requestsTo("boutique_looks.php").at(0);
    // The whole query is compared, so the order of the two fields counts and an added one, such as
    // time, would fail.
    EXPECT_EQ(r.query, "user_id=u1&boutique_id=12");
}

TEST_F(LookLists, AChunkThatNeverComesLetsTheNextOneBeAskedFor) {
    runway->mode = Runway::ALL_LOOKS;
    struct Case {
        const char* what;
        svtest::CannedReply reply;
    };
    // None of the three replies yields a list, yet each must clear loading_chunk, or the runway
    // would go on waiting for this chunk.
    for (const Case& c : {Case{"an I/O error", {500, "down"}}, Case{"broken markup", {200, "<looks><AVATAR"}},
                          Case{"an error text", {200, "-1"}}}) {
        SCOPED_TRACE(c.what);
        server.reply(xml("participating_avatars.php"), c.reply);
        runway->loading_chunk = true;
        view->show_preloader();
        // The two optional arguments become direction and lastViewed, the fields that a plain
        // request leaves out.
        sent("participating_avatars.php", [&] { dm->get_runway_avatar_xml(runway, std::string("forward"), 9); });
        EXPECT_FALSE(runway->loading_chunk);
        EXPECT_FALSE(view->preloaderShown());
        auto r = requestsTo("participating_avatars.php").back();
        EXPECT_EQ(field(r, "direction"), "forward");
        EXPECT_EQ(field(r, "lastViewed"), "9");
    }
}

TEST_F(LookLists, TheContestantBarDataGoToTheirCallbacks) {
    struct Case {
        svtest::CannedReply reply;
        int success, fail;
    };
    // Status 0 runs the first callback and -1 the second, while a body that is no JSON runs
    // neither.
    for (const Case& c : {Case{envelope("0", R"({"a_list":[]})"), 1, 0}, Case{envelope("-1"), 0, 1},
                          Case{{200, "nonsense"}, 0, 0}}) {
        server.reply(json("get_runway_contestant_bar_data.php"), c.reply);
        int success = 0, fail = 0;
        main->current_section = "city";
        sent("get_runway_contestant_bar_data.php", [&] {
            // Adds 1 only if a_list arrived as an array, so a call with the wrong data still fails
            // the count.
            dm->get_runway_contestant_bar_data([&](const rt::JsonValue& d) { success += d["a_list"].isArray(); },
                                               [&] { ++fail; });
        });
        EXPECT_EQ(success, c.success) << c.reply.body;
        EXPECT_EQ(fail, c.fail) << c.reply.body;
    }
}

} // namespace
