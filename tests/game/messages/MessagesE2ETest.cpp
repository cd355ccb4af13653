// Messages, gifts and the free item against the local server (its own
// process, a database file the test reads back), headless with the built
// art, over four runs of the client on the same device and database. The
// first run takes the free item through the city's button and the popup,
// reads a message, accepts a gift and thanks for a perfume. The second is
// the program itself, started again as the same guest up to its first
// screen. The third (in this process, like the first: a fresh start of the
// game, every singleton and request gone) finds all of the first kept and
// the free item offered no more, and deletes the message; the fourth finds
// it gone and the free item still in the closet once. The free-item popup
// and the scroll bar over the welcome center's list are drawn into PNG
// files beside the build.
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ProgramRun.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "game/cities/CityNewYork.h"
#include "rt/core/Loop.h"
#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/driver/Driver.h"
#include "game/main/External.h"
#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/messages/MessageCenter.h"
#include "game/ui/FreeItemPopup.h"
#include "game/ui/LightScroller.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using gametest::SqliteFile;

const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";

bool builtArt() {
    for (const char* p : {"preloader_1_20", "intro_4_5", "city_10_26", "game_assets_4_13", "topMenu_left", "topMenu_right",
                          "popups_4_18", "contestantBar_2_16", "message_center_3_29", "user_boutique_4_17"})
        if (!fs::exists(kBuiltArt / (std::string(p) + ".svart"))) return false;
    return true;
}

class MessagesAcrossRuns : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#else
        if (!builtArt()) GTEST_SKIP() << "the art packages are not built";
        db = (dir.path() / "server.db").string();
        server = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, std::vector<std::string>{"--seed"}, db);
        ASSERT_TRUE(server->ok()) << server->error();
        game::GameState::resetForTests();
