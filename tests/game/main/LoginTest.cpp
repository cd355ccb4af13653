/*
 * Runs the start screen's login against canned server replies and checks the requests that arrive,
 * the state of the popup, what is written to prefs.conf and what the trace log shows. A test first
 * sets the replies and the stored file, then calls startMain() and enter(), which brings the popup
 * up on its choice, then taps a button and pumps the loop until the expected requests are in. The
 * server's replies and request counts outlast a startMain(), so tests that start the game several
 * times reset the play state each round and measure counts against values taken before the tap.
 */
#include "tests/game/main/StartScreenFixture.h"

#include "game/data/DataManager.h"
#include "rt/display/TextField.h"
#include "game/main/ClientKey.h"
#include "game/main/GameState.h"
#include "game/main/LoginPopup.h"
#include "game/main/PrefsFile.h"

#include <algorithm>
#include <sys/stat.h>

using game::DataManager;
using game::ClientKey;
using game::Main;
using game::PrefsFile;

namespace {

// Holds the replies and helpers shared by the login tests. SetUp() describes a device the server
// doesn't know; a test changes that by calling server.reply() again for the same script, which
// replaces the earlier answer from then on.
class LoginTest : public gametest::StartScreenFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, since the replies below are registered on the server it
        // provides.
        StartScreenFixture::SetUp();
        // A lookup answer of "0" means no account for this device. A known guest is answered as
        // id, '#', name, for example "777#Ann".
        server.reply(json("orl_get_device_userid.php"), {200, "0"});
        // "1" marks a device newly registered. Tests for a returning guest answer "0" instead, and
        // that is what leads on to orl_name_update.php.
        server.reply(json("orl_deviceid_insert.php"), {200, "1"});
        server.reply(json("orl_name_update.php"), {200, "1"});
        server.reply(json("orl_user_update.php"), {200, "1"});
        server.reply(json("orlenz.php"), {200, R"({"icons_path":null,"list":[]})"});
        server.reply(json("load_user_data.php"), {200, R"({"status":0,"data":{"userData":{"id":31}}})"});
        server.reply(json("orl_user_ios.php"), {200, R"({"status":0,"data":{}})"});
        server.reply(json("orl_user_fb_update.php"), {200, R"({"status":0,"data":{}})"});
    }
    // Replies, social answers (scheduled on the loop) and frames, until pred().
    bool pump(const std::function<bool()>& pred, double realMs = 5000) {
        // The loop moves one step before pred() is asked, so the check sees the effect of the work
        // that step ran. pred() is called over and over and must give the same answer however
        // often it is asked.
        return waitFor([&] {
            loop->advance(1);
            return pred();
        }, realMs);
    }
    std::shared_ptr<rt::MovieClip> popup() const { return main->art<rt::MovieClip>("mc_Fb_pop"); }
    // Frame 1 of the popup holds the buttons and frame 2 the waiting state. Visibility is tested
    // too, because a hidden popup still has a current frame.
    bool onChoice() const { return popup()->visible() && popup()->currentFrame() == 1; }
    bool busy() const { return popup()->visible() && popup()->currentFrame() == 2; }
    std::string shownNickname() const {
        auto t = main->art<rt::TextField>("mc_Fb_pop.mc_txt.txtName_dynamic");
        // A missing field gives a text no test expects, so the comparison fails with a readable
        // reason instead of a null dereference. message() does the same.
        return t ? t->text() : "<no display field>";
    }
    void enter() {
        // The count is taken before the tap so that enter() can be used again within one test.
        // Waiting for exactly one more lookup together with the choice makes a doubled request
        // fail here. The lookup must be set to answer with success, otherwise the popup stays
        // hidden and the wait runs out.
        std::size_t before = countOf("orl_get_device_userid.php");
        click("mcEnterApp.btnFB.btnFbLogin");
        ASSERT_TRUE(pump([&] { return countOf("orl_get_device_userid.php") == before + 1 && onChoice(); }));
    }
    // Text that was not traced gives npos, which is larger than any index, so an "earlier than"
    // check fails when its first text is missing.
    std::size_t indexInTrace(const std::string& text) const { return game::Tracer::getOutput().find(text); }
    unsigned prefsMode() const {
        struct stat st {};
        // A file that can't be read with stat gives 0, which matches neither the expected 0600 nor
        // a mode open to others, so a missing file fails both kinds of check. The mask keeps the
        // permission bits and drops the file type.
        if (::stat((game::Services::getInstance().storageFolder / "prefs.conf").c_str(), &st) != 0) return 0;
        return st.st_mode & 0777;
    }
    std::string message() const {
        auto t = main->art<rt::TextField>("mc_Fb_pop.txtMessage");
        return t ? t->text() : "<no message field>";
    }

    // Empty until a test assigns startMain() to it; popup() and the helpers built on it
    // dereference it, so they can't be called earlier. The tests with several rounds assign a new
    // one in each round.
    std::shared_ptr<Main> main;
};

