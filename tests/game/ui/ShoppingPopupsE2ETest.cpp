// Gifts against the local server (its own process, a database file the test
// reads back): every answer of "buy_for_friend.php" the server can give, and
// faults on demand for the ones it cannot; then the whole road, headless with
// the built art: the buy popup with a catalog item's picture and price, the
// friend picker reached from "already_own" with two friends, a friend picked
// and the gift bought through the real hit test. The two screens are drawn
// into PNG files beside the build.
#include "tests/game/common/GameFixture.h"
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "rt/core/Loop.h"
#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Friend.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/driver/Driver.h"
#include "game/main/Constants.h"
#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/main/Settings.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;
using gametest::SqliteFile;

// Folder where the build puts the art packages. builtArt() looks for its files here and the
// launcher gets the same path as its artFolder, so the check and the game read one place.
const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";

// --- the request against the local server ---

class GiftRequests : public gametest::GameFixture {
protected:
    // kPlayer is sent as the device_id at registration and is the user_key the SQL below selects
    // by. kKey registers the accounts and is then set on the DataManager, so both sides hold the
    // same key.
    static inline const std::string kPlayer = "gift0player", kKey = "00112233445566778899aabbccddeeff";
    // Two receivers keep the counts apart: kFriend gets the scarves, kOther gets the lamp and
    // later owns the scarf.
    static inline const std::string kFriend = "gift0friend", kOther = "gift0other";

