// End to end, in this process against the seeded local server and the
// built art: a returning player enters the dressing room, whose wardrobe
// panel is set up as the room sets it up. Through the real hit test the
// player opens the shoes menu and puts on a pair from the closet (the
// figure's picture shows the shoes' colour), then buys a necklace in shop
// mode (worn at once). The next start of the program finds both in the
// saved look. Each mode is shot beside the build.
#include "tests/game/avatar/StageTap.h"
#include "tests/game/common/ClientRun.h"
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "game/avatar/AvatarController.h"
#include "game/avatar/DressingRoom.h"
#include "game/avatar/ModelUIController.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/data/UserData.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/PrefsFile.h"
#include "game/main/Services.h"
#include "game/messages/MessageCenter.h"
#include "game/ui/Pop_Up.h"
#include "game/user_boutique/UserBoutiqueModelViewController.h"
#include "game/util/Tracer.h"
#include "rt/art/Loader.h"
#include "rt/core/Event.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/driver/Driver.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpRequest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using game::DressingRoom;
using game::ModelUIController;
using gametest::SqliteFile;

// The device id ties the run together: SetUp registers an account under it, finds that account
// again by user_key, and writes it into the program's prefs file with the key below. Both launches
// read the same storage folder, so both come in as this account.
const std::string kDevice = "7300112233445";
const std::string kKey = "b0b1b2b3b4b5b6b7b8b9babbbcbdbebf";

// What the tests need of an item: its row id, the name of its art file and the colour to look for
// on the figure.
struct Article {
    std::int64_t id = 0;
    std::string swf;
    std::uint32_t colour = 0; // the fill of its art, as the server draws it
    double x = 0, y = 0, w = 0, h = 0;
};

// Drops the leading sign and reads the rest as hex: "#FF0000" gives 0xFF0000. The sign must be
// there, since the first character is dropped whatever it is, and an empty string throws.
std::uint32_t rgbOf(const std::string& hex) { return static_cast<std::uint32_t>(std::stoul(hex.substr(1), nullptr, 16)); }

class WardrobeE2E : public ::testing::Test {
protected:
    // The order matters. The server must be up before it can register the account, the account
    // must exist before its row is changed, and all of it must be in place before a test calls
    // launch(). A skip leaves the server and client unstarted, yet TearDown still runs.
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#else
        if (!gametest::ClientRun::firstScreenArtBuilt()) GTEST_SKIP() << "the art packages are not built";
        game::GameState::resetForTests();
        // The server works on a database file in the scratch folder. The tests open that same file
        // directly, to prepare the account here and to read later what the server has stored.
        server = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, std::vector<std::string>{"--seed"}, db());
        ASSERT_TRUE(server->ok()) << server->error();
        server->get("/testing/json/orl_deviceid_insert.php?device_id=" + kDevice + "&name=Mia&client_key=" + kKey);
        ASSERT_TRUE(game::PrefsFile(storage()).write(kDevice, kKey));
        SqliteFile sql(db());
        me = sql.number("SELECT id FROM accounts WHERE user_key = '" + kDevice + "'");
        ASSERT_GT(me, 0);
        dress = article(sql, "SELECT id, swf FROM items WHERE category = 'dress_short' AND level = 0 ORDER BY id LIMIT 1");
        // 411 is the pair the saved look starts with, so it is left out here: the test has to see
        // one pair take the place of another. Ordering by id keeps the choice the same from run to
        // run.
        shoes = article(sql, "SELECT id, swf FROM items WHERE category = 'shoes' AND id <> 411 AND level = 0 "
                             "ORDER BY id LIMIT 1 OFFSET 2");
        necklace = article(sql, "SELECT id, swf FROM items WHERE category = 'necklaces' AND level = 0 AND "
                                "(restrictions IS NULL OR restrictions = '') ORDER BY id LIMIT 1");
        const std::string id = std::to_string(me);
        // The saved look starts as the dress and the pair 411. The first number of default_style
        // is the hair, 1 here; the hair test waits for it to become 34.
        sql.exec("UPDATE accounts SET visits = 6, coins = 900, level = 2, default_items = '" +
                 std::to_string(dress.id) + ",411', default_style = '1,1,25,1,1,1,2,1,1,1' WHERE id = " + id);
        // The dress and both pairs are owned, so the closet can show them. The necklace is left
        // out on purpose, because the test has to buy it in the shop. A row that is already there
        // is replaced instead of failing the insert.
        for (auto item : {dress.id, std::int64_t(411), shoes.id})
            sql.exec("INSERT OR REPLACE INTO closet (account_id, item_id, acquired_ms) VALUES (" + id + ", " +
                     std::to_string(item) + ", 1)");
        sql.exec("INSERT INTO boutiques (account_id, opened, created_ms) VALUES (" + id + ", 1, 0)");
