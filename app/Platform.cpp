/*
 * Installs two global hooks: one plays the timeline sounds of art packages on the audio backend,
 * the other fetches addresses for loaders over HTTP. Both hold their backend or client weakly, so
 * they do not keep it alive and answer with a failure once it is gone. Each hook carries state
 * shared between its calls, a clip table for sounds and a set of running requests for fetches. The
 * destructor takes both hooks out again.
 */
#include "app/Platform.h"

#include "rt/art/ArtDefs.h"
#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "rt/core/Event.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpRequest.h"
#include "rt/sound/SdlAudio.h"
#include "rt/sound/SilentAudio.h"
#include "rt/sound/VoiceSound.h"

#include <cstdio>
#include <map>
#include <set>

namespace app {

Platform::Platform(bool withSound) {
    std::string why;
    audio_ = withSound ? rt::SdlAudio::openOrSilent(&why) : std::make_shared<rt::SilentAudio>();
    if (!why.empty()) std::fprintf(stderr, "stylvane: no sound device, playing without sound (%s)\n", why.c_str());
    // A timeline sound is decoded once per sound of a package, then played on a voice of its own.
    std::weak_ptr<rt::AudioBackend> weak = audio_;
    // The key is the sound's address and not its id, so equal ids in two packages do not collide.
    auto clips = std::make_shared<std::map<const rt::ArtSound*, rt::AudioBackend::ClipId>>();
    rt::ArtPackage::setSoundPlayer([weak, clips](const rt::ArtSound& sound,
                                                 double volume) -> std::shared_ptr<rt::TimelineSound> {
        auto audio = weak.lock();
        if (!audio) return nullptr;
        auto it = clips->find(&sound);
        if (it == clips->end()) {
            std::string error;
            auto clip = audio->load(sound.id + "." + sound.format, sound.data, false, error);
            // A failed load is stored as well, so a broken sound is not decoded again each time it
            // should play.
            it = clips->emplace(&sound, clip).first;
        }
        if (!it->second) return nullptr;
        auto voice = audio->play(it->second, 0, 0, volume);
        return voice ? std::make_shared<rt::VoiceSound>(weak, voice) : nullptr;
    });
}

Platform::~Platform() {
    rt::ArtPackage::setSoundPlayer(nullptr);
    rt::Loader::setFetcher(nullptr);
}

void Platform::useHttp(std::shared_ptr<rt::HttpClient> http) {
    std::weak_ptr<rt::HttpClient> weak = http;
    // Requests in flight are held here until they end (their listeners hold them only weakly).
    auto inflight = std::make_shared<std::set<std::shared_ptr<rt::HttpRequest>>>();
    rt::Loader::setFetcher([weak, inflight](const std::string& url, rt::Loader::FetchProgress,
                                            rt::Loader::FetchDone done) {
        auto client = weak.lock();
        if (!client) {
            done({false, {}, "no HTTP client"});
            return;
        }
        auto req = std::make_shared<rt::HttpRequest>(url);
        // The request stores its listeners, so a strong reference inside them would form a cycle
        // and the request would never be freed.
        std::weak_ptr<rt::HttpRequest> weakReq = req;
        // Shared because `end` is copied into both listeners, and the copies must reach the same
        // callback.
        auto finish = std::make_shared<rt::Loader::FetchDone>(std::move(done));
        auto end = [weakReq, inflight, finish](rt::Loader::FetchResult result) {
            if (auto r = weakReq.lock()) inflight->erase(r);
            (*finish)(std::move(result));
        };
        req->addEventListener(rt::Event::COMPLETE, [weakReq, end](rt::Event&) {
            // This lock keeps the request alive until the listener returns, although `end` drops
            // the set's reference on the way.
            auto r = weakReq.lock();
            if (!r) return;
            const std::string& b = r->body();
            end({true, std::vector<std::uint8_t>(b.begin(), b.end()), {}});
        });
        req->addEventListener(rt::IOEvents::IO_ERROR, [end](rt::Event& e) {
            auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
            end({false, {}, err ? err->text : std::string("I/O error")});
        });
        // Stored before the start, so that a request which ends during start() is there to be
        // erased. Inserted afterwards, it would stay in the set.
        inflight->insert(req);
        auto started = client->start(req);
        if (!started.ok) end({false, {}, started.error});
    });
}

} // namespace app
