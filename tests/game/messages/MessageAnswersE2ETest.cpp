// The answers of the message rows against the local server (its own
// process, a database file the test shapes and reads back) and its faults
// on demand, with the built message-center and popups art. Each case is a
// new guest with the server's welcome messages: the row of one type is
// built, its button pressed, and the scripts the client posted, in order,
// and the row's state afterwards are compared with what the case says. The
// shell runs on a manual clock, so the fade of a removed row and the timer
// that ends it run only when the test moves the clock.
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"
#include "tests/game/ui/ShellViewFixture.h"

#include "game/data/DataManager.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "game/events/Tracker.h"
#include "game/main/Settings.h"
#include "game/messages/MessageCenter.h"
#include "game/messages/MessageDataObject.h"
#include "game/messages/MessageViewController.h"
#include "game/runway/Runway.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"
#include "rt/art/ArtPackage.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "rt/tween/Tweener.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <optional>

using game::Constants;
using game::MessageCenter;
using game::MessageViewController;
using game::Tracker;
using Strings = std::vector<std::string>;

namespace {

namespace fs = std::filesystem;
// The packages are produced by the build, so they are looked up in the binary directory and may be
// absent there; SetUp() skips the tests in that case.
const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";
// A guest's secret, as the client makes one.
const std::string kKey = "0123456789abcdef0123456789abcdef";

std::shared_ptr<const rt::ArtPackage> built(const std::string& name) {
    std::string error;
    auto pkg = rt::ArtPackage::fromFile((kBuiltArt / (name + ".svart")).string(), &error);
    // A function that returns a value cannot use a fatal assertion, so a broken package is
    // reported here and comes back as null.
    EXPECT_TRUE(pkg) << error;
    return pkg;
}

// The scripts the client posted since the trace log was last emptied, in order.
Strings posted() {
    Strings out;
    const std::string& log = game::Tracer::getOutput();
    // The script name follows this mark and ends at the first blank or line end, so a line
    // "DataManager > send : accept_gift.php" yields "accept_gift.php".
    const std::string mark = "DataManager > send : ";
    for (auto at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        auto start = at + mark.size();
        // If the log ends right after the name, the search gives npos and the length becomes huge;
        // substr() then stops at the end of the log, which is the wanted result.
        out.push_back(log.substr(start, log.find_first_of(" \n", start) - start));
    }
    return out;
}

// How a row stands once things are quiet: gone from both the list and the screen, still there and
// uncovered, or still there under its cover. state() works it out.
enum class After { Removed, Kept, Covered };

// A case runs in a fixed order: newGuest(), ofType() or a message made by hand, show(), then an
// emptied trace log, press() and quiet(). After that posted() and state() tell what happened. The
// server and its database live as long as the suite, so cases are kept apart by giving each guest
// an account of its own rather than by starting over.
class MessageAnswers : public gametest::ShellViewFixture {
protected:
    static void SetUpTestSuite() {
#ifdef SV_SERVER_BIN
        // The folder comes first because db() builds its path from it. The server needs
        // --enable-faults for setFault() to work. In a build without a server binary nothing is
        // made here, live stays null and SetUp() skips each test.
        folder = std::make_unique<gametest::ScratchFolder>();
        live = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, Strings{"--seed", "--enable-faults"}, db());
#endif
    }
    static void TearDownTestSuite() {
        // The server is let go before the folder that holds its database file.
        live.reset();
        folder.reset();
    }
    static std::string db() { return (folder->path() / "server.db").string(); }