#endif
    }
    // The client stops first, while the server is still there to answer it; the kept requests go
    // next and the server last. After a skipped SetUp the server pointer is null, which reset()
    // accepts.
    void TearDown() override {
        client.stop();
        fetches.clear();
        server.reset();
    }

    // Item art comes over the program's HTTP client, as the program's platform fetches it.
    void itemArtOverHttp() {
        // The HTTP client is looked up at each fetch, not when the fetcher is installed. No
        // progress is reported; the loader hears only the end of a fetch.
        rt::Loader::setFetcher([this](const std::string& url, rt::Loader::FetchProgress, rt::Loader::FetchDone done) {
            auto http = game::Services::getInstance().http;
            auto req = std::make_shared<rt::HttpRequest>(url);
            // The callback is shared by the three ways a fetch can end: complete, failed, or not
            // started. The listeners hold this and not the request, so a request does not keep
            // itself alive.
            auto shared = std::make_shared<rt::Loader::FetchDone>(std::move(done));
            req->addEventListener(rt::Event::COMPLETE, [shared](rt::Event& e) {
                auto* r = dynamic_cast<rt::HttpRequest*>(e.target());
                rt::Loader::FetchResult res;
                res.ok = r != nullptr;
                if (r) res.bytes.assign(r->body().begin(), r->body().end());
                (*shared)(std::move(res));
            });
            req->addEventListener(rt::IOEvents::IO_ERROR, [shared](rt::Event&) { (*shared)({false, {}, "failed"}); });
            // A started request is kept in fetches so that it outlives this call. With no client,
            // or when the start is refused, the loader is told of the failure at once, within this
            // call.
            if (http && http->start(req).ok) fetches.push_back(req);
            else (*shared)({false, {}, "no client"});
        });
    }

    // Runs a query that must give exactly one row, then fetches the item's art from the server to
    // learn its colour. The checks are EXPECT because an ASSERT cannot be used in a function that
    // returns a value; on failure the article comes back with what was filled in so far, id 0 if
    // there was no row.
    Article article(SqliteFile& sql, const std::string& query) {
        Article a;
        auto rows = sql.rows(query);
        EXPECT_EQ(rows.size(), 1u) << query;
        if (rows.empty()) return a;
        a.id = std::stoll(rows[0]["id"]);
        a.swf = rows[0]["swf"];
        auto text = server->get("/stylvane/swf/boutique_items/" + a.swf);
        // Parsing without exceptions: malformed text gives a discarded value, which the check
        // below reports with the start of the text.
        auto pkg = nlohmann::json::parse(text, nullptr, false);
        EXPECT_FALSE(pkg.is_discarded()) << a.swf << ": " << text.substr(0, 200);
        if (pkg.is_discarded()) return a;
        // Takes the first fill that is not black among the shape symbols, which are visited in the
        // order of their names. Colour 0 stands for none found yet, so a black fill is passed
        // over.
        for (auto& [name, symbol] : pkg["symbols"].items())
            if (symbol.value("type", "") == "shape" && symbol.contains("graphics"))
                for (auto& op : symbol["graphics"])
                    if (op.value("op", "") == "beginFill" && !a.colour) a.colour = rgbOf(op["color"].get<std::string>());
        return a;
    }

    // The same folder for each launch within a test, so the second start finds the prefs of the
    // first.
    fs::path storage() const { return dir.path() / "storage"; }
    std::string db() const { return (dir.path() / "server.db").string(); }
    static std::string picture(const std::string& name) { return (fs::path(SV_BINARY_DIR) / name).string(); }

    // Brings the program to its first screen; the tests call it once for each start. The item art
    // fetcher is installed anew each time, before the steps that lead to the first screen. False
    // means a step failed.
    bool launch() {
        if (!client.launch(server->url(), storage())) return false;
        itemArtOverHttp();
        if (!client.steps(gametest::ClientRun::guestToFirstScreen())) return false;
        auto mc = game::MessageCenter::getInstance();
        // The message center may have opened over the first screen. It is closed if so, since
        // later clicks go through the hit test; without it the launch is already complete.
        if (mc->view && mc->view->getChildByName("close_mc"))
            return client.steps({"wait " + rt::Driver::pathOf(mc->view->getChildByName("close_mc").get()) + " 10",
                                 "click " + rt::Driver::pathOf(mc->view->getChildByName("close_mc").get()),
                                 "frames 10"});
        return true;
    }
    ::testing::AssertionResult click(const std::shared_ptr<rt::DisplayObject>& o) {
        return wardrobetest::pointAt(*client.stage, *client.loop, o);
    }
    bool until(const std::function<bool()>& pred, double ms = 10'000) { return client.until(pred, ms); }

    // Enters the dressing room and sets its wardrobe up as the room does:
    // the panel on the room's model_ui, the model in the saved look, the
    // closet opened once the model is in place.
    void enterDressingRoom() {
        room = DressingRoom::getNewInstance();
        room->load();
        // The panel is built on a child of the room's view, so the view has to exist and the room
        // has to be the current screen before going on.
        ASSERT_TRUE(until([&] { return client.main->screen_controller == room && room->view; }))
            << game::Tracer::getOutput();
        panel = ModelUIController::create(room->view->child<rt::MovieClip>("model_ui"),
                                          ModelUIController::SECTION_DRESSING_ROOM);
        panel->load_item_data();
        // The model's record starts from the saved look, both its clothing and its styles, so the
        // panel's changes build on what the player wore last.
        room->model = std::make_shared<game::UserBoutiqueModel>();
        room->model->items = DressingRoom::user_default_clothing();
        room->model->style_obj = DressingRoom::user_default_styles();
        view = game::UserBoutiqueModelViewController::create(room->model);
        room->modelContainer->addChild(view);
        panel->set_model(view);
        // The listener is stored on the view itself. A strong pointer in it would make the view
        // own itself and never be freed.
        std::weak_ptr<game::UserBoutiqueModelViewController> weak = view;
        // Added before init_avatar is called, so the event cannot pass unheard. Only then is there
        // a figure to put the saved clothing and styles on.
        view->addEventListener(game::UserBoutiqueModelViewController::AVATAR_READY, [weak](rt::Event&) {
            auto v = weak.lock();
            if (!v) return;
            auto figure = v->avatar_controller;
            figure->reset_item_counter();
            figure->dress_with_items(DressingRoom::user_default_clothing());
            figure->set_styles(DressingRoom::user_default_styles());
            v->to_dressup_position();
        });
        view->init_avatar(game::AvatarController::MODE_DRESSING_ROOM);
        panel->ui->setVisible(true);
        panel->display_closet();
        // Ready means that the figure exists, none of its item pictures is still loading and it is
        // fully opaque. Pixels read or pictures shot earlier could miss clothing.
        ASSERT_TRUE(until([&] { return view->get_avatar_mc() && view->avatar_controller->loads_in_flight() == 0 &&
                                       view->get_avatar_mc()->alpha() == 1; }))
            << game::Tracer::getOutput();
        // Nothing over the room: no popup, no preloader.
        auto shell = client.main->view;
        // Clicks go through the real hit test, so a popup, its blocker or the preloader lying over
        // the room could take them in place of the panel.
        ASSERT_TRUE(until([&] {
            return !shell->pop_up_blocker->visible() && shell->pop_up_container->numChildren() == 0 &&
                   !shell->preloaderShown();
        })) << game::Tracer::getOutput();
    }
    // Finds an item's cell through its name, which is an index into category_data: cell "2" shows
    // category_data[2]. The more-items cell is passed over first, as its name is no number and
    // stoi would throw. Null means the item is not on the page now shown.
    std::shared_ptr<rt::DisplayObject> cellOf(std::int64_t id) const {
        for (auto& c : panel->cells()) {
            if (c->name() == "more_btn") continue;
            const int index = std::stoi(c->name());
            if (index >= 0 && index < int(panel->category_data.size()) && panel->category_data[std::size_t(index)]->id == id)
                return c;
        }
        return nullptr;
    }

    // Declared first and so destroyed last, after the server and the client that work in this
    // folder.
    gametest::ScratchFolder dir;
    std::unique_ptr<gametest::LocalServer> server;
    gametest::ClientRun client;
    // Holds the item art requests until TearDown, so that none is freed while its answer is still
    // on the way.
    std::vector<std::shared_ptr<rt::HttpRequest>> fetches;
    std::int64_t me = 0;
    Article dress, shoes, necklace;
    std::shared_ptr<DressingRoom> room;
    std::shared_ptr<ModelUIController> panel;
    std::shared_ptr<game::UserBoutiqueModelViewController> view;
};