TEST_F(LoginTest, FirstLaunchAsAGuestWithNothingTyped) {
    main = startMain();
    enter();
    EXPECT_EQ(main->art<rt::MovieClip>("mcEnterApp.btnFB")->currentFrame(), 2);
    EXPECT_FALSE(main->art("mcEnterApp")->visible());
    // With no prefs.conf there is no id to ask for, and merely entering doesn't make one: the
    // lookup goes out with an empty device_id.
    EXPECT_EQ(field(requestsTo("orl_get_device_userid.php")[0], "device_id"), "");
    EXPECT_EQ(shownNickname(), "Nickname");

    // The id is made at the tap, from the local time of that moment.
    clock->setWallTime(1'767'604'023'045.0);
    click("mc_Fb_pop.btnPlayguest");
    EXPECT_TRUE(busy());
    // The registration and the tracker's call go out on connections of their
    // own: under load they can reach the server after the player's data.
    ASSERT_TRUE(pump([&] {
        return countOf("load_user_data.php") == 1 && countOf("orl_deviceid_insert.php") == 1 &&
               countOf("orlenz.php") >= 1;
    }));
    // 5 January 2026, 09:07:03.045 UTC: 5, 0, 9, 7, 3, 45, then sixteen random digits.
    std::string id = main->iUserId;
    ASSERT_EQ(id.size(), 7u + 16u) << id;
    // The parts are joined without padding and January counts as 0, so the prefix has seven
    // characters only because of the time chosen above. A time such as 12:34:56.789 would give a
    // longer one, and the size check would have to change with it.
    EXPECT_EQ(id.substr(0, 7), "5097345");
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }));
    // The guest's secret is made with the id and kept beside it.
    std::string key = PrefsFile(game::Services::getInstance().storageFolder).readClientKey();
    EXPECT_TRUE(ClientKey::isValid(key)) << prefsText();
    // The whole text is compared, so this also fixes the order of the members, client_key before
    // userid, and that nothing else is stored.
    EXPECT_EQ(prefsText(), "{\"client_key\":\"" + key + "\",\"userid\":\"" + id + "\"}");
    EXPECT_EQ(prefsMode(), 0600u) << "the guest's credential is the owner's alone";

    auto insert = requestsTo("orl_deviceid_insert.php")[0];
    EXPECT_EQ(insert.method, "GET");
    EXPECT_EQ(field(insert, "device_id"), id);
    EXPECT_EQ(field(insert, "name"), "Guest");
    EXPECT_EQ(field(insert, "profile_pic"),
              "http://127.0.0.1:" + std::to_string(server.port()) + "/stylvane/images/no_photo.png");
    EXPECT_TRUE(main->bNewUser);
    EXPECT_TRUE(main->bGetUserDataCalled);
    EXPECT_EQ(DataManager::user_id, id);
    EXPECT_EQ(field(requestsTo("load_user_data.php")[0], "user_id"), id);
    // A guest has no social token, and the session field then carries the word "null" rather than
    // being empty or left out.
    EXPECT_EQ(field(requestsTo("load_user_data.php")[0], "session"), "null");
    // It goes with the registration and every request, and never into the trace log.
    EXPECT_EQ(field(insert, "client_key"), key);
    for (const char* script : {"load_user_data.php", "orlenz.php"})
        EXPECT_EQ(field(requestsTo(script)[0], "client_key"), key) << script;
    EXPECT_FALSE(traced(key));
    EXPECT_EQ(countOf("orl_name_update.php"), 0u);
    // The order is read from the trace log because that records the sending. The server's arrival
    // order can differ, as the wait above allows for.
    EXPECT_LT(indexInTrace("send : orlenz.php"), indexInTrace("send : load_user_data.php"));
    EXPECT_TRUE(busy());
}

TEST_F(LoginTest, AReturningGuestKeepsItsDeviceIdAndIsRenamed) {
    // This file has an id but no client_key, so the test also covers adding a secret to an
    // existing guest without changing its id.
    writePrefs("{\"userid\":\"777\"}");
    ASSERT_NE(prefsMode() & 0077, 0u) << "written open to others, as an older build did";
    server.reply(json("orl_get_device_userid.php"), {200, "777#Ann"});
    server.reply(json("orl_deviceid_insert.php"), {200, "0"});
    main = startMain();
    enter();
    EXPECT_EQ(prefsMode(), 0600u) << "closed to others once read";
    EXPECT_EQ(field(requestsTo("orl_get_device_userid.php")[0], "device_id"), "777");
    EXPECT_EQ(main->strPlayer_Name, "Ann");
    EXPECT_EQ(shownNickname(), "Ann");
    click("mc_Fb_pop.btnPlayguest");
    // Both counts are awaited together because the two requests may arrive in either order.
    ASSERT_TRUE(pump([&] { return countOf("load_user_data.php") == 1 && countOf("orl_name_update.php") == 1; }));
    EXPECT_EQ(field(requestsTo("orl_deviceid_insert.php")[0], "name"), "Ann");
    auto rename = requestsTo("orl_name_update.php")[0];
    EXPECT_EQ(field(rename, "user_id"), "777");
    EXPECT_EQ(field(rename, "name"), "Ann");
    ASSERT_TRUE(pump([&] { return countOf("orl_user_update.php") == 1 && countOf("orlenz.php") == 1; }));
    EXPECT_FALSE(main->bNewUser);
    EXPECT_EQ(main->iUserId, "777");
    // A file from before secrets were kept gets one: its first request makes it the guest's.
    std::string key = PrefsFile(game::Services::getInstance().storageFolder).readClientKey();
    ASSERT_TRUE(ClientKey::isValid(key)) << prefsText();
    EXPECT_EQ(prefsText(), "{\"client_key\":\"" + key + "\",\"userid\":\"777\"}");
    EXPECT_EQ(field(rename, "client_key"), key);
    EXPECT_EQ(field(requestsTo("orl_deviceid_insert.php")[0], "client_key"), key);
    EXPECT_EQ(field(requestsTo("orl_user_update.php")[0], "client_key"), key);
}

