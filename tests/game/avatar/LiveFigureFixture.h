#pragma once
// End to end, in one process against the local server: a guest registered
// on a fresh seeded database (which a test may change before the server
// starts again), a loop on a manual clock with the program's HTTP client,
// a stage, and item art fetched over that client from the server.
#include "tests/game/avatar/FigureFixture.h"
#include "tests/game/state/ServerProcess.h"
#include "tests/game/state/SqliteFile.h"

#include "tests/game/common/ScratchFolder.h"
#include "game/data/DataManager.h"
#include "game/data/StartupData.h"
#include "game/data/UserData.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpRequest.h"
#include "tests/support/LoopWaits.h"

namespace figuretest {

class LiveFigureFixture : public ::testing::Test {
protected:
    // The player's device id and its secret, as the client keeps them in prefs.conf.
    virtual const char* player() const = 0;
    virtual const char* playerKey() const = 0;
    // Changes the database once the player exists, before the server serves the game.
    virtual void prepare(gametest::SqliteFile&) {}

    void SetUp() override {
        db = (folder.path() / "game.db").string();
        {
            gametest::ServerProcess first(db);
            first.get("/testing/json/orl_deviceid_insert.php?device_id=" + std::string(player()) +
                      "&name=Ivy%20Moss&client_key=" + playerKey());
        }
        {
            gametest::SqliteFile sql(db);
            me = sql.number(std::string("SELECT id FROM accounts WHERE user_key = '") + player() + "'");
            ASSERT_GT(me, 0);
            prepare(sql);
        }
        server = std::make_unique<gametest::ServerProcess>(db, false);
        game::GameState::resetForTests();
        clock = std::make_shared<rt::ManualClock>(1'767'604'023'045.0);
        loop = std::make_unique<rt::Loop>(clock);
        loop->setFrameRate(24);
        http = std::make_shared<rt::HttpClient>(*loop);
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        auto& services = game::Services::getInstance();
        services.http = http;
        services.storageFolder = folder.path() / "device";
        game::Settings s;
        std::string error;
        ASSERT_TRUE(s.pointAtServer(server->url(), &error)) << error;
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        services.artFolder = artFolder();
        // Item art comes over the program's HTTP client.
        rt::Loader::setFetcher([h = std::weak_ptr<rt::HttpClient>(http), this](const std::string& url,
                                                                              rt::Loader::FetchProgress,
                                                                              rt::Loader::FetchDone done) {
            auto req = std::make_shared<rt::HttpRequest>(url);
            auto shared = std::make_shared<rt::Loader::FetchDone>(std::move(done));
            req->addEventListener(rt::Event::COMPLETE, [shared](rt::Event& e) {
                auto* r = dynamic_cast<rt::HttpRequest*>(e.target());
                rt::Loader::FetchResult res;
                res.ok = r != nullptr;
                if (r) res.bytes.assign(r->body().begin(), r->body().end());
                (*shared)(std::move(res));
            });
            req->addEventListener(rt::IOEvents::IO_ERROR, [shared](rt::Event&) { (*shared)({false, {}, "failed"}); });
            if (auto client = h.lock(); client && client->start(req)) fetches.push_back(req);
            else (*shared)({false, {}, "no client"});
        });
    }
    void TearDown() override {
        fetches.clear();
        game::GameState::resetForTests();
        stage.reset();
        http.reset();
        loop.reset();
        server.reset();
    }
    bool wait(const std::function<bool()>& pred) { return svtest::waitForReplies(*loop, *http, pred, 20000); }

    // The server client of the player, with the player's start-up data loaded.
    std::shared_ptr<game::DataManager> logIn() {
        game::UserData::install();
        auto dm = game::DataManager::create(game::Main::getInstance());
        game::DataManager::user_id = player();
        dm->client_key = playerKey();
        dm->get_user_data_FirstTime();
        EXPECT_TRUE(wait([] { return game::StartupData::getInstance().bUserDataLoaded; }));
        return dm;
    }

    gametest::ScratchFolder folder;
    std::string db;
    std::int64_t me = 0;
    std::unique_ptr<gametest::ServerProcess> server;
    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::HttpClient> http;
    std::shared_ptr<rt::Stage> stage;
    std::vector<std::shared_ptr<rt::HttpRequest>> fetches;
};

inline std::string rgbAt(const std::shared_ptr<rt::BitmapData>& b, int x, int y) {
    return FigureFixture::rgb(b->getPixel32(x, y));
}

} // namespace figuretest
