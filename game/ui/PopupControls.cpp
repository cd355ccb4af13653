#include "ui/PopupControls.h"

#include "art/Loader.h"
#include "asset/ArtFetch.h"
#include "core/Event.h"
#include "core/Loop.h"
#include "util/Tracer.h"

namespace game {

void PopupControls::loadPicture(const std::string& url, std::function<void(std::shared_ptr<rt::Loader>)> done) {
    auto fetch = std::make_shared<ArtFetch>();
    // Broken when the load ends: the fetch is let go on the next turn, after its own dispatch.
    auto self = std::make_shared<std::shared_ptr<ArtFetch>>(fetch);
    auto finish = [self, done](bool ok) {
        auto f = std::move(*self);
        if (!f) return;
        if (auto* loop = rt::Loop::currentOrNull()) loop->post([f] {});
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
