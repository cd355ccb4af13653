#pragma once
// A fresh game and player state on a manual clock, with a scratch storage
// folder for the per-player local store. `start` runs one start-up
// processing as a new run would: a fresh UserData over the same storage.
#include "tests/game/common/ScratchFolder.h"

#include "rt/core/Loop.h"
#include "rt/data/JsonValue.h"
#include "game/data/PlayerState.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gametest {

class StateFixture : public ::testing::Test {
protected:
    // 7 March 2014, 12:00 UTC.
    static constexpr double kDay1 = 1394193600000.0;
    static constexpr double kDayMs = 86400000.0;

    void SetUp() override {
        // Local dates are read in UTC here, whatever the machine's zone.
        setenv("TZ", "UTC", 1);
        tzset();
        game::GameState::resetForTests();
        game::PlayerState::resetForTests();
        clock = std::make_shared<rt::ManualClock>(kDay1);
        loop = std::make_unique<rt::Loop>(clock);
        game::Services::getInstance().storageFolder = storage.path() / "app-storage";
        game::Constants::useSettings(game::Settings{});
        game::Constants::createMainConstants();
        game::Constants::DEV_VERBOSE_OUTPUT = false;
    }
    void TearDown() override {
        game::PlayerState::resetForTests();
        game::GameState::resetForTests();
        loop.reset();
    }

    static rt::JsonValue parse(const std::string& text) {
        auto v = rt::JsonValue::parse(text);
        EXPECT_TRUE(v) << text;
        return v ? *v : rt::JsonValue();
    }

    // One start-up processing with a fresh player state; tracked events
    // that the processing sends are collected in `tracked`.
    std::shared_ptr<game::UserData> start(const std::string& text) { return startWith(parse(text)); }
    std::shared_ptr<game::UserData> startWith(const rt::JsonValue& data) {
        game::UserData::resetForTests();
        auto ud = game::UserData::getInstance();
        tracked.clear();
        ud->hooks.track = [this](const std::string& e, const std::string& t) { tracked.emplace_back(e, t); };
        ud->processStartupData(data);
        return ud;
    }

    ScratchFolder storage;
    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::Loop> loop;
    std::vector<std::pair<std::string, std::string>> tracked;
};

} // namespace gametest