    void SetUp() override {
        ShellViewFixture::SetUp();
        // Skipping leaves SetUp() at once and the test body does not run, but TearDown() still
        // does, which is why it tests live before using it.
        if (!live) GTEST_SKIP() << "no local server in this build";
        for (const char* p : {"message_center_3_29", "popups_4_18"})
            if (!fs::exists(kBuiltArt / (std::string(p) + ".svart"))) GTEST_SKIP() << "the art packages are not built";
        ASSERT_TRUE(live->ok()) << live->error();
        game::Settings s;
        ASSERT_TRUE(s.pointAtServer(live->url()));
        // The settings are put to use before the constants are made, so whatever the constants
        // take from them names the local server.
        Constants::useSettings(s);
        Constants::createMainConstants();
        // The packages are handed directly to the methods that receive a loaded package, so no art
        // has to come over the network.
        MessageCenter::getInstance()->package_loaded(built("message_center_3_29"));
        game::Pop_Up::getInstance()->popup_swf_loaded(built("popups_4_18"));
        layer = std::make_shared<rt::Sprite>();
    }
    void TearDown() override {
        // The server outlives the test, and a failed assertion can leave before a case clears its
        // fault. Without this the fault would spoil the tests that follow.
        if (live) live->setFault("*", "clear");
        row.reset();
        dm.reset();
        game::UserData::resetForTests();
        ShellViewFixture::TearDown();
    }

    // A new guest with the welcome messages, as the request client's player.
    void newGuest() {
        // The counter is static because the suite shares one database: the names run rowguest1,
        // rowguest2 and so on, and no two guests get the same account.
        static int n = 0;
        device = "rowguest" + std::to_string(++n);
        httplib::Client client("127.0.0.1", live->port());
        // The account is made over a separate HTTP client, so this request leaves no line in the
        // trace log that posted() reads.
        auto r = client.Get(("/testing/json/orl_deviceid_insert.php?device_id=" + device + "&name=Row&client_key=" + kKey)
                                .c_str());
        ASSERT_TRUE(r && r->status == 200 && r->body == "1") << (r ? r->body : "no answer");
        // UserData is a singleton, so the A-List entries and rewards of the previous guest have to
        // go before this one is filled in.
        game::UserData::resetForTests();
        user = game::UserData::getInstance();
        // Instead of showing a pellet, the hook notes its amount, which lets a test compare what
        // was paid out.
        user->hooks.makeCashPellet = [this](std::int64_t amount, double) { pellets.push_back(amount); };
        user->hooks.playPelletDrop = [] {};
        // As the guest's start-up data leave it: level 1 and the starting ZuzadivIder.
        user->level = user->actual_level = 1;
        user->fcash = user->actual_fcash = 2000;
        dm = game::DataManager::create(main);
        game::DataManager::user_id = device;
        // Must be the key the account was registered with above, since the client's own requests
        // are made in this guest's name.
        dm->client_key = kKey;
        auto center = MessageCenter::getInstance();
        // Emptied first, so that the wait below ends on this guest's answer and not on the
        // messages of the guest before.
        center->messages = rt::JsonValue();
        dm->get_messages();
        ASSERT_TRUE(waitFor([&] { return center->messages.isObject(); })) << game::Tracer::getOutput();
        loop->drain();
    }
    // The guest's first record of that type.
    game::MessagePtr ofType(const std::string& type) const {
        // Messages the client made itself are passed over even when the type fits. The result is
        // null when there is none, which show() turns into a failure.
        for (const auto& m : MessageCenter::getInstance()->all_messages)
            if (m->type == type && !m->client_generated) return m;
        return nullptr;
    }
    // Translates the guest's device name into the numeric id that the other tables refer to.
    std::int64_t account() { return gametest::SqliteFile(db()).number("SELECT id FROM accounts WHERE user_key = '" + device + "'"); }
    std::int64_t accountOf(const std::string& key) {
        return gametest::SqliteFile(db()).number("SELECT id FROM accounts WHERE user_key = '" + key + "'");
    }
    // The row of `data` on the test layer.
    void show(const game::MessagePtr& data) {
        // A fatal assertion in a helper ends only the helper. The tests therefore wrap these calls
        // in ASSERT_NO_FATAL_FAILURE, so that they do not go on with a null row.
        ASSERT_TRUE(data);
        row = MessageViewController::make_message(data);
        ASSERT_TRUE(row);
        layer->addChild(row->view);
    }
    void press(const std::string& control) {
        auto c = row->view->getChildByName(control);
        ASSERT_TRUE(c) << control;
        tap(c);
    }
    // Lets every request end, then the fade (0.4 s) and the timer (100 ms) run.
    void quiet() {
        // Requests run in real time while the fade and the timer run on the manual clock, so the
        // replies are awaited first and the clock is moved afterwards. In the other order, a
        // removal that starts with a reply would not have finished.
        ASSERT_TRUE(waitFor([&] { return dm->inFlight() == 0; })) << game::Tracer::getOutput();
        settle(100);
        loop->drain();
        // Fade and timer take 400 + 100 = 500 ms, so 700 ms covers both with room to spare.
        loop->advance(700);
        loop->drain();
    }
    bool inList(const game::MessagePtr& m) const { return MessageCenter::getInstance()->index_of(m.get()) >= 0; }
    After state(const game::MessagePtr& m) const {
        // Both must hold: the message has left the list and the clip has left its parent. A row
        // that is only half removed counts as Kept or Covered, and fails a case that expects
        // Removed.
        if (!inList(m) && !row->view->parent()) return After::Removed;
        if (row->covered()) return After::Covered;
        return After::Kept;
    }
    // Looks at the delete button along with the named control, since a row locks and unlocks the
    // two together. A missing button gives false.
    bool buttonsOn(const std::string& control) const {
        auto c = row->view->getChildByName(control);
        auto d = row->view->getChildByName("delete_btn");
        return c && d && c->mouseEnabled() && d->mouseEnabled();
    }

