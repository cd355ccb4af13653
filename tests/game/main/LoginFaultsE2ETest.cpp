// End to end, headless, against the local server with its faults on
// demand: every way a login road can fail brings the popup back to its
// choice quickly, with a message, and the next try opens the game; names
// the server once refused now go through; a returning guest whose first
// start-up load fails keeps its account and nickname.
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"

#include "rt/core/Loop.h"
#include "game/data/StartupData.h"
#include "game/data/UserData.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/driver/Driver.h"
#include "game/main/Constants.h"
#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/main/LoginPopup.h"
#include "game/main/Main.h"
#include "game/main/PrefsFile.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#ifdef SV_SERVER_BIN

namespace {

// One run of the game in this process on the real clock, as the program runs headless.
class GameRun {
public:
    // The order matters. Old game state goes first, the loop must exist before the stage attaches
    // to it, and the launcher needs both. An empty settings path means the settings of the source
    // tree. A failed launch is recorded but does not stop the constructor, so a test asserts main
    // before it goes on.
    GameRun(const std::string& server, const std::filesystem::path& storage, const std::string& settings = "") {
        game::GameState::resetForTests();
        loop_ = std::make_unique<rt::Loop>(std::make_shared<rt::RealClock>());
        stage_ = std::make_shared<rt::Stage>();
        stage_->attachToLoop();
        game::GameLauncher::Options o;
        o.settingsFile = settings.empty() ? std::string(SV_SOURCE_DIR) + "/config/settings.json" : settings;
        o.server = server;
        o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
        o.storageFolder = storage.string();
        std::string error;
        main = game::GameLauncher::launch(o, *stage_, *loop_, error);
        EXPECT_TRUE(main) << error;
        driver_ = std::make_unique<rt::Driver>(stage_, *loop_);
    }
    // Spelled out because the default order would be wrong: main is declared first and would be
    // destroyed last, after the loop. Here driver, main and stage go while the loop still exists,
    // and the global state is reset once nothing uses it.
    ~GameRun() {
        driver_.reset();
        main.reset();
        stage_.reset();
        loop_.reset();
        game::GameState::resetForTests();
    }
    ::testing::AssertionResult step(const std::string& s) {
        auto r = driver_->run(s);
        if (r.ok) return ::testing::AssertionSuccess();
        // The trace log goes into the failure text, since a step that timed out says little about
        // which request went wrong.
        return ::testing::AssertionFailure() << s << ": " << r.message << "\n" << game::Tracer::getOutput();
    }
    // Taps the guest button and waits for the choice to come back, in real seconds.
    double failedGuestTry() {
        EXPECT_TRUE(step("click mc_Fb_pop.btnPlayguest"));
        // Timing starts once the click step has returned. The wait allows 5 seconds, more than the
        // 2 the tests permit, so a slow return is measured and reported as a number.
        auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(step("wait mc_Fb_pop.btnPlayguest 5"));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The popup is back at its choice when it is visible and stands on frame 1; a popup that
    // cannot be found counts as not there.
    bool onChoice() const {
        auto p = main->art<rt::MovieClip>("mc_Fb_pop");
        return p && p->visible() && p->currentFrame() == 1;
    }
    std::string message() const {
        auto t = main->art<rt::TextField>("mc_Fb_pop.txtMessage");
        return t ? t->text() : "<no message field>";
    }

    std::shared_ptr<game::Main> main;

private:
    std::unique_ptr<rt::Loop> loop_;
    std::shared_ptr<rt::Stage> stage_;
    std::unique_ptr<rt::Driver> driver_;
};

// Asks the server itself, not the game, who is registered under a device id. The answer has the
// form id#nickname, for example 42#Guest.
std::string readDeviceUser(const gametest::LocalServer& server, const std::string& id) {
    return server.get("/testing/json/orl_get_device_userid.php?device_id=" + id);
}

// A guest's road has two requests that can fail: the registration of the device id and the load of
// the start-up data. Each is broken by a dropped connection and by an HTTP error; the registration
// also gets an unreadable answer, and the load an error status inside a proper reply.
TEST(LoginFaultsE2E, EachFailureReturnsToTheChoiceWithinTwoSecondsAndASecondTryOpensTheGame) {
    gametest::LocalServer server(SV_SERVER_BIN, {"--enable-faults"});
    ASSERT_TRUE(server.ok()) << server.error();
    // The "@1" limits a fault to one answer, so the same script works again on the second try.
    const std::pair<const char*, const char*> faults[] = {
        {"orl_deviceid_insert.php", "close@1"},
        {"orl_deviceid_insert.php", "http:503@1"},
        {"orl_deviceid_insert.php", "garbage@1"},
        {"load_user_data.php", "close@1"},
        {"load_user_data.php", "http:503@1"},
        {"load_user_data.php", "status:-1030@1"},
    };
    for (const auto& [script, fault] : faults) {
        SCOPED_TRACE(std::string(script) + "=" + fault);
        // A new folder for each fault makes the player a first-time guest every round, while the
        // one server is shared by all rounds.
        gametest::ScratchFolder dir;
        GameRun run(server.url(), dir.path() / "stylvane");
        ASSERT_TRUE(run.main);
        // Set before the first click, so the fault is waiting when the guest road sends its
        // request.
        ASSERT_TRUE(server.setFault(script, fault));
        ASSERT_TRUE(run.step("click mcEnterApp.btnFB.btnFbLogin"));
        ASSERT_TRUE(run.step("wait mc_Fb_pop.btnPlayguest 5"));
        double seconds = run.failedGuestTry();
        EXPECT_LT(seconds, 2.0);
        EXPECT_TRUE(run.onChoice());
        EXPECT_FALSE(run.message().empty());
        EXPECT_FALSE(run.main->handedOver());
        EXPECT_FALSE(run.main->bNewUser) << "the failed road's state is gone";
        // The second try goes through: the server's fault was for one answer.
        ASSERT_TRUE(run.step("click mc_Fb_pop.btnPlayguest"));
        ASSERT_TRUE(run.step("wait HANDED_OVER 10"));
        // Read only after the hand-over. No nickname was typed, so the server must know this id as
        // "Guest".
        std::string id = game::PrefsFile(dir.path() / "stylvane").readDeviceId();
        EXPECT_EQ(readDeviceUser(server, id), id + "#Guest");
        EXPECT_GT(game::StartupData::getInstance().uid, 0);
    }
}

TEST(LoginFaultsE2E, NamesTheServerOnceRefusedGoThrough) {
    gametest::LocalServer server(SV_SERVER_BIN, {"--enable-faults"});
    ASSERT_TRUE(server.ok()) << server.error();
    gametest::ScratchFolder dir;
    // A nickname of 32 wide characters (96 bytes); the field takes no 33rd.
    std::string wide;
    // Each character takes 3 bytes, so 33 of them are 99 bytes. The field keeps 32, and the server
    // must return exactly the first 96 bytes.
    for (int i = 0; i < 33; ++i) wide += "\xE5\x90\x8D";
    {
        // The inner scope ends this run before the next one starts. Game state is shared by the
        // whole process, so two runs cannot overlap.
        GameRun run(server.url(), dir.path() / "guest");
        ASSERT_TRUE(run.main);
        ASSERT_TRUE(run.step("click mcEnterApp.btnFB.btnFbLogin"));
        ASSERT_TRUE(run.step("wait mc_Fb_pop.btnPlayguest 5"));
        ASSERT_TRUE(run.step("click mc_Fb_pop.mc_txt"));
        ASSERT_TRUE(run.step("type mc_Fb_pop.mc_txt.txtName " + wide));
        ASSERT_TRUE(run.step("click mc_Fb_pop.btnPlayguest"));
        ASSERT_TRUE(run.step("wait HANDED_OVER 10"));
        std::string id = game::PrefsFile(dir.path() / "guest").readDeviceId();
        EXPECT_EQ(readDeviceUser(server, id), id + "#" + wide.substr(0, 96));
    }
    // A social profile whose name is far over 64 bytes signs up with the
    // name cut to what the server takes.
    std::string longName;
    // 40 characters of 2 bytes make 80 bytes. The limit of 64 leaves 32 whole characters, so no
    // character is cut in half.
    for (int i = 0; i < 40; ++i) longName += "\xC3\xA9";
    // This file stands in for the social network's reply about the player, so the sign-up needs no
    // outside connection.
    auto graph = dir.path() / "graph.json";
    std::ofstream(graph) << R"({"me": {"id":"10000000000000000077","name":")" << longName
                         << R"(","first_name":")" << longName << R"(","email":"long@example.com","locale":"fr_FR"}})";
    auto settings = dir.path() / "settings.json";
    {
        std::ifstream in(std::string(SV_SOURCE_DIR) + "/config/settings.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The source tree's settings are copied with one entry added in front of a known key. The
        // inserted text ends in a comma, which keeps the JSON valid.
        auto at = text.find("\"social.tokenSecret\"");
        // Must stop the test here, because inserting at npos would throw.
        ASSERT_NE(at, std::string::npos);
        text.insert(at, "\"social.graphFile\": \"" + graph.string() + "\", ");
        std::ofstream(settings) << text;
    }
    // Its own storage folder, so the guest registered above is unknown to this run and the profile
    // signs up as a new user.
    GameRun run(server.url(), dir.path() / "social", settings.string());
    ASSERT_TRUE(run.main);
    ASSERT_TRUE(run.step("click mcEnterApp.btnFB.btnFbLogin"));
    ASSERT_TRUE(run.step("wait mc_Fb_pop.btnFbLoginGame 5"));
    ASSERT_TRUE(run.step("click mc_Fb_pop.btnFbLoginGame"));
    ASSERT_TRUE(run.step("wait HANDED_OVER 10"));
    EXPECT_TRUE(run.main->bNewUser);
    EXPECT_EQ(game::UserData::getInstance()->user_name, longName.substr(0, 64)) << "32 characters of the name";
}