// A stored secret goes out with the very first lookup, before any road is chosen, and is reused
// afterwards. Replacing it would leave the guest with a key other than the one its account was
// registered with, so the file is read again at the end and compared.
TEST_F(LoginTest, AGuestsSecretIsKeptAndSentWithTheAccountScripts) {
    const std::string key = "00112233445566778899aabbccddeeff";
    writePrefs("{\"userid\":\"778\",\"client_key\":\"" + key + "\"}");
    server.reply(json("orl_get_device_userid.php"), {200, "778#Bo"});
    server.reply(json("orl_deviceid_insert.php"), {200, "0"});
    main = startMain();
    enter();
    EXPECT_EQ(field(requestsTo("orl_get_device_userid.php")[0], "client_key"), key);
    click("mc_Fb_pop.btnPlayguest");
    ASSERT_TRUE(pump([&] { return countOf("load_user_data.php") == 1 && countOf("orl_name_update.php") == 1; }));
    for (const char* script : {"orl_deviceid_insert.php", "orl_name_update.php", "load_user_data.php"})
        EXPECT_EQ(field(requestsTo(script)[0], "client_key"), key) << script;
    EXPECT_EQ(PrefsFile(game::Services::getInstance().storageFolder).readClientKey(), key) << "the same secret";
    EXPECT_FALSE(traced(key));
}

TEST_F(LoginTest, AnUnreadablePrefsFileIsReplacedByANewId) {
    // The hex escape ends at the 'g', which is not a hex digit, so the file starts with one
    // control byte followed by plain text. A word beginning with a to f there would be swallowed
    // into the escape.
    writePrefs("\x01garbage{");
    main = startMain();
    enter();
    // A file that doesn't parse counts as no file at all: nothing of it is sent, and the tap on
    // the guest button makes a fresh id and secret.
    EXPECT_EQ(field(requestsTo("orl_get_device_userid.php")[0], "device_id"), "");
    click("mc_Fb_pop.btnPlayguest");
    ASSERT_TRUE(pump([&] { return countOf("orl_deviceid_insert.php") == 1; }));
    std::string id = field(requestsTo("orl_deviceid_insert.php")[0], "device_id");
    std::string key = field(requestsTo("orl_deviceid_insert.php")[0], "client_key");
    EXPECT_TRUE(ClientKey::isValid(key));
    // By the time the registration reaches the server, the file already holds the same id and
    // secret. The exact comparison shows that none of the old content was kept.
    EXPECT_EQ(prefsText(), "{\"client_key\":\"" + key + "\",\"userid\":\"" + id + "\"}");
}

// One nickname followed through four places: the keys pressed, strPlayer_Name after the field
// loses focus, the text on the popup, and the name sent with the registration. They differ when
// the name is blank.
struct NameCase {
    const char* typed;
    const char* kept;
    const char* shown;
    const char* sent;
};

