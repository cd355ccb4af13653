/*
 * Drives Main through start-up on a stage, against a loopback server with canned replies. Two
 * things move it: heartbeat answers, awaited with waitFor(), and stage frames, stepped by hand
 * with loop->stepFrames(). The path under test runs from the first connection check, through the
 * hand-over that follows StartupData's bUserDataLoaded, to the heartbeat that polls on frames
 * afterwards. Replies, settings and services must be in place before startMain(), because the
 * first check goes out from there. Main and StartupData are reached through getInstance(), so a
 * test that starts Main again resets what the earlier start left behind.
 */
#include "tests/game/main/StartScreenFixture.h"

#include "game/data/DataManager.h"
#include "game/data/StartupData.h"
#include "game/data/UserData.h"
#include "rt/display/TextField.h"
#include "game/main/ConnectionChecker.h"

using game::Main;
using game::StartupData;

namespace {

class MainTest : public gametest::StartScreenFixture {};

TEST_F(MainTest, TheStartArtHoldsEveryInstanceTheCodeAsksFor) {
    auto main = startMain();
    for (const char* path : {"mcEnterApp", "mcEnterApp.btnFB", "mcEnterApp.btnFB.btnFbLogin", "mcEnterApp.mc_Privacy",
                             "mcEnterApp.mc_Terms", "mc_BGApp", "mc_Fb_pop", "mc_Fb_pop.mc_txt",
                             "mc_Fb_pop.btnPlayguest", "mc_Fb_pop.btnFbLoginGame", "mc_Fb_pop.btnClose",
                             "mc_Fb_pop.txtMessage", "mc_NotConnected", "mc_splash", "txtLog", "txtLogpush",
                             "txtHeight", "txtWidth", "txtLog2"})
        EXPECT_NE(main->art(path), nullptr) << path;
    auto btn = main->art<rt::MovieClip>("mcEnterApp.btnFB");
    auto popup = main->art<rt::MovieClip>("mc_Fb_pop");
    auto field = main->art<rt::MovieClip>("mc_Fb_pop.mc_txt");
    // The three clips are dereferenced below, so a missing one has to end the test here rather
    // than crash it.
    ASSERT_TRUE(btn && popup && field);
    EXPECT_EQ(btn->totalFrames(), 2);
    EXPECT_EQ(popup->totalFrames(), 2);
    ASSERT_EQ(field->totalFrames(), 2);
    // The frame is selected before the text field is looked up: the input txtName is asked for on
    // frame 1, and txtName_dynamic on frame 2.
    field->gotoAndStop(1);
    auto input = field->child<rt::TextField>("txtName");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->type(), rt::TextFieldType::Input);
    // The field takes as many characters as the server takes in a name.
    EXPECT_EQ(input->maxChars(), int(game::Constants::NAME_MAX_CHARS));
    field->gotoAndStop(2);
    EXPECT_NE(field->child<rt::TextField>("txtName_dynamic"), nullptr);
    // Read last, so a warning raised while Main started or while the frames were switched would
    // count too.
    EXPECT_TRUE(art->warnings().empty());
}

TEST_F(MainTest, ConstructionShowsTheStartScreenOnly) {
    auto main = startMain();
    EXPECT_TRUE(main->art("mcEnterApp")->visible());
    EXPECT_TRUE(main->art("mc_BGApp")->visible());
    EXPECT_FALSE(main->art("mc_Fb_pop")->visible());
    // The popup is hidden and must also rest on the first of its two frames.
    EXPECT_EQ(main->art<rt::MovieClip>("mc_Fb_pop")->currentFrame(), 1);
    EXPECT_FALSE(main->art("mc_splash")->visible());
    EXPECT_FALSE(main->bannerShown());
    EXPECT_EQ(main->art<rt::MovieClip>("mcEnterApp.btnFB")->currentFrame(), 1);
    EXPECT_EQ(stage->scaleMode(), rt::StageScaleMode::ExactFit);
    // The extension starts logged out, with the settings' application ID.
    EXPECT_EQ(social->appId(), game::Constants::settings().socialAppId);
    EXPECT_EQ(social->graphVersion(), "v2.5");
    EXPECT_TRUE(journal->contains("social logout"));
}

