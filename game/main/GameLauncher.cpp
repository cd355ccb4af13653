#include "main/GameLauncher.h"

#include "art/ArtPackage.h"
#include "core/Loop.h"
#include "device/BrowserOpener.h"
#include "device/DeviceJournal.h"
#include "device/DeviceSettings.h"
#include "device/PushNotifications.h"
#include "device/SocialNetwork.h"
#include "display/Sprite.h"
#include "display/Stage.h"
#include "fs/Files.h"
#include "main/Constants.h"
#include "main/DevicePush.h"
#include "main/DeviceSocialNetwork.h"
#include "main/GameState.h"
#include "main/Main.h"
#include "main/Services.h"
#include "main/Settings.h"
#include "net/HttpClient.h"
#include "system/Lifecycle.h"
#include "util/Tracer.h"

#include <cstdio>

namespace game {

namespace {

// Owned by the holder on the stage: takes the game down before the loop goes.
struct Session {
    ~Session() { GameState::shutdown(); }
};

} // namespace

std::shared_ptr<Main> GameLauncher::launch(const Options& options, rt::Stage& stage, rt::Loop& loop,
                                           std::string& error) {
    Settings settings;
    if (!options.settingsFile.empty()) {
        auto loaded = Settings::load(options.settingsFile, &error);
        if (!loaded) return nullptr;
        settings = *loaded;
    }
    if (!options.server.empty() && !settings.pointAtServer(options.server, &error)) return nullptr;

    auto art = rt::ArtPackage::fromFile(options.startArt, &error);
    if (!art) {
        error = "cannot read the start art " + options.startArt + ": " + error;
        return nullptr;
    }

    std::filesystem::path storage = options.storageFolder;
    if (storage.empty()) {
        storage = rt::Files("stylvane").storageDirectory(&error);
        if (storage.empty()) return nullptr;
    }

    auto deviceSettings = std::make_shared<rt::DeviceSettings>();
    if (!deviceSettings->mergeJson(settings.deviceJson, &error)) return nullptr;
    auto journal = std::make_shared<rt::DeviceJournal>();
    auto browser = std::make_shared<rt::BrowserOpener>(deviceSettings, journal);

    Constants::useSettings(settings);
    // A listener or call-back that throws is written to the trace log (and
    // stderr, for whoever runs the program), and the game goes on.
    loop.setFaultHandler([](const std::string& line) {
        Tracer::out("fault: " + line, false);
        std::fprintf(stderr, "fault: %s\n", Tracer::redact(line).c_str());
    });
    auto& services = Services::getInstance();
    services.http = std::make_shared<rt::HttpClient>(loop);
    services.storageFolder = storage;
    services.social = std::make_shared<DeviceSocialNetwork>(std::make_shared<rt::SocialNetwork>(deviceSettings, journal));
    services.push = std::make_shared<DevicePush>(std::make_shared<rt::PushNotifications>(deviceSettings, journal));
    services.lifecycle = std::make_shared<rt::Lifecycle>();
    services.openBrowser = [browser](const std::string& url) { browser->open(url, "_blank"); };

    auto main = Main::getInstance();
    main->setName("root");
    stage.addChildAt(main, 0);
    auto holder = std::make_shared<rt::Sprite>();
    holder->setName("game_session");
    holder->setMouseEnabled(false);
    holder->props().set("session", std::make_shared<Session>());
    stage.addChild(holder);
    main->start(art);
    // Nothing else tells a run that it is in front: it starts active.
    services.lifecycle->activate();
    return main;
}

} // namespace game