    // Static members, because the suite shares them; live is null when the build has no server.
    static inline std::unique_ptr<gametest::ScratchFolder> folder;
    static inline std::unique_ptr<gametest::LocalServer> live;
    std::string device;
    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<game::UserData> user;
    std::shared_ptr<rt::Sprite> layer;
    std::shared_ptr<MessageViewController> row;
    // Amounts in the order they were paid. newGuest() does not empty it, so a test that compares
    // it clears it itself.
    std::vector<std::int64_t> pellets;
};

TEST_F(MessageAnswers, EachTypePostsItsScriptsInOrderAndLeavesTheRowAsItsAnswerSays) {
    struct Case {
        // fault pairs a script with the way it must fail, and is left empty for an undisturbed
        // server. scripts is the full list of posts, in order, so a missing follow-up or an extra
        // one fails the case.
        const char* what;
        const char* type;
        const char* control;
        std::optional<std::pair<const char*, const char*>> fault;
        Strings scripts;
        After after;
    };
    // The gift rows go whatever the server says: a refused item_gift still ends as Removed. The
    // rows that delete their message in a second request do so only after a good first answer, so
    // a refused free item posts give_free_item.php alone and stays. The faults cover a refusal by
    // status, an HTTP error, a closed connection and an unreadable answer.
    const std::vector<Case> cases = {
        {"a plain message is deleted", "plain_message", "delete_btn", {}, {"delete_messages.php"}, After::Removed},
        {"a gift is accepted", "item_gift", "accept_btn", {}, {"accept_gift.php"}, After::Removed},
        {"a decor gift is accepted", "decor_gift", "accept_btn", {}, {"accept_gift.php"}, After::Removed},
        {"a refused gift is gone all the same", "item_gift", "accept_btn", {{"accept_gift.php", "status:-1"}},
         {"accept_gift.php"}, After::Removed},
        {"the free item is given", "free_item_request", "give_btn", {}, {"give_free_item.php", "delete_messages.php"},
         After::Removed},
        {"a refused free item", "free_item_request", "give_btn", {{"give_free_item.php", "status:-1"}},
         {"give_free_item.php"}, After::Kept},
        {"the perfume is thanked for", "perfume_gift", "thanks_btn", {},
         {"send_thank_you_gift.php", "delete_messages.php"}, After::Removed},
        {"thanks that do not arrive", "perfume_gift", "thanks_btn", {{"send_thank_you_gift.php", "http:503"}},
         {"send_thank_you_gift.php"}, After::Kept},
        {"the sender joins the A-List", "a_list_add", "add_btn", {},
         {"accept_a_list_invite.php", "delete_messages.php", "get_user_balances.php"}, After::Removed},
        {"a refused A-List add", "a_list_add", "add_btn", {{"accept_a_list_invite.php", "status:-1"}},
         {"accept_a_list_invite.php"}, After::Kept},
        {"a lost A-List add", "a_list_add", "add_btn", {{"accept_a_list_invite.php", "close"}},
         {"accept_a_list_invite.php"}, After::Kept},
        {"an unreadable A-List add", "a_list_add", "add_btn", {{"accept_a_list_invite.php", "garbage"}},
         {"accept_a_list_invite.php"}, After::Kept},
        {"a friend is greeted", "friend_joined", "greet_btn", {}, {"greet_friend.php"}, After::Removed},
        // A guest shares nothing; the message goes all the same.
        {"the heart is shared", "friend_greeting", "share_heart_btn", {}, {"delete_messages.php"}, After::Removed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(newGuest());
        auto data = ofType(c.type);
        ASSERT_NO_FATAL_FAILURE(show(data));
        if (c.fault) {
            ASSERT_TRUE(live->setFault(c.fault->first, c.fault->second));
        }
        // Emptied after the guest and the row are made, so that the get_messages() request of
        // newGuest() is not counted among the scripts of the press.
        game::Tracer::resetForTests();
        ASSERT_NO_FATAL_FAILURE(press(c.control));
        ASSERT_NO_FATAL_FAILURE(quiet());
        EXPECT_EQ(posted(), c.scripts) << game::Tracer::getOutput();
        EXPECT_EQ(state(data), c.after);
        if (c.after == After::Kept) {
            EXPECT_TRUE(buttonsOn(c.control)) << "a failure turns the buttons on again";
        }
        // Several rows put a different fault on the same script, and the next guest should meet a
        // server that answers normally.
        if (c.fault) live->setFault(c.fault->first, "clear");
    }
}

// Contrasts two ways of waiting. The gift row leaves at once and its reply comes later; the free
// item row stays under its cover until the server has answered. Both must turn repeated presses
// into a single request.
TEST_F(MessageAnswers, AGiftRowGoesBeforeTheReplyAndASecondPressSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(newGuest());
    auto gift = ofType("item_gift");
    ASSERT_NO_FATAL_FAILURE(show(gift));
    // The delay is real time and the fade runs on the manual clock, so advance(700) below can
    // finish the row's removal while the reply is still held back.
    ASSERT_TRUE(live->setFault("accept_gift.php", "delay:400"));
    game::Tracer::resetForTests();
    ASSERT_NO_FATAL_FAILURE(press("accept_btn"));
    ASSERT_NO_FATAL_FAILURE(press("accept_btn"));
    // The clock runs the fade and the timer; the reply is still on its way.
    loop->advance(700);
    loop->drain();
    // Two presses and one request in flight: the second press was dropped by the row, not by the
    // server.
    EXPECT_EQ(dm->inFlight(), 1u);
    EXPECT_FALSE(inList(gift));
    EXPECT_FALSE(row->view->parent());
    ASSERT_NO_FATAL_FAILURE(quiet());
    EXPECT_EQ(posted(), Strings{"accept_gift.php"});
    // The earrings are in the closet on the server.
    auto item = std::dynamic_pointer_cast<game::Item>(gift->item);
    ASSERT_TRUE(item);
    // Exactly one closet entry is expected, so a gift that was stored twice would fail as well as
    // one that was lost.
    EXPECT_EQ(gametest::SqliteFile(db()).number("SELECT COUNT(*) FROM closet WHERE account_id = " +
                                               std::to_string(account()) + " AND item_id = " + std::to_string(item->id)),
              1);

    // Give, pressed twice while the server takes its time: one request.
    ASSERT_NO_FATAL_FAILURE(newGuest());
    auto ask = ofType("free_item_request");
    ASSERT_NO_FATAL_FAILURE(show(ask));
    ASSERT_TRUE(live->setFault("give_free_item.php", "delay:300"));
    game::Tracer::resetForTests();
    ASSERT_NO_FATAL_FAILURE(press("give_btn"));
    EXPECT_TRUE(row->covered());
    EXPECT_FALSE(buttonsOn("give_btn"));
    ASSERT_NO_FATAL_FAILURE(press("give_btn"));
    // Delete is pressed too while the row is covered. If it got through, a delete_messages.php
    // would be posted apart from the one that follows the successful give.
    ASSERT_NO_FATAL_FAILURE(press("delete_btn"));
    ASSERT_NO_FATAL_FAILURE(quiet());
    EXPECT_EQ(posted(), (Strings{"give_free_item.php", "delete_messages.php"}));
    EXPECT_EQ(state(ask), After::Removed);
}

// The buy button posts nothing itself; it covers the row and opens a popup, whose answer decides.
// Buying posts the purchase, the balances and then the delete. Closing posts nothing, and must
// uncover the row and turn its buttons on again.
TEST_F(MessageAnswers, BuyingForTheFriendGoesThroughThePopupAndClosingItKeepsTheRequest) {
    for (bool buy : {false, true}) {
        SCOPED_TRACE(buy ? "bought" : "closed");
        ASSERT_NO_FATAL_FAILURE(newGuest());
        auto ask = ofType("item_request");
        ASSERT_NO_FATAL_FAILURE(show(ask));
        game::Tracer::resetForTests();
        ASSERT_NO_FATAL_FAILURE(press("buy_btn"));
        auto popup = game::Pop_Up::getInstance()->popup;
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->name(), "friend_message_buy");
        EXPECT_TRUE(row->covered());
        ASSERT_TRUE(popup->getChildByName(buy ? "buy_fcash_btn" : "close_mc"));
        // In both rounds the popup is answered by a tap on its own button, so the way back from
        // the popup to the row is exercised as well.
        tap(popup->getChildByName(buy ? "buy_fcash_btn" : "close_mc"));
        ASSERT_NO_FATAL_FAILURE(quiet());
        if (buy) {
            EXPECT_EQ(posted(), (Strings{"buy_for_friend.php", "get_user_balances.php", "delete_messages.php"}));
            EXPECT_EQ(state(ask), After::Removed);
        } else {
            EXPECT_EQ(posted(), Strings{});
            EXPECT_EQ(state(ask), After::Kept);
            EXPECT_TRUE(buttonsOn("buy_btn"));
        }
    }
}