// One push object from the fixture serves both starts. The first start, with push.supported unset,
// must leave it unregistered; the setting is then raised before a second Main starts, and
// registration must carry the settings' push application ID.
TEST_F(MainTest, PushRegistersOnlyWhereSupported) {
    startMain();
    EXPECT_FALSE(push->registered());
    game::Main::resetForTests();
    deviceSettings->set("push.supported", "true");
    auto main = startMain();
    EXPECT_TRUE(push->registered());
    EXPECT_TRUE(journal->contains("app=" + game::Constants::settings().pushAppId));
}

// One heartbeat reply and whether it must bring up the banner. The name labels a failure through
// SCOPED_TRACE.
struct CheckCase {
    const char* name;
    svtest::CannedReply reply;
    bool bannerShown;
};

// A check succeeds on a complete 200 reply with a body that is not empty; the text itself does not
// matter. So "1" and "ok" keep the banner down, while an empty 200 and a 500 carrying "1" both
// raise it.
TEST_F(MainTest, OneCheckAtConstructionSetsTheBanner) {
    // Status 200 and 100 bytes of body would pass, but the reply is cut halfway, so a client that
    // looked at the status alone would wrongly report success.
    svtest::CannedReply cut{200, std::string(100, 'x')};
    cut.cutHalfway = true;
    const CheckCase cases[] = {
        {"any text", {200, "1"}, false},
        {"other text", {200, "ok"}, false},
        {"empty body", {200, ""}, true},
        {"not found", {404, "x"}, true},
        {"server error", {500, "1"}, true},
        {"cut short", cut, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game::Main::resetForTests();
        // The reply is set before Main starts, because the start itself sends the check.
        server.reply(json("orlenz_heartbeat.php"), c.reply);
        auto main = startMain();
        // bResultReceived turns true for a failed check as well as for a good one, so this wait
        // works for the whole table.
        ASSERT_TRUE(waitFor([&] { return main->bResultReceived; }));
        EXPECT_EQ(main->bannerShown(), c.bannerShown);
        // The server keeps the requests of the earlier cases, so the last one belongs to this
        // Main.
        auto r = requestsTo("orlenz_heartbeat.php").back();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.query, "");
        EXPECT_EQ(r.body, "");
        // The highest child index means the banner is drawn above Main's other children.
        if (c.bannerShown) { EXPECT_EQ(main->getChildIndex(main->art("mc_NotConnected").get()), main->numChildren() - 1); }
    }
}

TEST_F(MainTest, StartedWithTheServerDownTheBannerShows) {
    game::Settings s;
    // The address is a valid loopback one, but the port is unused, so the connection itself fails
    // instead of an answer being judged.
    ASSERT_TRUE(s.pointAtServer("http://127.0.0.1:" + std::to_string(svtest::TestHttpServer::unusedPort())));
    game::Constants::useSettings(s);
    auto main = startMain();
    ASSERT_TRUE(waitFor([&] { return main->bResultReceived; }));
    EXPECT_TRUE(main->bannerShown());
}

TEST_F(MainTest, ACheckThatCannotStartFailsAtOnce) {
    // Without the HTTP service the check has nothing to send with. The failure must still be
    // reported as a result, and the server must see no request.
    game::Services::getInstance().http.reset();
    auto main = startMain();
    // No turn of the loop was needed: the error came inside check().
    EXPECT_TRUE(main->bResultReceived);
    EXPECT_TRUE(main->bannerShown());
    EXPECT_EQ(countOf("orlenz_heartbeat.php"), 0u);
}

TEST_F(MainTest, BeforeTheHandOverOnlyTheFirstCheckRuns) {
    server.reply(json("orlenz_heartbeat.php"), {503, "down"});
    auto main = startMain();
    ASSERT_TRUE(waitFor([&] { return main->bResultReceived; }));
    // The reply turns good after the first check has failed. A stray second check would therefore
    // show up twice, in the request count and in a banner that vanished.
    server.reply(json("orlenz_heartbeat.php"), {200, "1"});
    for (int i = 0; i < 30; ++i) {
        loop->stepFrames(1);
        settle(5);
    }
    EXPECT_EQ(countOf("orlenz_heartbeat.php"), 1u);
    // The banner stays up until a check after the hand-over succeeds.
    EXPECT_TRUE(main->bannerShown());
}

