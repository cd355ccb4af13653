// End to end, in one process against the local server with its faults on
// demand: a guest dressed in the Ruby gown enters the look while the
// picture upload fails twice, so the third try carries it; the server holds
// the picture (200 by 400, the gown where the gown is) and the look. The
// first glamduel after the entry holds the look, on the right, and the
// player picks it. A second guest finds the look first on the runway and
// votes on it; the server holds the vote and the verdict.
#include "tests/game/avatar/FigureFixture.h"
#include "tests/game/state/SqliteFile.h"

#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "game/data/DataManager.h"
#include "game/data/StartupData.h"
#include "game/data/UserData.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpRequest.h"
#include "game/runway/GlamduelController.h"
#include "game/runway/Runway.h"
#include "tests/support/LoopWaits.h"
#include "game/util/Tracer.h"
#include "game/ui/TopMenu_right.h"

#include <httplib.h>

#ifdef SV_SERVER_BIN

using game::AvatarController;
using game::DataManager;
using game::GlamduelController;
using game::Runway;
using gametest::SqliteFile;

namespace {

// SetUp registers both guests under these ids and keys, and playAs later logs in with the same
// pairs, so each id must stay with its key.
constexpr const char* kEntrant = "e2e0contest0entrant";
constexpr const char* kEntrantKey = "e0e1e2e3e4e5e6e7e8e9eaebecedeeef";
constexpr const char* kVoter = "e2e0contest0voter";
constexpr const char* kVoterKey = "v0v1v2v3v4v5v6v7v8v9vavbvcvdvevf";

// Holds a real server process, its database file and one client stack on a loop driven by the
// test. Checks can therefore look at both ends: the client's state through the game objects, and
// the server's through SQL on the same file.
class ContestE2E : public ::testing::Test {
protected:
    void SetUp() override {
        db = (folder.path() / "game.db").string();
        // Faults have to be enabled at start for setFault to work later, and the seed data
        // supplies the items. The database path is passed in so that the test can open the same
        // file.
        server = std::make_unique<gametest::LocalServer>(
            SV_SERVER_BIN, std::vector<std::string>{"--seed", "--enable-faults", "--threads", "4"}, db);
        // A fatal failure in SetUp skips the test body but still runs TearDown, which therefore
        // has to cope with members that were never filled.
        ASSERT_TRUE(server->ok()) << server->error();
        // The names go into the query string as they stand, so the blank is already encoded; the
        // runway later shows "Ivy Moss".
        for (auto [id, name, key] : {std::tuple{kEntrant, "Ivy%20Moss", kEntrantKey}, {kVoter, "Rue%20Lark", kVoterKey}})
            server->get("/testing/json/orl_deviceid_insert.php?device_id=" + std::string(id) + "&name=" + name +
                        "&client_key=" + key);
        // The database numbers the accounts itself, so the numbers are looked up by user key. The
        // checks below stop the test if a registration or the gown is missing.
        SqliteFile sql(db);
        entrant = sql.number(std::string("SELECT id FROM accounts WHERE user_key = '") + kEntrant + "'");
        voter = sql.number(std::string("SELECT id FROM accounts WHERE user_key = '") + kVoter + "'");
        gown = sql.number("SELECT id FROM items WHERE title = 'Ruby Gown'");
        ASSERT_GT(entrant, 0);
        ASSERT_GT(voter, 0);
        ASSERT_GT(gown, 0);
        // The entrant gets the gown and item 411 straight in the closet table, before playAs loads
        // the player's data. An entry that is already there is replaced and does not cause a
        // conflict.
        for (auto id : {gown, std::int64_t(411)})
            sql.exec("INSERT OR REPLACE INTO closet (account_id, item_id, acquired_ms) VALUES (" +
                     std::to_string(entrant) + ", " + std::to_string(id) + ", 1)");

        game::GameState::resetForTests();
        // Frame times come from a clock the test owns, not from the machine's.
        clock = std::make_shared<rt::ManualClock>(1'767'604'023'045.0);
        loop = std::make_unique<rt::Loop>(clock);
        loop->setFrameRate(24);
        http = std::make_shared<rt::HttpClient>(*loop);
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        auto& services = game::Services::getInstance();
        services.http = http;
        // Whatever the client stores goes into the scratch folder, so nothing is carried over from
        // one run to the next.
        services.storageFolder = folder.path() / "device";
        game::Settings s;
        std::string error;
        // The server's address is known only once it is running, so the client's settings are made
        // here and handed over before the main constants are created.
        ASSERT_TRUE(s.pointAtServer(server->url(), &error)) << error;
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        services.artFolder = figuretest::artFolder();
        // Item art comes over the program's HTTP client.
        rt::Loader::setFetcher([h = std::weak_ptr<rt::HttpClient>(http), this](const std::string& url,
                                                                              rt::Loader::FetchProgress,
                                                                              rt::Loader::FetchDone done) {
            auto req = std::make_shared<rt::HttpRequest>(url);
            // Both listeners and the path where no request can start need the one callback, and it
            // can be moved only once, so they share it through a pointer.
            auto shared = std::make_shared<rt::Loader::FetchDone>(std::move(done));
            req->addEventListener(rt::Event::COMPLETE, [shared](rt::Event& e) {
                auto* r = dynamic_cast<rt::HttpRequest*>(e.target());
                rt::Loader::FetchResult res;
                res.ok = r != nullptr;
                if (r) res.bytes.assign(r->body().begin(), r->body().end());
                (*shared)(std::move(res));
            });
            req->addEventListener(rt::IOEvents::IO_ERROR, [shared](rt::Event&) { (*shared)({false, {}, "failed"}); });
            // The fetcher is global and outlives this test's client, so it holds the client weakly
            // and locks it for each call. A started request is kept in the list until TearDown. If
            // the client is gone or refuses, the loader is answered at once and does not wait
            // forever.
            if (auto client = h.lock(); client && client->start(req)) fetches.push_back(req);
            else (*shared)({false, {}, "no client"});
        });
    }
    // The order follows who uses whom. Requests go first, then the game state and the stage, then
    // the client, which was built on the loop, then the loop itself. The server stops last, when
    // nothing can still call it.
    void TearDown() override {
        fetches.clear();
        game::GameState::resetForTests();
        stage.reset();
        http.reset();
        loop.reset();
        server.reset();
    }
    // Keeps the loop and the client going until the condition holds, and gives false if it does
    // not within the limit. Replies arrive only while this runs, so each step that needs one has
    // to wait here.
    bool wait(const std::function<bool()>& pred) { return svtest::waitForReplies(*loop, *http, pred, 20000); }

