#include "rt/device/SocialNetwork.h"

#include "rt/core/Loop.h"
#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"
#include "rt/fs/Files.h"
#include "tests/runtime/store/ScratchDir.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

using rt::SocialStatus;

// sn is built from settings and journal, so it must stay declared after them: members are
// initialised in declaration order. The tests hold the same shared objects, so they can change a
// setting after sn exists and see it take effect.
class SocialNetworkTest : public svtest::ManualLoopTest {
protected:
    svtest::ScratchDir dir;
    std::shared_ptr<rt::DeviceSettings> settings = std::make_shared<rt::DeviceSettings>();
    std::shared_ptr<rt::DeviceJournal> journal = std::make_shared<rt::DeviceJournal>();
    rt::SocialNetwork sn{settings, journal};

    void SetUp() override {
        // A token fixed in the settings comes before the other sources, so the tests of the
        // environment and of per-player tokens erase it first.
        settings->set("social.accessToken", "s3cret-token-value");
        ASSERT_TRUE(rt::Files::write(dir / "graph.json", R"({
            "me": {"id": "10150000000000001", "name": "Ann Example", "first_name": "Ann"},
            "me/friends": {"data": [{"id": "2", "name": "Bo"}, {"id": "3", "name": "Cy"}]}
        })"));
        settings->set("social.graphFile", (dir / "graph.json").string());
        sn.init("123456", "v2.5");
    }
    // With no delay set the answer is due at once but still needs advance(0) to be delivered. A
    // failed ASSERT here ends only this helper, and the calling test goes on.
    void logIn() {
        sn.logInWithReadPermissions({"public_profile"}, nullptr);
        loop.advance(0);
        ASSERT_TRUE(sn.isLoggedIn());
    }
};

TEST_F(SocialNetworkTest, LoginAnswersBySettingAndLater) {
    struct Case {
        const char* setting;
        SocialStatus want;
        bool loggedIn;
    } cases[] = {
        {"success", SocialStatus::Success, true},
        {"cancel", SocialStatus::Cancel, false},
        {"error", SocialStatus::Error, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // Ends the login left by the round before; without this the check for not being logged in
        // would fail after the success case.
        sn.logOut();
        settings->set("social.loginResult", c.setting);
        settings->set("social.loginDelayMs", "250");
        std::vector<rt::LoginResult> got;
        sn.logInWithReadPermissions({"public_profile", "user_friends"}, [&](const rt::LoginResult& r) { got.push_back(r); });
        // One millisecond short of the 250 set above, so nothing may have arrived; the next single
        // step makes it due.
        loop.advance(249);
        EXPECT_TRUE(got.empty());
        EXPECT_FALSE(sn.isLoggedIn());
        loop.advance(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].status, c.want);
        EXPECT_EQ(got[0].status == SocialStatus::Error, !got[0].message.empty());
        EXPECT_EQ(sn.isLoggedIn(), c.loggedIn);
        EXPECT_EQ(sn.accessToken(), c.loggedIn ? "s3cret-token-value" : "");
    }
    sn.logOut();
    EXPECT_EQ(sn.accessToken(), "");
    EXPECT_TRUE(journal->contains("social init app=123456 version=v2.5"));
    EXPECT_TRUE(journal->contains("social login public_profile,user_friends"));
    EXPECT_TRUE(journal->contains("social login -> success token=(redacted)"));
    EXPECT_FALSE(journal->contains("s3cret"));
}

TEST_F(SocialNetworkTest, TheTokenComesFromTheSharedSettingThenTheEnvironment) {
    const char* old = std::getenv("STYLVANE_SOCIAL_TOKEN");
    // Copied at once, since a later setenv or unsetenv may make the pointer from getenv invalid.
    std::string saved = old ? old : "";
    ::unsetenv("STYLVANE_SOCIAL_SECRET");
    settings->erase("social.accessToken");
    ::setenv("STYLVANE_SOCIAL_TOKEN", "from-env", 1);
    logIn();
    EXPECT_EQ(sn.accessToken(), "from-env");
    sn.logOut();
    ::unsetenv("STYLVANE_SOCIAL_TOKEN");
    // No token built in: with none configured the login is an error, not a success without a token.
    sn.logInWithReadPermissions({"public_profile"}, nullptr);
    loop.advance(0);
    EXPECT_FALSE(sn.isLoggedIn());
    EXPECT_EQ(sn.accessToken(), "");
    EXPECT_TRUE(journal->contains("no access token is configured"));
    if (old) ::setenv("STYLVANE_SOCIAL_TOKEN", saved.c_str(), 1);
    EXPECT_FALSE(journal->contains("from-env"));
}

