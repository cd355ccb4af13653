/*
 * Drives a DataManager against a loopback HTTP server and checks what it posts, which replies it
 * accepts, and what then reaches the startup data, the team list and the trace. A test sets a
 * canned reply, calls the client, waits until the server has counted the request and then waits
 * for the effect or rules it out, because a request arrives before its reply is handled. Delayed
 * replies fix the order of events where two requests or a replaced client compete. The startup
 * data, the trace and the current client are shared through static access, so loops over several
 * cases reset what they compare.
 */
#include "game/data/DataManager.h"

#include "tests/game/common/GameFixture.h"
#include "game/data/SignUpProfile.h"
#include "game/data/StartupData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/util/Tracer.h"

using game::Constants;
using game::DataManager;
using game::StartupData;
using game::Tracer;

namespace {

// Gives each test a fresh client with a known user id and no session or secret, which is the state
// of a guest.
class DataManagerTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Constants::createMainConstants("/", false);
        main = game::Main::getInstance();
        dm = DataManager::create(main);
        // A static member, so clients that a test creates later use the same id. Its 23 digits do
        // not fit in 64 bits, so it must stay text all the way to the server.
        DataManager::user_id = "50973450000000000000123";
    }
    // Searches the whole trace, including lines from earlier steps; a loop has to reset the Tracer
    // for a match to belong to the current case.
    bool traced(const std::string& text) const { return Tracer::getOutput().find(text) != std::string::npos; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server.port()); }

    std::shared_ptr<game::Main> main;
    // A second owner beside the one inside DataManager: the client lives on until both have let
    // go.
    std::shared_ptr<DataManager> dm;
};

