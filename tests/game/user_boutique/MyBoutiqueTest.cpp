// My Boutique on a manual clock with the built room art and a loopback
// server whose replies the test writes: the floors shown and loaded on
// demand, the floor buttons, another floor, replies reaching an entry that
// is gone, and the two pictures of the room.
#include "tests/game/common/GameFixture.h"
#include "tests/game/user_boutique/RectangleFixture.h"

#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/display/BitmapData.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Services.h"
#include "game/ui/Pop_Up.h"
#include "game/user_boutique/DecorManager.h"
#include "game/user_boutique/DecorViewController.h"
#include "game/user_boutique/ReDerezira.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <any>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using game::ReDerezira;

const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";
constexpr std::uint32_t kWall = 0x336699, kFloor = 0x996633, kRug = 0xCC2244;

// A decor art package: one filled rectangle drawn from the package's origin.
const auto decorPackage = gametest::RectangleFixture::package;

std::string entry(int decorId, const char* file, const char* category, int userDecorId, int floor, double x, double y,
                  double z) {
    return nlohmann::json{{"decorId", decorId}, {"filename", file},   {"categoryName", category},
                          {"userDecorId", userDecorId}, {"floor", floor}, {"x_pos", x},
                          {"y_pos", y},     {"z_pos", z},         {"scale", 1}}
        .dump();
}

// Three floors entered on the third: the wall, the floor covering and a rug on it.
const std::string kLayout = R"({"status":0,"data":{"visited":true,"firstVisitAnyBoutique":false,"boutique":{
    "id":5,"user_id":"owner7","active":"0","visits":40,"daily_visits":1,"entry_floor":3,"floors":3,"decor":[)" +
                            entry(49, "wall02", "walls", 1, 3, 0, 0, 0) + "," +
                            entry(30, "floor05", "floors", 2, 3, 0, 0, 0) + "," +
                            entry(100, "rug01", "rugs", 3, 3, 400, 470, 0) + R"(],"models":[]}}})";
const std::string kFloor2 = R"({"status":0,"data":{"boutique":{"decor":[)" + entry(100, "rug01", "rugs", 4, 2, 100, 470, 0) +
                            R"(],"models":[]}}})";

class MyBoutique : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!fs::exists(kBuiltArt / "user_boutique_4_17.svart")) GTEST_SKIP() << "the room art is not built";
        game::Services::getInstance().artFolder = kBuiltArt;
        game::Constants::createMainConstants();
        game::Constants::process_paths("/swf/decor/");
        const std::string decor = "/stylvane//swf/decor/"; // as the game builds the decor folder
        server.reply(decor + "wall02.svart", {200, decorPackage("wall02", 0, 0, 804, 330, kWall)});
        server.reply(decor + "floor05.svart", {200, decorPackage("floor05", 0, 330, 804, 225, kFloor)});
        server.reply(decor + "rug01.svart", {200, decorPackage("rug01", 0, 0, 200, 60, kRug)});
        server.reply(decor + "wall01.svart", {200, decorPackage("wall01", 0, 0, 804, 330, 0x111111)});
        server.reply(decor + "floor08.svart", {200, decorPackage("floor08", 0, 330, 804, 225, 0x222222)});
        server.reply(svc("visit_my_boutique_level.php"), {200, R"({"status":0,"data":{"visits":17}})"});
        server.reply(svc("get_user_boutique.php"), {200, kLayout});
        main = game::Main::getInstance();
        view = game::MainViewController::create(main);
        main->view = view;
        view->init();
        dm = game::DataManager::create(main);
        game::DataManager::user_id = "owner7";
        screen = ReDerezira::getInstance();
        editor = game::DecorManager::getInstance();
    }
    static std::string svc(const std::string& script) { return "/testing/protected/services_ipad/" + script; }
    void enter() {
        screen->load();
        ASSERT_TRUE(waitFor([&] { return screen->boutique && allArt(); })) << "the layout and its art";
    }
    bool allArt() const { return editor->total_assets > 0 && editor->loaded_assets == editor->total_assets; }
    std::shared_ptr<rt::DisplayObject> part(const std::string& path) const {
        return screen->view ? screen->view->getChildByPath(path) : nullptr;
    }
    std::string text(const std::string& path) const {
        auto f = std::dynamic_pointer_cast<rt::TextField>(part(path));
        return f ? f->text() : "(none)";
    }
    std::vector<std::string> asked() const {
        std::vector<std::string> keys;
        for (const auto& r : game::Pop_Up::getInstance()->pending_popups) keys.push_back(r.type);
        for (auto& c : view->pop_up_container->children()) keys.push_back(c->name());
        return keys;
    }
    std::vector<std::string> layer(const char* name) const {
        std::vector<std::string> names;
        if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(part(name)))
            for (auto& v : c->children()) names.push_back(v->name());
        return names;
    }

    std::shared_ptr<game::Main> main;
    std::shared_ptr<game::MainViewController> view;
    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<ReDerezira> screen;
    std::shared_ptr<game::DecorManager> editor;
};