#endif
    }
    void TearDown() override {
        stop();
        server.reset();
    }

    // A fresh start of the game, logged in as the device's guest, up to its first screen.
    void start() {
        stop();
        loop = std::make_unique<rt::Loop>(std::make_shared<rt::RealClock>());
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        game::GameLauncher::Options o;
        o.settingsFile = std::string(SV_SOURCE_DIR) + "/config/settings.json";
        o.server = server->url();
        o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
        o.storageFolder = (dir.path() / "xdg" / "stylvane").string();
        o.artFolder = kBuiltArt.string();
        std::string error;
        main = game::GameLauncher::launch(o, *stage, *loop, error);
        ASSERT_TRUE(main) << error;
        driver = std::make_unique<rt::Driver>(stage, *loop);
        for (const char* s : {"click mcEnterApp.btnFB.btnFbLogin", "wait mc_Fb_pop.btnPlayguest 5",
                              "click mc_Fb_pop.btnPlayguest", "wait intro_container.intro_screen.play_btn 10",
                              "click intro_container.intro_screen.play_btn", "wait FIRST_SCREEN_READY 15", "frames 10"})
            ASSERT_NO_FATAL_FAILURE(step(s));
        user = game::UserData::getInstance();
        dm = game::DataManager::getInstance();
        ASSERT_TRUE(dm);
    }
    void stop() {
        driver.reset();
        dm.reset();
        user.reset();
        if (main) game::GameState::shutdown();
        main.reset();
        stage.reset();
        loop.reset();
        game::GameState::resetForTests();
    }
    void step(const std::string& s) {
        auto r = driver->run(s);
        ASSERT_TRUE(r.ok) << s << ": " << r.message << "\n" << game::Tracer::getOutput();
    }
    bool until(const std::function<bool()>& pred, double ms = 10'000) { return loop->runUntil(pred, ms); }
    // Lets every request of the client end.
    void quiet() { ASSERT_TRUE(until([&] { return dm->inFlight() == 0; })) << game::Tracer::getOutput(); }
    // A press and release at the middle of `o`, through the stage's hit test.
    void tapOnStage(const std::shared_ptr<rt::DisplayObject>& o) {
        ASSERT_TRUE(o && rt::Driver::isShown(*o));
        auto b = o->getBounds(stage.get());
        double x = b.x + b.width / 2, y = b.y + b.height / 2;
        auto hit = stage->hitTarget(x, y);
        bool inside = false;
        for (const rt::DisplayObject* p = hit.get(); p; p = p->parent()) inside = inside || p == o.get();
        ASSERT_TRUE(inside) << "something covers " << rt::Driver::pathOf(o.get()) << ": "
                            << rt::Driver::pathOf(hit.get());
        stage->pointerMove(x, y);
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
        loop->drain();
    }
    // The server's message list as this client receives it.
    rt::JsonValue inbox() {
        auto center = game::MessageCenter::getInstance();
        center->messages = rt::JsonValue();
        dm->get_messages();
        EXPECT_TRUE(until([&] { return center->messages.isObject(); })) << game::Tracer::getOutput();
        return center->messages["inbox"];
    }
    static rt::JsonValue find(const rt::JsonValue& list, const std::function<bool(const rt::JsonValue&)>& pred) {
        for (const auto& m : list.elements())
            if (pred(m)) return m;
        return rt::JsonValue();
    }
    static rt::JsonValue ofType(const rt::JsonValue& list, const std::string& type) {
        return find(list, [&](const rt::JsonValue& m) { return m["type"].asText() == type; });
    }
    static rt::JsonValue withId(const rt::JsonValue& list, std::int64_t id) {
        return find(list, [&](const rt::JsonValue& m) { return m["id"].asInt() == id; });
    }
    std::int64_t count(const std::string& sql) { return SqliteFile(db).number(sql); }
    std::string player() { return "(SELECT id FROM accounts WHERE npc = 0)"; }
    // The program itself, started as the device's guest, up to its first screen and a little beyond.
    void runProgram() {
#ifdef SV_APP_BIN
        // In a sanitizer build the program reports fontconfig's one-time allocations at exit.
        auto supp = dir.path() / "lsan.supp";
        std::ofstream(supp) << "leak:libfontconfig.so\nleak:libSDL2-2.0.so\n";
        std::vector<std::string> args{"--headless", "--server", server->url()};
        for (const char* s : {"click mcEnterApp.btnFB.btnFbLogin", "wait mc_Fb_pop.btnPlayguest 5",
                              "click mc_Fb_pop.btnPlayguest", "wait intro_container.intro_screen.play_btn 10",
                              "click intro_container.intro_screen.play_btn", "wait FIRST_SCREEN_READY 15",
                              "frames 120"}) {
            args.push_back("--step");
            args.push_back(s);
        }
        auto run = gametest::ProgramRun::run(
            SV_APP_BIN, args,
            {{"XDG_DATA_HOME", (dir.path() / "xdg").string()}, {"LSAN_OPTIONS", "suppressions=" + supp.string()}});
        ASSERT_EQ(run.exitCode, 0) << run.output;
#endif
    }
    // The welcome center's list with rows of the messages and a scroll bar dragged half way down, drawn to `file`.
    void drawScrolledList(const rt::JsonValue& messages, const std::string& file);

    gametest::ScratchFolder dir;
    std::string db;
    std::unique_ptr<gametest::LocalServer> server;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<game::Main> main;
    std::unique_ptr<rt::Driver> driver;
    std::shared_ptr<game::UserData> user;
    std::shared_ptr<game::DataManager> dm;
};

// Message rows as the list would stack them (the rows themselves are drawn by
// the message list's own screen): sender, text and stripe.
std::shared_ptr<rt::Sprite> row(const rt::JsonValue& m, int n, double width) {
    auto r = std::make_shared<rt::Sprite>();
    r->graphics().beginFill(n % 2 ? 0xFCE4EE : 0xFFFFFF, 1);
    r->graphics().drawRoundRect(0, 0, width, 60, 12, 12);
    r->graphics().endFill();
    r->graphics().beginFill(0xE86AA6, 1);
    r->graphics().drawCircle(32, 30, 22);
    r->graphics().endFill();
    auto text = [&](const std::string& t, double x, double y, double size, bool bold, std::uint32_t colour) {
        auto f = std::make_shared<rt::TextField>();
        rt::TextFormat fmt;
        fmt.font = "Arial";
        fmt.size = size;
        fmt.bold = bold;
        fmt.color = colour;
        f->setDefaultTextFormat(fmt);
        f->setText(t);
        f->setX(x);
        f->setY(y);
        f->setWidth(width - x - 10);
        f->setHeight(size * 1.6);
        r->addChild(f);
    };
    text(m["senderName"].asText(), 64, 8, 14, true, 0x5A2346);
    text(m["text"].asText(), 64, 30, 12, false, 0x333333);
    r->setY(65.0 * n);
    return r;
}

