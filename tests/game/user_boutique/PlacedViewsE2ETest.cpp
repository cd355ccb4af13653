// End to end, in one process against the local server: a floor of the
// server's decor shown by the room editor in the built boutique room (a
// wall, a floor covering, a rug, a mirror, a lamp, the table, two chairs of
// which one mirrored, a plant) and a model in the Ruby gown beside them, all
// art fetched from the server; the stage is written as a picture
// (placed_views_floor.png in the build folder) and read back where the
// pieces stand.
#include "tests/game/avatar/LiveFigureFixture.h"
#include "tests/game/state/SqliteFile.h"

#include "game/avatar/AvatarController.h"
#include "game/avatar/DressingRoom.h"
#include "game/data/UserBoutique.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/user_boutique/DecorManager.h"
#include "game/user_boutique/DecorViewController.h"
#include "game/user_boutique/UserBoutiqueModelViewController.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"
#include "rt/art/ArtPackage.h"
#include "rt/core/Event.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#ifdef SV_SERVER_BIN

namespace {

namespace fs = std::filesystem;
const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";

class PlacedViewsE2E : public figuretest::LiveFigureFixture {
protected:
    const char* player() const override { return "e2e0placed0views"; }
    const char* playerKey() const override { return "p0p1p2p3p4p5p6p7p8p9papbpcpdpepf"; }
    void SetUp() override {
        if (!fs::exists(kBuiltArt / "user_boutique_4_17.svart")) GTEST_SKIP() << "the room art is not built";
        LiveFigureFixture::SetUp();
        game::Constants::process_paths("/swf/decor/");
        game::Main::getInstance()->current_section = "my_boutique";
    }
};

TEST_F(PlacedViewsE2E, AFloorOfTheServersDecorAndAModelAsThePlayerSeesThem) {
    gametest::SqliteFile sql(db);
    // The floor's pieces: (file, category, x, y, z, scale).
    struct Piece {
        const char* file;
        const char* category;
        double x, y, z, scale;
    };
    const Piece pieces[] = {{"wall02", "walls", 0, 0, 0, 1},      {"floor04", "floors", 0, 0, 0, 1},
                            {"rug02", "rugs", 430, 470, 0, 1.6},   {"mirror03", "mirrors", 640, 250, 0, 1.1},
                            {"light02", "lights", 90, 320, 0, 1.3}, {"table01", "tables", 430, 420, 0, 1.4},
                            {"seat01", "seating", 310, 420, 1, 1.2}, {"seat01", "seating", 560, 420, 2, -1.2},
                            {"plant06", "plants", 680, 452, 3, 1.2}};
    nlohmann::json decor = nlohmann::json::array();
    int userDecorId = 1;
    for (const auto& p : pieces) {
        auto id = sql.number(std::string("SELECT id FROM decor WHERE lower(filename) = '") + p.file + "'");
        ASSERT_GT(id, 0) << p.file;
        decor.push_back({{"decorId", id}, {"filename", p.file}, {"categoryName", p.category},
                         {"userDecorId", userDecorId++}, {"floor", 1}, {"x_pos", p.x}, {"y_pos", p.y},
                         {"z_pos", p.z}, {"scale", p.scale}});
    }
    nlohmann::json layout = {{"boutique",
                              {{"id", 5}, {"user_id", "owner7"}, {"active", "1"}, {"entry_floor", 1}, {"floors", 1},
                               {"decor", decor}, {"models", nlohmann::json::array()}}}};
    auto parsed = rt::JsonValue::parse(layout.dump());
    ASSERT_TRUE(parsed);
    auto boutique = std::make_shared<game::UserBoutique>();
    boutique->parseServerData(*parsed);
    ASSERT_EQ(boutique->get_decor_for_floor(1).size(), 9u);

    // The room at the play field's place, its floor shown by the room editor.
    std::string why;
    auto roomArt = rt::ArtPackage::fromFile((kBuiltArt / "user_boutique_4_17.svart").string(), &why);
    ASSERT_TRUE(roomArt) << why;
    auto room = std::dynamic_pointer_cast<rt::MovieClip>(roomArt->instantiate("asset"));
    ASSERT_TRUE(room);
    room->setX(150);
    stage->addChild(room);
    for (auto& c : room->children())
        if (c->name().find("tip") != std::string::npos || c->name() == "preloader") c->setVisible(false);
    auto editor = game::DecorManager::getInstance();
    editor->init(room);
    editor->set_boutique(boutique);
    editor->show_boutique_floor(1);
    ASSERT_TRUE(wait([&] { return editor->total_assets == 9 && editor->loaded_assets == 9; }))
        << game::Tracer::getOutput();

    // A model in the gown, in front of the decor.
    auto model = std::make_shared<game::UserBoutiqueModel>();
    model->floor = 1;
    model->x_pos = 180;
    model->y_pos = 300;
    model->scale = 1.0;
    auto gown = std::make_shared<game::Item>();
    gown->id = sql.number("SELECT id FROM items WHERE title = 'Ruby Gown'");
    gown->category = sql.value("SELECT category FROM items WHERE title = 'Ruby Gown'");
    gown->swf = game::Constants::SERVER_BOUTIQUE_ITEMS + sql.value("SELECT swf FROM items WHERE title = 'Ruby Gown'");
    model->items = {gown, game::DressingRoom::get_default_clothing()[1]};
    auto view = game::UserBoutiqueModelViewController::create(model);
    auto lights = room->getChildByName("lightsContainer");
    room->addChildAt(view, room->getChildIndex(lights.get()) + 1);
    bool ready = false, dressed = false;
    view->addEventListener(game::UserBoutiqueModelViewController::AVATAR_READY, [&](rt::Event&) { ready = true; });
    view->avatar_controller->addEventListener(game::AvatarController::FADE_IN_COMPLETE,
                                              [&](rt::Event&) { dressed = true; });
    view->init_avatar(game::AvatarController::MODE_MY_BOUTIQUE, true);
    ASSERT_TRUE(wait([&] { return ready; })) << game::Tracer::getOutput();
    view->avatar_controller->dress_with_items(model->items, false);
    ASSERT_TRUE(wait([&] {
        loop->stepFrames(1);
        return dressed;
    })) << game::Tracer::getOutput();

    // Each chair: 100 by 90 at scale 1, so 120 by 108 here; the mirrored one's back on the right.
    std::vector<std::shared_ptr<game::DecorViewController>> chairs;
    for (const auto& v : editor->decors)
        if (v->data()->decor()->swf.find("seat01") != std::string::npos) chairs.push_back(v);
    ASSERT_EQ(chairs.size(), 2u);
    for (const auto& chair : chairs) {
        auto seen = game::Util::getVisibleBoundingRectForAsset(chair);
        EXPECT_EQ(seen, (rt::Rectangle{-60, -54, 120, 108})) << chair->data()->scale;
    }
    auto shot = std::make_shared<rt::BitmapData>(1104, 690, false, 0xFFFFFFu);
    shot->draw(*stage);
    const fs::path picture = fs::path(SV_BINARY_DIR) / "placed_views_floor.png";
    ASSERT_TRUE(shot->writePNG(picture.string()));
    auto px = [&](double roomX, double roomY) { return shot->getPixel32(int(150 + roomX), int(roomY)) & 0xFFFFFF; };
    // The chairs' backs: a column 18 wide at 1.2 (21.6) on the left of the one, on the right of the other.
    EXPECT_EQ(px(310 - 60 + 8, 420 - 54 + 30), px(560 + 60 - 8, 420 - 54 + 30)) << "the same back, mirrored";
    EXPECT_NE(px(310 + 60 - 8, 420 - 54 + 30), px(310 - 60 + 8, 420 - 54 + 30)) << "open in front of the back";
    // The model in the gown.
    int gownPixels = 0;
    for (int y = 150; y < 450; ++y)
        for (int x = 80; x < 280; ++x) gownPixels += px(x, y) == 0xC0143C;
    EXPECT_GT(gownPixels, 5000) << "the Ruby gown";
}

} // namespace

#endif
