// End to end, headless, against the local server on a database file and
// the built art, with the client started again between the steps.
//
// First run (in this process, as the program runs it): a returning guest
// starts in My Boutique; decor is bought, placed and one piece removed
// again, as the room editor saves them; the boutique is launched with its
// thumbnail; a floor is bought, then refused without the money.
// Second run (the program itself, on the same database): My Boutique shows
// what the server holds, drawn into a picture the test reads back.
//
// The pictures (the thumbnail as the server keeps it, the second run's
// screen) are written beside the build.
#include "tests/game/common/ClientRun.h"
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ProgramRun.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/UserData.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/PrefsFile.h"
#include "game/ui/BoutiquePopups.h"
#include "game/ui/Pop_Up.h"
#include "game/user_boutique/DecorManager.h"
#include "game/user_boutique/ReDerezira.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using game::ReDerezira;
using gametest::SqliteFile;

const std::string kDevice = "770011223344";
const std::string kKey = "0123456789abcdef0123456789abcdef";

// 0xRRGGBB of "#RRGGBB".
std::uint32_t rgbOf(const std::string& hex) { return static_cast<std::uint32_t>(std::stoul(hex.substr(1), nullptr, 16)); }

// Channel by channel within `tolerance`.
bool near(std::uint32_t argb, std::uint32_t rgb, int tolerance = 24) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((argb >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", v & 0xFFFFFF);
    return buf;
}

struct Article {
    std::string file;
    std::int64_t id = 0, price = 0;
    std::string category;
    std::uint32_t colour = 0; // the fill of its art, as the server draws it
};

class MyBoutiqueE2E : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#else
        if (!gametest::ClientRun::firstScreenArtBuilt()) GTEST_SKIP() << "the art packages are not built";
        game::GameState::resetForTests();
        server = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, std::vector<std::string>{"--seed"}, db());
        ASSERT_TRUE(server->ok()) << server->error();
        // A returning guest whose device knows it: its first screen is My Boutique.
        server->get("/testing/json/orl_deviceid_insert.php?device_id=" + kDevice + "&name=Zoe&client_key=" + kKey);
        ASSERT_TRUE(game::PrefsFile(storage()).write(kDevice, kKey));
        SqliteFile sql(db());
        sql.exec("UPDATE accounts SET coins = 2000, visits = 6, level = 3 WHERE user_key = '" + kDevice + "'");
        // Its boutique is open (and empty, unlaunched): no first-time tips of My Boutique are due.
        sql.exec("INSERT INTO boutiques (account_id, opened, created_ms) SELECT id, 1, 0 FROM accounts WHERE "
                 "user_key = '" + kDevice + "'");
        for (const char* file : {"wall02", "floor04", "table01", "plant03"}) {
            auto row = sql.rows("SELECT d.id, d.cost, c.name FROM decor d JOIN decor_categories c ON c.id = "
                                "d.category_id WHERE d.filename = '" + std::string(file) + "'");
            ASSERT_EQ(row.size(), 1u) << file;
            Article a{file, std::stoll(row[0]["id"]), std::stoll(row[0]["cost"]), row[0]["name"]};
            // The art package the server serves for it: its drawing's fill.
            auto text = server->get("/stylvane/swf/decor/" + std::string(file) + ".svart");
            auto pkg = nlohmann::json::parse(text, nullptr, false);
            ASSERT_FALSE(pkg.is_discarded()) << file << ": " << text.substr(0, 200);
            a.colour = rgbOf(pkg["symbols"]["art"]["graphics"][0]["color"].get<std::string>());
            art[file] = a;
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

    bool launch() {
        return client.launch(server->url(), storage()) && client.steps(gametest::ClientRun::guestToFirstScreen());
    }
    bool until(const std::function<bool()>& pred, double ms = 10'000) { return client.until(pred, ms); }
    std::vector<std::string> popups() const {
        std::vector<std::string> names;
        for (auto& c : client.main->view->pop_up_container->children()) names.push_back(c->name());
        return names;
    }
    game::DecorPtr decor(const Article& a) const {
        auto d = std::make_shared<game::Decor>();
        d->id = a.id;
        d->setPrice(a.price);
        d->category = a.category;
        d->setFile(a.file);
        return d;
    }
    // The client's instance of an owned article.
    std::shared_ptr<game::UserDecor> owned(const Article& a) const {
        auto& inv = game::UserData::getInstance()->decor_inventory;
        auto it = inv.find(a.id);
        return it == inv.end() || it->second->userDecors.empty() ? nullptr : it->second->userDecors.front();
    }
    SqliteFile::Row saved(const Article& a) {
        SqliteFile sql(db());
        auto rows = sql.rows("SELECT u.floor, u.x_pos, u.y_pos, u.z_pos, u.scale FROM user_decor u JOIN accounts a ON "
                             "a.id = u.account_id WHERE a.user_key = '" + kDevice + "' AND u.decor_id = " +
                             std::to_string(a.id));
        return rows.empty() ? SqliteFile::Row{} : rows[0];
    }
    std::int64_t floors() {
        return SqliteFile(db()).number("SELECT b.floors FROM boutiques b JOIN accounts a ON a.id = b.account_id "
                                       "WHERE a.user_key = '" + kDevice + "'");
    }
    bool click(const std::string& path) { return client.steps({"wait " + path + " 10", "ms 400", "click " + path}); }

    gametest::ScratchFolder dir;
    std::unique_ptr<gametest::LocalServer> server;
    std::map<std::string, Article> art;
    gametest::ClientRun client;
};

TEST_F(MyBoutiqueE2E, DecorFloorsAndTheLaunchAreWhatTheServerHoldsAndWhatTheNextRunShows) {
    ASSERT_TRUE(launch());
    // The welcome center a returning player meets first.
    ASSERT_TRUE(click("message_center_container.welcome_messages.close_mc"));
    auto screen = ReDerezira::getInstance();
    ASSERT_TRUE(until([&] { return screen->boutique && game::DecorManager::getInstance()->currentFloor == 1; }))
        << game::Tracer::getOutput();
    auto layout = screen->boutique;
    EXPECT_EQ(game::UserData::getInstance()->boutique, layout);
    EXPECT_EQ(layout->floorCount(), 1);
    auto dm = game::DataManager::getInstance();

    // Bought: each purchase reaches the inventory as the server's own piece.
    for (const char* file : {"wall02", "floor04", "table01", "plant03"}) {
        dm->buy_decor(decor(art[file]));
        ASSERT_TRUE(until([&] { return owned(art[file]) != nullptr; })) << file << "\n" << game::Tracer::getOutput();
        EXPECT_EQ(saved(art[file])["floor"], "0") << file;
    }
    // Placed, as the room editor places them: the records first, then the saves.
    struct Place {
        const char* file;
        double x, y, z;
    };
    for (const auto& p : {Place{"wall02", 0, 0, 0}, Place{"floor04", 0, 0, 0}, Place{"table01", 400, 300, 0},
                          Place{"plant03", 650, 300, 1}}) {
        auto piece = owned(art[p.file]);
        piece->floor = 1;
        piece->x_pos = p.x;
        piece->y_pos = p.y;
        piece->z_pos = p.z;
        layout->add_decor_to_floor(piece);
        dm->position_decor(piece);
    }
    ASSERT_TRUE(until([&] { return saved(art["plant03"])["floor"] == "1" && saved(art["table01"])["floor"] == "1"; }));
    // ... and the plant taken off again: off its floor once the server has it.
    auto plant = owned(art["plant03"]);
    dm->remove_decor(plant);
    ASSERT_TRUE(until([&] { return plant->floor == 0; }));
    EXPECT_EQ(saved(art["plant03"])["floor"], "0");
    auto table = saved(art["table01"]);
    EXPECT_EQ(table["x_pos"], "400.0");
    EXPECT_EQ(table["y_pos"], "300.0");
    EXPECT_EQ(table["scale"], "1.0");
    screen->show_current_floor();
    auto editor = game::DecorManager::getInstance();
    ASSERT_TRUE(until([&] { return editor->loaded_assets == editor->total_assets; }));
    EXPECT_EQ(editor->total_assets, 3);
    EXPECT_EQ(editor->wall, owned(art["wall02"]));
    EXPECT_EQ(editor->floor, owned(art["floor04"]));

    // Launched, once the room and its loading sign have faded as a player
    // sees them: the thumbnail on the server is the floor as the client drew it.
    client.steps({"ms 1200"});
    std::vector<std::uint8_t> drawn = screen->boutique_thumbnail();
    screen->launch_boutique();
    ASSERT_TRUE(until([] { return game::UserData::getInstance()->has_active_boutique; }))
        << game::Tracer::getOutput();
    EXPECT_TRUE(layout->active);
    auto body = server->get("/testing/images/my_boutique_thumbs/" + kDevice + ".png");
    auto thumb = rt::BitmapData::decodePNG(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    ASSERT_TRUE(thumb) << body.size() << " bytes";
    ASSERT_TRUE(thumb->writePNG(picture("my_boutique_thumbnail.png").string()));
    EXPECT_EQ(thumb->width(), 120);
    EXPECT_EQ(thumb->height(), 77);
    auto mine = rt::BitmapData::decodePNG(drawn.data(), drawn.size());
    ASSERT_TRUE(mine);
    int same = 0;
    for (int y = 0; y < 77; ++y)
        for (int x = 0; x < 120; ++x) same += thumb->getPixel32(x, y) == mine->getPixel32(x, y);
    EXPECT_EQ(same, 120 * 77) << "the server keeps the picture sent";
    // Its pixels are the floor's decor: the wall above, the floor covering
    // below, the table's top at (400, 300) scaled by 120/804 and 77/555.
    EXPECT_TRUE(near(thumb->getPixel32(10, 10), art["wall02"].colour)) << hex(thumb->getPixel32(10, 10));
    EXPECT_TRUE(near(thumb->getPixel32(110, 30), art["wall02"].colour)) << hex(thumb->getPixel32(110, 30));
    EXPECT_TRUE(near(thumb->getPixel32(10, 70), art["floor04"].colour)) << hex(thumb->getPixel32(10, 70));
    EXPECT_TRUE(near(thumb->getPixel32(60, 37), art["table01"].colour)) << hex(thumb->getPixel32(60, 37));
    EXPECT_TRUE(near(thumb->getPixel32(97, 42), art["wall02"].colour)) << "the plant is gone: "
                                                                        << hex(thumb->getPixel32(97, 42));

    // A floor bought: up from the top floor offers it; the server's yes adds it.
    client.main->view->removePopups();
    SqliteFile(db()).exec("UPDATE accounts SET coins = 600 WHERE user_key = '" + kDevice + "'");
    screen->go_up();
    ASSERT_TRUE(click("pop_up_container.add_floor.buy_btn"));
    ASSERT_TRUE(until([&] { return popups() == std::vector<std::string>{"add_floor_confirm"}; }))
        << ::testing::PrintToString(popups());
    EXPECT_EQ(floors(), 2);
    EXPECT_EQ(layout->floorCount(), 2);
    EXPECT_EQ(screen->current_floor, 2);
    EXPECT_EQ(editor->currentFloor, 2);
    auto confirm = std::dynamic_pointer_cast<rt::TextField>(
        client.main->getChildByPath("pop_up_container.add_floor_confirm.floor_txt"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), "You've added BoutiqueLevel 2!");
    EXPECT_EQ(SqliteFile(db()).number("SELECT coins FROM accounts WHERE user_key = '" + kDevice + "'"), 100);
    EXPECT_TRUE(client.steps({"ms 500", "shot " + picture("my_boutique_add_floor_confirm.png").string()}));

    // ... and refused without the money: no floor here or there.
    client.main->view->removePopups();
    screen->go_up();
    ASSERT_TRUE(click("pop_up_container.add_floor.buy_btn"));
    ASSERT_TRUE(until([&] { return popups() == std::vector<std::string>{"need_more_cash"}; }))
        << game::Tracer::getOutput();
    client.steps({"ms 500"});
    EXPECT_EQ(floors(), 2);
    EXPECT_EQ(layout->floorCount(), 2);
    EXPECT_EQ(screen->current_floor, 2);

    // The model chooser of the new floor: the saved look, its one model, the placeholder outfit.
    client.main->view->removePopups();
    screen->select_model();
    ASSERT_TRUE(until([&] { return popups() == std::vector<std::string>{"select_model"}; }));
    EXPECT_TRUE(client.steps({"ms 2500", "shot " + picture("my_boutique_select_model.png").string()}));
    client.stop();

#ifdef SV_APP_BIN
    // Second run: the program, on the same database and device.
    auto supp = dir.path() / "lsan.supp";
    std::ofstream(supp) << "leak:libfontconfig.so\nleak:libSDL2-2.0.so\n";
    std::map<std::string, std::string> env{{"XDG_DATA_HOME", dir.path().string()},
                                           {"LSAN_OPTIONS", "suppressions=" + supp.string()}};
    auto shot = picture("my_boutique_after_restart.png");
    fs::remove(shot);
    std::vector<std::string> args{"--headless", "--server", server->url()};
    for (const auto& s : gametest::ClientRun::guestToFirstScreen()) args.insert(args.end(), {"--step", s});
    // The welcome center a returning player meets first.
    for (const char* s : {"wait message_center_container.welcome_messages.close_mc 10", "ms 500",
                          "click message_center_container.welcome_messages.close_mc"})
        args.insert(args.end(), {"--step", s});
    args.insert(args.end(), {"--step", "wait main_container.user_boutique.decorContainer.decor_" +
                                           std::to_string(SqliteFile(db()).number(
                                               "SELECT u.id FROM user_decor u WHERE u.decor_id = " +
                                               std::to_string(art["table01"].id))) +
                                           " 15",
                             "--step", "ms 2500", "--step", "shot " + shot.string()});
    auto run = gametest::ProgramRun::run(SV_APP_BIN, args, env);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(shot, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto screenShot = rt::BitmapData::decodePNG(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    ASSERT_TRUE(screenShot) << run.output;
    // The room stands 150 pixels right of the stage's corner: the table's top
    // at (550, 270), the wall where the plant stood, the floor covering below.
    auto px = [&](int x, int y) { return screenShot->getPixel32(x, y); };
    EXPECT_TRUE(near(px(550, 270), art["table01"].colour)) << hex(px(550, 270));
    EXPECT_TRUE(near(px(800, 300), art["wall02"].colour)) << "the removed plant is not shown: " << hex(px(800, 300));
    EXPECT_TRUE(near(px(300, 200), art["wall02"].colour)) << hex(px(300, 200));
    EXPECT_TRUE(near(px(300, 470), art["floor04"].colour)) << hex(px(300, 470));
#endif
}

} // namespace