// Whether the sender is on the player's A-List matters at two moments: when the row is built and
// when its button is pressed. Listed before the build, the row claims a reward; listed between
// build and press, it just deletes the message.
TEST_F(MessageAnswers, TheAListRewardOfAMemberAndTheAddOfOneListedMeanwhile) {
    // The sender put the player on its A-List, and the player has the sender on hers.
    ASSERT_NO_FATAL_FAILURE(newGuest());
    auto add = ofType("a_list_add");
    ASSERT_TRUE(add);
    // Written directly into the database: the sender is the owner and the guest the member, which
    // is the server's half of the mutual listing. The next statement adds the client's half.
    gametest::SqliteFile(db()).exec("INSERT INTO a_list (owner_id, member_id, added_ms) VALUES (" +
                                    std::to_string(accountOf(add->sender)) + ", " + std::to_string(account()) + ", 0)");
    user->add_to_a_list(add->sender, add->sender_name);
    // Has to come after add_to_a_list(), since a row built earlier would be an add and not a
    // reward, as the second half of the test shows.
    ASSERT_NO_FATAL_FAILURE(show(add));
    // Read before the press, so that the 2 coins of the reward can be checked as a difference
    // whatever the guest started with.
    std::int64_t coins = gametest::SqliteFile(db()).number("SELECT coins FROM accounts WHERE id = " +
                                                            std::to_string(account()));
    game::Tracer::resetForTests();
    ASSERT_NO_FATAL_FAILURE(press("add_btn"));
    ASSERT_NO_FATAL_FAILURE(quiet());
    EXPECT_EQ(posted(), (Strings{"accept_a_list_reward.php", "get_user_balances.php", "delete_messages.php"}));
    EXPECT_EQ(state(add), After::Removed);
    EXPECT_EQ(gametest::SqliteFile(db()).number("SELECT coins FROM accounts WHERE id = " + std::to_string(account())),
              coins + 2);

    // Shown as an add, but the sender was listed before the press: only the delete.
    ASSERT_NO_FATAL_FAILURE(newGuest());
    add = ofType("a_list_add");
    ASSERT_NO_FATAL_FAILURE(show(add));
    // The row already exists at this point, so the press has to look at the list again instead of
    // relying on what was true when the row was built.
    user->add_to_a_list(add->sender, add->sender_name);
    game::Tracer::resetForTests();
    ASSERT_NO_FATAL_FAILURE(press("add_btn"));
    ASSERT_NO_FATAL_FAILURE(quiet());
    EXPECT_EQ(posted(), Strings{"delete_messages.php"});
    EXPECT_EQ(state(add), After::Removed);
}

