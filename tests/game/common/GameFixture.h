#pragma once
// A test of game code against a loopback HTTP server: a fresh game state, a
// loop on a manual clock with its HTTP client, a scratch storage folder, and
// the settings pointing every host at the server.
#include "tests/game/common/ScratchFolder.h"
#include "rt/core/Loop.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class HttpClient;
} // namespace rt

namespace gametest {

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits in real time for replies until pred() holds; answers pred().
    bool waitFor(const std::function<bool()>& pred, double realMs = 5000);
    // Lets replies that are still on their way arrive.
    void settle(double realMs = 150);
    // Requests the server saw for a script (the last part of the path).
    std::vector<svtest::RecordedRequest> requestsTo(const std::string& script) const;
    std::size_t countOf(const std::string& script) const { return requestsTo(script).size(); }
    // "/testing/json/" + script
    static std::string json(const std::string& script) { return "/testing/json/" + script; }
    static std::string field(const svtest::RecordedRequest& r, const std::string& name);
    static bool hasField(const svtest::RecordedRequest& r, const std::string& name);

    svtest::TestHttpServer server;
    ScratchFolder storage;
    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::HttpClient> http;
};

} // namespace gametest