// The worn list goes from dress and 411 to dress and the new shoes, then gains the necklace at its
// end. Each change is checked on the figure by a pixel in the item's own colour, and the final
// order is checked in the server's database and after a second start.
TEST_F(WardrobeE2E, ShoesFromTheClosetAndANecklaceFromTheShopAreWornAndKeptInTheSavedLook) {
    ASSERT_TRUE(launch());
    enterDressingRoom();
    ASSERT_TRUE(client.steps({"ms 1200", "shot " + picture("wardrobe_closet.png")}));
    auto figure = view->avatar_controller;
    // Draws the figure into a new, transparent bitmap at each call, so a pixel shows the figure as
    // it is now, without the room behind it.
    auto drawn = [&] {
        auto bmp = std::make_shared<rt::BitmapData>(200, 400, true, 0u);
        bmp->draw(*view->get_avatar_mc());
        return bmp;
    };
    // The commas around both strings make the match whole: 41 is not found in ",411,". The id can
    // be in the list before its picture has come, so the loads must have ended too.
    auto wornAndDrawn = [&](std::int64_t id) {
        return until([&] {
            const std::string ids = "," + figure->get_avatar_item_ids() + ",";
            return ids.find("," + std::to_string(id) + ",") != std::string::npos && figure->loads_in_flight() == 0;
        });
    };

    // The shoes menu, then the pair in the closet.
    ASSERT_TRUE(click(panel->ui->getChildByPath("closet_menu.shoes")));
    EXPECT_EQ(panel->current_category, "shoes");
    // The cell must be on the page and the preloader gone before the click, which otherwise might
    // not reach the cell.
    ASSERT_TRUE(until([&] { return cellOf(shoes.id) != nullptr && !client.main->view->preloaderShown(); }));
    ASSERT_TRUE(click(cellOf(shoes.id)));
    ASSERT_TRUE(wornAndDrawn(shoes.id)) << game::Tracer::getOutput();
    // The mask drops the alpha byte, as the article's colour holds only red, green and blue.
    EXPECT_EQ(drawn()->getPixel32(82, 375) & 0xFFFFFF, shoes.colour) << "the shoes are on the figure";
    EXPECT_EQ(figure->get_avatar_item_ids().find("411"), std::string::npos) << "in place of the pumps";

    // Shop mode opens on shoes; the necklaces the player does not own.
    ASSERT_TRUE(click(panel->ui->getChildByName("shop_btn")));
    // Shop mode gets its items by a request. Nothing is clicked until no answer is awaited and the
    // grid has cells.
    ASSERT_TRUE(until([&] { return panel->shop_request_awaited() == 0 && !panel->cells().empty(); }));
    EXPECT_EQ(panel->current_category, "shoes");
    ASSERT_TRUE(client.steps({"ms 600", "shot " + picture("wardrobe_shop.png")}));
    ASSERT_TRUE(click(panel->ui->getChildByPath("closet_menu.jewelry")));
    ASSERT_TRUE(click(panel->ui->getChildByPath("closet_menu.jewelry_menu.necklaces")));
    // The test does not turn pages here, so the necklace has to be among the cells first shown;
    // otherwise this wait runs out.
    ASSERT_TRUE(until([&] {
        return panel->shop_request_awaited() == 0 && cellOf(necklace.id) && !client.main->view->preloaderShown();
    }));
    auto cell = cellOf(necklace.id);
    // Pointing without pressing brings up the info bubble; the buy popup comes only with the click
    // further down.
    ASSERT_TRUE(wardrobetest::pointAt(*client.stage, *client.loop, cell, wardrobetest::Pointer::Over));
    EXPECT_TRUE(panel->ui->getChildByName("info_bubble")->visible());
    ASSERT_TRUE(client.steps({"ms 400", "shot " + picture("wardrobe_shop_pointing.png")}));
    ASSERT_TRUE(click(cell));
    ASSERT_TRUE(client.steps({"wait pop_up_container.buy_item.buy_fcash_btn 10", "ms 400",
                              "click pop_up_container.buy_item.buy_fcash_btn"}));
    ASSERT_TRUE(wornAndDrawn(necklace.id)) << game::Tracer::getOutput();
    EXPECT_EQ(drawn()->getPixel32(100, 108) & 0xFFFFFF, necklace.colour) << "the necklace is on the figure";
    EXPECT_EQ(drawn()->getPixel32(82, 375) & 0xFFFFFF, shoes.colour);
    // The very same cell object as before the purchase: buying did not rebuild the grid.
    EXPECT_EQ(cellOf(necklace.id), cell) << "still in the shop's grid";
    EXPECT_TRUE(game::UserData::getInstance()->owns_id(necklace.id));

    // The popup is dismissed first, so that it does not lie over the make-up button.
    ASSERT_TRUE(client.steps({"click pop_up_container.buy_item.mc_Added", "ms 600"}));
    ASSERT_TRUE(click(panel->ui->getChildByName("makeup_btn")));
    ASSERT_TRUE(client.steps({"ms 800", "shot " + picture("wardrobe_makeup.png")}));

    // The server keeps the saved look the panel sent.
    const std::string want = std::to_string(dress.id) + "," + std::to_string(shoes.id) + "," + std::to_string(necklace.id);
    // The save travels to the server on its own time, so the database is polled until the row
    // holds the three ids in the order they were put on.
    ASSERT_TRUE(until([&] {
        return SqliteFile(db()).rows("SELECT default_items FROM accounts WHERE id = " + std::to_string(me)).at(0).at(
                   "default_items") == want;
    })) << game::Tracer::getOutput();

    // The next start of the program puts them on.
    client.stop();
    ASSERT_TRUE(launch());
    std::vector<std::int64_t> saved;
    for (const auto& i : DressingRoom::user_default_clothing()) saved.push_back(i->id);
    EXPECT_EQ(saved, (std::vector<std::int64_t>{dress.id, shoes.id, necklace.id}));
}

} // namespace