TEST_F(LoginTest, TypedNicknamesKeepTheirLastCharacterAndReachTheServerUnchanged) {
    // The first name is made of characters with a meaning of their own in a query string, so it
    // arrives whole only if it is encoded; a bare '&' or '#' would cut it short. The single space
    // is kept as typed, but the popup then shows "Nickname" and the server gets "Guest".
    const NameCase cases[] = {
        {"Mo & #1=x", "Mo & #1=x", "Mo & #1=x", "Mo & #1=x"},
        {"Zed", "Zed", "Zed", "Zed"},
        {" ", " ", "Nickname", "Guest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        game::GameState::resetPlayForTests();
        main = startMain();
        enter();
        click("mc_Fb_pop.mc_txt");
        // Characters as the keyboard sends them: a code point, no key code.
        for (char ch : std::string(c.typed)) {
            // The step through unsigned char keeps a byte above 127 from turning into a huge code
            // point where char is signed.
            stage->keyDown(std::uint32_t(static_cast<unsigned char>(ch)), 0);
            stage->keyUp(std::uint32_t(static_cast<unsigned char>(ch)), 0);
            loop->drain();
        }
        // Taking the focus away ends the editing. The name is checked after this, so a last
        // character that had not yet been taken over would be missed here.
        stage->setFocus(nullptr);
        EXPECT_EQ(main->strPlayer_Name, c.kept);
        EXPECT_EQ(shownNickname(), c.shown);
        // Counts grow over the rounds, so each round waits for one more registration than before
        // its tap and reads the newest request with back().
        std::size_t before = countOf("orl_deviceid_insert.php");
        click("mc_Fb_pop.btnPlayguest");
        ASSERT_TRUE(pump([&] { return countOf("orl_deviceid_insert.php") == before + 1; }));
        EXPECT_EQ(field(requestsTo("orl_deviceid_insert.php").back(), "name"), c.sent);
        ASSERT_TRUE(pump([&] { return countOf("load_user_data.php") >= 1; }));
    }
}

// Only text in the field renames the player: keys that change nothing, or a
// field typed and emptied again, keep the nickname the server knew.
TEST_F(LoginTest, LeavingTheFieldWithoutTypingKeepsTheNickname) {
    using K = rt::Keyboard;
    server.reply(json("orl_get_device_userid.php"), {200, "777#Ann"});
    server.reply(json("orl_deviceid_insert.php"), {200, "0"});
    writePrefs("{\"userid\":\"777\"}");
    struct Keys {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> keys; // char code, key code
    };
    // The third case goes from "B" to "Bo", back to "B" and then to an empty field, which must end
    // the same way as pressing nothing. In the second case the field stays empty throughout, with
    // Enter as the one key that also brings a character code.
    const std::vector<Keys> cases = {
        {"nothing pressed", {}},
        {"keys that type nothing",
         {{0, K::SHIFT}, {0, K::LEFT}, {0, K::RIGHT}, {0, K::UP}, {0, K::DOWN}, {0, K::ESCAPE}, {0, K::BACKSPACE},
          {0, K::HOME}, {0, K::END}, {0, K::DELETE_}, {'\r', K::ENTER}, {0, K::TAB}}},
        {"typed and emptied again", {{'B', 'B'}, {'o', 'O'}, {0, K::BACKSPACE}, {0, K::BACKSPACE}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game::GameState::resetPlayForTests();
        main = startMain();
        enter();
        click("mc_Fb_pop.mc_txt");
        auto input = main->art<rt::TextField>("mc_Fb_pop.mc_txt.txtName");
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(stage->focus(), input.get());
        // The field opens empty although the player is called "Ann". An empty field therefore
        // can't mean an empty name, which is why leaving it must not overwrite the nickname.
        EXPECT_EQ(input->text(), "");
        for (auto [ch, code] : c.keys) {
            stage->keyDown(ch, code);
            stage->keyUp(ch, code);
            loop->drain();
            // The name is checked after each key, but only while the field is empty. With "B" or
            // "Bo" in it the nickname may follow the typing, so nothing is claimed for those
            // moments.
            if (input->text().empty()) {
                EXPECT_EQ(main->strPlayer_Name, "Ann");
            }
        }
        stage->setFocus(nullptr);
        EXPECT_EQ(main->strPlayer_Name, "Ann");
        EXPECT_EQ(shownNickname(), "Ann");
        // The counts taken here serve as indexes below: with two earlier requests, index 2 is the
        // first one of this round.
        std::size_t inserts = countOf("orl_deviceid_insert.php"), renames = countOf("orl_name_update.php");
        click("mc_Fb_pop.btnPlayguest");
        ASSERT_TRUE(pump([&] { return countOf("orl_name_update.php") == renames + 1; }));
        EXPECT_EQ(field(requestsTo("orl_deviceid_insert.php")[inserts], "name"), "Ann");
        EXPECT_EQ(field(requestsTo("orl_name_update.php")[renames], "name"), "Ann");
    }
}

// A nickname the server holds is taken as long as the field allows,
// however long the server's copy is.
TEST_F(LoginTest, ANicknameFromTheServerIsCutToTheFieldsLimit) {
    std::string wide;
    // Each step adds one character of three UTF-8 bytes, 120 bytes in all, so that a limit counted
    // in bytes gives a different result from one counted in characters.
    for (int i = 0; i < 40; ++i) wide += "\xE5\x90\x8D";
    // The long tail makes the reply about two megabytes, so the limit has to hold for an answer
    // far longer than any name typed into the field.
    server.reply(json("orl_get_device_userid.php"), {200, "777#" + wide + std::string(2'000'000, 'x')});
    server.reply(json("orl_deviceid_insert.php"), {200, "0"});
    writePrefs("{\"userid\":\"777\"}");
    main = startMain();
    enter();
    // Three bytes for each allowed character: a limit of 12, for example, would give 36 bytes. The
    // expected value is right only while NAME_MAX_CHARS is at most 40, the number of wide
    // characters built above.
    EXPECT_EQ(main->strPlayer_Name, wide.substr(0, 3 * game::Constants::NAME_MAX_CHARS));
    click("mc_Fb_pop.btnPlayguest");
    ASSERT_TRUE(pump([&] { return countOf("orl_name_update.php") == 1; }));
    EXPECT_EQ(field(requestsTo("orl_name_update.php")[0], "name"), main->strPlayer_Name);
}

TEST_F(LoginTest, CloseReturnsToTheStartScreenAndEnterAsksAgain) {
    main = startMain();
    enter();
    click("mc_Fb_pop.btnClose");
    EXPECT_FALSE(popup()->visible());
    EXPECT_TRUE(main->art("mcEnterApp")->visible());
    // Closing must leave no trace that blocks the button: the second enter() waits for a lookup of
    // its own, which brings the count to two.
    enter();
    EXPECT_EQ(countOf("orl_get_device_userid.php"), 2u);
}

// The enter step that gets no answer leaves the start screen up and ready:
// the banner says the server is away, and another tap asks again.
TEST_F(LoginTest, AFailedEnterLookupLeavesTheStartScreenReadyForAnotherTap) {
    server.reply(json("orl_get_device_userid.php"), {500, "-1"});
    main = startMain();
    // The first heartbeat's answer would hide the banner again if it came
    // after the lookup's failure; let it come first.
    ASSERT_TRUE(pump([&] { return main->bResultReceived; }));
    click("mcEnterApp.btnFB.btnFbLogin");
    ASSERT_TRUE(pump([&] { return main->bannerShown(); }));
    // Still one request: a failed lookup is not repeated on its own, and the next one comes from
    // the player's tap.
    EXPECT_EQ(countOf("orl_get_device_userid.php"), 1u);
    EXPECT_FALSE(popup()->visible());
    EXPECT_TRUE(main->art("mcEnterApp")->visible());
    // Frame 1 is the button's ready state; after a successful enter it stands on frame 2.
    EXPECT_EQ(main->art<rt::MovieClip>("mcEnterApp.btnFB")->currentFrame(), 1);
    EXPECT_TRUE(traced("orl_get_device_userid.php : I/O error"));
    server.reply(json("orl_get_device_userid.php"), {200, "0"});
    enter();
    EXPECT_EQ(countOf("orl_get_device_userid.php"), 2u);
}

// A second tap on the enter button while its lookup runs asks nothing more,
// so no late lookup can bring the choice back in the middle of a road, and
// a road's scripts and the player's data are asked for once.
TEST_F(LoginTest, OnlyOneRoadRunsAtATime) {
    svtest::CannedReply lookup{200, "777#Ann"};
    // The delay holds the first lookup open so that the second tap falls while it is still
    // running. With an immediate answer the popup could be up before that tap, and the test would
    // prove nothing. The registration is slowed in the same way to keep the road busy.
    lookup.delayMs = 200;
    server.reply(json("orl_get_device_userid.php"), lookup);
    svtest::CannedReply insert{200, "0"};
    insert.delayMs = 200;
    server.reply(json("orl_deviceid_insert.php"), insert);
    writePrefs("{\"userid\":\"777\"}");
    main = startMain();
    click("mcEnterApp.btnFB.btnFbLogin");
    click("mcEnterApp.btnFB.btnFbLogin");
    ASSERT_TRUE(pump([&] { return onChoice(); }));
    click("mc_Fb_pop.btnPlayguest");
    EXPECT_TRUE(busy());
    ASSERT_TRUE(pump([&] { return countOf("load_user_data.php") == 1; }));
    // Long enough for any second lookup or second road to have been answered.
    settle(500);
    loop->advance(10);
    EXPECT_TRUE(busy());
    EXPECT_EQ(countOf("orl_get_device_userid.php"), 1u);
    for (const char* script : {"orl_deviceid_insert.php", "orl_name_update.php", "orl_user_update.php", "orlenz.php",
                               "load_user_data.php"})
        EXPECT_EQ(countOf(script), 1u) << script;
    EXPECT_TRUE(journal->linesStartingWith("social login").empty());
}

// Every way a road can fail brings the choice back with a message, resets
// what the road had settled (a new player, a social token, a log-in) and
// drops the road's request client; the next road, here a returning guest,
// runs as if the failed one had never been.
TEST_F(LoginTest, AFailedRoadReturnsToTheChoiceWithAMessageAndLeavesNothingBehind) {
    using game::LoginPopup;
    // One way to fail: the road taken, the script whose answer is swapped for a bad one, and the
    // message expected. An empty script leaves the server's replies alone, and the failure then
    // comes from loginResult.
    struct Case {
        const char* what;
        const char* button;  // "guest" or "social"
        const char* script;  // the script that fails
        svtest::CannedReply reply;
        const char* loginResult;
        std::string message;
    };
    // The message depends on the step that fails. A lookup or registration without a usable answer
    // gives MSG_NO_ANSWER, a refused sign-up or player data without a proper userData object gives
    // MSG_NOT_LOADED, and a failed log-in gives MSG_SOCIAL_FAILED. A status of 200 is no success
    // by itself: null data, absent data and a list in place of the object all count as failures.
    const std::vector<Case> cases = {
        {"insert: server error", "guest", "orl_deviceid_insert.php", {503, ""}, "success", LoginPopup::MSG_NO_ANSWER},
        {"insert: not JSON", "guest", "orl_deviceid_insert.php", {200, "<html>"}, "success", LoginPopup::MSG_NO_ANSWER},
        {"load: server error", "guest", "load_user_data.php", {503, ""}, "success", LoginPopup::MSG_NOT_LOADED},
        {"load: no data", "guest", "load_user_data.php", {200, R"({"status":0,"data":null})"}, "success",
         LoginPopup::MSG_NOT_LOADED},
        {"load: no data member", "guest", "load_user_data.php", {200, R"({"status":0})"}, "success",
         LoginPopup::MSG_NOT_LOADED},
        {"load: userData a list", "guest", "load_user_data.php", {200, R"({"status":0,"data":{"userData":[]}})"},
         "success", LoginPopup::MSG_NOT_LOADED},
        {"log-in error", "social", "", {200, ""}, "error", LoginPopup::MSG_SOCIAL_FAILED},
        {"by e-mail: server error", "social", "orl_userid.php", {503, ""}, "success", LoginPopup::MSG_NO_ANSWER},
        {"by device: server error", "social", "orl_get_device_userid.php", {503, ""}, "success",
         LoginPopup::MSG_NO_ANSWER},
        {"sign-up refused", "social", "orl_user_ios.php", {400, R"({"status":-1})"}, "success",
         LoginPopup::MSG_NOT_LOADED},
        {"new social player: load fails", "social", "load_user_data.php", {503, ""}, "success",
         LoginPopup::MSG_NOT_LOADED},
    };
    const std::string token = "tok-road-5e1";
    auto graph = storage.path() / "graph.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(graph) << R"({"me": {"id":"10000000000000000001","name":"Ann Lee","email":"ann@example.com"}})";
    deviceSettings->set("social.graphFile", graph.string());
    deviceSettings->set("social.accessToken", token);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Good answers are put back at the start of each round, because the bad one from the round
        // before would otherwise still be in force.
        server.reply(json("orl_userid.php"), {200, "0"});
        server.reply(json("orl_user_ios.php"), {200, R"({"status":0,"data":{}})"});
        game::GameState::resetPlayForTests();
        writePrefs("{\"userid\":\"777\"}");
        deviceSettings->set("social.loginResult", c.loginResult);
        server.reply(json("orl_get_device_userid.php"), {200, "777#Ann"});
        server.reply(json("orl_deviceid_insert.php"), {200, "0"});
        server.reply(json("load_user_data.php"), {200, R"({"status":0,"data":{"userData":{"id":31}}})"});
        main = startMain();
        enter();
        // On the social road the device has no guest account: a new social player.
        if (std::string(c.button) == "social") server.reply(json("orl_get_device_userid.php"), {200, "0"});
        // The bad reply is set after enter(), which needs a working lookup from the same script
        // that one case breaks. It also has to follow the line above, or the "0" set there would
        // replace the 503 of that case.
        if (*c.script) server.reply(json(c.script), c.reply);
        click(std::string(c.button) == "guest" ? "mc_Fb_pop.btnPlayguest" : "mc_Fb_pop.btnFbLoginGame");
        ASSERT_TRUE(pump([&] { return onChoice(); })) << game::Tracer::getOutput();
        EXPECT_EQ(message(), c.message);
        EXPECT_FALSE(main->login()->roadRunning());
        EXPECT_FALSE(main->bNewUser);
        EXPECT_FALSE(main->bGetUserDataCalled);
        EXPECT_TRUE(main->fb_Session.empty());
        EXPECT_TRUE(main->_user.isNull());
        EXPECT_EQ(main->dataManager, nullptr);
        EXPECT_EQ(DataManager::getInstance(), nullptr);
        EXPECT_FALSE(social->isLoggedIn());
        // Gives late answers of the failed road time to arrive, so that a hand-over they might
        // still cause is seen by the check below.
        settle(50);
        loop->advance(10);
        EXPECT_FALSE(main->handedOver());

        // The second try, as the returning guest, opens the game for it.
        server.reply(json("orl_get_device_userid.php"), {200, "777#Ann"});
        server.reply(json("orl_deviceid_insert.php"), {200, "0"});
        server.reply(json("load_user_data.php"), {200, R"({"status":0,"data":{"userData":{"id":31}}})"});
        // Taken here because some failed roads have already asked for the player's data once in
        // this round.
        std::size_t loads = countOf("load_user_data.php");
        click("mc_Fb_pop.btnPlayguest");
        EXPECT_EQ(main->login()->message(), "") << "a new road clears the message";
        ASSERT_TRUE(pump([&] { return main->handedOver(); })) << game::Tracer::getOutput();
        EXPECT_FALSE(main->bNewUser);
        EXPECT_EQ(main->first_section, game::Constants::SECTION_MY_BOUTIQUE);
        EXPECT_EQ(countOf("load_user_data.php"), loads + 1);
        auto load = requestsTo("load_user_data.php").back();
        EXPECT_EQ(field(load, "user_id"), "777");
        EXPECT_EQ(field(load, "session"), "null");
        // A token left over from the failed social road would show here, as would one in the
        // session field above.
        EXPECT_EQ(DataManager::getInstance()->fb_session, std::nullopt);
    }
}

// --- the social-network road, through the device stand-in ---

struct SocialCase {
    const char* name;
    const char* profile;       // the graph's "me"
    const char* graphError;    // forced graph error type, or ""
    const char* loginResult;   // "success", "cancel", "error"
    const char* byEmail;       // reply of orl_userid.php
    const char* byDevice;      // reply of orl_get_device_userid.php on the road
    const char* signUp;        // the sign-up script sent, or "" (none)
    bool foundByEmail;         // continued with the account found by e-mail
    bool isNew;
    const char* userId;        // DataManager::user_id at the end
    bool backToChoice;
    std::size_t logins;
};

const char* kAnn = R"({"id":"10000000000000000001","name":"Ann Lee","first_name":"Ann",
    "email":"ann@example.com","birthday":"04/01/1990","locale":"en_GB","link":"https://social.example/ann"})";