// Follows the banner through a whole outage: down at the start, hidden by a good poll, raised by a
// bad one, tapped away and raised again. The request count goes from 1, the check at the start, to
// 2 with the first poll.
TEST_F(MainTest, AfterTheHandOverTheHeartbeatPollsOneAtATimeAndMovesTheBanner) {
    server.reply(json("orlenz_heartbeat.php"), {503, "down"});
    auto main = startMain();
    ASSERT_TRUE(waitFor([&] { return main->bResultReceived; }));
    ASSERT_TRUE(main->bannerShown());

    StartupData::getInstance().uid = 4;
    StartupData::getInstance().bUserDataLoaded = true;
    loop->stepFrames(1);
    ASSERT_TRUE(main->handedOver());
    // The poll starts on the frame after the hand-over: a check started in
    // the hand-over's own frame would have reached the server by now.
    settle(200);
    EXPECT_EQ(countOf("orlenz_heartbeat.php"), 1u);

    // The 250 ms delay keeps the second check unanswered while the ten frames below run, so a poll
    // that ignored a check in flight would push the count past 2.
    svtest::CannedReply slow{200, "1"};
    slow.delayMs = 250;
    server.reply(json("orlenz_heartbeat.php"), slow);
    loop->stepFrames(1);
    ASSERT_TRUE(waitFor([&] { return countOf("orlenz_heartbeat.php") == 2; }));
    // While that one is out, frames start no other.
    for (int i = 0; i < 10; ++i) {
        loop->stepFrames(1);
        settle(5);
    }
    EXPECT_EQ(countOf("orlenz_heartbeat.php"), 2u);
    ASSERT_TRUE(waitFor([&] { return !main->bannerShown(); }));

    // The server goes away: the next failed check shows the banner again, on top.
    server.reply(json("orlenz_heartbeat.php"), {200, ""});
    // Frames are stepped inside the condition because a poll starts on a frame; waiting without
    // them would start no further check.
    ASSERT_TRUE(waitFor([&] {
        loop->stepFrames(1);
        return main->bannerShown();
    }));
    EXPECT_EQ(main->getChildIndex(main->art("mc_NotConnected").get()), main->numChildren() - 1);

    // A tap hides it; a later failed check shows it again. No check is out
    // while the tap happens: the next one starts on a frame.
    ASSERT_TRUE(waitFor([&] { return main->bResultReceived; }));
    click("mc_NotConnected");
    EXPECT_FALSE(main->bannerShown());
    ASSERT_TRUE(waitFor([&] {
        loop->stepFrames(1);
        return main->bannerShown();
    }));
}

