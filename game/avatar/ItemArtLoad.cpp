/*
 * Checks an item art address against the configured resource host, loads it with a new loader, and
 * turns completion, an I/O error or a refusal into a call of the caller's callback. The listeners
 * hold the loader weakly, so the pointer returned to the caller is what keeps the answer coming.
 */
#include "game/avatar/ItemArtLoad.h"

#include "rt/art/Loader.h"
#include "rt/core/Event.h"
#include "rt/core/Loop.h"
#include "game/main/Constants.h"
#include "game/util/Tracer.h"

namespace game {

bool ItemArtLoad::allowed(const std::string& url) {
    const Settings& s = Constants::settings();
    if (s.resourceHost.empty()) return false;
    std::string root = s.schemeFor(s.resourceHost) + s.resourceHost + "/";
    // The slash ending the root stops a longer host name that merely begins with the configured
    // one, and the size test refuses the bare root with no file after it.
    return url.size() > root.size() && url.compare(0, root.size(), root) == 0;
}

std::shared_ptr<rt::Loader> ItemArtLoad::start(const std::string& url, Done done) {
    auto loader = std::make_shared<rt::Loader>();
    std::weak_ptr<rt::Loader> weak = loader;
    auto shared = std::make_shared<Done>(std::move(done));
    if (!allowed(url)) {
        Tracer::out("ItemArtLoad > refused item art address : " + url);
        // Posted, so the caller already holds the returned loader when the refusal arrives.
        rt::Loop::current().post([weak, shared] {
            if (auto l = weak.lock(); l && *shared) (*shared)(l, false);
        });
        return loader;
    }
    loader->contentLoaderInfo().addEventListener(rt::Event::COMPLETE, [weak, shared](rt::Event&) {
        if (auto l = weak.lock(); l && *shared) (*shared)(l, true);
    });
    loader->contentLoaderInfo().addEventListener(rt::IOEvents::IO_ERROR, [weak, shared, url](rt::Event& e) {
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        Tracer::out("ItemArtLoad > item art failed to load : " + url + (err ? " (" + err->text + ")" : std::string()));
        if (auto l = weak.lock(); l && *shared) (*shared)(l, false);
    });
    // Fails only without a loop, where nothing could answer either.
    if (!loader->load(url)) Tracer::out("ItemArtLoad > cannot load " + url + " : " + loader->error());
    return loader;
}

} // namespace game