    // Plays as this guest from here on: its start-up data and the contest clock.
    std::shared_ptr<DataManager> playAs(const char* id, const char* key) {
        // Switching players replaces the play state, so pointers to it taken earlier, such as the
        // runway, have to be fetched again after this call.
        game::GameState::resetPlayForTests();
        game::UserData::install();
        auto dm = DataManager::create(game::Main::getInstance());
        // Id and key must both be set before the first request, which loads the data of this
        // player.
        DataManager::user_id = id;
        dm->client_key = key;
        dm->get_user_data_FirstTime();
        EXPECT_TRUE(wait([] { return game::StartupData::getInstance().bUserDataLoaded; }));
        // Cleared before the request, so that a value found below comes from this reply and not
        // from the player before.
        game::TopMenu_right::contest_id.reset();
        dm->get_contest_xml([](const rt::XmlDocument& clock) {
            game::TopMenu_right::contest_id = clock.root().child("DATA").childText("CONTESTID");
        });
        EXPECT_TRUE(wait([] { return game::TopMenu_right::contest_id.has_value(); }));
        return dm;
    }
    game::ItemPtr owned(std::int64_t id) {
        for (const auto& item : *game::UserData::getInstance()->closet)
            if (item->id == id) return item;
        // The failure is recorded but does not stop the test, and the caller gets a null item. The
        // closet has to be loaded by playAs first.
        ADD_FAILURE() << "item " << id << " not in the closet";
        return nullptr;
    }

