// End to end, in this process, against the local server on a database
// file: a floor written on the server with the chair "seat01" at (400, 300),
// scale 1. The client reads the layout, the test builds the floor's views in
// a room at the play field's place (150, 0) on top of the stage, the chair's
// art comes from the server, and the chair is selected and scaled through
// the stage's pointer as a player does it. What the server keeps is read
// back from its database, and a fresh run of the client shows it.
//
// The picture of the mirrored chair is written beside the build.
#include "tests/game/common/ClientRun.h"
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "game/data/DataManager.h"
#include "game/data/UserBoutique.h"
#include "game/data/UserDecor.h"
#include "game/main/PrefsFile.h"
#include "game/user_boutique/DecorManager.h"
#include "game/user_boutique/DecorViewController.h"
#include "game/user_boutique/TransformBox.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"
#include "rt/display/BitmapData.h"
#include "rt/display/Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using gametest::SqliteFile;

const std::string kDevice = "770055667788";
const std::string kKey = "fedcba9876543210fedcba9876543210";
constexpr double kRoomX = 150;
constexpr std::uint32_t kBackdrop = 0xF4EDE4;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class TransformBoxE2E : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#else
        if (!gametest::ClientRun::firstScreenArtBuilt()) GTEST_SKIP() << "the art packages are not built";
        server = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, std::vector<std::string>{"--seed"}, db());
        ASSERT_TRUE(server->ok()) << server->error();
        server->get("/testing/json/orl_deviceid_insert.php?device_id=" + kDevice + "&name=Ines&client_key=" + kKey);
        ASSERT_TRUE(game::PrefsFile(storage()).write(kDevice, kKey));
        // The floor: the boutique, and the chair on its first floor.
        SqliteFile sql(db());
        auto seat = sql.rows("SELECT id FROM decor WHERE filename = 'seat01'");
        ASSERT_EQ(seat.size(), 1u) << "the server's decor has the chair";
        std::string account = "(SELECT id FROM accounts WHERE user_key = '" + kDevice + "')";
        sql.exec("INSERT INTO boutiques (account_id, opened, created_ms) VALUES (" + account + ", 1, 0)");
        sql.exec("INSERT INTO user_decor (account_id, decor_id, floor, x_pos, y_pos, z_pos, scale) VALUES (" +
                 account + ", " + seat[0]["id"] + ", 1, 400, 300, 0, 1)");
#endif
    }
    void TearDown() override {
        client.stop();
        server.reset();
    }
    fs::path storage() const { return dir.path() / "stylvane"; }
    std::string db() const { return (dir.path() / "server.db").string(); }
    static fs::path picture(const std::string& name) { return fs::path(SV_BINARY_DIR) / name; }
    std::string savedScale() {
        return SqliteFile(db()).rows("SELECT u.scale FROM user_decor u JOIN accounts a ON a.id = u.account_id WHERE "
                                     "a.user_key = '" + kDevice + "'")[0]["scale"];
    }

    // A run of the client up to its first screen, with the floor's layout
    // read and the chair's view built and loaded in the test's room.
    bool startWithTheFloor() {
        if (!client.launch(server->url(), storage()) || !client.steps(gametest::ClientRun::guestToFirstScreen()))
            return false;
        game::UserBoutiquePtr layout;
        game::DataManager::getInstance()->get_user_boutique(true, [&](const game::UserBoutiquePtr& b) { layout = b; });
        EXPECT_TRUE(client.until([&] { return bool(layout); })) << game::Tracer::getOutput();
        if (!layout) return false;
        auto pieces = layout->get_decor_for_floor(1);
        EXPECT_EQ(pieces.size(), 1u);
        if (pieces.size() != 1) return false;
        chair = pieces[0];
        room = std::make_shared<rt::Sprite>();
        room->setName("test_room");
        room->setX(kRoomX);
        room->graphics().beginFill(kBackdrop, 1);
        room->graphics().drawRect(0, 0, 804, 555);
        room->graphics().endFill();
        decorLayer = std::make_shared<rt::Sprite>();
        transformLayer = std::make_shared<rt::Sprite>();
        room->addChild(decorLayer);
        room->addChild(transformLayer);
        client.stage->addChild(room);
        view = game::DecorViewController::create(chair);
        decorLayer->addChild(view);
        bool loaded = false;
        view->addEventListener(game::DecorManager::EVENT_DECOR_LOADED, [&loaded](rt::Event&) { loaded = true; });
        view->loadAsset();
        EXPECT_TRUE(client.until([&] { return loaded; })) << game::Tracer::getOutput();
        EXPECT_TRUE(view->getAsset()) << "the chair's art came from the server\n" << game::Tracer::getOutput();
        return loaded && view->getAsset();
    }
    // Selected, its bottom-right handle pressed at room (450, 345), moved
    // to room `to` in a few steps and released there.
    void scaleTheChairTo(double toX, double toY) {
        box = game::TransformBox::create(view, decorLayer);
        transformLayer->addChild(box);
        box->init();
        ASSERT_TRUE(box->hasFrame());
        auto corner = box->handle(3)->localToGlobal({0, 0});
        EXPECT_NEAR(corner.x - kRoomX, 450, 1e-9);
        EXPECT_NEAR(corner.y, 345, 1e-9);
        auto& stage = *client.stage;
        stage.pointerMove(kRoomX + 450, 345);
        client.steps({"frames 2"});
        ASSERT_TRUE(box->scaleCursor) << "the scale cursor over the handle";
        stage.pointerDown(kRoomX + 450, 345);
        ASSERT_TRUE(box->isScaling);
        for (int i = 1; i <= 5; ++i) {
            stage.pointerMove(kRoomX + 450 + (toX - 450) * i / 5, 345 + (toY - 345) * i / 5);
            client.steps({"frames 1"});
        }
        stage.pointerUp(kRoomX + toX, toY);
    }
    // The visible pixels of the chair's view, in room pixels.
    rt::Rectangle shown() const { return game::Util::getVisibleBoundingRectForAsset(view); }

    gametest::ScratchFolder dir;
    std::unique_ptr<gametest::LocalServer> server;
    gametest::ClientRun client;
    std::shared_ptr<game::UserDecor> chair;
    std::shared_ptr<rt::Sprite> room, decorLayer, transformLayer;
    std::shared_ptr<game::DecorViewController> view;
    std::shared_ptr<game::TransformBox> box;
};