namespace {

// A starred hair style bought through the buy popup: its star goes, a tap
// then sets it, and the next start of the program finds it in the saved look.
TEST_F(WardrobeE2E, AStarredHairBoughtThroughTheBuyPopupIsSetAndKeptInTheSavedLook) {
    ASSERT_TRUE(launch());
    enterDressingRoom();
    // Waits for the panel's colours to be wired before make-up mode is opened.
    ASSERT_TRUE(until([&] { return panel->colors_wired(); })) << game::Tracer::getOutput();
    ASSERT_TRUE(click(panel->ui->getChildByName("makeup_btn")));
    ASSERT_EQ(panel->selected_makeup(), "hair");
    // Make-up cells are named by the style's own number, not by a list index, so cellOf does not
    // serve here. Null if that style is not on the page shown.
    auto hairCell = [&](int n) -> std::shared_ptr<rt::DisplayObjectContainer> {
        for (auto& c : panel->cells())
            if (c->name() == std::to_string(n)) return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(c);
        return nullptr;
    };
    // Three turns of the page lead to the one that holds hair 34.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(click(panel->ui->getChildByName("next_btn")));
    auto hair34 = hairCell(34);
    ASSERT_TRUE(hair34);
    // The star marks a style still to be bought. While it is there, a tap opens the buy popup
    // instead of setting the hair.
    ASSERT_TRUE(hair34->getChildByName("premium_star"));
    ASSERT_TRUE(client.steps({"ms 600", "shot " + picture("wardrobe_makeup_premium.png")}));
    ASSERT_TRUE(click(hair34));
    // Looked up afresh at each call, so it tells both when the popup has opened and when it has
    // gone. Null also when there is no main view.
    auto popup = [&]() -> std::shared_ptr<rt::DisplayObjectContainer> {
        auto layer = client.main->view ? client.main->view->pop_up_container : nullptr;
        return layer ? std::dynamic_pointer_cast<rt::DisplayObjectContainer>(layer->getChildByName("buy_item")) : nullptr;
    };
    ASSERT_TRUE(until([&] { return popup() && popup()->getChildByPath("buy_fcash_btn"); })) << game::Tracer::getOutput();
    ASSERT_TRUE(client.steps({"frames 30"}));
    ASSERT_TRUE(click(popup()->getChildByPath("buy_fcash_btn")));
    // The star must leave this same cell object, which is tapped again below; a rebuilt page would
    // leave hair34 pointing at a cell no longer on the stage.
    ASSERT_TRUE(until([&] { return !hair34->getChildByName("premium_star"); })) << game::Tracer::getOutput();
    // If the popup is still open and has this button, it is closed by it, and the test waits until
    // it is gone so that the next tap reaches the hair cell.
    if (auto added = popup() ? popup()->getChildByPath("mc_Added") : nullptr) {
        ASSERT_TRUE(until([&] { return added->visible(); }));
        ASSERT_TRUE(click(added));
        ASSERT_TRUE(until([&] { return !popup(); }));
    }
    ASSERT_TRUE(click(hair34));
    // One tap has to reach both the model's record and the saved look, as the panel was made for
    // the dressing room.
    EXPECT_EQ(room->model->style_obj->hair, 34);
    EXPECT_EQ(DressingRoom::user_default_styles()->hair, 34);
    SqliteFile sql(db());
    // A test for the prefix: rfind from position 0 matches only at the very start, so "34,1,..."
    // passes and "134,..." does not. The row began with hair 1.
    ASSERT_TRUE(until([&] {
        return sql.value("SELECT default_style FROM accounts WHERE id = " + std::to_string(me)).rfind("34,", 0) == 0;
    })) << sql.value("SELECT default_style FROM accounts WHERE id = " + std::to_string(me));
    ASSERT_TRUE(client.steps({"ms 600", "shot " + picture("wardrobe_makeup_bought.png")}));
    ASSERT_TRUE(click(panel->ui->getChildByPath("makeup_menu.colors")));
    ASSERT_TRUE(client.steps({"ms 600", "shot " + picture("wardrobe_makeup_colours.png")}));

    // A fresh start-up: the saved look wears hair 34, owned.
    panel->destroy();
    // The test lets go of the first run's panel, view and room before the client stops, so nothing
    // of the old stage is carried into the second start.
    panel.reset();
    view.reset();
    room.reset();
    client.stop();
    // Both starts run in one process, so the game state is reset between them, as SetUp does
    // before the first.
    game::GameState::resetForTests();
    ASSERT_TRUE(launch());
    ASSERT_TRUE(DressingRoom::user_default_styles());
    EXPECT_EQ(DressingRoom::user_default_styles()->hair, 34);
    bool owned = false;
    // Wearing the hair is not enough: the bought style must also be listed in its category after
    // the restart. It is recognised by its art's file name.
    for (const auto& item : DressingRoom::get_category_data("hair_styles"))
        owned = owned || item->swf.find("hair34") != std::string::npos;
    EXPECT_TRUE(owned);
}

} // namespace
