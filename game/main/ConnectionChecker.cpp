#include "game/main/ConnectionChecker.h"

#include "rt/core/Loop.h"
#include "game/main/Constants.h"
#include "game/main/Services.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpRequest.h"

namespace game {

ConnectionChecker::ConnectionChecker() : _urlToCheck(Constants::accountScriptFolder() + "orlenz_heartbeat.php") {}

ConnectionChecker::~ConnectionChecker() {
    if (request_) request_->cancel();
}

void ConnectionChecker::finish(const std::string& type) {
    // The request is let go on the next turn, never inside its own event.
    if (auto request = std::move(request_)) {
        if (auto* loop = rt::Loop::currentOrNull()) loop->post([request] {});
    }
    dispatchEvent(type);
}

void ConnectionChecker::check() {
    if (used_) return;
    used_ = true;
    auto http = Services::getInstance().http;
    if (!http) {
        dispatchEvent(EVENT_ERROR);
        return;
    }
    auto request = std::make_shared<rt::HttpRequest>(_urlToCheck, rt::HttpMethod::Get);
    std::weak_ptr<ConnectionChecker> self = weak_from_this();
    request->addEventListener(rt::Event::COMPLETE, [self](rt::Event& e) {
        auto s = self.lock();
        auto* req = dynamic_cast<rt::HttpRequest*>(e.target());
        if (!s) return;
        s->finish(req && !req->body().empty() ? EVENT_SUCCESS : EVENT_ERROR);
    });
    // Failures are not traced one by one: the checks run back to back while
    // the server is away, and Main traces the banner's changes instead.
    request->addEventListener(rt::IOEvents::IO_ERROR, [self](rt::Event&) {
        if (auto s = self.lock()) s->finish(EVENT_ERROR);
    });
    if (!http->start(request)) {
        dispatchEvent(EVENT_ERROR);
        return;
    }
    request_ = std::move(request);
}

} // namespace game