TEST_F(TransformBoxE2E, ScaledByItsCornerTheChairIsSavedOnceAndShownTwiceAsLargeNextRun) {
    ASSERT_TRUE(startWithTheFloor());
    EXPECT_EQ(chair->scale, 1);
    auto before = shown();
    EXPECT_EQ(before.width, 100);
    EXPECT_EQ(before.height, 90);
    auto sendsBefore = count(game::Tracer::getOutput(), "send : position_decor.php");
    scaleTheChairTo(500, 400);
    EXPECT_EQ(chair->scale, 2);
    ASSERT_TRUE(client.until([&] { return savedScale() == "2.0"; })) << savedScale() << "\n"
                                                                      << game::Tracer::getOutput();
    client.steps({"ms 300"});
    EXPECT_EQ(count(game::Tracer::getOutput(), "send : position_decor.php") - sendsBefore, 1u)
        << "one save for the whole gesture";
    box->destroy();
    client.stop();

    // A fresh run: the chair as the server keeps it.
    ASSERT_TRUE(startWithTheFloor());
    EXPECT_EQ(chair->scale, 2);
    auto after = shown();
    EXPECT_EQ(after.width, 200);
    EXPECT_EQ(after.height, 180);
}

TEST_F(TransformBoxE2E, PulledAcrossItsCentreTheChairIsSavedMirroredAndShownWithItsBackOnTheRight) {
    ASSERT_TRUE(startWithTheFloor());
    scaleTheChairTo(300, 400);
    EXPECT_EQ(chair->scale, -2);
    ASSERT_TRUE(client.until([&] { return savedScale() == "-2.0"; })) << savedScale();
    box->destroy();
    client.stop();

    ASSERT_TRUE(startWithTheFloor());
    EXPECT_EQ(chair->scale, -2);
    auto shot = picture("transform_box_mirrored_chair.png");
    ASSERT_TRUE(client.steps({"frames 2", "shot " + shot.string()}));
    std::ifstream in(shot, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto pixels = rt::BitmapData::decodePNG(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    ASSERT_TRUE(pixels);
    // The chair covers room (300, 210) to (500, 390); its back, the tall part
    // of its art, stands on the right now: high up, the right side is
    // drawn and the left side shows the room behind.
    auto px = [&](double roomX, double roomY) { return pixels->getPixel32(int(kRoomX + roomX), int(roomY)) & 0xFFFFFF; };
    EXPECT_NE(px(480, 230), kBackdrop) << "the back, on the right";
    EXPECT_EQ(px(320, 230), kBackdrop) << "nothing high up on the left";
}

} // namespace