// A player counts as new when the player id is 0 or when bNewUser was already raised before the
// hand-over. Id 27 with the flag down is the returning case, and the same id with the flag up is
// new again.
TEST_F(MainTest, HandOverOfANewAndOfAReturningPlayer) {
    // newFromRoad is the value of bNewUser before the hand-over and expectNew the value after it;
    // chain is the label of the one visit hook that must run.
    struct Case {
        std::int64_t uid;
        bool newFromRoad;
        bool expectNew;
        const char* section;
        const char* chain;
    };
    const Case cases[] = {
        {0, false, true, "city", "first"},          // no player id: new even for a found account
        {27, false, false, "my_boutique", "returning"},
        {27, true, true, "city", "first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        game::Main::resetForTests();
        // The body ends by raising bUserDataLoaded once more. A flag left up would let the next
        // Main hand over during the frames that must pass without a call.
        StartupData::getInstance().resetForTests();
        auto main = startMain();
        std::vector<std::string> calls;
        // Builds a hook that appends its label to calls, so the vector records which hooks ran and
        // in what order.
        auto note = [&calls](const char* what) { return [&calls, what](Main&) { calls.push_back(what); }; };
        main->hooks.createShell = note("shell");
        main->hooks.requestFreeItem = note("free");
        main->hooks.firstVisitChain = note("first");
        main->hooks.returningChain = note("returning");
        main->hooks.trackStartup = note("track");
        main->hooks.getStartupData = note("startup-data");
        main->hooks.startShell = note("start-shell");
        main->bNewUser = c.newFromRoad;
        // The opposite of what the hand-over must leave, with no chain plugged.
        game::UserData::getInstance()->leveling_welcome = !c.expectNew;
        bool announced = false;
        main->addEventListener(Main::HANDED_OVER, [&](rt::Event&) { announced = true; });
        // Two frames with the flag still down show that the hand-over waits for the loaded data
        // and not merely for a frame.
        loop->stepFrames(2);
        EXPECT_TRUE(calls.empty());
        StartupData::getInstance().uid = c.uid;
        StartupData::getInstance().bUserDataLoaded = true;
        loop->stepFrames(1);
        EXPECT_TRUE(announced);
        EXPECT_FALSE(StartupData::getInstance().bUserDataLoaded);
        EXPECT_EQ(main->bNewUser, c.expectNew);
        EXPECT_EQ(main->first_section, c.section);
        // Raised for a new player, lowered for a returning one.
        EXPECT_EQ(game::UserData::getInstance()->leveling_welcome, c.expectNew);
        // The whole sequence is compared: the shell is made first and started last, and just one
        // of the two visit chains runs between the free item and the tracking.
        EXPECT_EQ(calls, (std::vector<std::string>{"shell", "free", c.chain, "track", "startup-data", "start-shell"}));
        EXPECT_FALSE(main->art("mcEnterApp")->visible());
        EXPECT_EQ(game::Constants::SERVER_DECOR,
                  "http://127.0.0.1:" + std::to_string(server.port()) + "/stylvane//swf/decor/");
        // The hand-over runs once.
        StartupData::getInstance().bUserDataLoaded = true;
        loop->stepFrames(1);
        // Six is the number of labels above. A second hand-over would add more, although the flag
        // was raised again.
        EXPECT_EQ(calls.size(), 6u);
    }
}

// No hook is replaced here, unlike in the test above, so the hand-over itself has to produce the
// view and the intro section.
TEST_F(MainTest, TheHandOverMakesTheShellAndEntersTheIntro) {
    auto main = startMain();
    StartupData::getInstance().bUserDataLoaded = true;
    loop->stepFrames(1);
    EXPECT_TRUE(main->handedOver());
    ASSERT_TRUE(main->view);
    EXPECT_EQ(main->current_section, "intro");
    EXPECT_FALSE(main->art("mcEnterApp")->visible());
    EXPECT_FALSE(traced("the screen shell is not part of this build yet"));
}

TEST_F(MainTest, TheHandOverTakesTheTokenOfALoggedInPlayer) {
    auto main = startMain();
    deviceSettings->set("social.accessToken", "tok-handover-55");
    bool done = false;
    social->logInWithReadPermissions({"email"}, [&](const rt::LoginResult&) { done = true; });
    // The login answers through a callback, so the loop's clock is moved a little on each try
    // until done is set.
    ASSERT_TRUE(waitFor([&] {
        loop->advance(1);
        return done;
    }));
    // The data manager must exist before the flag is raised, since the hand-over copies the token
    // into it as well as into Main.
    main->dataManager = game::DataManager::create(main);
    StartupData::getInstance().bUserDataLoaded = true;
    loop->stepFrames(1);
    EXPECT_EQ(main->fb_Session, "tok-handover-55");
    EXPECT_EQ(main->dataManager->fb_session, std::optional<std::string>("tok-handover-55"));
}

// Main's own keepAwake() and the one of the lifecycle object are both read, so the two cannot
// drift apart unnoticed.
TEST_F(MainTest, LifecycleKeepsTheScreenAwakeWhileActive) {
    auto main = startMain();
    lifecycle->activate();
    EXPECT_TRUE(main->keepAwake());
    EXPECT_TRUE(lifecycle->keepAwake());
    lifecycle->deactivate();
    EXPECT_FALSE(main->keepAwake());
    EXPECT_FALSE(lifecycle->keepAwake());
    // Only the first invocation is logged: Main stops listening after it.
    EXPECT_EQ(lifecycle->listenerCount(rt::Lifecycle::INVOKE), 1u);
    lifecycle->invoke({"--a"});
    EXPECT_EQ(lifecycle->listenerCount(rt::Lifecycle::INVOKE), 0u);
}

// The fixture's openBrowser hook collects the addresses in opened, so no browser starts and the
// order of the clicks can be compared.
TEST_F(MainTest, LinksOpenTheWebSitesPages) {
    startMain();
    click("mcEnterApp.mc_Privacy");
    click("mcEnterApp.mc_Terms");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.stylvane.example/privacy-policy/",
                                                "https://www.stylvane.example/terms-and-conditions/"}));
}

} // namespace