TEST(LoginFaultsE2E, AReturningGuestWhoseFirstLoadFailsKeepsItsAccountAndNickname) {
    gametest::LocalServer server(SV_SERVER_BIN, {"--enable-faults"});
    ASSERT_TRUE(server.ok()) << server.error();
    gametest::ScratchFolder dir;
    auto storage = dir.path() / "stylvane";
    // Declared outside the first run's scope because the later runs are compared with these values
    // after that run is gone.
    std::int64_t account = 0;
    std::string id;
    {
        // The first run only sets the scene: it registers a guest called Zoe and notes the account
        // number and device id.
        GameRun first(server.url(), storage);
        ASSERT_TRUE(first.main);
        ASSERT_TRUE(first.step("click mcEnterApp.btnFB.btnFbLogin"));
        ASSERT_TRUE(first.step("wait mc_Fb_pop.btnPlayguest 5"));
        ASSERT_TRUE(first.step("click mc_Fb_pop.mc_txt"));
        ASSERT_TRUE(first.step("type mc_Fb_pop.mc_txt.txtName Zoe"));
        ASSERT_TRUE(first.step("click mc_Fb_pop.btnPlayguest"));
        ASSERT_TRUE(first.step("wait HANDED_OVER 10"));
        account = game::StartupData::getInstance().uid;
        id = game::PrefsFile(storage).readDeviceId();
        ASSERT_EQ(readDeviceUser(server, id), id + "#Zoe");
    }
    // Both rounds use the storage folder of the first run, so each starts as the same returning
    // guest, and the second also follows a round that failed and recovered.
    for (const char* fault : {"http:503@1", "close@1"}) {
        SCOPED_TRACE(fault);
        GameRun again(server.url(), storage);
        ASSERT_TRUE(again.main);
        // Only the start-up load is broken. The nickname is looked up separately and is already
        // there before the guest button is tapped.
        ASSERT_TRUE(server.setFault("load_user_data.php", fault));
        ASSERT_TRUE(again.step("click mcEnterApp.btnFB.btnFbLogin"));
        ASSERT_TRUE(again.step("wait mc_Fb_pop.btnPlayguest 5"));
        EXPECT_EQ(again.main->strPlayer_Name, "Zoe");
        EXPECT_LT(again.failedGuestTry(), 2.0);
        EXPECT_FALSE(again.message().empty());
        // Leaving the field untouched keeps the nickname on the retry too.
        ASSERT_TRUE(again.step("click mc_Fb_pop.mc_txt"));
        ASSERT_TRUE(again.step("click mc_Fb_pop.btnPlayguest"));
        ASSERT_TRUE(again.step("wait HANDED_OVER 10"));
        // The retry must still treat the player as a returning one. A failed load that left the
        // new-user mark set would send the guest to another first section than My Boutique.
        EXPECT_FALSE(again.main->bNewUser);
        EXPECT_EQ(again.main->first_section, game::Constants::SECTION_MY_BOUTIQUE);
        // The same account number shows that the retry found the old account and did not register
        // a second one.
        EXPECT_EQ(game::StartupData::getInstance().uid, account);
        // The server's copy counts too: a retry that sent the default name would have turned Zoe
        // into Guest.
        EXPECT_EQ(readDeviceUser(server, id), id + "#Zoe");
    }
}

} // namespace

#endif
