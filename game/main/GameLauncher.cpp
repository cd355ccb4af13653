/*
 * Starts the game from the launch options: it reads the settings, start art and storage folder,
 * fills the shared Constants and Services, and puts the root object on the stage. Every step that
 * can fail comes before the shared state is touched, so a failed launch returns null with the
 * reason in error and leaves Constants and Services as they were. Sounds are fetched through the
 * same HTTP client as the rest, and an object held by the stage shuts the game down at the end.
 */
#include "game/main/GameLauncher.h"

#include "rt/art/ArtPackage.h"
#include "rt/core/Loop.h"
#include "rt/device/BrowserOpener.h"
#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"
#include "rt/device/Gallery.h"
#include "rt/device/PushNotifications.h"
#include "rt/device/SocialNetwork.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/fs/Files.h"
#include "rt/fs/SaveDialog.h"
#include "game/main/Constants.h"
#include "game/main/DevicePush.h"
#include "game/main/DeviceSocialNetwork.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpRequest.h"
#include "rt/sound/SilentAudio.h"
#include "rt/sound/SoundMixer.h"
#include "rt/system/Lifecycle.h"
#include "game/util/Tracer.h"

#include <cstdio>
#include <map>

namespace game {

namespace {

// Owned by the holder on the stage: takes the game down before the loop goes.
struct Session {
    // launch keeps no reference to the session, so this runs when the holder sprite's property
    // lets go of it.
    ~Session() { GameState::shutdown(); }
};

// Music and effects from the resource server, over the program's HTTP client.
// The fetcher holds its requests until they answer; when the mixer (and so
// the fetcher) goes, requests still in flight go with it and stop.
rt::SoundMixer::Fetcher soundFetcher() {
    using InFlight = std::map<std::uint64_t, std::shared_ptr<rt::HttpRequest>>;
    // The fetcher's function owns this map and the map owns the requests. The listeners below
    // reach both only weakly, because a strong reference would form a cycle and keep requests
    // alive after the mixer is gone.
    auto inFlight = std::make_shared<InFlight>();
    auto next = std::make_shared<std::uint64_t>(0);
    return rt::SoundMixer::fileFetcher([inFlight, next](const std::string& url,
                                                        std::function<void(std::vector<std::uint8_t>)> ok,
                                                        std::function<void(std::string)> fail) {
        // Looked up for each sound, not once, so a client replaced later is picked up.
        auto http = Services::getInstance().http;
        if (!http) {
            fail("no HTTP client");
            return;
        }
        auto req = std::make_shared<rt::HttpRequest>(url);
        // Counts up from 1 and is not reused, so a late release cannot remove another request,
        // even one for the same address.
        const std::uint64_t id = ++*next;
        std::weak_ptr<InFlight> held = inFlight;
        auto release = [held, id] {
            // The removal waits for a later turn of the loop: the map may hold the last reference,
            // and erasing it here would destroy the request while it is still calling its
            // listener.
            rt::Loop::current().post([held, id] {
                if (auto h = held.lock()) h->erase(id);
            });
        };
        std::weak_ptr<rt::HttpRequest> weakReq = req;
        req->addEventListener(rt::Event::COMPLETE, [weakReq, ok, release](rt::Event&) {
            // The lock also keeps the request, and the body referred to below, alive until the
            // listener returns.
            auto r = weakReq.lock();
            if (!r) return;
            const std::string& b = r->body();
            ok(std::vector<std::uint8_t>(b.begin(), b.end()));
            release();
        });
        req->addEventListener(rt::IOEvents::IO_ERROR, [fail, release](rt::Event& e) {
            // The event arrives as its base type; one that carries no text gets a general message.
            auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
            fail(err ? err->text : std::string("I/O error"));
            release();
        });
        (*inFlight)[id] = req;
        // The request is already in the map, so a start that fails has to take it out here. No
        // listener is running, which is why it can be erased at once and not through the loop.
        auto started = http->start(req);
        if (!started.ok) {
            inFlight->erase(id);
            fail(started.error);
        }
    });
}

} // namespace

std::shared_ptr<Main> GameLauncher::launch(const Options& options, rt::Stage& stage, rt::Loop& loop,
                                           std::string& error) {
    // The defaults stand when no settings file is named; a file that is named but cannot be loaded
    // stops the launch.
    Settings settings;
    if (!options.settingsFile.empty()) {
        auto loaded = Settings::load(options.settingsFile, &error);
        if (!loaded) return nullptr;
        settings = *loaded;
    }
    // Applied after the file, so the server given in the options wins over the one in the file.
    if (!options.server.empty() && !settings.pointAtServer(options.server, &error)) return nullptr;

    auto art = rt::ArtPackage::fromFile(options.startArt, &error);
    if (!art) {
        // The right side is put together first, so the reader's own message is kept at the end.
        error = "cannot read the start art " + options.startArt + ": " + error;
        return nullptr;
    }

    std::filesystem::path storage = options.storageFolder;
    // A folder given in the options is used as it is; the system's storage folder is looked up
    // only without one.
    if (storage.empty()) {
        storage = rt::Files("stylvane").storageDirectory(&error);
        if (storage.empty()) return nullptr;
    }

    auto deviceSettings = std::make_shared<rt::DeviceSettings>();
    if (!deviceSettings->mergeJson(settings.deviceJson, &error)) return nullptr;
    auto journal = std::make_shared<rt::DeviceJournal>();
    auto browser = std::make_shared<rt::BrowserOpener>(deviceSettings, journal);

    // Has to come before the game starts, since createMainConstants builds its addresses from
    // these settings.
    Constants::useSettings(settings);
    // A listener or call-back that throws is written to the trace log (and
    // stderr, for whoever runs the program), and the game goes on.
    loop.setFaultHandler([](const std::string& line) {
        Tracer::out("fault: " + line, false);
        // stderr gets the redacted text, because a fault line can carry private values.
        std::fprintf(stderr, "fault: %s\n", Tracer::redact(line).c_str());
    });
    auto& services = Services::getInstance();
    services.http = std::make_shared<rt::HttpClient>(loop);
    services.storageFolder = storage;
    services.artFolder = options.artFolder;
    // Without an audio device the mixer still exists and plays into a silent one, so callers need
    // no special case.
    services.sound = rt::SoundMixer::create(options.audio ? options.audio : std::make_shared<rt::SilentAudio>(),
                                            soundFetcher());
    services.social = std::make_shared<DeviceSocialNetwork>(std::make_shared<rt::SocialNetwork>(deviceSettings, journal));
    services.push = std::make_shared<DevicePush>(std::make_shared<rt::PushNotifications>(deviceSettings, journal));
    services.lifecycle = std::make_shared<rt::Lifecycle>();
    // The copy of the pointer keeps the browser service alive as long as this function is stored.
    services.openBrowser = [browser](const std::string& url) { browser->open(url, "_blank"); };
    services.saveDialog = std::make_shared<rt::SaveDialog>(deviceSettings, journal);
    services.gallery = std::make_shared<rt::Gallery>(journal);

    auto main = Main::getInstance();
    main->setName("root");
    // Index 0 puts the game beneath anything already on the stage.
    stage.addChildAt(main, 0);
    auto holder = std::make_shared<rt::Sprite>();
    holder->setName("game_session");
    // The holder lies above the game, so it must not take the mouse; it exists only to own the
    // session.
    holder->setMouseEnabled(false);
    holder->props().set("session", std::make_shared<Session>());
    stage.addChild(holder);
    // Comes after the services are filled and the holder is on the stage, so the game starts with
    // both in place.
    main->start(art);
    // Nothing else tells a run that it is in front: it starts active.
    services.lifecycle->activate();
    return main;
}

} // namespace game
