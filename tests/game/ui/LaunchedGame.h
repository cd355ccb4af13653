/*
 * Prepares the server, the guest's account and the stored credentials in SetUp but does not start
 * the game, so a test can first change the database through sql and then call launch or
 * launchToBoutique. Helpers that use the driver, the loop or game singletons need such a launch to
 * have succeeded. Popup lookups build on one another: shown finds the popup by name, part walks
 * down from it, and visible, text and tap start from part. The in-step helpers compare the
 * client's memory and top bar with rows read straight from the database file.
 */
#pragma once
// The game launched headless in this process on the real clock, against a
// seeded local server (faults on demand enabled) on a database file the
// test can shape and read: a returning guest of this device, at the first
// screen with the welcome closed. Helpers address popups by key and tap
// their children through the real hit test.
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "rt/core/Loop.h"
#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/ReplyForm.h"
#include "game/data/UserData.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/driver/Driver.h"
#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/PrefsFile.h"
#include "game/messages/MessageCenter.h"
#include "game/ui/Pop_Up.h"
#include "game/ui/TopMenu_right.h"
#include "game/util/Tracer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace uitest {

namespace fs = std::filesystem;

inline const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";
inline constexpr const char* kDevice = "7100200300400";
inline constexpr const char* kKey = "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf";

// One absent package is enough to answer false, and SetUp then skips the test instead of failing
// it.
inline bool gameArtBuilt() {
    for (const char* p : {"preloader_1_20", "intro_4_5", "city_10_26", "user_boutique_4_17", "game_assets_4_13",
                          "topMenu_left", "topMenu_right", "popups_4_18", "contestantBar_2_16", "message_center_3_29"})
        if (!fs::exists(kBuiltArt / (std::string(p) + ".svart"))) return false;
    return true;
}

// A launch is optional and may fail, so the game members can stay null for a whole test; TearDown
// allows for that.
class LaunchedGame : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#else
        if (!gameArtBuilt()) GTEST_SKIP() << "the game's art packages are not built";
        game::GameState::resetForTests();
        db = (dir.path() / "server.db").string();
        server = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, std::vector<std::string>{"--seed", "--enable-faults"}, db);
        ASSERT_TRUE(server->ok()) << server->error();
        // A returning guest of this device.
        ASSERT_EQ(server->get(std::string("/testing/json/orl_deviceid_insert.php?device_id=") + kDevice +
                              "&name=Ivy&client_key=" + kKey),
                  "1");
        // The same device id and key were registered with the server just above, so the launched
        // game signs in as that guest. The folder has to match the storageFolder given in launch,
        // or the game would not find them.
        ASSERT_TRUE(game::PrefsFile(dir.path() / "storage").write(kDevice, kKey));
        sql = std::make_unique<gametest::SqliteFile>(db);
        me = sql->number(std::string("SELECT id FROM accounts WHERE user_key = '") + kDevice + "'");
        // Later statements are built from this id, so a missing account must stop the test here.
        ASSERT_GT(me, 0);
        sql->exec("UPDATE accounts SET visits = 5 WHERE id = " + std::to_string(me));