// These messages exist in the client alone, so their buttons have no server request to make. What
// is remembered of the dismissal is a flag in Tracker, and the row still has to leave the list and
// the layer.
TEST_F(MessageAnswers, ClientMadeRowsPostNothingAndSetTheirFlag) {
    ASSERT_NO_FATAL_FAILURE(newGuest());
    struct Case {
        // make fills in the message by way of one of its setup methods, and flag points at the
        // Tracker member that the press must raise. The flags are static and so are lowered before
        // each press.
        const char* control;
        std::function<void(game::MessageDataObject&)> make;
        bool* flag;
    };
    const std::vector<Case> cases = {
        {"okay_btn", [](game::MessageDataObject& m) { m.setupDidadadErevozEarningsMessage(30); },
         &Tracker::deleted_message_fashion_earnings},
        {"join_btn", [](game::MessageDataObject& m) { m.setupJoinTeamMessage(); }, &Tracker::deleted_message_join_team},
        {"delete_btn", [](game::MessageDataObject& m) { m.setupLaunchBoutiqueMessage(); },
         &Tracker::deleted_message_boutique},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        auto m = std::make_shared<game::MessageDataObject>();
        c.make(*m);
        m->id = 4;
        // The message is placed in the list by hand, which gives state() a list entry to see
        // disappear as well as a clip.
        MessageCenter::getInstance()->all_messages.insert(MessageCenter::getInstance()->all_messages.begin(), m);
        *c.flag = false;
        ASSERT_NO_FATAL_FAILURE(show(m));
        game::Tracer::resetForTests();
        ASSERT_NO_FATAL_FAILURE(press(c.control));
        ASSERT_NO_FATAL_FAILURE(quiet());
        EXPECT_EQ(posted(), Strings{});
        EXPECT_TRUE(*c.flag);
        EXPECT_EQ(state(m), After::Removed);
    }
    // A server message with a client-made message's id keeps its own place.
    EXPECT_TRUE(inList(ofType("plain_message")));
}