    void SetUp() override {
#ifndef SV_SERVER_BIN
        // A skip in SetUp stops the test body but TearDown still runs, so the reset of `local`
        // there has to work on a null pointer.
        GTEST_SKIP() << "no local server in this build";
#else
        GameFixture::SetUp();
        db = (dir.path() / "server.db").string();
        // The seeded catalog supplies the item and decor rows read further down, and setFault in
        // the last part of the test needs the faults switched on.
        local = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, std::vector<std::string>{"--seed", "--enable-faults"},
                                                        db);
        ASSERT_TRUE(local->ok()) << local->error();
        // The accounts have to exist before the SQL below: an UPDATE or INSERT ... SELECT that
        // matches no user_key changes nothing and reports no error.
        for (const auto& key : {kPlayer, kFriend, kOther})
            local->get("/testing/json/orl_deviceid_insert.php?device_id=" + key + "&name=Gift&client_key=" + kKey);
        game::Settings s;
        std::string error;
        // The address goes into the settings first, then the constants are made from them, and the
        // DataManager comes last. In another order the requests would not be sure to go to this
        // test's server.
        ASSERT_TRUE(s.pointAtServer(local->url(), &error)) << error;
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        main = game::Main::getInstance();
        dm = game::DataManager::create(main);
        game::DataManager::user_id = kPlayer;
        dm->client_key = kKey;
        user = game::UserData::getInstance();
        SqliteFile sql(db);
        sql.exec("UPDATE accounts SET coins = 500 WHERE user_key = '" + kPlayer + "'");
        // The server sells gifts only for the player's friends and A-List members.
        sql.exec("INSERT INTO a_list (owner_id, member_id, added_ms) SELECT p.id, f.id, 0 FROM accounts p, accounts f "
                 "WHERE p.user_key = '" + kPlayer + "' AND f.user_key IN ('" + kFriend + "', '" + kOther + "')");
        // fcash is the balance shown and checked by the client, actual_fcash the one that follows
        // the server. Both start at the 500 the account was just given, so client and server agree
        // at first.
        user->fcash = user->actual_fcash = 500;
        scarf = std::make_shared<game::Item>();
        scarf->id = 1000;
        // The price is read from the server's table, and the expectations are written in terms of
        // scarf->price, so a changed catalog price does not break them.
        scarf->setPrice(sql.number("SELECT price FROM items WHERE id = 1000"));
        notForSale = std::make_shared<game::Item>();
        // Takes whichever item the server restricts. The price of 10 is far below the balance, so
        // the client lets the request through and the refusal is the server's.
        notForSale->id = sql.number("SELECT id FROM items WHERE restrictions = '1' LIMIT 1");
        notForSale->setPrice(10);
        lamp = std::make_shared<game::Decor>();
        lamp->id = 26;
        lamp->setPrice(sql.number("SELECT cost FROM decor WHERE id = 26"));
#endif
    }
    void TearDown() override {
        // The server process ends before the scratch folder with its database file is removed,
        // which happens when the fixture's members are destroyed after TearDown.
        local.reset();
        GameFixture::TearDown();
    }

    // What one gift led to. `completed` and `failed` count calls, so a callback that runs twice
    // shows. In `failed`, nullopt is a call without a flag, while false tells the caller to keep
    // the friend's request.
    struct Outcome {
        std::vector<std::string> popups;
        int completed = 0;
        std::vector<std::optional<bool>> failed;
    };
    // Buys and waits until one of the callbacks has run (or, with `waits`
    // false, only lets the replies arrive).
    Outcome gift(const std::string& to, const std::shared_ptr<game::PurchasableObject>& article, bool waits = true) {
        // A fresh Pop_Up starts with an empty queue, so the types collected below belong to this
        // gift alone.
        game::Pop_Up::resetForTests();
        // The callbacks share ownership of the outcome, so a reply that comes after gift() has
        // returned still writes to live memory; the caller gets a copy.
        auto out = std::make_shared<Outcome>();
        dm->buy_for_friend(
            to, article, [out] { ++out->completed; },
            [out](std::optional<bool> a) { out->failed.push_back(a); });
        if (waits) {
            EXPECT_TRUE(waitFor([&] { return out->completed + out->failed.size() > 0; }, 5000));
        }
        // The callback is not the end of the exchange: the balance request that follows it needs
        // time to be answered, and a wrong second callback or popup would turn up here.
        settle(300);
        for (const auto& r : game::Pop_Up::getInstance()->pending_popups) out->popups.push_back(r.type);
        return *out;
    }
    // Reads the account from the server's file through a new connection, so the value does not
    // depend on what the client believes it has.
    std::int64_t coins() { return SqliteFile(db).number("SELECT coins FROM accounts WHERE user_key = '" + kPlayer + "'"); }
    std::int64_t gifts(const std::string& to) {
        // The player's gifts to `to` (a new account also holds the house players' welcome gifts).
        return SqliteFile(db).number(
            "SELECT COUNT(*) FROM messages m JOIN accounts a ON a.id = m.receiver_id JOIN accounts s ON s.id = "
            "m.sender_id WHERE a.user_key = '" + to + "' AND s.user_key = '" + kPlayer +
            "' AND m.type IN ('item_gift', 'decor_gift')");
    }

    gametest::ScratchFolder dir;
    std::string db;
    std::unique_ptr<gametest::LocalServer> local;
    std::shared_ptr<game::Main> main;
    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<game::UserData> user;
    game::ItemPtr scarf, notForSale;
    game::DecorPtr lamp;
};

using Failed = std::vector<std::optional<bool>>;
// The three refusals that answer with a plain alert share this text, which is compared as a whole.
const std::string kRefused = "Sorry, there was an error when trying to buy this item - please try again!";

