/*
 * Keeps loaded packages, queues of requesters and running loaders in three maps keyed by the same
 * address. get serves a cached address directly; otherwise it queues the requester, and the first
 * in a queue starts the load. The loader's events then lead to arrived, which stores the package
 * and serves the queue, or to the error listener, which fails it; both let the loader go through
 * release.
 */
#include "avatar/PackageCache.h"

#include "art/ArtLoader.h"
#include "art/ArtPackage.h"
#include "core/Event.h"
#include "core/Loop.h"
#include "display/MovieClip.h"
#include "main/Constants.h"
#include "util/Tracer.h"

namespace game {

PackageCache::PackageCache(std::string artFolder) : folder_(std::move(artFolder)) {}

std::string PackageCache::pathOf(const std::string& url) const {
    // With SERVER_SWF empty and the folder "art", "/swf/hats/a.swf" becomes "art/hats/a.swf".
    const std::string& swf = Constants::SERVER_SWF.empty() ? std::string("/swf/") : Constants::SERVER_SWF;
    if (url.rfind(swf, 0) == 0) return folder_ + "/" + url.substr(swf.size());
    return url;
}

void PackageCache::get(const std::string& url, FigureShell::Delivered delivered, FigureShell::Failed failed) {
    Waiter w{std::move(delivered), std::move(failed)};
    if (cached(url)) {
        serve(url, w);
        return;
    }
    auto& list = waiting_[url];
    list.push_back(std::move(w));
    // A longer list means a load for this address is already running, and its end answers this
    // requester too.
    if (list.size() > 1) return;
    auto loader = std::make_shared<rt::ArtLoader>();
    // The cache owns the loader and the loader owns its listeners, so a strong reference here
    // would form a cycle.
    std::weak_ptr<PackageCache> self = weak_from_this();
    loader->addEventListener(rt::Event::COMPLETE, [self, url](rt::Event&) {
        if (auto s = self.lock()) s->arrived(url);
    });
    loader->addEventListener(rt::IOEvents::IO_ERROR, [self, url](rt::Event& e) {
        auto s = self.lock();
        if (!s) return;
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        Tracer::out("PackageCache > load failed : " + url + (err ? " (" + err->text + ")" : std::string()));
        // The queue is taken out before the callbacks run, so a callback that asks for the address
        // again starts a new load.
        auto waiters = std::move(s->waiting_[url]);
        s->waiting_.erase(url);
        s->release(url);
        for (auto& waiter : waiters)
            if (waiter.failed) waiter.failed(url);
    });
    loaders_[url] = loader;
    loader->load(pathOf(url));
}

void PackageCache::arrived(const std::string& url) {
    auto loader = loaders_[url];
    release(url);
    if (!loader || !loader->package()) return;
    // serve reads the package from the map, so it must be stored first.
    packages_[url] = loader->package();
    auto waiters = std::move(waiting_[url]);
    waiting_.erase(url);
    for (auto& waiter : waiters) serve(url, waiter);
}

void PackageCache::release(const std::string& url) {
    // The loader is inside its own event: it goes on the next turn.
    auto it = loaders_.find(url);
    if (it == loaders_.end()) return;
    auto loader = std::move(it->second);
    loaders_.erase(it);
    // The empty task's capture keeps the loader alive until the loop drops the task.
    rt::Loop::current().post([loader] {});
}

// Needs the package to be in packages_ already, since the lookup is dereferenced unchecked.
void PackageCache::serve(const std::string& url, const Waiter& w) {
    auto clip = packages_[url]->instantiateAs<rt::MovieClip>("asset");
    if (!clip) {
        Tracer::out("PackageCache > " + url + " has no symbol \"asset\"");
        if (w.failed) w.failed(url);
        return;
    }
    if (w.delivered) w.delivered(clip, url);
}

} // namespace game