void MessagesAcrossRuns::drawScrolledList(const rt::JsonValue& messages, const std::string& file) {
    auto center = game::MessageCenter::getInstance();
    // The welcome center greets the day's first visit only: it is opened here as the start-up would.
    ASSERT_TRUE(until([&] { return center->loaded(); })) << "the message center's art";
    if (!center->view) center->init_welcome();
    ASSERT_TRUE(center->view) << "the welcome center";
    auto face = center->view;
    auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(face->getChildByName("messageContainer"));
    auto mask = face->getChildByName("mask_mc");
    ASSERT_TRUE(box && mask);
    if (auto none = face->getChildByName("no_messages")) none->setVisible(false);
    box->setMask(mask);
    int n = 0;
    for (const auto& m : messages.elements()) box->addChild(row(m, n++, mask->width() - 24));
    auto bar = game::LightScroller::create(box, center);
    bar->setX(mask->x() + mask->width() - 8);
    bar->setY(box->y());
    face->addChild(bar);
    center->dispatchEvent(game::LightScroller::TARGET_CHANGED);
    ASSERT_TRUE(bar->visible()) << n << " rows fit the mask";
    double startY = box->y();
    // The thumb dragged down half its travel by the stage's pointer.
    auto thumb = bar->thumb();
    auto at = thumb->localToGlobal({0, bar->trackLength() / 2});
    stage->pointerMove(at.x, at.y);
    stage->pointerDown(at.x, at.y);
    stage->pointerMove(at.x, at.y + (bar->trackLength() - bar->thumbHeight()) / 2);
    EXPECT_LT(box->y(), startY) << "the list moved up";
    ASSERT_NO_FATAL_FAILURE(step("frames 5"));
    ASSERT_NO_FATAL_FAILURE(step("shot " + file));
    stage->pointerUp(at.x, at.y);
}