// The steps build on each other's state. The first scarf given to kFriend lies in `messages`, not
// in the closet, so the server still sells another scarf for the same friend further down.
TEST_F(GiftRequests, EachAnswerOfTheServerAndWhatItCosts) {
    // Bought: the server takes the price, the friend gets the gift, the balances follow.
    auto o = gift(kFriend, scarf);
    EXPECT_EQ(o.popups, std::vector<std::string>{"friend_buy_confirm"});
    EXPECT_EQ(o.completed, 1);
    EXPECT_TRUE(o.failed.empty());
    // The price leaves the server's account once; a scarf at 40 would leave 460.
    EXPECT_EQ(coins(), 500 - scarf->price);
    EXPECT_EQ(gifts(kFriend), 1);
    EXPECT_EQ(user->actual_fcash, 500 - scarf->price) << "the balances were asked for";

    // Decor goes as decor.
    std::int64_t before = coins();
    // The lamp goes to kOther, whose gift count is still 0, so the expected 1 can come from this
    // purchase alone.
    o = gift(kOther, lamp);
    EXPECT_EQ(o.completed, 1);
    EXPECT_EQ(coins(), before - lamp->price);
    EXPECT_EQ(gifts(kOther), 1);

    // Refusals: the popup or alert of each, the fail callback without a flag, nothing spent.
    SqliteFile(db).exec("INSERT INTO closet (account_id, item_id, acquired_ms) SELECT id, 1000, 0 FROM accounts "
                        "WHERE user_key = '" + kOther + "'");
    struct Case {
        const char* what;
        std::string to;
        game::ItemPtr article;
        std::vector<std::string> popups;
    };
    // The first row relies on the closet row just inserted for kOther; the other three are refused
    // for the article or the receiver. Since the table names the expected popup, a new refusal
    // needs just a row.
    const Case refusals[] = {
        {"the friend owns it", kOther, scarf, {"friend_already_has"}},
        {"not for sale", kFriend, notForSale, {"alert"}},
        {"no such friend", "gift0nobody", scarf, {"alert"}},
        {"a gift for oneself", kPlayer, scarf, {"alert"}},
    };
    for (const auto& c : refusals) {
        before = coins();
        o = gift(c.to, c.article);
        EXPECT_EQ(o.popups, c.popups) << c.what;
        // Failed{std::nullopt} is a list with one call that carried no flag, not an empty list.
        EXPECT_EQ(o.failed, Failed{std::nullopt}) << c.what;
        EXPECT_EQ(o.completed, 0) << c.what;
        EXPECT_EQ(coins(), before) << c.what;
        if (c.popups[0] == "alert") {
            // The alert's first argument is its text, stored as a std::string; any_cast throws for
            // a different stored type, even a string literal.
            EXPECT_EQ(std::any_cast<std::string>(game::Pop_Up::getInstance()->pending_popups[0].args.at(0)), kRefused);
        }
    }

    // The server holds less than the client shows: "need_more_cash" and the balances asked for again.
    SqliteFile(db).exec("UPDATE accounts SET coins = 5 WHERE user_key = '" + kPlayer + "'");
    // Client and server are set apart on purpose: with 500 shown the client's check passes, and
    // the server, holding 5, has to refuse.
    user->fcash = user->actual_fcash = 500;
    o = gift(kFriend, scarf);
    EXPECT_EQ(o.popups, std::vector<std::string>{"need_more_cash"});
    EXPECT_EQ(o.failed, Failed{std::nullopt});
    // The test itself set this to 500, so 5 can have come from the server's answer alone.
    EXPECT_EQ(user->actual_fcash, 5);
    EXPECT_EQ(gifts(kFriend), 1);

    // The client's own check: a price above the shown balance sends nothing and keeps the friend's request.
    user->fcash = scarf->price - 1;
    // The server could afford the scarf again, so the refusal that follows is the client's. With a
    // price of 40 the shown balance is 39, one short.
    SqliteFile(db).exec("UPDATE accounts SET coins = 500 WHERE user_key = '" + kPlayer + "'");
    // No reply is on its way, so there is nothing to wait for; the fail callback still has to have
    // run.
    o = gift(kFriend, scarf, false);
    EXPECT_EQ(o.popups, std::vector<std::string>{"need_more_cash"});
    EXPECT_EQ(o.failed, Failed{false});
    EXPECT_EQ(coins(), 500);
    // The boundary: the check refuses a price above the shown balance, not one equal to it. At a
    // price of 40, 39 is refused and 40 is sent.
    user->fcash = scarf->price;
    o = gift(kFriend, scarf);
    EXPECT_EQ(o.completed, 1) << "a price equal to the shown balance is sent";

    // A reply that never arrives whole, or cannot be read: no popup, the friend's request is kept.
    for (const char* fault : {"close", "garbage", "http:503"}) {
        ASSERT_TRUE(local->setFault("buy_for_friend.php", std::string(fault) + "@1"));
        // The previous step left the shown balance at the price or lower, so it is raised each
        // round; otherwise the client's check could answer before the fault is reached.
        user->fcash = 500;
        o = gift(kFriend, scarf);
        EXPECT_TRUE(o.popups.empty()) << fault;
        // The flag false separates a failure that says nothing about the gift from the server's
        // refusals above, which come without a flag and let the request go.
        EXPECT_EQ(o.failed, Failed{false}) << fault;
        EXPECT_EQ(o.completed, 0) << fault;
    }
}