    // Declared first and so destroyed last, after everything that may still have files open in it.
    gametest::ScratchFolder folder;
    std::string db;
    std::int64_t entrant = 0, voter = 0, gown = 0;
    std::unique_ptr<gametest::LocalServer> server;
    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::HttpClient> http;
    std::shared_ptr<rt::Stage> stage;
    std::vector<std::shared_ptr<rt::HttpRequest>> fetches;
};

} // namespace

TEST_F(ContestE2E, ALookIsEnteredOnTheThirdTryJudgedInAGlamduelAndVotedOn) {
    auto dm = playAs(kEntrant, kEntrantKey);
    auto main = game::Main::getInstance();
    main->current_section = "dressing_room";

    // The dressing room's figure in the gown and the pumps.
    auto figure = AvatarController::create();
    auto requester = std::make_shared<figuretest::KeepClip>();
    figure->mode = AvatarController::MODE_DRESSING_ROOM;
    figure->init();
    bool loaded = false;
    // The listener is added before the figure is dressed, so the event cannot be missed.
    figure->addEventListener(AvatarController::ITEMS_LOADED, [&](rt::Event&) { loaded = true; });
    figure->get_avatar_mc_for(requester);
    // The clip is handed over only once it is ready, and it has to be on the stage before the
    // items are put on.
    ASSERT_TRUE(wait([&] { return requester->clip != nullptr; }));
    stage->addChild(requester->clip);
    figure->dress_with_items({owned(gown), owned(411)});
    // The event alone is not enough, since the picture is taken from the figure itself. No load
    // may still be under way, or a garment could be absent from the upload.
    ASSERT_TRUE(wait([&] { return loaded && figure->loads_in_flight() == 0; }));
    loop->stepFrames(1);

    // Two uploads answer with nothing the client can read; the third goes through.
    ASSERT_TRUE(server->setFault("png_encoder.php", "garbage@2"));
    dm->submit_look(figure);
    ASSERT_TRUE(wait([&] { return !dm->entering(); }));
    // Only failed tries are counted, so two failures and the success after them give 2.
    EXPECT_EQ(dm->tries_png_save(), 2);
    auto user = game::UserData::getInstance();
    ASSERT_GT(user->last_avatar_id, 0) << game::Tracer::getOutput();
    std::int64_t look = user->last_avatar_id;

    SqliteFile sql(db);
    auto row = sql.rows("SELECT account_id, items, png_name FROM looks WHERE id = " + std::to_string(look)).at(0);
    EXPECT_EQ(row.at("account_id"), std::to_string(entrant));
    // The figure was dressed with the gown first, but the row lists 411 before it.
    EXPECT_EQ(row.at("items"), "411," + std::to_string(gown)) << "kept sorted";
    // Just one upload is stored, so the two failed tries left nothing behind.
    EXPECT_EQ(sql.number("SELECT COUNT(*) FROM uploads WHERE account_id = " + std::to_string(entrant)), 1);
    // The picture the server holds, as the runway's pages load it.
    httplib::Client pictures("127.0.0.1", server->port());
    auto got = pictures.Get(("/testing/images/looks/" + row.at("png_name")).c_str());
    ASSERT_TRUE(got);
    ASSERT_EQ(got->status, 200);
    std::string error;
    auto picture = rt::BitmapData::decodePNG(reinterpret_cast<const std::uint8_t*>(got->body.data()),
                                             got->body.size(), &error);
    ASSERT_TRUE(picture) << error;
    // Leaves a copy in the build folder so that the picture can be looked at after a run.
    picture->writePNG(std::string(SV_BINARY_DIR) + "/contest_look.png");
    EXPECT_EQ(picture->width(), 200);
    EXPECT_EQ(picture->height(), 400);
    // The point lies on the middle line of the 200 wide picture, at a height the gown covers. The
    // corner checked next must be 0 in all four channels, so its alpha is 0 as well.
    EXPECT_EQ(figuretest::FigureFixture::rgb(picture->getPixel32(100, 250)), "#C0143C") << "inside the gown";
    EXPECT_EQ(picture->getPixel32(2, 2), 0u) << "a corner is clear";
    ASSERT_EQ(Runway::getInstance()->user_looks.size(), 1u);

    // The first glamduel after the entry: the look on the right, and the player picks it.
    main->current_section = "runway";
    auto runway = Runway::getInstance();
    runway->mode = Runway::GLAMDUEL;
    auto& duel = GlamduelController::getInstance();
    duel.get_glamduel();
    ASSERT_TRUE(wait([&] { return duel.judging(); })) << game::Tracer::getOutput();
    ASSERT_EQ(duel.right_avatar->id, look);
    EXPECT_EQ(duel.right_avatar->user_id, kEntrant);
    // Read before the choice, so the reward is checked as a difference of 5 whatever the account
    // started with.
    std::int64_t coins = sql.number("SELECT coins FROM accounts WHERE id = " + std::to_string(entrant));
    // False picks the right-hand look, the one just entered, so the winner stored by the server
    // must be its id.
    duel.choose(false);
    ASSERT_TRUE(wait([&] { return user->first_glamduel_won && !duel.user_won; }));
    EXPECT_EQ(sql.number("SELECT winner_look FROM glamduels WHERE judge_id = " + std::to_string(entrant)), look);
    EXPECT_EQ(sql.number("SELECT coins FROM accounts WHERE id = " + std::to_string(entrant)), coins + 5);
    // The tracking event travels in a request of its own and may arrive after the verdict, so the
    // table is asked again and again until the row is there.
    ASSERT_TRUE(wait([&] {
        return sql.number("SELECT COUNT(*) FROM tracks WHERE event = 'win' AND target = 'glamduel' AND account_id = " +
                          std::to_string(entrant)) == 1;
    }));

    // A second player finds the look first among all looks and votes on it.
    figure.reset();
    // The first player's figure leaves the stage before the switch resets the play state.
    stage->removeChildren();
    auto voterClient = playAs(kVoter, kVoterKey);
    game::Main::getInstance()->current_section = "runway";
    runway = Runway::getInstance();
    runway->mode = Runway::ALL_LOOKS;
    voterClient->get_runway_avatar_xml(runway);
    ASSERT_TRUE(wait([&] { return runway->total_looks > 0; }));
    // This is a copy of the entry, so it will not show the vote. The wait after voting therefore
    // reads the runway's list again.
    auto first = runway->looks().at(0);
    ASSERT_EQ(first.attributeOr("ID"), std::to_string(look));
    EXPECT_EQ(first.attributeOr("UID"), kEntrant);
    EXPECT_EQ(first.attributeOr("NAME"), "Ivy Moss");
    // The look has no earlier votes, so a single vote of 4 makes its total exactly "4".
    voterClient->register_vote(first.attributeOr("ID"), 4, first.attributeOr("UID"), runway);
    ASSERT_TRUE(wait([&] { return runway->looks().at(0).attributeOr("VOTES") == "4"; })) << game::Tracer::getOutput();
    // One row proves that the vote was stored once, under the second player's account and with
    // bought left at 0.
    auto vote = sql.rows("SELECT voter_id, value, bought FROM votes WHERE look_id = " + std::to_string(look));
    ASSERT_EQ(vote.size(), 1u);
    EXPECT_EQ(vote[0].at("voter_id"), std::to_string(voter));
    EXPECT_EQ(vote[0].at("value"), "4");
    EXPECT_EQ(vote[0].at("bought"), "0");
}

#endif