// Without a fixed token, the stand-in issues each player a token of its
// own from the settings secret and the graph's "me" id, the way the local
// game server checks it.
TEST_F(SocialNetworkTest, EachPlayerGetsATokenOfItsOwnFromTheSettingsSecret) {
    const char* oldToken = std::getenv("STYLVANE_SOCIAL_TOKEN");
    const char* oldSecret = std::getenv("STYLVANE_SOCIAL_SECRET");
    std::string savedToken = oldToken ? oldToken : "", savedSecret = oldSecret ? oldSecret : "";
    ::unsetenv("STYLVANE_SOCIAL_TOKEN");
    ::unsetenv("STYLVANE_SOCIAL_SECRET");
    settings->erase("social.accessToken");
    settings->set("social.tokenSecret", "local-secret");
    // A fixed expected value pins the token itself; the table below calls tokenFor for its
    // expectations and would not notice a change in how it is made.
    EXPECT_EQ(rt::SocialNetwork::tokenFor("local-secret", "100000000001001"),
              "7eeaedc7da5238c28d3f0d9eee9c213ccb946d54a793de1120132a64e2da475e");
    struct Case {
        const char* me;
        std::string token; // "" for a refused login
    } cases[] = {
        {R"({"id": "100000000001001", "name": "Ann"})", rt::SocialNetwork::tokenFor("local-secret", "100000000001001")},
        {R"({"id": 100000000001002})", rt::SocialNetwork::tokenFor("local-secret", "100000000001002")},
        {R"({"name": "nobody"})", ""},
    };
    EXPECT_NE(cases[0].token, cases[1].token);
    // The id may be text or a JSON number and gives a token either way; with no id the login is
    // refused. Each round rewrites the graph file, so the login has to use the new contents rather
    // than what an earlier one read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.me);
        sn.logOut();
        ASSERT_TRUE(rt::Files::write(dir / "graph.json", std::string(R"({"me": )") + c.me + "}"));
        sn.logInWithReadPermissions({"public_profile"}, nullptr);
        loop.advance(0);
        EXPECT_EQ(sn.isLoggedIn(), !c.token.empty());
        EXPECT_EQ(sn.accessToken(), c.token);
    }
    EXPECT_FALSE(journal->contains(cases[0].token));
    ::setenv("STYLVANE_SOCIAL_SECRET", "env-secret", 1);
    // With the settings secret gone, the one from the environment is used; the token must match
    // that secret and the new id "5".
    settings->erase("social.tokenSecret");
    ASSERT_TRUE(rt::Files::write(dir / "graph.json", R"({"me": {"id": "5"}})"));
    logIn();
    EXPECT_EQ(sn.accessToken(), rt::SocialNetwork::tokenFor("env-secret", "5"));
    ::unsetenv("STYLVANE_SOCIAL_SECRET");
    if (oldToken) ::setenv("STYLVANE_SOCIAL_TOKEN", savedToken.c_str(), 1);
    if (oldSecret) ::setenv("STYLVANE_SOCIAL_SECRET", savedSecret.c_str(), 1);
}

TEST_F(SocialNetworkTest, GraphRequestsAreAnsweredFromTheProfileFile) {
    logIn();
    std::vector<rt::GraphResponse> got;
    sn.graph("me?fields=id,name,first_name", [&](const rt::GraphResponse& r) { got.push_back(r); });
    // The leading slash and version are cut off, so this looks up the key "me/friends"; in the
    // request above the query is cut off, leaving "me".
    sn.graph("/v2.5/me/friends", [&](const rt::GraphResponse& r) { got.push_back(r); });
    EXPECT_TRUE(got.empty());
    loop.advance(0);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_TRUE(got[0].ok);
    auto me = nlohmann::json::parse(got[0].json);
    EXPECT_EQ(me["id"], "10150000000000001");   // ids stay text
    EXPECT_EQ(me["first_name"], "Ann");
    ASSERT_TRUE(got[1].ok);
    EXPECT_EQ(got[1].path, "me/friends");
    EXPECT_EQ(nlohmann::json::parse(got[1].json)["data"].size(), 2u);
}