// --- the whole road, headless, with the built art ---

bool builtArt() {
    // One missing package makes the result false, and GiftRoad then skips instead of failing, so a
    // build without art still passes.
    for (const char* p : {"preloader_1_20", "intro_4_5", "city_10_26", "game_assets_4_13", "topMenu_left", "topMenu_right",
                          "popups_4_18", "contestantBar_2_16", "message_center_3_29"})
        if (!fs::exists(kBuiltArt / (std::string(p) + ".svart"))) return false;
    return true;
}

// Runs the launched game through a driver that finds objects by their path and clicks them. The
// test body creates the loop, stage, game and driver; TearDown takes them down in reverse.
class GiftRoad : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#endif
        if (!builtArt()) GTEST_SKIP() << "the art packages are not built";
        // The game's state is global to the process, so what earlier tests left there is cleared
        // before the launch.
        game::GameState::resetForTests();
    }
    void TearDown() override {
        // The driver works on the stage and the loop, so it goes first and the loop last. `main`
        // is null after a skip or a failed launch, and then there is no game to shut down.
        driver.reset();
        if (main) game::GameState::shutdown();
        main.reset();
        stage.reset();
        loop.reset();
        game::GameState::resetForTests();
    }
    // An ASSERT inside a helper leaves just the helper. Callers therefore wrap step() in
    // ASSERT_NO_FATAL_FAILURE, which ends the test at the first failed step.
    void step(const std::string& s) {
        auto r = driver->run(s);
        ASSERT_TRUE(r.ok) << s << ": " << r.message << "\n" << game::Tracer::getOutput();
    }
    // Null when no such popup is on the screen, so the test uses it to prove both that a popup
    // opened and that it went.
    std::shared_ptr<rt::MovieClip> popupNamed(const std::string& name) {
        auto o = driver->find("pop_up_container." + name);
        return std::dynamic_pointer_cast<rt::MovieClip>(o);
    }
    // A missing field reads "(none)", which a comparison tells apart from a field that is there
    // but empty.
    static std::string text(const std::shared_ptr<rt::DisplayObjectContainer>& c, const std::string& name) {
        auto f = c ? std::dynamic_pointer_cast<rt::TextField>(c->getChildByName(name)) : nullptr;
        return f ? f->text() : "(none)";
    }
    // Pictures load while the loop runs, so this runs it until the box has a child. Without a
    // popup or box the condition stays false and the call fails after the full wait.
    bool pictureIn(const std::shared_ptr<rt::MovieClip>& p) {
        auto box = p ? std::dynamic_pointer_cast<rt::DisplayObjectContainer>(p->getChildByName("swfContainer")) : nullptr;
        return loop->runUntil([&] { return box && box->numChildren() > 0; }, 10'000);
    }

    gametest::ScratchFolder dir;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<game::Main> main;
    std::unique_ptr<rt::Driver> driver;
};

