/*
 * Loads one piece of art at a time and reports through the loader's events. Starting drops any
 * earlier load, resolves the address, then reads a file directly or sends an HTTP request whose
 * body goes to the loader. Each load has its own life token, and callbacks hold only a weak
 * reference to it, so those of a dropped load do nothing.
 */
#include "game/asset/ArtFetch.h"

#include "rt/art/Loader.h"
#include "game/asset/ArtAddress.h"
#include "rt/core/Event.h"
#include "rt/core/Loop.h"
#include "game/main/Services.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpRequest.h"

namespace game {

ArtFetch::ArtFetch() : loader_(std::make_shared<rt::Loader>()) {}

ArtFetch::~ArtFetch() { cancel(); }

void ArtFetch::cancel() {
    // The token goes first, so anything the request or loader sets off while closing already
    // counts as out of date.
    alive_.reset();
    if (request_) request_->cancel();
    request_.reset();
    loader_->close();
}

void ArtFetch::fail(const std::string& why) {
    rt::ErrorEvent e(rt::IOEvents::IO_ERROR, "cannot load '" + url_ + "': " + why);
    loader_->contentLoaderInfo().dispatchEvent(e);
}

void ArtFetch::start(const std::string& url) {
    cancel();
    url_ = url;
    // A new token for each start: callbacks from the previous load stay expired even though this
    // object lives on.
    alive_ = std::make_shared<int>(0);
    std::weak_ptr<int> alive = alive_;
    std::string why;
    auto place = ArtAddress::resolve(url, &why);
    auto* loop = rt::Loop::currentOrNull();
    if (!loop) return;
    if (!place) {
        // Posted rather than sent at once, so the caller can add its listeners after start
        // returns. The token is checked before `this` is used, since the fetch may be gone by
        // then.
        loop->post([this, alive, why] {
            if (!alive.expired()) fail(why);
        });
        return;
    }
    if (place->file) {
        if (!loader_->load(place->where)) loop->post([this, alive] {
            if (!alive.expired()) fail(loader_->error());
        });
        return;
    }
    auto http = Services::getInstance().http;
    if (!http) {
        loop->post([this, alive] {
            if (!alive.expired()) fail("no HTTP client");
        });
        return;
    }
    request_ = std::make_shared<rt::HttpRequest>(place->where);
    // Weak, because the request owns its listeners; a strong reference in one of them would make
    // the request keep itself alive.
    std::weak_ptr<rt::HttpRequest> weakReq = request_;
    request_->addEventListener(rt::Event::COMPLETE, [this, alive, weakReq](rt::Event&) {
        auto r = weakReq.lock();
        if (alive.expired() || !r) return;
        const std::string& b = r->body();
        // Copied while `r` still holds the request. That same reference keeps the request alive
        // through its own dispatch once request_ is reset.
        std::vector<std::uint8_t> bytes(b.begin(), b.end());
        request_.reset();
        loader_->loadBytes(std::move(bytes), url_);
    });
    request_->addEventListener(rt::IOEvents::IO_ERROR, [this, alive](rt::Event& e) {
        if (alive.expired()) return;
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        std::string text = err ? err->text : std::string("I/O error");
        // Let go of the request only after its own dispatch has ended.
        rt::Loop::current().post([this, alive, text] {
            if (alive.expired()) return;
            request_.reset();
            fail(text);
        });
    });
    auto started = http->start(request_);
    // A request that could not start is dropped now, and the error text is copied for the later
    // turn.
    if (!started.ok) {
        std::string text = started.error;
        request_.reset();
        loop->post([this, alive, text] {
            if (!alive.expired()) fail(text);
        });
    }
}

} // namespace game