// The earnings are added to the pending reward at the press, before the server has answered. A
// failure must take back exactly that share: 7 + 40 = 47 while waiting, and 7 again after a
// refusal, because the 7 came from elsewhere.
TEST_F(MessageAnswers, BoutiqueEarningsAddToTheRewardsPendingAndAFailureTakesOnlyTheirShare) {
    struct Case {
        const char* what;
        std::optional<const char*> fault;
        Strings scripts;
        // pellets holds the payouts expected by the end, and pending what remains of the reward:
        // one pellet of 47 and 0 when collected, no pellet and 7 when refused.
        std::vector<std::int64_t> pellets;
        std::int64_t pending;
        After after;
    };
    const std::vector<Case> cases = {
        {"collected", {}, {"get_boutique_earnings.php", "get_user_balances.php"}, {47}, 0, After::Removed},
        {"refused", "status:-1", {"get_boutique_earnings.php"}, {}, 7, After::Kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(newGuest());
        // The server's boutique holds the same 40 that the client is told about below, so the sum
        // the client expects and the one the server pays agree.
        gametest::SqliteFile(db()).exec(
            "INSERT INTO boutiques (account_id, opened, active, earnings, created_ms) VALUES (" +
            std::to_string(account()) + ", 1, 1, 40, 0)");
        user->boutique_earnings = 40;
        user->pending_fcash_reward = 7;
        Tracker::deleted_message_boutique = false;
        pellets.clear();
        auto m = std::make_shared<game::MessageDataObject>();
        m->setupBoutiqueEarningsMessage(40);
        m->id = 4;
        ASSERT_NO_FATAL_FAILURE(show(m));
        if (c.fault) {
            ASSERT_TRUE(live->setFault("get_boutique_earnings.php", *c.fault));
        }
        game::Tracer::resetForTests();
        ASSERT_NO_FATAL_FAILURE(press("accept_btn"));
        // Checked between the press and quiet(), while the request is still open; afterwards the
        // amount has been paid out or reduced again.
        EXPECT_EQ(user->pending_fcash_reward, 47) << "the expected earnings join what was pending";
        ASSERT_NO_FATAL_FAILURE(quiet());
        EXPECT_EQ(posted(), c.scripts) << game::Tracer::getOutput();
        // The balances paid the pending reward out as one pellet: 7 from elsewhere and the 40 the server paid.
        EXPECT_EQ(pellets, c.pellets);
        EXPECT_EQ(user->pending_fcash_reward, c.pending);
        // The flag must go with the row: a failed collection leaves it down, and the message stays
        // to be tried again.
        EXPECT_EQ(Tracker::deleted_message_boutique, c.after == After::Removed);
        EXPECT_EQ(state(m), c.after);
        if (c.fault) live->setFault("get_boutique_earnings.php", "clear");
    }
}

// Success is judged in three places that must agree: the boutique's active column on the server,
// the Tracker flag in the client and the row itself. A lost answer must leave all three as they
// were.
TEST_F(MessageAnswers, LaunchingTheBoutiqueFromItsRow) {
    struct Case {
        const char* what;
        std::optional<const char*> fault;
        bool active; // on the server afterwards
        After after;
    };
    const Case cases[] = {
        {"launched", {}, true, After::Removed},
        {"the answer is lost", "close", false, After::Kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(newGuest());
        // The boutique starts opened but not active, so an active value of 1 afterwards can only
        // come from this press.
        gametest::SqliteFile(db()).exec("INSERT INTO boutiques (account_id, opened, active, created_ms) VALUES (" +
                                        std::to_string(account()) + ", 1, 0, 0)");
        Tracker::deleted_message_boutique = false;
        auto m = std::make_shared<game::MessageDataObject>();
        m->setupLaunchBoutiqueMessage();
        m->id = 4;
        ASSERT_NO_FATAL_FAILURE(show(m));
        if (c.fault) {
            ASSERT_TRUE(live->setFault("set_boutique_active.php", *c.fault));
        }
        game::Tracer::resetForTests();
        ASSERT_NO_FATAL_FAILURE(press("launch_btn"));
        ASSERT_NO_FATAL_FAILURE(quiet());
        EXPECT_EQ(posted(), Strings{"set_boutique_active.php"});
        EXPECT_EQ(gametest::SqliteFile(db()).number("SELECT active FROM boutiques WHERE account_id = " +
                                                   std::to_string(account())),
                  c.active ? 1 : 0);
        EXPECT_EQ(Tracker::deleted_message_boutique, c.active);
        EXPECT_EQ(state(m), c.after);
        if (c.after == After::Kept) {
            EXPECT_TRUE(buttonsOn("launch_btn"));
        }
        if (c.fault) live->setFault("set_boutique_active.php", "clear");
    }
}

// A press on the picture fetches the sender's looks and leaves the message alone. The loader shows
// while the request is out, and an empty result ends in an alert that names the sender.
TEST_F(MessageAnswers, TheSendersPictureShowsTheirLooksOrSaysThereAreNone) {
    struct Case {
        const char* what;
        std::string sender; // "" for the welcome's own sender, a house player with looks this week
        bool looks;
    };
    const Case cases[] = {
        {"a house player with looks this week", "", true},
        {"the directory's host has none", "100000000000002", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(newGuest());
        auto add = ofType("a_list_add");
        ASSERT_TRUE(add);
        // The sender is replaced before the row is built, so the row asks for the looks of the
        // replacement.
        if (!c.sender.empty()) add->sender = c.sender;
        // A fixed name, because the alert's text is compared word for word.
        add->sender_name = "Bea";
        ASSERT_NO_FATAL_FAILURE(show(add));
        // Runway is a singleton; looks kept from an earlier case would otherwise pass for the
        // answer to this press.
        game::Runway::getInstance()->a_lister_xml.reset();
        game::Tracer::resetForTests();
        ASSERT_NO_FATAL_FAILURE(press("sender_pic"));
        EXPECT_TRUE(view->pre_loader_container->visible());
        ASSERT_NO_FATAL_FAILURE(quiet());
        EXPECT_EQ(posted(), Strings{"get_user_looks.php"});
        EXPECT_FALSE(view->pre_loader_container->visible());
        auto& kept = game::Runway::getInstance()->a_lister_xml;
        // Looks count as present when a document was kept and its root has children. Either no
        // document or an empty one satisfies the case without looks.
        EXPECT_EQ(kept && !kept->root().children().empty(), c.looks);
        auto popup = game::Pop_Up::getInstance()->popup;
        if (c.looks) {
            EXPECT_FALSE(popup && popup->name() == "alert");
        } else {
            ASSERT_TRUE(popup);
            auto text = std::dynamic_pointer_cast<rt::TextField>(popup->getChildByName("content_text"));
            ASSERT_TRUE(text);
            EXPECT_EQ(text->text(), "Bea hasn't entered any looks in this week's challenge yet!");
            // Takes the alert away, so that it does not remain the current popup after the case.
            game::Pop_Up::getInstance()->remove_current_pop_up();
        }
        EXPECT_EQ(state(add), After::Kept) << "the row stays";
    }
}

// Deleting the message is the second step of a thank-you and must not depend on the row. The row
// is destroyed between the press and the first reply, and the delete has to go out all the same.
TEST_F(MessageAnswers, AReplyForARowThatHasGoneStillSettlesTheMessage) {
    ASSERT_NO_FATAL_FAILURE(newGuest());
    auto thanks = ofType("perfume_gift");
    ASSERT_NO_FATAL_FAILURE(show(thanks));
    // The 300 ms hold the reply back long enough for the row to be torn down first.
    ASSERT_TRUE(live->setFault("send_thank_you_gift.php", "delay:300"));
    game::Tracer::resetForTests();
    ASSERT_NO_FATAL_FAILURE(press("thanks_btn"));
    // The center closes meanwhile: the row and its clip are gone.
    MessageCenter::getInstance()->close();
    layer->removeChildren();
    std::weak_ptr<MessageViewController> gone = row;
    row.reset();
    // Shows that nothing else holds the controller, neither the center nor the open request. If
    // the weak pointer were still valid, the rest of the test would not be about a row that has
    // gone.
    EXPECT_TRUE(gone.expired());
    // Waiting for an empty queue alone could end between the first reply and the delete, so the
    // wait also asks for the second post.
    ASSERT_TRUE(waitFor([&] { return dm->inFlight() == 0 && posted().size() == 2; })) << game::Tracer::getOutput();
    EXPECT_EQ(posted(), (Strings{"send_thank_you_gift.php", "delete_messages.php"}));
    settle(100);
    // With no row left for state() to look at, the outcome is read from the database, where a
    // deleted message keeps its record and has its deleted column set to 1.
    EXPECT_EQ(gametest::SqliteFile(db()).number("SELECT deleted FROM messages WHERE id = " + std::to_string(thanks->id)),
              1);
}

} // namespace
