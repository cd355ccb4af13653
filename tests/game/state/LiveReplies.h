#pragma once
// Real replies of the local game server for record tests: one seeded
// server in memory for the whole test binary, a guest account on it, and
// the game's addresses built as they are for a run against it.
#include "tests/game/state/ServerProcess.h"

#include "game/data/PlayerState.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gametest {

class LiveReplies : public ::testing::Test {
protected:
    static inline const std::string kGuest = "rec0test0guest";
    // The guest's secret, as the client keeps it in prefs.conf.
    static inline const std::string kGuestKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

    static ServerProcess& server() {
        static std::unique_ptr<ServerProcess> s = [] {
            auto made = std::make_unique<ServerProcess>(":memory:");
            made->get("/testing/json/orl_deviceid_insert.php?device_id=" + kGuest + "&name=Rec%20Guest&client_key=" +
                      kGuestKey);
            return made;
        }();
        return *s;
    }

    // A post carrying the guest's identity fields and `extra`.
    static std::string post(const std::string& path, httplib::Params extra = {}) {
        extra.emplace("user_id", kGuest);
        extra.emplace("client_key", kGuestKey);
        extra.emplace("session", "null");
        return server().post(path, extra);
    }
    static std::string json(const std::string& script) { return "/testing/json/" + script; }
    static std::string xml(const std::string& script) { return "/testing/xml/" + script; }
    static std::string services(const std::string& script) { return "/testing/protected/services_ipad/" + script; }

    void SetUp() override {
        game::GameState::resetForTests();
        game::PlayerState::resetForTests();
        game::Settings s;
        std::string error;
        ASSERT_TRUE(s.pointAtServer(server().url(), &error)) << error;
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        game::Constants::process_paths("/swf/decor/");
    }
    void TearDown() override {
        game::PlayerState::resetForTests();
        game::GameState::resetForTests();
    }
};

} // namespace gametest
