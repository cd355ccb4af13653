// End to end, in this process, against the local server on a database
// file: a floor written on the server with the chair "seat01" at (400, 300),
// scale 1. The client reads the layout, the test builds the floor's views in
// a room at the play field's place (150, 0) on top of the stage (the chair,
// on the floor's own wall and floor covering), their art comes from the
// server, and the chair is
// selected and scaled through the stage's pointer as a player does it. What
// the server keeps is read back from its database, and a fresh run of the
// client shows it.
//
// The pictures (the box over the chair with the scale cursor on a handle,
// the mirrored chair) are written beside the build.
#include "tests/game/common/ClientRun.h"
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/DecorCategories.h"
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
#include <vector>

namespace {

namespace fs = std::filesystem;
using gametest::SqliteFile;

const std::string kDevice = "770055667788";
const std::string kKey = "fedcba9876543210fedcba9876543210";
constexpr double kRoomX = 150;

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
        // The floor: the boutique, and on its first floor the chair, a wall
        // and a floor covering.
        SqliteFile sql(db());
        std::string account = "(SELECT id FROM accounts WHERE user_key = '" + kDevice + "')";
        sql.exec("INSERT INTO boutiques (account_id, opened, created_ms) VALUES (" + account + ", 1, 0)");
        for (const char* file : {"seat01", "wall03", "floor05"}) {
            auto article = sql.rows("SELECT id FROM decor WHERE filename = '" + std::string(file) + "'");
            ASSERT_EQ(article.size(), 1u) << "the server's decor has " << file;
            bool chairRow = std::string(file) == "seat01";
            sql.exec("INSERT INTO user_decor (account_id, decor_id, floor, x_pos, y_pos, z_pos, scale) VALUES (" +
                     account + ", " + article[0]["id"] + ", 1, " + (chairRow ? "400, 300" : "0, 0") + ", 0, 1)");
        }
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
        return SqliteFile(db()).rows("SELECT u.scale FROM user_decor u JOIN accounts a ON a.id = u.account_id JOIN "
                                     "decor d ON d.id = u.decor_id WHERE d.filename = 'seat01' AND a.user_key = '" +
                                     kDevice + "'")[0]["scale"];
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
        EXPECT_EQ(pieces.size(), 3u);
        room = std::make_shared<rt::Sprite>();
        room->setName("test_room");
        room->setX(kRoomX);
        for (auto* layer : {&wallLayer, &floorLayer, &decorLayer, &transformLayer}) {
            *layer = std::make_shared<rt::Sprite>();
            room->addChild(*layer);
        }
        client.stage->addChild(room);
        int loaded = 0;
        auto show = [&](const std::shared_ptr<game::UserDecor>& piece, const std::shared_ptr<rt::Sprite>& layer) {
            auto v = game::DecorViewController::create(piece);
            layer->addChild(v);
            v->addEventListener(game::DecorManager::EVENT_DECOR_LOADED, [&loaded](rt::Event&) { ++loaded; });
            v->loadAsset();
            return v;
        };
        std::vector<std::shared_ptr<game::DecorViewController>> views;
        for (const auto& piece : pieces) {
            const std::string category = piece->decor() ? piece->decor()->category : "";
            bool flat = category == game::DecorCategories::WALLS || category == game::DecorCategories::FLOORS;
            views.push_back(show(piece, category == game::DecorCategories::WALLS    ? wallLayer
                                        : category == game::DecorCategories::FLOORS ? floorLayer
                                                                                    : decorLayer));
            if (!flat) chair = piece, view = views.back();
        }
        EXPECT_TRUE(client.until([&] { return loaded == int(pieces.size()); })) << game::Tracer::getOutput();
        for (const auto& v : views)
            EXPECT_TRUE(v->getAsset()) << v->name() << ": its art came from the server\n" << game::Tracer::getOutput();
        return view && view->getAsset() && loaded == int(pieces.size());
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
        if (!hoverShot.empty()) {
            EXPECT_TRUE(client.steps({"shot " + hoverShot.string()}));
        }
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
    std::shared_ptr<rt::Sprite> room, wallLayer, floorLayer, decorLayer, transformLayer;
    fs::path hoverShot;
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
    hoverShot = picture("transform_box_hover.png");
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
    // drawn and the left side shows the wall behind, as far from the chair.
    auto px = [&](double roomX, double roomY) { return pixels->getPixel32(int(kRoomX + roomX), int(roomY)) & 0xFFFFFF; };
    const auto wall = px(100, 230);
    EXPECT_NE(px(496, 230), wall) << "the back, on the right";
    EXPECT_EQ(px(304, 230), wall) << "nothing high up on the left";
}

} // namespace