TEST_F(SocialNetworkTest, GraphErrorsReachTheCallerAsAnErrorPayload) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::string path;
        std::string type;
        std::string message;
    } cases[] = {
        {"forced for one path", [&] {
             settings->set("social.graphError.me", "OAuthException");
             settings->set("social.graphErrorMessage", "Error validating access token: Session has expired");
         }, "/me", "OAuthException", "Error validating access token: Session has expired"},
        {"not logged in", [&] { sn.logOut(); }, "me", "OAuthException", "An active access token must be used"},
        {"unknown path", [] {}, "me/albums", "GraphMethodException", "Unsupported get request: me/albums"},
        {"bad data file", [&] { ASSERT_TRUE(rt::Files::write(dir / "graph.json", "{not json")); }, "me",
         "GraphMethodException", "local graph data is not a JSON object"},
    };
    // Order matters here: the last case ruins graph.json, and nothing in the loop writes the good
    // file back. logIn runs in each round because the second case logs out, and it comes before
    // setup so that setup has the last word.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logIn();
        c.setup();
        std::optional<rt::GraphResponse> got;
        sn.graph(c.path, [&](const rt::GraphResponse& r) { got = r; });
        loop.advance(0);
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->ok);
        EXPECT_EQ(got->errorType, c.type);
        EXPECT_EQ(got->errorMessage, c.message);
        auto payload = nlohmann::json::parse(got->json);
        EXPECT_EQ(payload["error"]["type"], c.type);
        EXPECT_EQ(payload["error"]["message"], c.message);
        // Otherwise the forced error would also answer the later cases that ask for "me". The
        // forced message stays set, but those cases still get their own messages, so it applies to
        // forced errors alone.
        settings->erase("social.graphError.me");
    }
    EXPECT_TRUE(journal->contains("social graph me -> error OAuthException"));
}

TEST_F(SocialNetworkTest, RepliesMayComeLateAndOutOfOrder) {
    logIn();
    settings->set("social.graphDelayMs", "100");
    // The delay for one path replaces the general one: "me" is due at 300 ms and "me/friends" at
    // 100, so the second request is answered first.
    settings->set("social.graphDelayMs.me", "300");
    std::vector<std::string> order;
    sn.graph("me", [&](const rt::GraphResponse& r) { order.push_back(r.path); });
    sn.graph("me/friends", [&](const rt::GraphResponse& r) { order.push_back(r.path); });
    loop.advance(100);
    EXPECT_EQ(order, std::vector<std::string>{"me/friends"});
    sn.logOut();   // the reply sees the state of the moment it arrives
    // 100 plus 200 reaches the 300 ms of "me"; logging out did not cancel the pending reply.
    loop.advance(200);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[1], "me");
}

TEST_F(SocialNetworkTest, AnswersForAGoneStandInAreDropped) {
    int calls = 0;
    {
        // Goes away at the end of the block with a login and a graph reply still pending on the
        // loop. Answering them later would mean working on a destroyed object, so they must be
        // dropped.
        rt::SocialNetwork gone(settings, journal);
        gone.init("1", "v2.5");
        gone.logInWithReadPermissions({}, [&](const rt::LoginResult&) { ++calls; });
        gone.graph("me", [&](const rt::GraphResponse&) { ++calls; });
    }
    loop.advance(10);
    EXPECT_EQ(calls, 0);
}

TEST_F(SocialNetworkTest, ShareAndInviteDialogsAnswerBySetting) {
    settings->set("social.shareResult", "cancel");
    settings->set("social.inviteResult", "error");
    std::vector<SocialStatus> got;
    sn.shareLink({"Ann  reached Level 5", "https://apps.example/stylvane", "https://pics.example/l.png", "Up  she goes"},
                 [&](const rt::DialogResult& r) { got.push_back(r.status); });
    sn.appInvite("https://apps.example/link", "Come  and play", [&](const rt::DialogResult& r) { got.push_back(r.status); });
    EXPECT_TRUE(got.empty());
    loop.advance(0);
    EXPECT_EQ(got, (std::vector<SocialStatus>{SocialStatus::Cancel, SocialStatus::Error}));
    // Journalled in full, blanks and all.
    EXPECT_TRUE(journal->contains("social share title=Ann  reached Level 5 url=https://apps.example/stylvane "
                                  "image=https://pics.example/l.png description=Up  she goes"));
    EXPECT_TRUE(journal->contains("social invite link=https://apps.example/link message=Come  and play"));
}

TEST(SocialNetworkPaths, Normalised) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"me", "me"},           {"/me", "me"},           {"/v2.5/me/friends", "me/friends"},
                 {"me?fields=id", "me"}, {"//me/friends/", "me/friends"}, {"/v2.5", ""},
                 {"video/1", "video/1"}};
    // A leading version segment is cut, so "/v2.5" leaves nothing, while "video/1" stays whole
    // although it too starts with "v". Slashes at both ends and the query go as well.
    for (const auto& c : cases) EXPECT_EQ(rt::SocialNetwork::normalisePath(c.in), c.out) << c.in;
}

} // namespace
