/*
 * Sets up and clears the global game state around each test, with an HTTP client and a loop whose
 * clock is manual. The waits pump that loop in real time until replies have come in, and the
 * lookups read what the server recorded.
 */
#include "tests/game/common/GameFixture.h"

#include "rt/core/Loop.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"
#include "rt/net/HttpClient.h"
#include "tests/support/LoopWaits.h"

namespace gametest {

void GameFixture::SetUp() {
    game::GameState::resetForTests();
    // 5 January 2026 09:07:03.045 UTC.
    clock = std::make_shared<rt::ManualClock>(1'767'604'023'045.0);
    loop = std::make_unique<rt::Loop>(clock);
    http = std::make_shared<rt::HttpClient>(*loop);
    auto& services = game::Services::getInstance();
    services.http = http;
    services.storageFolder = storage.path() / "app-storage";
    game::Settings s;
    std::string error;
    // A failure here ends SetUp, and the test body is then not run.
    ASSERT_TRUE(s.pointAtServer("http://127.0.0.1:" + std::to_string(server.port()), &error)) << error;
    game::Constants::useSettings(s);
}

void GameFixture::TearDown() {
    game::GameState::resetForTests();
    // The client was built on the loop, so it is released first.
    http.reset();
    loop.reset();
}

bool GameFixture::waitFor(const std::function<bool()>& pred, double realMs) {
    return svtest::waitForReplies(*loop, *http, pred, realMs);
}

void GameFixture::settle(double realMs) {
    // The predicate never holds, so it cannot cut the wait short.
    svtest::waitForReplies(*loop, *http, [] { return false; }, realMs);
}

std::vector<svtest::RecordedRequest> GameFixture::requestsTo(const std::string& script) const {
    std::vector<svtest::RecordedRequest> out;
    for (auto& r : server.requests()) {
        auto slash = r.path.rfind('/');
        // "/testing/json/join_team.php" gives "join_team.php"; without a slash, npos + 1 is 0 and
        // the whole path is compared.
        if (r.path.substr(slash + 1) == script) out.push_back(r);
    }
    return out;
}

std::string GameFixture::field(const svtest::RecordedRequest& r, const std::string& name) {
    auto it = r.form.find(name);
    if (it != r.form.end()) return it->second;
    auto q = r.queryFields.find(name);
    // A form field wins over a query field of the same name, and "<absent>" tells a missing field
    // from an empty one.
    return q == r.queryFields.end() ? std::string("<absent>") : q->second;
}

bool GameFixture::hasField(const svtest::RecordedRequest& r, const std::string& name) {
    return r.form.count(name) || r.queryFields.count(name);
}

} // namespace gametest