TEST_F(GiftRoad, TheBuyPopupShowsTheItemAndTheFriendPickerBuysItForAFriend) {
    gametest::LocalServer server(SV_SERVER_BIN, {"--seed"}, (dir.path() / "server.db").string());
    ASSERT_TRUE(server.ok()) << server.error();
    // A real clock, because the server is another process and its replies take real time.
    loop = std::make_unique<rt::Loop>(std::make_shared<rt::RealClock>());
    stage = std::make_shared<rt::Stage>();
    stage->attachToLoop();
    game::GameLauncher::Options o;
    o.settingsFile = std::string(SV_SOURCE_DIR) + "/config/settings.json";
    o.server = server.url();
    o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
    // Storage in the scratch folder starts empty, so no player saved by an earlier run is found
    // and the guest login makes a new account.
    o.storageFolder = (dir.path() / "storage").string();
    o.artFolder = kBuiltArt.string();
    std::string error;
    main = game::GameLauncher::launch(o, *stage, *loop, error);
    ASSERT_TRUE(main) << error;
    driver = std::make_unique<rt::Driver>(stage, *loop);
    for (const char* s : {"click mcEnterApp.btnFB.btnFbLogin", "wait mc_Fb_pop.btnPlayguest 5", "click mc_Fb_pop.btnPlayguest",
                          "wait intro_container.intro_screen.play_btn 10", "click intro_container.intro_screen.play_btn",
                          "wait FIRST_SCREEN_READY 15", "frames 10"})
        ASSERT_NO_FATAL_FAILURE(step(s));

    SqliteFile sql((dir.path() / "server.db").string());
    auto user = game::UserData::getInstance();
    user->add_cash(user->actual_fcash); // every pellet collected
    // In a fresh database the guest is the account with npc = 0, so the test needs no key to find
    // it.
    std::int64_t coins = sql.number("SELECT coins FROM accounts WHERE npc = 0");
    ASSERT_EQ(user->fcash, coins);
    auto row = sql.rows("SELECT title, swf, price, description FROM items WHERE id = 1000")[0];
    auto trousers = std::make_shared<game::Item>();
    trousers->id = 1000;
    trousers->name = row["title"];
    trousers->description = row["description"];
    trousers->swf = game::Item::artUrl(row["swf"], false);
    trousers->setPrice(std::stoll(row["price"]));
    // With a price above the shown balance the client's own check would stop the purchase later
    // on.
    ASSERT_LE(trousers->price, user->fcash);

    // The buy popup with the item's picture and price.
    user->buy_item(trousers);
    auto buy = popupNamed("buy_item");
    ASSERT_TRUE(buy);
    ASSERT_TRUE(pictureIn(buy)) << game::Tracer::getOutput();
    EXPECT_EQ(text(buy, "header_text"), row["title"]);
    EXPECT_EQ(text(std::dynamic_pointer_cast<rt::DisplayObjectContainer>(buy->getChildByName("buy_fcash_btn")),
                   "price_txt"),
              row["price"]);
    ASSERT_NO_FATAL_FAILURE(step("frames 40"));
    ASSERT_NO_FATAL_FAILURE(step("shot " + std::string(SV_BINARY_DIR) + "/shopping_buy_popup.png"));
    ASSERT_NO_FATAL_FAILURE(step("click pop_up_container.buy_item.close_mc"));
    EXPECT_FALSE(buy->parent());

    // "already_own" leads to the friend picker, one row per friend (A-List members, as the server holds them).
    sql.exec("INSERT INTO a_list (owner_id, member_id, added_ms) SELECT p.id, f.id, 0 FROM accounts p, accounts f "
             "WHERE p.npc = 0 AND f.user_key IN ('100000000001001', '100000000001002')");
    // The client's list fills the picker's rows, while the server checks its own a_list. The same
    // two friends have to be in both, or a row could be picked that the server refuses.
    user->app_friends = std::vector<game::FriendPtr>();
    for (const char* key : {"100000000001001", "100000000001002"}) {
        auto f = std::make_shared<game::Friend>();
        f->user_id = key;
        f->name = sql.value(std::string("SELECT name FROM accounts WHERE user_key = '") + key + "'");
        user->app_friends->push_back(f);
    }
    game::Pop_Up::getInstance()->display_popup(game::Pop_Up::ALREADY_OWN, {trousers});
    ASSERT_NO_FATAL_FAILURE(step("frames 40"));
    ASSERT_NO_FATAL_FAILURE(step("click pop_up_container.already_own.buy_for_friend"));
    // The picker's clip is called "friend_popup" on the screen, which differs from the key it is
    // opened by.
    auto picker = popupNamed("friend_popup");
    ASSERT_TRUE(picker);
    ASSERT_TRUE(pictureIn(picker));
    ASSERT_NO_FATAL_FAILURE(step("frames 40"));
    ASSERT_NO_FATAL_FAILURE(step("shot " + std::string(SV_BINARY_DIR) + "/shopping_friend_picker.png"));

    // Without a friend picked the alert answers; then the second friend is picked and the gift bought.
    ASSERT_NO_FATAL_FAILURE(step("click pop_up_container.friend_popup.buy_fcash_btn"));
    ASSERT_TRUE(popupNamed("alert"));
    // The alert lies over the picker and clicks go through the hit test, so it has to close before
    // a row can be reached.
    ASSERT_NO_FATAL_FAILURE(step("click pop_up_container.alert.ok_mc"));
    // Rows count from 0, so row1 is the second friend, whose key the message query below expects.
    ASSERT_NO_FATAL_FAILURE(step("click pop_up_container.friend_popup.list_box.list.rows.row1"));
    ASSERT_NO_FATAL_FAILURE(step("click pop_up_container.friend_popup.buy_fcash_btn"));
    ASSERT_NO_FATAL_FAILURE(step("wait pop_up_container.friend_buy_confirm 10"));
    // The confirmation opens on the server's answer, so by now the sale is stored and the database
    // can be read without waiting.
    EXPECT_EQ(sql.number("SELECT coins FROM accounts WHERE npc = 0"), coins - trousers->price);
    EXPECT_EQ(sql.number("SELECT COUNT(*) FROM messages m JOIN accounts a ON a.id = m.receiver_id "
                         "WHERE a.user_key = '100000000001002' AND m.type = 'item_gift' AND m.item_id = 1000"),
              1);
    // The client's balance comes with a separate reply after the confirmation, so this one has to
    // be waited for.
    ASSERT_TRUE(loop->runUntil([&] { return user->actual_fcash == coins - trousers->price; }, 10'000));
    ASSERT_NO_FATAL_FAILURE(step("click pop_up_container.friend_buy_confirm.ok_btn"));
    EXPECT_FALSE(popupNamed("friend_buy_confirm"));

    // The board of shops over the server's city list, for a new player (level 1, mini level 0).
    std::vector<std::string> opened;
    // Recording the name in place of entering a shop keeps the test on the board.
    game::Neighbours::get().setupBoutiqueByName = [&](const std::string& name) { opened.push_back(name); };
    game::Pop_Up::getInstance()->display_popup(game::Pop_Up::BOUTIQUE_DIRECTORY);
    auto board = popupNamed("boutique_directory");
    ASSERT_TRUE(board);
    auto lockShown = [&](const std::string& shop) { return board->getChildByName(shop + "_lock")->visible(); };
    for (const auto& r : sql.rows("SELECT short_name, level, mini_level FROM shops WHERE is_open = 1 AND ord >= 0 "
                                  "AND short_name NOT IN ('dressing_room', 'gift_store')")) {
        const std::string& shop = r.at("short_name");
        ASSERT_TRUE(board->getChildByName(shop)) << "a tile for " << shop;
        // A mini level, where the shop has one, decides alone. For this player at level 1 and mini
        // level 0, a shop with level 3 and mini level 0 is open, and one with level 2 and no mini
        // level is locked.
        bool locked = r.at("mini_level").empty() ? std::stoll(r.at("level")) > user->level
                                                 : std::stoll(r.at("mini_level")) > user->mini_level;
        EXPECT_EQ(lockShown(shop), locked) << shop;
    }
    ASSERT_NO_FATAL_FAILURE(step("frames 40"));
    ASSERT_NO_FATAL_FAILURE(step("shot " + std::string(SV_BINARY_DIR) + "/shopping_board.png"));
    ASSERT_NO_FATAL_FAILURE(step("click pop_up_container.boutique_directory.emporio"));
    EXPECT_EQ(opened, std::vector<std::string>{"emporio"});
    EXPECT_FALSE(board->parent());
}

} // namespace