TEST_F(MyBoutique, FloorsAreShownLoadedOnDemandAndCounted) {
    enter();
    // Entered on floor 3 of 3.
    EXPECT_EQ(screen->current_floor, 3);
    EXPECT_EQ(ReDerezira::last_visited_floor, 3);
    EXPECT_EQ(text("floor_ui.floor_txt"), "3");
    EXPECT_TRUE(part("floor_ui.down_btn")->visible());
    EXPECT_TRUE(part("floor_ui.up_btn")->visible());
    EXPECT_EQ(layer("wallContainer"), std::vector<std::string>{"decor_1"});
    EXPECT_EQ(layer("floorContainer"), std::vector<std::string>{"decor_2"});
    EXPECT_EQ(layer("rugContainer"), std::vector<std::string>{"decor_3"});
    EXPECT_FALSE(part("model_ui")->visible());
    // The rug's art is centred on its place; walls and floor coverings are stretched.
    auto rug = std::dynamic_pointer_cast<game::DecorViewController>(
        std::dynamic_pointer_cast<rt::DisplayObjectContainer>(part("rugContainer"))->getChildAt(0));
    auto bounds = rug->getBounds(screen->view.get());
    EXPECT_DOUBLE_EQ(bounds.x, 300);
    EXPECT_DOUBLE_EQ(bounds.y, 440);
    EXPECT_DOUBLE_EQ(part("wallContainer")->getBounds(screen->view.get()).width, 804 * 1.15);
    ASSERT_TRUE(waitFor([&] { return text("visits_ui.all_visits_txt") == "17"; }));
    auto visit = requestsTo("visit_my_boutique_level.php").back();
    EXPECT_EQ(field(visit, "owner_id"), "owner7");
    EXPECT_EQ(field(visit, "level"), "3");

    // Down to floor 2, not loaded yet: asked for, then shown.
    server.reply(svc("get_user_boutique.php"), {200, kFloor2});
    screen->go_down();
    EXPECT_EQ(text("floor_ui.floor_txt"), "3") << "shown once it has arrived";
    ASSERT_TRUE(waitFor([&] { return text("floor_ui.floor_txt") == "2"; }));
    auto floorLoad = requestsTo("get_user_boutique.php").back();
    EXPECT_EQ(field(floorLoad, "initial_load"), "false");
    EXPECT_EQ(field(floorLoad, "level"), "2");
    EXPECT_EQ(field(floorLoad, "owner_id"), "owner7");
    EXPECT_EQ(layer("rugContainer"), std::vector<std::string>{"decor_4"});
    // Floors without a wall or floor covering of their own show the default ones.
    EXPECT_EQ(editor->wall->id, 0);
    EXPECT_EQ(editor->wall->decor()->id, 48);
    EXPECT_EQ(editor->floor->decor()->id, 33);
    EXPECT_EQ(editor->total_assets, 1) << "the defaults are not counted";
    EXPECT_EQ(ReDerezira::last_visited_floor, 2);

    // Floor 1 fails to load: the floor shown stays, and the player may come back to it.
    server.reply(svc("get_user_boutique.php"), {200, R"({"status":-1})"});
    screen->go_down();
    ASSERT_TRUE(waitFor([&] { return countOf("get_user_boutique.php") == 3; }));
    settle();
    EXPECT_EQ(text("floor_ui.floor_txt"), "2");
    EXPECT_FALSE(part("floor_ui.down_btn")->visible());
    EXPECT_FALSE(screen->boutique->floor_loaded(1));

    // Up to the top floor, and up from it: the offer of floor 4; the floor tip says so.
    screen->go_up();
    screen->go_up();
    EXPECT_EQ(screen->current_floor, 3);
    auto up = part("floor_ui.up_btn");
    rt::MouseEvent over(rt::MouseEvent::ROLL_OVER, false, 0, 0);
    up->dispatchEvent(over);
    EXPECT_EQ(text("floor_tip.tip_txt"), "Buy a New Level!");
    screen->go_up();
    EXPECT_EQ(screen->current_floor, 3);
    ASSERT_EQ(asked(), std::vector<std::string>{"add_floor"});
    EXPECT_EQ(std::any_cast<std::int64_t>(game::Pop_Up::getInstance()->pending_popups[0].args[0]), 4);
    EXPECT_FALSE(part("floor_tip")->visible());

    // The floor got: the screen stands on it, empty but for its model.
    screen->add_floor();
    EXPECT_EQ(screen->boutique->floorCount(), 4);
    EXPECT_EQ(screen->current_floor, 4);
    EXPECT_EQ(text("floor_ui.floor_txt"), "4");
    EXPECT_TRUE(layer("rugContainer").empty());
    EXPECT_EQ(screen->current_floor_model_count(), 1);
    up->dispatchEvent(over);
    EXPECT_EQ(text("floor_tip.tip_txt"), "Buy a New Level!");
    rt::MouseEvent overDown(rt::MouseEvent::ROLL_OVER, false, 0, 0);
    part("floor_ui.down_btn")->dispatchEvent(overDown);
    EXPECT_EQ(text("floor_tip.tip_txt"), "Go Down a Level");
}