TEST_F(DataManagerTest, IdentityFieldsOfAGuestThenOfALoggedInPlayer) {
    server.reply(json("load_user_data.php"), {200, R"({"status":0,"data":{"userData":{"id":5}}})"});
    dm->get_user_data_FirstTime();
    ASSERT_TRUE(waitFor([&] { return countOf("load_user_data.php") == 1; }));
    auto r = requestsTo("load_user_data.php")[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/testing/json/load_user_data.php");
    // The cache-breaker is the wall time in milliseconds.
    EXPECT_EQ(r.query, "time=1767604023045");
    // rfind with position 0 tests for a prefix, so a charset after the type does no harm.
    EXPECT_EQ(r.header("content-type").rfind("application/x-www-form-urlencoded", 0), 0u);
    EXPECT_EQ(field(r, "user_id"), "50973450000000000000123");
    // A missing secret and a missing session are sent as the text null, so the form has the same
    // three fields for a guest and a logged-in player.
    EXPECT_EQ(field(r, "client_key"), "null");
    EXPECT_EQ(field(r, "session"), "null");
    EXPECT_EQ(r.form.size(), 3u);
    EXPECT_TRUE(dm->idleTimeoutSet());

    // The slash and the plus are there on purpose: an unescaped plus would be decoded as a space
    // in a form.
    dm->setSession(std::string("tok-abc/+1"));
    dm->get_user_data_FirstTime();
    ASSERT_TRUE(waitFor([&] { return countOf("load_user_data.php") == 2; }));
    EXPECT_EQ(field(requestsTo("load_user_data.php")[1], "session"), "tok-abc/+1");
    // Request lines in the trace leave the token out.
    EXPECT_FALSE(traced("tok-abc"));
}

// One reply to the first request, with the state it must leave behind.
struct StartupCase {
    const char* name;
    svtest::CannedReply reply;
    bool loaded;
    // Stays 0, the value after a reset, when nothing may be loaded.
    std::int64_t uid;
    bool userDataCalled;
    // Text the trace must contain; an empty one means the trace is not checked.
    const char* traceText;
};

TEST_F(DataManagerTest, EachReplyOfTheStartupDataRequest) {
    svtest::CannedReply cut{200, std::string(400, 'x')};
    // The body is announced as 400 bytes but breaks off on the way, which must end as an I/O error
    // and not as a short reply.
    cut.cutHalfway = true;
    // Status and id may each come as a number or as text. In the last case the length is given by
    // hand because a plain literal would end at the NUL: 41 bytes of JSON, the NUL and 4 more
    // bytes make 46.
    const StartupCase cases[] = {
        {"success", {200, R"({"status":0,"data":{"userData":{"id":"77","name":"Ann"}}})"}, true, 77, true, ""},
        {"success as text", {200, R"({"status":"0","data":{"userData":{"id":12}}})"}, true, 12, true, ""},
        // A refused first request does not open the game: the login choice comes back.
        {"failure status", {200, R"({"status":-1030,"message":"no such user"})"}, false, 0, false,
         "status -1030 E_NO_SUCH_USER : no such user"},
        {"undecodable", {200, "<html>oops</html>"}, false, 0, false, "undecodable reply"},
        {"empty body", {200, ""}, false, 0, false, "undecodable reply"},
        {"not found", {404, "missing"}, false, 0, false, "status 404"},
        {"server error", {500, "-1"}, false, 0, false, "status 500"},
        {"cut short", cut, false, 0, false, "ioErrorHandler : load_user_data.php"},
        // A success without the player's record is a failed load too, not a new player with id 0.
        {"no data", {200, R"({"status":0,"data":null})"}, false, 0, false, "hold no player"},
        {"no data member", {200, R"({"status":0})"}, false, 0, false, "hold no player"},
        {"userData a list", {200, R"({"status":0,"data":{"userData":[]}})"}, false, 0, false, "hold no player"},
        {"userData a text", {200, R"({"status":0,"data":{"userData":"7"}})"}, false, 0, false, "hold no player"},
        {"trailing bytes after a NUL", {200, std::string("{\"status\":0,\"data\":{\"userData\":{\"id\":4}}}\0junk", 46)},
         false, 0, false, "undecodable reply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Startup data, the flag on main and the trace outlive a pass; without these resets a
        // success would make the failures after it look loaded.
        StartupData::getInstance().resetForTests();
        main->bGetUserDataCalled = false;
        Tracer::resetForTests();
        server.reply(json("load_user_data.php"), c.reply);
        std::size_t before = countOf("load_user_data.php");
        dm->get_user_data_FirstTime();
        ASSERT_TRUE(waitFor([&] { return countOf("load_user_data.php") == before + 1; }));
        // A success can be waited for directly. A failure is first seen in the trace, and the
        // short pause after it gives a wrong load time to show up.
        if (c.loaded) {
            ASSERT_TRUE(waitFor([] { return StartupData::getInstance().bUserDataLoaded; }));
        } else {
            ASSERT_TRUE(waitFor([&] { return traced(c.traceText); })) << Tracer::getOutput();
            settle(50);
        }
        EXPECT_EQ(StartupData::getInstance().bUserDataLoaded, c.loaded);
        EXPECT_EQ(StartupData::getInstance().uid, c.uid);
        EXPECT_EQ(main->bGetUserDataCalled, c.userDataCalled);
        // The first character is the terminating zero when the text is empty, so success cases
        // skip this.
        if (*c.traceText) { EXPECT_TRUE(traced(c.traceText)) << Tracer::getOutput(); }
        // The pass ends only when no request is open, so a late reply cannot fall into the next
        // one.
        ASSERT_TRUE(waitFor([&] { return dm->inFlight() == 0; }));
    }
}

// A later login road makes a client of its own: whatever reaches the one it
// replaced (or the one a failed road let go) is dropped.
TEST_F(DataManagerTest, TheStartupDataOfAReplacedClientAreDropped) {
    svtest::CannedReply slow{200, R"({"status":0,"data":{"userData":{"id":5}}})"};
    // 200 ms leaves time to replace the client before the reply arrives, and the 400 ms pauses
    // below outlast it.
    slow.delayMs = 200;
    server.reply(json("load_user_data.php"), slow);
    dm->get_user_data_FirstTime();
    ASSERT_TRUE(waitFor([&] { return countOf("load_user_data.php") == 1; }));
    // The old client is still held by the fixture, so it is alive when its reply comes. The data
    // must be dropped because it is no longer the current one, not because it is gone.
    auto next = DataManager::create(main);
    settle(400);
    EXPECT_FALSE(StartupData::getInstance().bUserDataLoaded);
    EXPECT_EQ(StartupData::getInstance().uid, 0);
    EXPECT_TRUE(traced("load_user_data.php")) << "the reply did arrive";

    server.reply(json("load_user_data.php"), slow);
    next->get_user_data_FirstTime();
    ASSERT_TRUE(waitFor([&] { return countOf("load_user_data.php") == 2; }));
    // Leaves no current client at all, while next still keeps the object alive; its reply must be
    // dropped as well.
    DataManager::release();
    settle(400);
    EXPECT_FALSE(StartupData::getInstance().bUserDataLoaded);
    EXPECT_EQ(DataManager::getInstance(), nullptr);
}

// The shell's later request processes the player's data only while the first
// request has not succeeded; the first-screen check runs after every success.
TEST_F(DataManagerTest, TheLaterRequestForThePlayersDataAfterAFirstSuccess) {
    server.reply(json("load_user_data.php"), {200, R"({"status":0,"data":{"userData":{"id":5,"name":"Ann"}}})"});
    dm->get_user_data_FirstTime();
    ASSERT_TRUE(waitFor([] { return StartupData::getInstance().bUserDataLoaded; }));
    // This flag records that a first request succeeded, and the later request decides by it.
    ASSERT_TRUE(main->bGetUserDataCalled);
    // Cleared by hand so that processing the later reply would show by setting it again.
    StartupData::getInstance().bUserDataLoaded = false;
    server.reply(json("load_user_data.php"), {200, R"({"status":0,"data":{"userData":{"id":9,"name":"Bea"}}})"});
    int checks = 0;
    // The callback is the first-screen check, counted here instead of run.
    dm->get_user_data([&] { ++checks; });
    ASSERT_TRUE(waitFor([&] { return checks == 1; }));
    EXPECT_EQ(StartupData::getInstance().uid, 5) << "not processed again";
    EXPECT_FALSE(StartupData::getInstance().bUserDataLoaded);
    EXPECT_EQ(countOf("load_user_data.php"), 2u);

    // Puts main back to the state before a first success, and the same reply with id 9 is now
    // processed.
    main->bGetUserDataCalled = false;
    dm->get_user_data([&] { ++checks; });
    ASSERT_TRUE(waitFor([&] { return checks == 2; }));
    EXPECT_EQ(StartupData::getInstance().uid, 9) << "processed while no first request had succeeded";
    EXPECT_TRUE(StartupData::getInstance().bUserDataLoaded);

    // A failed reply runs no check.
    server.reply(json("load_user_data.php"), {200, R"({"status":-1030,"message":"no such user"})"});
    dm->get_user_data([&] { ++checks; });
    // One first request and three later ones make four; inFlight at 0 says that the refused reply
    // has been handled too.
    ASSERT_TRUE(waitFor([&] { return countOf("load_user_data.php") == 4 && dm->inFlight() == 0; }));
    settle(50);
    EXPECT_EQ(checks, 2);
}

// The reply lists the ids as 3, "1", 2, out of order and partly as text, so sorting has to go by
// the number read from them.
TEST_F(DataManagerTest, TeamListIsSortedByIdWithTheDefaultPictureFolders) {
    server.reply(json("orlenz.php"),
                 {200, R"({"icons_path":null,"list":[
                    {"id":3,"name":"C","image":"c.png","members":2,"leader":"","leader_id":"","votes":1},
                    {"id":"1","name":"A","image":"a.png","members":"4","leader":"Bea","leader_id":"900","votes":"7"},
                    {"id":2,"name":"B","image":"b.png","members":0,"leader":"","leader_id":"","votes":0}]})"});
    // Before the list has arrived the lookup gives a null pointer, the same as for an unknown id
    // later.
    EXPECT_EQ(dm->get_team_by_id(1), nullptr);
    dm->process_teams();
    // The list is an optional that gets its value once the reply is read, which also tells "not
    // loaded" from "no teams".
    ASSERT_TRUE(waitFor([&] { return dm->teams.has_value(); }));
    ASSERT_EQ(dm->teams->size(), 3u);
    EXPECT_EQ((*dm->teams)[0].id, 1);
    EXPECT_EQ((*dm->teams)[1].id, 2);
    EXPECT_EQ((*dm->teams)[2].id, 3);
    const auto* a = dm->get_team_by_id(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "A");
    // With icons_path null and no large_path in the reply, both addresses are built from the
    // default folders on the server's own base.
    EXPECT_EQ(a->icon_url, base() + "/stylvane/images/teams/icons/a.png");
    EXPECT_EQ(a->large_url, base() + "/stylvane/images/teams/large/a.png");
    // Sent as the text "4" and read as a number, like the votes below.
    EXPECT_EQ(a->members, 4);
    EXPECT_EQ(a->leader, "Bea");
    EXPECT_EQ(a->leader_id, "900");
    EXPECT_EQ(a->votes, 7);
    EXPECT_EQ(dm->get_team_by_id(9), nullptr);
    // The team list posts user_id and the guest's secret ("null" without one).
    auto r = requestsTo("orlenz.php")[0];
    // Two fields exactly, so no session goes along with this request.
    EXPECT_EQ(r.form.size(), 2u);
    EXPECT_EQ(field(r, "user_id"), "50973450000000000000123");
    EXPECT_EQ(field(r, "client_key"), "null");
}

// Separates a list that was read but is empty from one that could not be read: a reply without a
// list gives hasTeams true with a count of 0.
struct TeamCase {
    const char* name;
    svtest::CannedReply reply;
    bool hasTeams;
    std::size_t count;
    const char* icon; // of the first team
};

TEST_F(DataManagerTest, TeamListForms) {
    const TeamCase cases[] = {
        {"own folders", {200, R"({"icons_path":"https://pics.example/i/","large_path":"https://pics.example/l/",
                                 "list":[{"id":5,"image":"red.png"}]})"},
         true, 1, "https://pics.example/i/red.png"},
        {"no list", {200, R"({"icons_path":null})"}, true, 0, ""},
        {"undecodable", {200, "{nope"}, false, 0, ""},
        {"not an object", {200, "[1,2]"}, false, 0, ""},
        {"server error", {500, ""}, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, because teams from the case before would otherwise still be
        // set.
        dm = DataManager::create(main);
        server.reply(json("orlenz.php"), c.reply);
        std::size_t before = countOf("orlenz.php");
        dm->process_teams();
        // The count alone only says that the request arrived; inFlight at 0 adds that its reply is
        // done with.
        ASSERT_TRUE(waitFor([&] { return countOf("orlenz.php") == before + 1 && dm->inFlight() == 0; }));
        settle(20);
        ASSERT_EQ(dm->teams.has_value(), c.hasTeams);
        // The checks below read through the optional, which must not happen while it is empty.
        if (!c.hasTeams) continue;
        ASSERT_EQ(dm->teams->size(), c.count);
        if (c.count) { EXPECT_EQ((*dm->teams)[0].icon_url, c.icon); }
    }
}

// The player's data name a team by id, so they can be processed only once the list is there. The
// client therefore holds them back while the list is on its way.
TEST_F(DataManagerTest, StartupDataArrivingFirstWaitsForTheTeamList) {
    svtest::CannedReply teams{200, R"({"icons_path":null,"list":[{"id":4,"name":"Sparkle","image":"s.png"}]})"};
    // The list is 400 ms late and the player's data are not, so the data arrive first.
    teams.delayMs = 400;
    server.reply(json("orlenz.php"), teams);
    server.reply(json("load_user_data.php"), {200, R"({"status":0,"data":{"userData":{"id":9,"team":4}}})"});
    std::string teamSeen = "<not processed>";
    // The processor is kept by StartupData; a weak pointer stops it from keeping the client alive.
    std::weak_ptr<DataManager> weak = dm;
    StartupData::getInstance().setProcessor([&, weak](const rt::JsonValue& data) {
        auto d = weak.lock();
        // Processed too early, the lookup would find nothing and teamSeen would read "<no team>".
        const game::Team* t = d ? d->get_team_by_id(data["team"].asInt()) : nullptr;
        teamSeen = t ? t->name : "<no team>";
    });
    // Asked for before the player's data, so that a list is already under way for them to wait on.
    dm->process_teams();
    dm->get_user_data_FirstTime();
    ASSERT_TRUE(waitFor([] { return StartupData::getInstance().bUserDataLoaded; }));
    EXPECT_EQ(teamSeen, "Sparkle");
    // Proves that the data were really held, and did not find the team by lucky timing.
    EXPECT_TRUE(traced("held until the team list"));
}

// The held data wait for the end of the list request, not for its success. If only a good list
// released them, a 503 would keep the player from loading at all.
TEST_F(DataManagerTest, AFailedTeamListReleasesTheHeldStartupData) {
    svtest::CannedReply teams{503, "busy"};
    teams.delayMs = 300;
    server.reply(json("orlenz.php"), teams);
    server.reply(json("load_user_data.php"), {200, R"({"status":0,"data":{"userData":{"id":9,"team":4}}})"});
    dm->process_teams();
    dm->get_user_data_FirstTime();
    ASSERT_TRUE(waitFor([] { return StartupData::getInstance().bUserDataLoaded; }));
    // The load went on without teams, so code after it must cope with an empty optional.
    EXPECT_FALSE(dm->teams.has_value());
    EXPECT_EQ(StartupData::getInstance().uid, 9);
}

TEST_F(DataManagerTest, SignUpScriptsPostTheProfileAndThenAskForThePlayersData) {
    // Both methods have the same signature, so one loop can run them through a pointer to member.
    struct Case {
        const char* script;
        void (DataManager::*call)(const rt::FormFields&);
    };
    const Case cases[] = {{"orl_user_ios.php", &DataManager::Insert_New_User},
                          {"orl_user_fb_update.php", &DataManager::Update_New_User}};
    server.reply(json("load_user_data.php"), {200, R"({"status":0,"data":{"userData":{"id":3}}})"});
    rt::JsonValue user = *rt::JsonValue::parse(
        R"({"id":"10000000000000001","name":"Ann Lee","first_name":"Ann","email":"ann@example.com",
            "gender":"female","birthday":"01/02/1990","locale":"en_US","link":"https://social.example/ann",
            "currency":{"user_currency":"EUR"}})");
    rt::FormFields record;
    // The third value given here comes back as device_id and the second as sessionKey; the rest of
    // the record is read from the profile.
    game::SignUpProfile::fromProfile(user, "tok-social-1", "424242").addTo(record);
    // The same text as the profile's token, so it is expected twice in the form, as session and as
    // sessionKey.
    dm->setSession(std::string("tok-social-1"));
    dm->client_key = "0123456789abcdef0123456789abcdef";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Whatever the sign-up script answers, the player's data follow.
        server.reply(json(c.script), {200, "not read"});
        // Counted before the call, as each pass adds one load that follows the sign-up by itself.
        std::size_t loads = countOf("load_user_data.php");
        (dm.get()->*c.call)(record);
        ASSERT_TRUE(waitFor([&] { return countOf("load_user_data.php") == loads + 1; }));
        auto r = requestsTo(c.script).back();
        EXPECT_EQ(field(r, "user_id"), "50973450000000000000123");
        EXPECT_EQ(field(r, "session"), "tok-social-1");
        EXPECT_EQ(field(r, "client_key"), "0123456789abcdef0123456789abcdef") << "an upgrade needs the guest's secret";
        EXPECT_EQ(field(r, "name"), "Ann Lee");
        EXPECT_EQ(field(r, "first_name"), "Ann");
        EXPECT_EQ(field(r, "email"), "ann@example.com");
        EXPECT_EQ(field(r, "gender"), "female");
        EXPECT_EQ(field(r, "birthday"), "01/02/1990");
        // The locale en_US is split at the underscore into the language en and the country US.
        EXPECT_EQ(field(r, "language"), "en");
        EXPECT_EQ(field(r, "country"), "US");
        EXPECT_EQ(field(r, "profile_pic"), "https://graph.social.example/10000000000000001/picture?type=square");
        EXPECT_EQ(field(r, "url"), "https://social.example/ann");
        // The profile has no such entry, and the field is sent empty, not left out.
        EXPECT_EQ(field(r, "third_party_id"), "");
        EXPECT_EQ(field(r, "currency"), "EUR");
        EXPECT_EQ(field(r, "sessionKey"), "tok-social-1");
        EXPECT_EQ(field(r, "device_id"), "424242");
        // 13 fields from the profile plus user_id, session and client_key. A new field in either
        // place changes this sum.
        EXPECT_EQ(r.form.size(), 16u);
    }
}