// Without an e-mail there is nothing to ask orl_userid.php for, so that step is skipped. Its case
// still sets an account as the by-e-mail answer; ending up with that id would show that the script
// had been asked.
const char* kNoMail = R"({"id":"10000000000000000001","name":"Ann Lee","locale":"en_GB"})";

TEST_F(LoginTest, SocialNetworkRoads) {
    // The e-mail lookup comes first, and an id found there wins. It may be a quoted string or a
    // bare number, and the 24-digit one fits no 64-bit integer, so it has to be carried as text.
    // Otherwise the device lookup decides: "777#Guest" matches the stored id 777 and that guest is
    // upgraded, while "0" or "999#Other" leads to a new account. In both of these the player
    // continues under the social id.
    const SocialCase cases[] = {
        {"found by e-mail", kAnn, "", "success", "\"20000000000000000002\"", "0", "", true, false,
         "20000000000000000002", false, 1},
        {"found by e-mail, a long numeric id", kAnn, "", "success", "123456789012345678901234", "0", "", true, false,
         "123456789012345678901234", false, 1},
        {"guest upgraded", kAnn, "", "success", "0", "777#Guest", "orl_user_fb_update.php", false, false,
         "10000000000000000001", false, 1},
        {"new account", kAnn, "", "success", "\"0\"", "0", "orl_user_ios.php", false, true, "10000000000000000001",
         false, 1},
        {"another device's guest", kAnn, "", "success", "0", "999#Other", "orl_user_ios.php", false, true,
         "10000000000000000001", false, 1},
        {"no e-mail goes to the device lookup", kNoMail, "", "success", "\"20000000000000000002\"", "777#Guest",
         "orl_user_fb_update.php", false, false, "10000000000000000001", false, 1},
        {"graph OAuthException retried once", kAnn, "OAuthException", "success", "0", "0", "", false, false, "",
         true, 2},
        {"other graph error", kAnn, "GraphMethodException", "success", "0", "0", "", false, false, "", true, 1},
        {"login cancelled", kAnn, "", "cancel", "0", "0", "", false, false, "", true, 1},
        {"login failed", kAnn, "", "error", "0", "0", "", false, false, "", true, 1},
    };
    const std::string token = "tok-social-7b3c9e";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game::GameState::resetPlayForTests();
        journal->clear();
        writePrefs("{\"userid\":\"777\"}");
        auto graph = storage.path() / "graph.json";
        std::ofstream(graph) << "{\"me\": " << c.profile << "}";
        deviceSettings->set("social.graphFile", graph.string());
        deviceSettings->set("social.graphError", c.graphError);
        deviceSettings->set("social.loginResult", c.loginResult);
        deviceSettings->set("social.accessToken", token);
        server.reply(json("orl_userid.php"), {200, c.byEmail});
        // enter() uses the same lookup script as the road. It gets "0" here, and the case's own
        // answer is set only after the popup is up, so that it applies to the road alone.
        server.reply(json("orl_get_device_userid.php"), {200, "0"});
        main = startMain();
        enter();
        server.reply(json("orl_get_device_userid.php"), {200, c.byDevice});
        std::size_t loads = countOf("load_user_data.php"), byMail = countOf("orl_userid.php");
        std::size_t ios = countOf("orl_user_ios.php"), upgrade = countOf("orl_user_fb_update.php");
        std::size_t beats = countOf("orlenz_heartbeat.php");

        click("mc_Fb_pop.btnFbLoginGame");
        EXPECT_TRUE(busy());
        if (c.backToChoice) {
            ASSERT_TRUE(pump([&] { return onChoice(); }));
            // The wait gives a stray request time to arrive before the unchanged counts are taken
            // as proof that none was sent.
            settle(50);
            EXPECT_EQ(countOf("orl_userid.php"), byMail);
            EXPECT_EQ(countOf("load_user_data.php"), loads);
        } else {
            ASSERT_TRUE(pump([&] { return countOf("load_user_data.php") == loads + 1; }));
            settle(50);
            // Busy until the hand-over, whose shell takes the popup away.
            EXPECT_TRUE(busy() || main->handedOver());
            EXPECT_EQ(DataManager::user_id, c.userId);
            EXPECT_EQ(main->bNewUser, c.isNew);
            auto load = requestsTo("load_user_data.php").back();
            EXPECT_EQ(field(load, "user_id"), c.userId);
            // On the social road the token is the session, where a guest sends "null".
            EXPECT_EQ(field(load, "session"), token);
            EXPECT_EQ(countOf("orl_userid.php") - byMail, std::string(c.profile) == kNoMail ? 0u : 1u);
            EXPECT_EQ(countOf("orl_user_ios.php") - ios, std::string(c.signUp) == "orl_user_ios.php" ? 1u : 0u);
            EXPECT_EQ(countOf("orl_user_fb_update.php") - upgrade,
                      std::string(c.signUp) == "orl_user_fb_update.php" ? 1u : 0u);
            if (c.foundByEmail) {
                EXPECT_EQ(field(requestsTo("orl_userid.php").back(), "email"), "ann@example.com");
                ASSERT_TRUE(pump([&] { return countOf("orlenz_heartbeat.php") > beats && countOf("orl_user_update.php") > 0; }));
                auto posted = requestsTo("orlenz_heartbeat.php").back();
                EXPECT_EQ(posted.method, "POST");
                EXPECT_EQ(field(posted, "user_id"), c.userId);
            }
            if (*c.signUp) {
                auto signUp = requestsTo(c.signUp).back();
                EXPECT_EQ(field(signUp, "device_id"), "777");
                // Only the upgrade of the device's guest carries its secret.
                std::string key = PrefsFile(game::Services::getInstance().storageFolder).readClientKey();
                if (std::string(c.signUp) == "orl_user_fb_update.php") {
                    EXPECT_TRUE(ClientKey::isValid(key));
                    EXPECT_EQ(field(signUp, "client_key"), key);
                } else {
                    EXPECT_EQ(field(signUp, "client_key"), "null");
                }
                EXPECT_EQ(field(signUp, "sessionKey"), token);
                // Language and country are the two halves of the profile's locale, "en_GB" split
                // at the underscore.
                EXPECT_EQ(field(signUp, "language"), "en");
                EXPECT_EQ(field(signUp, "country"), "GB");
            }
        }
        // The longer prefix marks the outcome lines, which the shorter one matches as well.
        // Subtracting them leaves the log-in attempts: two attempts with two outcomes give 4 - 2 =
        // 2. The journal is cleared at the start of each round, so earlier cases don't count.
        EXPECT_EQ(journal->linesStartingWith("social login ").size() -
                      journal->linesStartingWith("social login -> ").size(),
                  c.logins);
        // The token stays out of the trace log and of prefs.conf, and so do
        // the e-mail address and the birthday.
        EXPECT_EQ(game::Tracer::getOutput().find(token), std::string::npos);
        EXPECT_EQ(game::Tracer::getOutput().find("ann@example.com"), std::string::npos);
        // The address is searched for in its percent-encoded form too, since a traced request URL
        // would hold it that way and the plain search would miss it.
        EXPECT_EQ(game::Tracer::getOutput().find("ann%40example.com"), std::string::npos);
        EXPECT_EQ(game::Tracer::getOutput().find("1990"), std::string::npos);
        // The device keeps its own guest id even when the player now goes by a social id, so the
        // file still names the guest.
        EXPECT_EQ(PrefsFile(game::Services::getInstance().storageFolder).readDeviceId(), "777");
        EXPECT_EQ(prefsText().find(token), std::string::npos);
    }
}

TEST_F(LoginTest, TheSocialButtonLogsOutWhenAlreadyLoggedIn) {
    deviceSettings->set("social.accessToken", "tok-already-in");
    main = startMain();
    enter();
    bool done = false;
    // Logs in directly, past the popup, so that the button meets a session that already exists.
    // The answer comes through the loop, hence the wait for the callback.
    social->logInWithReadPermissions({"email"}, [&](const rt::LoginResult&) { done = true; });
    ASSERT_TRUE(pump([&] { return done; }));
    ASSERT_TRUE(social->isLoggedIn());
    click("mc_Fb_pop.btnFbLoginGame");
    // Checked straight after the tap, without pumping: the log-out takes effect at once, and the
    // popup stays on its choice instead of starting a road.
    EXPECT_FALSE(social->isLoggedIn());
    EXPECT_TRUE(onChoice());
}

} // namespace