TEST_F(MyBoutique, RepliesForAnEntryThatIsGoneAreDropped) {
    // The layout arrives after the player has left: the player's state keeps
    // it, the screen that is gone draws nothing.
    server.reply(svc("get_user_boutique.php"), {200, kLayout, "text/plain", 200});
    screen->load();
    ASSERT_TRUE(waitFor([&] { return screen->view && countOf("get_user_boutique.php") == 1; }));
    main->destroy_screen_controller();
    ASSERT_TRUE(waitFor([&] { return game::UserData::getInstance()->boutique != nullptr; }));
    settle();
    EXPECT_FALSE(screen->boutique);
    EXPECT_EQ(editor->currentFloor, 0);
    EXPECT_EQ(countOf("visit_my_boutique_level.php"), 0u);

    // A floor asked for, then the player leaves before it arrives.
    server.reply(svc("get_user_boutique.php"), {200, kLayout});
    enter();
    server.reply(svc("get_user_boutique.php"), {200, kFloor2, "text/plain", 200});
    screen->go_down();
    main->destroy_screen_controller();
    EXPECT_FALSE(screen->view);
    ASSERT_TRUE(waitFor([&] { return countOf("get_user_boutique.php") == 3; }));
    settle(400);
    EXPECT_EQ(editor->currentFloor, 0) << "nothing is drawn for the entry that is gone";
    EXPECT_FALSE(editor->view);
    EXPECT_EQ(countOf("visit_my_boutique_level.php"), 1u) << "floor 3's only";
}

TEST_F(MyBoutique, ThePicturesHideTheControlsAndPutEverythingBack) {
    enter();
    // The room and its loading sign have faded.
    for (int i = 0; i < 30; ++i) {
        loop->advance(50);
        loop->drain();
    }
    auto room = screen->view;
    ASSERT_TRUE(room->parent());
    part("tip_heart")->setVisible(true);
    part("visits_ui")->setVisible(true);
    part("heart_btn")->setVisible(false);
    const double x = room->x();
    auto thumb = screen->generate_bitmap_data_small(120.0 / 804, 77.0 / 555, 120, 77, 150);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width(), 120);
    EXPECT_EQ(thumb->height(), 77);
    EXPECT_FALSE(thumb->transparent());
    auto photo = screen->generate_bitmap_data(960.0 / 860, 960.0 / 860, 960, 612, 100);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 960);
    EXPECT_EQ(photo->height(), 612);
    // Everything as it was: visibility, place and scale.
    EXPECT_TRUE(part("tip_heart")->visible());
    EXPECT_TRUE(part("visits_ui")->visible());
    EXPECT_FALSE(part("heart_btn")->visible());
    EXPECT_TRUE(part("floor_ui")->visible());
    EXPECT_EQ(room->x(), x);
    EXPECT_EQ(room->scaleX(), 1);
    EXPECT_EQ(room->scaleY(), 1);

    auto rgb = [](const std::shared_ptr<rt::BitmapData>& b, int px, int py) { return b->getPixel32(px, py) & 0xFFFFFF; };
    // The thumbnail: the floor's decor from the room's corner; the floor panel and the visit counter left out.
    EXPECT_EQ(rgb(thumb, 5, 5), kWall);
    EXPECT_EQ(rgb(thumb, 5, 70), kFloor);
    EXPECT_EQ(rgb(thumb, 60, 66), kRug) << "the rug at (400, 470)";
    EXPECT_EQ(rgb(thumb, 106, 46), kWall) << "no floor panel at (700, 290)";
    EXPECT_EQ(rgb(thumb, 110, 4), kWall) << "no visit counter at (664, 10)";
    // The photo: the room 50 pixels in from the left at 960/860, the floor panel in it.
    EXPECT_EQ(rgb(photo, 60, 10), kWall);
    EXPECT_EQ(rgb(photo, 10, 10), 0u) << "black left of the room";
    EXPECT_NE(rgb(photo, 50 + int(750 * 960.0 / 860), int(330 * 960.0 / 860)), kWall) << "the floor panel is shown";
}

} // namespace