TEST_F(DataManagerTest, AProfileWithoutEmailOrLocaleSendsEmptyTexts) {
    // A locale without an underscore is taken as the language alone, so the country stays empty.
    rt::JsonValue user = *rt::JsonValue::parse(R"({"id":"55","locale":"fr"})");
    auto p = game::SignUpProfile::fromProfile(user, "tok", "");
    rt::FormFields f;
    p.addTo(f);
    // The email is the exception: without one the field is left out, while other missing values
    // are added as empty texts.
    EXPECT_FALSE(f.has("email"));
    EXPECT_EQ(f.valueOr("language"), "fr");
    EXPECT_EQ(f.valueOr("country"), "");
    EXPECT_EQ(f.valueOr("name"), "");
    EXPECT_EQ(f.valueOr("device_id"), "");
    // One fewer than the 13 of a full profile, the email. The count also shows that the empty
    // fields above are present, which valueOr alone would not tell.
    EXPECT_EQ(f.size(), 12u);
}

// Neither request may carry the session, so one is set here for the count of two fields to rule
// out.
TEST_F(DataManagerTest, StatsAndHeartBeatPostTheUserIdAndTheGuestsSecretAlone) {
    server.reply(json("orl_user_update.php"), {200, "1"});
    server.reply(json("orlenz_heartbeat.php"), {200, "1"});
    dm->setSession(std::string("tok-should-not-go"));
    dm->client_key = "0123456789abcdef0123456789abcdef";
    dm->Update_User_Stats();
    // Returns an empty text at once; the request itself goes out in the background and is waited
    // for below.
    EXPECT_EQ(dm->GetHeartBeat(), "");
    ASSERT_TRUE(waitFor([&] { return countOf("orl_user_update.php") == 1 && countOf("orlenz_heartbeat.php") == 1; }));
    for (const char* script : {"orl_user_update.php", "orlenz_heartbeat.php"}) {
        auto r = requestsTo(script)[0];
        EXPECT_EQ(r.method, "POST") << script;
        EXPECT_EQ(r.form.size(), 2u) << script;
        EXPECT_EQ(field(r, "user_id"), "50973450000000000000123") << script;
        EXPECT_EQ(field(r, "client_key"), "0123456789abcdef0123456789abcdef") << script;
    }
}

