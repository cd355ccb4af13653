/*
 * Sends the account scripts through one private get(), which adds the client key, starts the
 * request and keeps it in requests_ under a fresh id until it is answered. Listeners hold the
 * instance weakly and check that id before they run a callback, so the instance must be owned by a
 * shared_ptr or its replies are dropped. The two static readers then turn a reply body into plain
 * text for the caller.
 */
#include "game/main/AccountScripts.h"

#include "rt/core/Loop.h"
#include "rt/data/FormFields.h"
#include "rt/data/JsonValue.h"
#include "rt/data/Text.h"
#include "game/main/Constants.h"
#include "game/main/Services.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpRequest.h"
#include "game/util/Tracer.h"

namespace game {

// By now the listeners' weak pointers have expired, so nothing that cancelling sets off can reach
// a callback.
AccountScripts::~AccountScripts() {
    for (auto& [id, r] : requests_) r->cancel();
}

void AccountScripts::get(const std::string& script, const rt::FormFields& fields, Reply reply, Failed failed) {
    auto http = Services::getInstance().http;
    rt::FormFields query = fields;
    query.add("client_key", clientKey_.empty() ? "null" : clientKey_);
    Tracer::out("Main > " + script + " : " + Tracer::fields(query));
    // Here, and when the start fails below, the failure callback runs before get() returns, so
    // callers must be ready for it at once.
    if (!http) {
        Tracer::out("Main > " + script + " : no HTTP client");
        if (failed) failed("no HTTP client");
        return;
    }
    auto request = std::make_shared<rt::HttpRequest>(Constants::accountScriptFolder() + script, rt::HttpMethod::Get);
    request->query() = query;
    std::uint64_t id = ++next_;
    std::weak_ptr<AccountScripts> self = weak_from_this();
    // The entry is erased on a later turn of the loop, since dropping what may be the last
    // reference here could destroy the request while its own listener is running.
    auto release = [self, id] {
        rt::Loop::current().post([self, id] {
            if (auto s = self.lock()) s->requests_.erase(id);
        });
    };
    request->addEventListener(rt::Event::COMPLETE, [self, id, release, reply](rt::Event& e) {
        // The locked pointer also keeps the instance alive through the callback, even if the
        // callback lets go of the last other owner.
        auto s = self.lock();
        if (!s || !s->requests_.count(id)) return;
        auto* req = dynamic_cast<rt::HttpRequest*>(e.target());
        std::string body = req ? req->body() : std::string();
        release();
        if (reply) reply(body);
    });
    request->addEventListener(rt::IOEvents::IO_ERROR, [self, id, release, script, failed](rt::Event& e) {
        auto s = self.lock();
        if (!s || !s->requests_.count(id)) return;
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        std::string why = err ? err->text : std::string("I/O error");
        Tracer::out("Main > " + script + " : I/O error: " + why);
        release();
        if (failed) failed(why);
    });
    auto started = http->start(request);
    if (!started) {
        Tracer::out("Main > " + script + " : cannot start: " + started.error);
        if (failed) failed(started.error);
        return;
    }
    // Stored only once the start has succeeded, so inFlight() does not count a request that never
    // started.
    requests_[id] = std::move(request);
}

void AccountScripts::getDeviceUserId(const std::string& deviceId, Reply reply, Failed failed) {
    get("orl_get_device_userid.php", rt::FormFields{{"device_id", deviceId}}, std::move(reply), std::move(failed));
}

void AccountScripts::insertDeviceId(const std::string& deviceId, const std::string& name, Reply reply,
                                    Failed failed) {
    get("orl_deviceid_insert.php",
        rt::FormFields{{"device_id", deviceId}, {"name", name}, {"profile_pic", Constants::defaultPictureUrl()}},
        std::move(reply), std::move(failed));
}

// The device id travels as "user_id" here, not as "device_id". With both callbacks empty, a
// failure leaves only its trace line.
void AccountScripts::updateName(const std::string& deviceId, const std::string& name) {
    get("orl_name_update.php", rt::FormFields{{"user_id", deviceId}, {"name", name}}, {}, {});
}

void AccountScripts::getUserIdByEmail(const std::string& email, Reply reply, Failed failed) {
    get("orl_userid.php", rt::FormFields{{"email", email}}, std::move(reply), std::move(failed));
}

// A body of "42#Ann" in JSON quotes loses the quotes; the same text without them is not JSON and
// comes back as it is, trimmed. JSON of another kind, such as true or an object, also comes back
// as the raw text.
std::string AccountScripts::readDeviceUserReply(const std::string& body) {
    std::string text = rt::trim(body);
    auto v = rt::JsonValue::parse(text);
    if (v && (v->isString() || v->isNumber())) return v->asText();
    return text;
}

// Accepts true and false as well, unlike readDeviceUserReply. Null, arrays and objects are
// refused, and `out` is left unchanged on failure.
bool AccountScripts::readJsonText(const std::string& body, std::string& out) {
    auto v = rt::JsonValue::parse(rt::trim(body));
    if (!v || !(v->isString() || v->isNumber() || v->isBool())) return false;
    out = v->asText();
    return true;
}

} // namespace game
