/*
 * Gives a test a Main whose surroundings it can steer and read back. SetUp() fills the Services
 * singleton before a Main is started, and startMain() then puts Main on the stage and starts it
 * with the art. The fixture keeps its own pointers to the device objects behind the services, so a
 * test changes deviceSettings or reads journal directly while Main goes through the wrappers.
 */
#pragma once
// Main on a stage with the start art, against a loopback server that
// answers the heartbeat, with the device stand-ins plugged in.
#include "tests/game/common/GameFixture.h"

#include "rt/art/ArtPackage.h"
#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"
#include "rt/device/PushNotifications.h"
#include "rt/device/SocialNetwork.h"
#include "rt/display/Stage.h"
#include "rt/driver/Driver.h"
#include "game/main/Constants.h"
#include "game/main/DevicePush.h"
#include "game/main/DeviceSocialNetwork.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "rt/system/Lifecycle.h"
#include "game/util/Tracer.h"

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace gametest {

class StartScreenFixture : public GameFixture {
protected:
    void SetUp() override {
        // Device ids are made from the local time: read it in UTC.
        setenv("TZ", "UTC", 1);
        tzset();
        // The base comes first: the server used on the next line and the loop the driver needs
        // belong to it.
        GameFixture::SetUp();
        server.reply(json("orlenz_heartbeat.php"), {200, "1"});
        deviceSettings = std::make_shared<rt::DeviceSettings>();
        journal = std::make_shared<rt::DeviceJournal>();
        social = std::make_shared<rt::SocialNetwork>(deviceSettings, journal);
        push = std::make_shared<rt::PushNotifications>(deviceSettings, journal);
        lifecycle = std::make_shared<rt::Lifecycle>();
        auto& services = game::Services::getInstance();
        services.social = std::make_shared<game::DeviceSocialNetwork>(social);
        services.push = std::make_shared<game::DevicePush>(push);
        services.lifecycle = lifecycle;
        services.openBrowser = [this](const std::string& url) { opened.push_back(url); };
        std::string error;
        art = rt::ArtPackage::fromFile(std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json",
                                       &error);
        // A fatal failure in SetUp() keeps the test body from running, so tests may use art
        // without checking it.
        ASSERT_TRUE(art) << error;
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        driver = std::make_unique<rt::Driver>(stage, *loop);
    }
    void TearDown() override {
        // The driver works on the stage and the loop, so it goes first; Main and the stage follow,
        // and the base, whose loop they used, comes last.
        driver.reset();
        game::Main::resetForTests();
        stage.reset();
        GameFixture::TearDown();
    }
    // Main on the stage, started.
    std::shared_ptr<game::Main> startMain() {
        auto main = game::Main::getInstance();
        // Main joins the stage before start(), so it is already on the display list when it
        // receives the art.
        stage->addChild(main);
        main->start(art);
        return main;
    }
    void click(const std::string& path) {
        auto r = driver->click(path);
        // A fatal assertion leaves just this helper; the calling test goes on unless it checks for
        // the failure.
        ASSERT_TRUE(r.ok) << r.message;
    }
    void writePrefs(const std::string& text) {
        auto folder = game::Services::getInstance().storageFolder;
        std::filesystem::create_directories(folder);
        // Opening the stream this way replaces an earlier prefs.conf as a whole.
        std::ofstream(folder / "prefs.conf") << text;
    }
    std::string prefsText() const {
        // A missing file reads as an empty string, the same as an empty one.
        std::ifstream in(game::Services::getInstance().storageFolder / "prefs.conf");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool traced(const std::string& text) const {
        return game::Tracer::getOutput().find(text) != std::string::npos;
    }

    std::shared_ptr<const rt::ArtPackage> art;
    std::shared_ptr<rt::Stage> stage;
    std::unique_ptr<rt::Driver> driver;
    std::shared_ptr<rt::DeviceSettings> deviceSettings;
    std::shared_ptr<rt::DeviceJournal> journal;
    std::shared_ptr<rt::SocialNetwork> social;
    std::shared_ptr<rt::PushNotifications> push;
    std::shared_ptr<rt::Lifecycle> lifecycle;
    std::vector<std::string> opened;
};

} // namespace gametest