TEST_F(DataManagerTest, AReplyReachingADestroyedClientIsDropped) {
    svtest::CannedReply late{200, R"({"status":0,"data":{"userData":{"id":5}}})"};
    // Long enough for the client to be destroyed between the arrival of the request and its reply.
    late.delayMs = 300;
    server.reply(json("load_user_data.php"), late);
    dm->get_user_data_FirstTime();
    ASSERT_TRUE(waitFor([&] { return countOf("load_user_data.php") == 1; }));
    // Both owners have to let go, the static one and the fixture's, or the object would live on
    // and this would be the case of a replaced client again.
    DataManager::resetForTests();
    dm.reset();
    // Twice the delay, so the reply has had its chance to arrive before the check.
    settle(600);
    EXPECT_FALSE(StartupData::getInstance().bUserDataLoaded);
}

TEST_F(DataManagerTest, TheAlertCarriesTheTraceLogWithoutTheToken) {
    const std::string token = "secret-token-9f8e7d";
    server.reply("/testing/protected/services_ipad/alert.php", {200, R"({"status":0,"data":{}})"});
    dm->setSession(token);
    // Puts the token into the log by hand, as a careless trace line would.
    Tracer::out("a line that quotes " + token);
    dm->send_alert("user look not in glamduel");
    ASSERT_TRUE(waitFor([&] { return countOf("alert.php") == 1; }));
    auto r = requestsTo("alert.php")[0];
    EXPECT_EQ(field(r, "message"), "user look not in glamduel");
    std::string content = field(r, "content");
    // Only the token is replaced; the words around it must stay readable in the report.
    EXPECT_NE(content.find("a line that quotes [redacted]"), std::string::npos) << content;
    EXPECT_EQ(content.find(token), std::string::npos);
    // The token travels only as the identity field the server checks.
    EXPECT_EQ(field(r, "session"), token);
    std::string rest;
    // Joins every field except session, so a field added to the alert later is covered by the same
    // check.
    for (auto& [name, value] : r.form)
        if (name != "session") rest += name + "=" + value + "&";
    EXPECT_EQ(rest.find(token), std::string::npos);
    // The log kept in memory must be free of the token too, not just the copy that was sent.
    EXPECT_EQ(Tracer::getOutput().find(token), std::string::npos);
}

} // namespace
