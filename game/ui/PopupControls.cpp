/*
 * Runs each picture load on a fetch of its own, filed under a fresh id in the owner's
 * PictureLoads; both outcomes end in one `finish` step that takes the entry out and reports.
 */
#include "game/ui/PopupControls.h"

#include "rt/art/Loader.h"
#include "game/asset/ArtFetch.h"
#include "rt/core/Event.h"
#include "rt/core/Loop.h"
#include "game/util/Tracer.h"

namespace game {

void PopupControls::loadPicture(const std::shared_ptr<PictureLoads>& loads, const std::string& url,
                                std::function<void(std::shared_ptr<rt::Loader>)> done) {
    if (!loads) return;
    auto fetch = std::make_shared<ArtFetch>();
    const std::uint64_t id = ++loads->next;
    loads->inFlight[id] = fetch;
    std::weak_ptr<PictureLoads> weakLoads = loads;
    auto finish = [weakLoads, id, done](bool ok) {
        auto held = weakLoads.lock();
        if (!held) return;
        // The entry doubles as a once-only mark: if it is gone, the load was already reported.
        auto it = held->inFlight.find(id);
        if (it == held->inFlight.end()) return;
        auto f = std::move(it->second);
        held->inFlight.erase(it);
        // The fetch is let go on the next turn, after its own dispatch.
        if (auto* loop = rt::Loop::currentOrNull()) loop->post([f] {});
        // The entry is erased before `done` runs, so `done` may start another load on the same
        // record. On failure it gets nullptr.
        if (done) done(ok ? f->loader() : nullptr);
    };
    auto& info = fetch->loader()->contentLoaderInfo();
    info.addEventListener(rt::Event::COMPLETE, [finish](rt::Event&) { finish(true); });
    info.addEventListener(rt::IOEvents::IO_ERROR, [finish, url](rt::Event& e) {
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        Tracer::out("Pop_Up > picture " + url + " : " + (err ? err->text : std::string("the load failed")));
        finish(false);
    });
    fetch->start(url);
}

} // namespace game