TEST_F(MessagesAcrossRuns, AMessageReadAndDeletedGiftsAcceptedAndThankedAndTheFreeItemTakenOnce) {
    // --- the first run: a new player in the city ---
    ASSERT_NO_FATAL_FAILURE(start());
    auto offer = dm->free_item();
    ASSERT_TRUE(offer) << "the server offers a free item today";
    std::int64_t offerId = offer->id;
    ASSERT_TRUE(user->daily_sponsored_item);
    // Through the first tips (to the dressing room and back to the city, as the left bar's tab does).
    for (const char* s : {"wait pop_up_container.welcome1.next_btn 10", "click pop_up_container.welcome1.next_btn",
                          "wait pop_up_container.welcome5.ok_btn 10", "click pop_up_container.welcome5.ok_btn"})
        ASSERT_NO_FATAL_FAILURE(step(s));
    auto city = game::CityNewYork::getInstance();
    city->load();
    ASSERT_TRUE(until([&] { return main->screen_controller == city && city->mc && main->view->screen == city->mc; }))
        << game::Tracer::getOutput();
    ASSERT_NO_FATAL_FAILURE(step("frames 150"));
    auto button = city->mc->getChildByName("free_item_btn");
    ASSERT_NO_FATAL_FAILURE(tapOnStage(button));
    ASSERT_NO_FATAL_FAILURE(step("wait pop_up_container.free_item_popup 5"));
    auto popup = game::FreeItemPopup::getInstance()->popup;
    auto picture = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(popup->getChildByName("item_image"));
    ASSERT_TRUE(until([&] { return picture->numChildren() > 0; })) << game::Tracer::getOutput();
    auto txt = std::dynamic_pointer_cast<rt::TextField>(popup->getChildByName("item_txt"));
    EXPECT_EQ(txt->text(), "FREE! " + offer->name + ".");
    ASSERT_NO_FATAL_FAILURE(step("frames 10"));
    ASSERT_NO_FATAL_FAILURE(step("shot " + std::string(SV_BINARY_DIR) + "/free_item_popup.png"));
    ASSERT_NO_FATAL_FAILURE(step("click pop_up_container.free_item_popup.accept_btn"));
    EXPECT_FALSE(popup->parent());
    EXPECT_FALSE(button->visible()) << "the city's button goes at once";
    ASSERT_TRUE(until([&] { return user->owns_id(offerId); })) << game::Tracer::getOutput();
    quiet();
    EXPECT_FALSE(dm->free_item()) << "the offer is forgotten";
    std::string inCloset = "SELECT COUNT(*) FROM closet WHERE account_id = " + player() +
                           " AND item_id = " + std::to_string(offerId);
    EXPECT_EQ(count(inCloset), 1);
    // The day turns: the button does not come back for the item taken.
    user->refresh_daily_vars();
    EXPECT_FALSE(button->visible());

    // A message read.
    auto list = inbox();
    auto plain = ofType(list, "plain_message");
    ASSERT_TRUE(plain.isObject()) << list.dump();
    std::int64_t plainId = plain["id"].asInt();
    EXPECT_EQ(plain["viewed"].asInt(), 0);
    dm->read_messages(std::to_string(plainId));

    // A gift accepted.
    auto gift = ofType(list, "item_gift");
    ASSERT_TRUE(gift.isObject());
    auto earrings = std::make_shared<game::Item>();
    earrings->parseMessageItem(gift);
    ASSERT_GT(earrings->id, 0);
    dm->accept_gift(std::to_string(gift["id"].asInt()), earrings);
    ASSERT_TRUE(until([&] { return user->owns_id(earrings->id); })) << game::Tracer::getOutput();

    // A perfume thanked for; the row, answered, deletes the message.
    auto perfume = ofType(list, "perfume_gift");
    ASSERT_TRUE(perfume.isObject());
    std::string sender = perfume["sender_id"].asText();
    std::int64_t bottle = perfume["Item_ID"].asInt();
    int thanked = 0, failed = 0;
    std::string perfumeId = std::to_string(perfume["id"].asInt());
    dm->send_thank_you_gift(
        sender, bottle,
        [&] {
            ++thanked;
            dm->delete_messages(perfumeId);
        },
        [&] { ++failed; });
    ASSERT_TRUE(until([&] { return thanked + failed > 0; })) << game::Tracer::getOutput();
    EXPECT_EQ(thanked, 1);
    ASSERT_TRUE(user->decor_inventory.count(bottle));
    EXPECT_EQ(user->decor_inventory[bottle]->userDecors.size(), 1u);
    quiet();

    stop();

    // --- the second run: the program itself ---
    ASSERT_NO_FATAL_FAILURE(runProgram());
#ifdef SV_APP_BIN
    EXPECT_EQ(count("SELECT COUNT(*) FROM accounts WHERE npc = 0"), 1) << "the same guest came back";
#endif
    EXPECT_EQ(count(inCloset), 1);

    // --- the third run: a returning player ---
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(dm->free_item()) << "taken today: no offer";
    EXPECT_FALSE(user->daily_sponsored_item);
    EXPECT_TRUE(user->owns_id(offerId));
    EXPECT_TRUE(user->owns_id(earrings->id)) << "the accepted gift is in the closet the server keeps";
    EXPECT_EQ(count("SELECT COUNT(*) FROM user_decor WHERE account_id = " + player() +
                    " AND decor_id = " + std::to_string(bottle)),
              1)
        << "the perfume the player kept";
    EXPECT_EQ(count("SELECT COUNT(*) FROM messages m JOIN accounts a ON a.id = m.receiver_id WHERE a.user_key = '" +
                    sender + "' AND m.type = 'thank_you_gift' AND m.decor_id = " + std::to_string(bottle)),
              1)
        << "the friend was thanked";
    list = inbox();
    EXPECT_EQ(withId(list, plainId)["viewed"].asInt(), 1) << "read";
    EXPECT_FALSE(withId(list, gift["id"].asInt()).isObject()) << "an accepted gift leaves the list";
    EXPECT_FALSE(withId(list, std::stoll(perfumeId)).isObject()) << "the answered perfume was deleted";
    ASSERT_NO_FATAL_FAILURE(drawScrolledList(list, std::string(SV_BINARY_DIR) + "/message_list_scrolled.png"));
    dm->delete_messages(std::to_string(plainId));
    // Taking the offer again sends the request, and the server refuses it.
    dm->reward_free_offer_item(offerId);
    quiet();

    // --- the fourth run ---
    ASSERT_NO_FATAL_FAILURE(start());
    list = inbox();
    EXPECT_FALSE(withId(list, plainId).isObject()) << "deleted";
    EXPECT_EQ(count("SELECT deleted FROM messages WHERE id = " + std::to_string(plainId)), 1);
    EXPECT_FALSE(dm->free_item());
    ASSERT_TRUE(user->closet);
    EXPECT_EQ(std::count_if(user->closet->begin(), user->closet->end(),
                            [&](const game::ItemPtr& i) { return i && i->id == offerId; }),
              1);
    EXPECT_EQ(count(inCloset), 1) << "the free item is in the closet once";
    EXPECT_EQ(count("SELECT COALESCE(SUM(count), 0) FROM daily_counts WHERE counter = 'free_offer' AND account_id = " +
                    player()),
              1);
}

} // namespace