#endif
    }
    void TearDown() override {
        // The driver was built on the stage and the loop, so it goes first. The game is shut down
        // while both still exist, and only if a launch produced one; the loop goes last of these
        // because the stage is attached to it.
        driver.reset();
        if (main) game::GameState::shutdown();
        main.reset();
        stage.reset();
        loop.reset();
        game::GameState::resetForTests();
    }

    ::testing::AssertionResult step(const std::string& s) {
        auto r = driver->run(s);
        if (r.ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << s << ": " << r.message << "\n" << game::Tracer::getOutput();
    }
    bool launch() {
        // The server is a separate process answering in real time, so a clock moved by hand could
        // run past a wait before its reply came in.
        loop = std::make_unique<rt::Loop>(std::make_shared<rt::RealClock>());
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        game::GameLauncher::Options o;
        o.settingsFile = std::string(SV_SOURCE_DIR) + "/config/settings.json";
        o.server = server->url();
        o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
        o.storageFolder = (dir.path() / "storage").string();
        o.artFolder = kBuiltArt.string();
        std::string error;
        main = game::GameLauncher::launch(o, *stage, *loop, error);
        // Records the failure and then leaves by the return below, since a fatal assertion cannot
        // be used in a function that returns a value.
        EXPECT_TRUE(main) << error;
        if (!main) return false;
        driver = std::make_unique<rt::Driver>(stage, *loop);
        // The steps run in order and the first that fails ends the launch. Each wait stands before
        // what depends on it: the guest button exists only once the login popup has opened, and
        // play begins only after the first screen reports ready.
        for (const char* s : {"click mcEnterApp.btnFB.btnFbLogin", "wait mc_Fb_pop.btnPlayguest 5",
                              "click mc_Fb_pop.btnPlayguest", "wait FIRST_SCREEN_READY 25", "frames 30"})
            if (!step(s)) return false;
        return true;
    }

    // The game's first screen, with the returning player's welcome closed.
    bool launchToBoutique() {
        if (!launch()) return false;
        auto mc = game::MessageCenter::getInstance();
        // The message center may have no view, in which case there is nothing to close and the
        // launch still counts as successful.
        if (mc->view && !step("click " + rt::Driver::pathOf(mc->view->getChildByName("close_mc").get()))) return false;
        return step("frames 30");
    }
    // Keeps the loop turning until the condition holds and gives false when the time is up, so
    // callers have to check the result.
    bool runUntil(const std::function<bool()>& pred, double ms = 10'000) { return loop->runUntil(pred, ms); }

    // An item as its shop's catalog lists it.
    game::ItemPtr catalogItem(std::int64_t id, int shop = 2) {
        // Uses a blocking client of its own, apart from the game's loop and request handling. A
        // failed connection, an unreadable reply and an id the shop does not list all end in null,
        // which open turns into a test failure.
        httplib::Client c("127.0.0.1", server->port());
        auto r = c.Post("/testing/xml/boutique_items.php?boutique_id=" + std::to_string(shop), httplib::Params{});
        if (!r) return nullptr;
        auto doc = game::ReplyForm::xml(r->body);
        if (!doc) return nullptr;
        for (const auto& x : doc->root().children("ITEM"))
            if (x.childText("ID") == std::to_string(id)) {
                auto item = std::make_shared<game::Item>();
                item->parseServerXML(x);
                return item;
            }
        return nullptr;
    }

    // A piece of decor as its gift shop lists it.
    game::DecorPtr catalogDecor(std::int64_t id, int shop) {
        httplib::Client c("127.0.0.1", server->port());
        auto r = c.Get("/testing/json/boutique_decor.php?boutique_id=" + std::to_string(shop));
        // A failed request becomes an empty optional, so one check covers no connection,
        // unreadable JSON and JSON that is not a list.
        auto list = r ? game::ReplyForm::bareJson(r->body) : std::nullopt;
        if (!list || !list->isArray()) return nullptr;
        for (std::size_t i = 0; i < list->size(); ++i)
            if ((*list)[i]["decorId"].asInt() == id) return game::Decor::parseServerData((*list)[i]);
        return nullptr;
    }

    // The top-most popup of that key on screen, or nothing.
    static std::shared_ptr<rt::MovieClip> shown(const std::string& key) {
        auto view = game::MainViewController::getInstance();
        auto layer = view ? view->pop_up_container : nullptr;
        // Later children are drawn on top, so the search runs from the highest index down: with
        // the same key at 0 and 2, the one at 2 is returned. Without a view or layer the index
        // starts at -1 and the loop is skipped.
        for (int i = layer ? layer->numChildren() - 1 : -1; i >= 0; --i) {
            auto c = std::dynamic_pointer_cast<rt::MovieClip>(layer->getChildAt(i));
            if (c && c->name() == key && rt::Driver::isShown(*c)) return c;
        }
        return nullptr;
    }
    static bool showing(const std::string& key) { return shown(key) != nullptr; }
    // A child of that popup, by a dotted path.
    static std::shared_ptr<rt::DisplayObject> part(const std::string& key, const std::string& path) {
        std::shared_ptr<rt::DisplayObject> o = shown(key);
        // Takes one name per round. For "a.b" the first round reads "a" and moves to position 2;
        // the second finds no further dot, reads "b" to the end and sets the position to npos,
        // which stops the loop. A missing child, or a step into something that is not a container,
        // makes the result null.
        for (std::size_t at = 0; o && at != std::string::npos;) {
            auto dot = path.find('.', at);
            auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(o);
            o = c ? c->getChildByName(path.substr(at, dot == std::string::npos ? dot : dot - at)) : nullptr;
            at = dot == std::string::npos ? dot : dot + 1;
        }
        return o;
    }
    static bool visible(const std::string& key, const std::string& path) {
        auto o = part(key, path);
        // Looks at the part's own flag only; the popup above it has already passed the on-screen
        // check in shown.
        return o && o->visible();
    }
    static std::string text(const std::string& key, const std::string& path) {
        auto t = std::dynamic_pointer_cast<rt::TextField>(part(key, path));
        // The marker text makes a failed comparison name the missing field instead of looking like
        // an empty one.
        return t ? t->text() : "(no field " + path + ")";
    }
    // Taps a child of a popup through the real hit test.
    ::testing::AssertionResult tap(const std::string& key, const std::string& path) {
        auto c = part(key, path);
        if (!c) return ::testing::AssertionFailure() << "no " << key << "." << path << " on screen";
        // The object found is turned back into a full driver path, so the click lands on the popup
        // that shown chose.
        return step("click " + rt::Driver::pathOf(c.get()));
    }
    // Opens the buy popup as a shop does, and waits until it is on screen.
    ::testing::AssertionResult open(const game::ItemPtr& item, const std::string& key = "buy_item") {
        if (!item) return ::testing::AssertionFailure() << "no such catalog item";
        // Which popup comes up depends on the item and the player, so a test expecting something
        // other than the purchase popup passes its key. The frames at the end let the popup finish
        // appearing before anything is tapped.
        game::UserData::getInstance()->buy_item(item);
        if (!runUntil([&] { return showing(key); }, 3000)) return ::testing::AssertionFailure() << "no " << key;
        return step("frames 60");
    }
    bool buying(const game::ItemPtr& item) const { return game::DataManager::getInstance()->buying(item->id, false); }

    std::int64_t serverCoins() { return sql->number("SELECT coins FROM accounts WHERE id = " + std::to_string(me)); }
    // A set, so several rows of the same item count once; comparisons with the client's closet
    // therefore ignore the number of copies.
    std::set<std::int64_t> serverCloset() {
        std::set<std::int64_t> ids;
        for (const auto& r : sql->rows("SELECT item_id FROM closet WHERE account_id = " + std::to_string(me)))
            ids.insert(std::stoll(r.at("item_id")));
        return ids;
    }
    static std::set<std::int64_t> clientCloset() {
        std::set<std::int64_t> ids;
        // A closet not loaded yet is treated as an empty one.
        for (const auto& i : game::UserData::getInstance()->closet.value_or(std::vector<game::ItemPtr>{})) ids.insert(i->id);
        return ids;
    }
    static std::string barCash() {
        auto f = game::TopMenu_right::getInstance()->text("cash_mc.cash_txt");
        return f ? f->text() : "(no field)";
    }
    // The shown and the server balances, the right top bar and the closet
    // are what the server's database holds.
    void expectInStep(const std::string& when) {
        SCOPED_TRACE(when);
        auto user = game::UserData::getInstance();
        std::int64_t coins = serverCoins();
        // Both balances and the bar must equal the same database value: with 4950 coins stored,
        // each has to read 4950. The checks are non-fatal, so one call reports every mismatch.
        EXPECT_EQ(user->actual_fcash, coins);
        EXPECT_EQ(user->fcash, coins);
        EXPECT_EQ(barCash(), std::to_string(coins));
        EXPECT_EQ(clientCloset(), serverCloset());
    }
    bool waitInStep() {
        // The database is read again on each pass, so a purchase still being written is picked up.
        // It checks the shown balance, the bar and the closet; expectInStep also covers
        // actual_fcash.
        return runUntil([&] {
            auto user = game::UserData::getInstance();
            return user->fcash == serverCoins() && barCash() == std::to_string(user->fcash) &&
                   clientCloset() == serverCloset();
        });
    }

    // Members are destroyed in reverse order, so the database handle closes first, then the server
    // goes, and the folder holding their file is the last to go.
    gametest::ScratchFolder dir;
    std::string db;
    std::unique_ptr<gametest::LocalServer> server;
    std::unique_ptr<gametest::SqliteFile> sql;
    std::int64_t me = 0;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<game::Main> main;
    std::unique_ptr<rt::Driver> driver;
};

} // namespace uitest
