#pragma once
// The wardrobe panel on a manual clock: the built room art on a stage (its
// model_ui is the panel's clip), the built game assets in the shell, a
// returning player, a loopback server for the game's scripts whose requests
// the test reads, and item art answered from memory by address. A model
// view with its own figure stands in the room as the dressing room and the
// room editor place it.
#include "tests/game/avatar/FigureFixture.h"
#include "tests/game/avatar/StageTap.h"
#include "tests/game/avatar/TestItems.h"
#include "tests/game/common/GameFixture.h"

#include "game/avatar/AvatarController.h"
#include "game/avatar/DressingRoom.h"
#include "game/avatar/ModelUIController.h"
#include "game/events/GameEvent.h"
#include "game/data/DataManager.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Services.h"
#include "game/ui/Pop_Up.h"
#include "game/user_boutique/UserBoutiqueModelViewController.h"
#include "game/util/Tracer.h"
#include "rt/art/ArtPackage.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"

#include <algorithm>
#include <any>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace wardrobetest {

namespace fs = std::filesystem;
using game::ItemPtr;
using game::ModelUIController;

inline const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";

class WardrobeFixture : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!fs::exists(kBuiltArt / "user_boutique_4_17.svart") || !fs::exists(kBuiltArt / "game_assets_4_13.svart"))
            GTEST_SKIP() << "the art packages are not built";
        loop->setFrameRate(24);
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        game::Services::getInstance().artFolder = kBuiltArt;
        game::Constants::createMainConstants();
        art.install();
        main = game::Main::getInstance();
        shell = game::MainViewController::create(main);
        main->view = shell;
        shell->init();
        auto assets = package("game_assets_4_13");
        ASSERT_TRUE(assets);
        shell->game_assets_loaded(assets);
        ASSERT_TRUE(until([&] { return shell->preloader() != nullptr; })) << "the preloader's movie";
        dm = game::DataManager::create(main);
        game::DataManager::user_id = "player7";
        // The panel's images are made by the test; none is drawn for an entry.
        dm->look_picture = [](const std::shared_ptr<game::AvatarController>&) { return std::string("png"); };
        user = game::UserData::getInstance();
        user->visits = 5;
        user->fcash = user->actual_fcash = 500;
        user->level = 3;
        user->closet = std::vector<ItemPtr>{};
        main->current_section = game::Constants::SECTION_DRESSING_ROOM;
        for (const char* script : {"update_my_boutique_model.php", "save_user_avatar.php", "track.php"})
            server.reply(svc(script), {200, R"({"status":0,"data":{}})"});
        auto room = package("user_boutique_4_17");
        ASSERT_TRUE(room);
        view = room->instantiateAs<rt::MovieClip>("asset");
        ASSERT_TRUE(view);
        stage->addChild(view);
        ui = view->child<rt::MovieClip>("model_ui");
        ASSERT_TRUE(ui);
    }
    void TearDown() override {
        GameFixture::TearDown();
        stage.reset();
    }

    static std::string svc(const std::string& script) { return "/testing/protected/services_ipad/" + script; }
    // A built package, read once per run (each test makes its own instances).
    static std::shared_ptr<const rt::ArtPackage> package(const std::string& name) {
        static std::map<std::string, std::shared_ptr<const rt::ArtPackage>> read;
        auto& p = read[name];
        std::string error;
        if (!p) p = rt::ArtPackage::fromFile((kBuiltArt / (name + ".svart")).string(), &error);
        EXPECT_TRUE(p) << name << ": " << error;
        return p;
    }

    bool until(const std::function<bool()>& pred, int turns = 400) {
        for (int i = 0; i < turns && !pred(); ++i) {
            loop->drain();
            loop->advance(5);
        }
        return pred();
    }

    // A panel on the room's clip; in section 1 the dressing room's model record is its model's.
    std::shared_ptr<ModelUIController> makePanel(int section = ModelUIController::SECTION_DRESSING_ROOM) {
        auto p = ModelUIController::create(ui, section);
        events.clear();
        p->addEventListener("GAME_EVENT", [this](rt::Event& e) {
            if (auto* g = dynamic_cast<game::GameEvent*>(&e)) events.push_back(g->code);
        });
        return p;
    }
    // A model view in the room, its figure's clip in place, attached to the panel.
    std::shared_ptr<game::UserBoutiqueModelViewController> attachModel(const std::shared_ptr<ModelUIController>& p) {
        auto record = std::make_shared<game::UserBoutiqueModel>();
        record->items.clear();
        auto mv = game::UserBoutiqueModelViewController::create(record);
        view->addChildAt(mv, view->getChildIndex(ui.get()));
        if (p->section == ModelUIController::SECTION_DRESSING_ROOM) {
            dressingRoom = game::DressingRoom::getNewInstance();
            dressingRoom->model = record;
        }
        p->set_model(mv);
        mv->init_avatar(game::AvatarController::MODE_DRESSING_ROOM);
        EXPECT_TRUE(until([&] { return mv->get_avatar_mc() != nullptr; })) << "the figure's clip";
        mv->to_dressup_position();
        return mv;
    }
    // An item whose art (a rectangle of that colour) is served from the resource host.
    ItemPtr article(std::int64_t id, const std::string& category, double x = 60, double y = 200, double w = 40,
                    double h = 60, const std::string& colour = "#3366CC") {
        auto i = figuretest::item(id, category, game::Constants::SERVER_BOUTIQUE_ITEMS + "item" + std::to_string(id) +
                                                    game::Constants::ART_EXTENSION);
        i->name = "Article " + std::to_string(id);
        i->setPrice(10 + id % 50);
        art.files[i->swf] = figuretest::itemArt(colour, x, y, w, h);
        return i;
    }
    // Owned: in the player's closet and filed in the closet store.
    ItemPtr own(std::int64_t id, const std::string& category) {
        auto i = article(id, category);
        user->closet->push_back(i);
        game::DressingRoom::sort_item(i);
        return i;
    }
    // Files n items under the key, the first filed first.
    std::vector<ItemPtr> fileItems(const std::string& key, int n, std::int64_t firstId) {
        std::vector<ItemPtr> out;
        for (int i = 0; i < n; ++i) out.push_back(article(firstId + i, key));
        for (auto& i : out) game::DressingRoom::sort_item(i);
        return out;
    }
    // Opens a closet key by tapping its menu and sub-category (at its last page when asked).
    void openByMenus(ModelUIController& p, const std::string& key, bool atLastPage = false) {
        for (const auto& m : ModelUIController::closet_categories()) {
            const bool here = m.keys.empty() ? m.name == key : std::find(m.keys.begin(), m.keys.end(), key) != m.keys.end();
            if (!here) continue;
            if (m.keys.empty()) {
                p.last_page = atLastPage;
                EXPECT_TRUE(tap("closet_menu." + m.name));
            } else {
                if (p.selected_menu() != m.name) {
                    EXPECT_TRUE(tap("closet_menu." + m.name));
                }
                p.last_page = atLastPage;
                if (p.selected_sub_category() != key) EXPECT_TRUE(tap("closet_menu." + m.name + "_menu." + key));
                else p.select_closet_category(key);
            }
        }
    }
    // The popup keys asked for, shown or waiting for the popups' art.
    std::vector<std::string> popups() const {
        std::vector<std::string> keys;
        for (const auto& r : game::Pop_Up::getInstance()->pending_popups) keys.push_back(r.type);
        for (auto& c : shell->pop_up_container->children()) keys.push_back(c->name());
        return keys;
    }
    // The text of the alert asked for last, shown or waiting.
    std::string alertText() const {
        std::string text = "(no alert)";
        for (auto& c : shell->pop_up_container->children())
            if (auto field = c->name() == game::Pop_Up::ALERT
                                 ? std::dynamic_pointer_cast<rt::TextField>(
                                       std::dynamic_pointer_cast<rt::DisplayObjectContainer>(c)->getChildByName("content_text"))
                                 : nullptr)
                text = field->text();
        for (const auto& r : game::Pop_Up::getInstance()->pending_popups)
            if (r.type == game::Pop_Up::ALERT && !r.args.empty()) text = std::any_cast<std::string>(r.args[0]);
        return text;
    }
    std::shared_ptr<rt::DisplayObject> part(const std::string& path) const { return ui->getChildByPath(path); }
    bool shown(const std::string& path) const {
        auto o = part(path);
        return o && o->visible() && rt::Driver::isShown(*o);
    }
    int bgFrame(const std::string& button) const {
        auto bg = std::dynamic_pointer_cast<rt::MovieClip>(part(button + ".bg"));
        return bg ? bg->currentFrame() : 0;
    }
    ::testing::AssertionResult tap(const std::string& path) { return pointAt(*stage, *loop, part(path)); }
    ::testing::AssertionResult tap(const std::shared_ptr<rt::DisplayObject>& o) { return pointAt(*stage, *loop, o); }
    ::testing::AssertionResult over(const std::shared_ptr<rt::DisplayObject>& o) {
        return pointAt(*stage, *loop, o, Pointer::Over);
    }
    void away() { pointAway(*stage, *loop); }
    // The grid's item cells in grid order (names: list indices), the more-items cell as "more".
    static std::vector<std::string> cellNames(const ModelUIController& p) {
        std::vector<std::string> names;
        for (auto& c : p.cells()) names.push_back(c->name() == "more_btn" ? "more" : c->name());
        return names;
    }
    // Grid position (0-8) of a cell, from where it stands.
    static int position(const std::shared_ptr<rt::DisplayObject>& cell) {
        return int(cell->x() / ModelUIController::CELL_PITCH_X + 0.5) +
               3 * int(cell->y() / ModelUIController::CELL_PITCH_Y + 0.5);
    }
    std::size_t sent(const std::string& script) const { return countOf(script); }

    figuretest::ArtServer art;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<game::Main> main;
    std::shared_ptr<game::MainViewController> shell;
    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<game::UserData> user;
    std::shared_ptr<rt::MovieClip> view, ui;
    std::shared_ptr<game::DressingRoom> dressingRoom;
    std::vector<std::string> events;
};

} // namespace wardrobetest
