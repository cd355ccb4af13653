/*
 * Builds form POSTs for the game server, sends them and hands each reply to the caller's callback.
 * A method fills an Outgoing through make_request or ownBody; send() attaches the listeners and
 * keeps the request in requests_ under an id until the turn after it ends; replies are then
 * decoded by onEnvelope or ReplyForm. Start-up replies also pass through afterTeams, which holds
 * them while a process_teams request is outstanding, and teamRequestEnded lets them go. Callbacks
 * that touch the manager capture it weakly, and those of the login road also test current(), so a
 * replaced instance cannot steer the login popup.
 */
#include "game/data/DataManager.h"

#include "rt/core/Loop.h"
#include "game/data/Errors.h"
#include "game/data/ReplyForm.h"
#include "game/data/StartupData.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpRequest.h"
#include "rt/net/HttpStatusEvent.h"
#include "game/util/Tracer.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

namespace game {

namespace {

// Hands out a reference, so create, release and resetForTests all change the same slot, which is
// built on first use.
std::shared_ptr<DataManager>& instanceSlot() {
    static std::shared_ptr<DataManager> instance;
    return instance;
}

// Without a running loop the time is 0, and timeQuery then yields "?time=0".
double wallNow() {
    if (auto* loop = rt::Loop::currentOrNull()) return loop->clock().wallTime();
    return 0;
}

} // namespace

std::shared_ptr<DataManager> DataManager::create(const std::shared_ptr<Main>& main) {
    // The start-up data become the player's state.
    UserData::install();
    // The instance must be owned by a shared_ptr: send() and the callbacks rely on
    // weak_from_this(), which would otherwise give an empty pointer and drop every reply.
    // Overwriting the slot also makes current() false for the instance that was there before.
    instanceSlot() = std::make_shared<DataManager>(main);
    return instanceSlot();
}

std::shared_ptr<DataManager> DataManager::getInstance() { return instanceSlot(); }

// The slot is emptied first, so current() is false at once for the old instance. The posted empty
// function holds what may be the last reference until the next turn; without a loop the instance
// goes when this method returns.
void DataManager::release() {
    auto old = std::move(instanceSlot());
    instanceSlot().reset();
    // Never destroyed inside one of its own replies.
    if (auto* loop = rt::Loop::currentOrNull(); loop && old) loop->post([old] {});
}

void DataManager::resetForTests() {
    instanceSlot().reset();
    // The id is static and outlives the instance, so emptying the slot alone would carry it into
    // the next test.
    user_id.clear();
}

DataManager::DataManager(std::weak_ptr<Main> main) : main_(std::move(main)) {}

DataManager::~DataManager() {
    // By now the weak pointers held by the listeners no longer lock, so an event raised by
    // cancel() is ignored instead of reaching a half-destroyed manager.
    for (auto& [id, request] : requests_) request->cancel();
}

// With no token the following bodies carry the text "null" as session. Tokens registered as
// secrets earlier are not withdrawn here.
void DataManager::setSession(const std::optional<std::string>& token) {
    fb_session = token;
    if (token) Tracer::addSecret(*token);
}

DataManager::Outgoing DataManager::make_request(const std::string& url) const {
    Outgoing out;
    out.url = url;
    // The trace name is what lies between the last '/' and the first '?':
    // "base/load_user_data.php?time=5" gives "load_user_data.php". The last '/' of the whole
    // address counts, so the query must not hold one. With no '/' or no '?' the corresponding cut
    // is simply not made.
    auto slash = url.rfind('/');
    out.script = url.substr(slash == std::string::npos ? 0 : slash + 1);
    out.script = out.script.substr(0, out.script.find('?'));
    out.fields.add("user_id", user_id);
    out.fields.add("client_key", client_key.value_or("null"));
    out.fields.add("session", fb_session.value_or("null"));
    return out;
}

// For scripts under SERVER_JSON that need no query. Unlike make_request, it can leave the session
// field out altogether, which is not the same as sending "null".
DataManager::Outgoing DataManager::ownBody(const std::string& script, bool withSession) const {
    Outgoing out;
    out.script = script;
    out.url = Constants::SERVER_JSON + script;
    out.fields.add("user_id", user_id);
    // The guest's secret goes with every body, the sign-ups' too: an upgrade
    // of the device's guest needs it.
    out.fields.add("client_key", client_key.value_or("null"));
    if (withSession) out.fields.add("session", fb_session.value_or("null"));
    return out;
}

// Only raises the flag that idleTimeoutSet() reports; the time-out itself is put on each request
// by send().
void DataManager::make_loader() { idleTimeoutSet_ = true; }

std::string DataManager::timeQuery() {
    char buf[32];
    // The floor matters because "%.0f" rounds: 1234.9 must give "?time=1234", not 1235. The format
    // also keeps a large time free of fraction and exponent.
    std::snprintf(buf, sizeof buf, "?time=%.0f", std::floor(wallNow()));
    return buf;
}

// When there is no client or the start fails, onIoError runs before this method returns, so
// callers must have their own state ready before calling. Otherwise one of the two callbacks runs
// later, from the request's event.
bool DataManager::send(Outgoing out, std::function<void(const std::string&)> onBody,
                       std::function<void()> onIoError) {
    auto http = Services::getInstance().http;
    Tracer::out("DataManager > send : " + out.script + " " + Tracer::fields(out.fields));
    if (!http) {
        Tracer::out("DataManager > send : no HTTP client for " + out.script);
        if (onIoError) onIoError();
        return false;
    }
    auto request = std::make_shared<rt::HttpRequest>(out.url, rt::HttpMethod::Post);
    if (out.rawBody) request->setBody(std::move(*out.rawBody), out.contentType);
    else request->setForm(out.fields);
    request->setIdleTimeout(kIdleTimeoutMs);
    request->setFreshConnection(out.once);
    // Ids count up and are not reused, so finding an id in requests_ means that this very request
    // is still registered.
    std::uint64_t id = ++nextRequest_;
    std::weak_ptr<DataManager> self = weak_from_this();
    std::string script = out.script;
    // The request is let go on the next turn, never inside its own event.
    auto release = [self, id] {
        rt::Loop::current().post([self, id] {
            if (auto s = self.lock()) s->requests_.erase(id);
        });
    };
    request->addEventListener(rt::IOEvents::HTTP_STATUS, [self, script](rt::Event& e) {
        auto s = self.lock();
        auto* status = dynamic_cast<rt::HttpStatusEvent*>(&e);
        if (s && status) s->httpStatusHandler(script, status->status);
    });
    request->addEventListener(rt::Event::COMPLETE, [self, id, release, onBody](rt::Event& e) {
        // The locked pointer keeps the manager alive while onBody runs, even if that callback
        // empties or replaces the instance slot.
        auto s = self.lock();
        if (!s || !s->requests_.count(id)) return;
        auto* req = dynamic_cast<rt::HttpRequest*>(e.target());
        // The text is copied out of the request, so onBody does not depend on how long the request
        // lives.
        std::string body = req ? req->body() : std::string();
        release();
        if (onBody) onBody(body);
    });
    request->addEventListener(rt::IOEvents::IO_ERROR, [self, id, script, release, onIoError](rt::Event& e) {
        auto s = self.lock();
        if (!s || !s->requests_.count(id)) return;
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        s->ioErrorHandler(script, err ? err->text : std::string("I/O error"));
        release();
        if (onIoError) onIoError();
    });
    auto started = http->start(request);
    if (!started) {
        Tracer::out("DataManager > send : " + script + " could not start: " + started.error);
        if (onIoError) onIoError();
        return false;
    }
    // Registered only after a successful start. An event raised inside start() finds no entry and
    // is ignored, so a failed start runs onIoError once, from the branch above, and not a second
    // time from the listener.
    requests_[id] = std::move(request);
    return true;
}

void DataManager::ioErrorHandler(const std::string& script, const std::string& text) {
    Tracer::out("DataManager > ioErrorHandler : " + script + " : " + text);
}

void DataManager::httpStatusHandler(const std::string& script, int status) {
    Tracer::out("DataManager > httpStatusHandler : " + script + " : status " + std::to_string(status));
}

// The callbacks run before this returns, so they may capture the caller's locals by reference. An
// undecodable body runs neither of them; a caller that must react to that case has to notice it
// itself, as get_user_data_FirstTime does with its flag.
void DataManager::onEnvelope(const std::string& script, const std::string& body,
                             const std::function<void(const Envelope&)>& ok,
                             const std::function<void(const Envelope&)>& failed) {
    std::string why;
    auto e = ReplyForm::envelope(body, &why);
    if (!e) {
        Tracer::out("DataManager > " + script + " : undecodable reply: " + why);
        return;
    }
    if (e->ok()) {
        if (ok) ok(*e);
        return;
    }
    std::string name = Errors::nameOf(static_cast<long long>(e->status));
    char code[32];
    // "%g" prints a whole status without decimals: -1010 appears as "-1010", where std::to_string
    // on the double would give "-1010.000000".
    std::snprintf(code, sizeof code, "%g", e->status);
    Tracer::out("DataManager > " + script + " : status " + code + (name.empty() ? "" : " " + name) + " : " +
                e->message);
    if (failed) failed(*e);
}

// --- start-up and account requests ---

void DataManager::get_user_data_FirstTime() {
    // The road is send, then afterTeams, then onEnvelope, and it ends either in processStartupData
    // or in one call of failed.
    auto out = make_request(Constants::SERVER_JSON + "load_user_data.php" + timeQuery());
    make_loader();
    std::weak_ptr<DataManager> self = weak_from_this();
    // A first request that fails in any way (a status other than 0, a body
    // that is no envelope, an I/O error) does not open the game with an
    // empty state, which would send a returning player down the new
    // player's road: the login popup comes back to its choice instead.
    auto failed = [self](const std::string& why) {
        auto m = self.lock();
        // A failure belonging to a replaced or released instance must not throw a newer login back
        // to its choice.
        if (!m || !m->current()) return;
        Tracer::out("DataManager > get_user_data_FirstTime : " + why + "; back to the login choice");
        if (auto main = m->main_.lock()) main->startupDataFailed();
    };
    send(
        std::move(out),
        [self, failed](const std::string& body) {
            auto s = self.lock();
            if (!s) return;
            // The step owns a copy of the body, as it may run long after the reply's event has
            // ended.
            s->afterTeams([self, body, failed] {
                auto me = self.lock();
                // A reply of a road that was given up is dropped.
                if (!me || !me->current()) return;
                // Stays false only when onEnvelope could not decode the body and so ran neither
                // callback; the test after the call turns that into a failure.
                bool answered = false;
                onEnvelope(
                    "get_user_data_FirstTime", body,
                    [&](const Envelope& e) {
                        // Set before the record is tested, so a reply without a player is reported
                        // once and not again as unreadable.
                        answered = true;
                        // Without the player's record there is no player to open the game for.
                        if (!e.data["userData"].isObject()) {
                            failed("the start-up data hold no player");
                            return;
                        }
                        // From here on get_user_data leaves the player's record alone and only
                        // runs its first-screen check.
                        if (auto main = me->main_.lock()) main->bGetUserDataCalled = true;
                        StartupData::getInstance().processStartupData(e.data["userData"]);
                    },
                    [&](const Envelope&) {
                        answered = true;
                        failed("the start-up data were refused");
                    });
                if (!answered) failed("the start-up data could not be read");
            });
        },
        [self, failed] {
            auto s = self.lock();
            if (!s) return;
            // An I/O error waits for the team list too, so the popup comes back only after the
            // outstanding team requests have ended.
            s->afterTeams([failed] { failed("the start-up data did not arrive"); });
        });
}

// No error callback is given: a refused, unreadable or lost reply is only traced, and
// checkFirstScreen does not run.
void DataManager::get_user_data(std::function<void()> checkFirstScreen) {
    auto out = make_request(Constants::SERVER_JSON + "load_user_data.php" + timeQuery());
    make_loader();
    std::weak_ptr<DataManager> self = weak_from_this();
    send(std::move(out), [self, checkFirstScreen](const std::string& body) {
        auto s = self.lock();
        if (!s) return;
        s->afterTeams([self, body, checkFirstScreen] {
            auto me = self.lock();
            if (!me) return;
            onEnvelope("get_user_data", body, [&](const Envelope& e) {
                auto main = me->main_.lock();
                if (main && !main->bGetUserDataCalled && e.data["userData"].isObject())
                    StartupData::getInstance().processStartupData(e.data["userData"]);
                if (checkFirstScreen) checkFirstScreen();
            });
        });
    });
}

void DataManager::process_teams() {
    // Counted before sending, because send() may run the error callback at once. Counting
    // afterwards would lose that decrement, leave the count at 1 and hold the start-up replies for
    // good.
    ++teamRequests_;
    std::weak_ptr<DataManager> self = weak_from_this();
    send(
        ownBody("orlenz.php", false),
        [self](const std::string& body) {
            if (auto s = self.lock()) {
                // The list is stored before the request is counted as ended, so the held steps
                // already find the new teams.
                s->teamListArrived(body);
                s->teamRequestEnded();
            }
        },
        [self] {
            if (auto s = self.lock()) s->teamRequestEnded();
        });
}

// A reply that cannot be read or is no object leaves the earlier teams and icon paths as they
// were.
void DataManager::teamListArrived(const std::string& body) {
    std::string why;
    auto doc = ReplyForm::bareJson(body, &why);
    if (!doc || !doc->isObject()) {
        Tracer::out("DataManager > process_teams : undecodable team list: " + (doc ? "not an object" : why));
        return;
    }
    const rt::JsonValue& icons = (*doc)["icons_path"];
    // icons_path decides for both paths: when it is missing or null, a large_path in the reply is
    // ignored and both constants apply.
    if (icons.isNullish()) {
        Team::icon_path = Constants::TEAM_ICON_SMALL;
        Team::large_path = Constants::TEAM_ICON_LARGE;
    } else {
        Team::icon_path = icons.asText();
        Team::large_path = (*doc)["large_path"].asText();
    }
    std::vector<Team> list;
    for (const auto& entry : (*doc)["list"].elements()) {
        Team t;
        t.parseServerTeam(entry);
        list.push_back(std::move(t));
    }
    // Stable, so teams sharing an id keep the server's order and get_team_by_id returns the one
    // sent first.
    std::stable_sort(list.begin(), list.end(), [](const Team& a, const Team& b) { return a.id < b.id; });
    teams = std::move(list);
    Tracer::out("DataManager > process_teams : " + std::to_string(teams->size()) + " teams");
}

void DataManager::teamRequestEnded() {
    // With two overlapping requests the first end takes the count from 2 to 1 and runs nothing;
    // the second reaches 0 and runs the held steps in the order they were added.
    if (teamRequests_ > 0) --teamRequests_;
    if (teamRequests_ > 0) return;
    // Moved out before the loop, since a step may start another team request and hold new steps,
    // which would change the vector being walked. The clear() makes the moved-from vector
    // certainly empty.
    auto held = std::move(heldUntilTeams_);
    heldUntilTeams_.clear();
    for (auto& step : held) step();
}

// The step may run inside this call or much later, so it must own what it uses and test again that
// the manager still lives.
void DataManager::afterTeams(std::function<void()> step) {
    if (teamRequests_ > 0) {
        Tracer::out("DataManager > start-up data held until the team list has ended");
        heldUntilTeams_.push_back(std::move(step));
        return;
    }
    step();
}

// The pointer leads into teams and dangles once teamListArrived stores a new list, so it must not
// be kept. Nothing is found before the first list has arrived.
const Team* DataManager::get_team_by_id(std::int64_t id) const {
    if (!teams) return nullptr;
    for (const auto& t : *teams)
        if (t.id == id) return &t;
    return nullptr;
}

// The identity fields go first, then the profile's in their own order. On any completed reply the
// chain continues with get_user_data_FirstTime, provided this instance is still the current one.
void DataManager::signUp(const std::string& script, const rt::FormFields& profile) {
    Outgoing out = ownBody(script, true);
    for (const auto& [name, value] : profile.fields()) out.fields.add(name, value);
    std::weak_ptr<DataManager> self = weak_from_this();
    // The reply is not read: whatever it holds, the player's data follow.
    // A sign-up the server refused at the HTTP level, or that got no answer,
    // ends the road: the login popup comes back to its choice.
    send(
        std::move(out),
        [self](const std::string&) {
            if (auto s = self.lock(); s && s->current()) s->get_user_data_FirstTime();
        },
        [self, script] {
            auto s = self.lock();
            if (!s || !s->current()) return;
            Tracer::out("DataManager > " + script + " : the sign-up did not go through; back to the login choice");
            if (auto main = s->main_.lock()) main->startupDataFailed();
        });
}

void DataManager::Insert_New_User(const rt::FormFields& profile) { signUp("orl_user_ios.php", profile); }

void DataManager::Update_New_User(const rt::FormFields& profile) { signUp("orl_user_fb_update.php", profile); }

// The empty callback is allowed, as send() tests onBody before calling it.
void DataManager::Update_User_Stats() { send(ownBody("orl_user_update.php", false), {}); }

// Returns before any reply can be read; the text is empty whatever the server answers.
std::string DataManager::GetHeartBeat() {
    send(ownBody("orlenz_heartbeat.php", false), {});
    return "";
}

// --- the fetches that follow the start-up data (on this frame, in StartupRequests) ---

void DataManager::get_startup_data(const StartupRequests::Handlers& handlers) {
    StartupRequests::get_startup_data(handlers);
}

void DataManager::get_cities_data(std::function<void(const rt::XmlDocument&)> callback) {
    StartupRequests::get_cities_data(std::move(callback));
}

void DataManager::get_friends(std::function<void(const rt::JsonValue&)> success) {
    StartupRequests::get_friends(std::move(success));
}

void DataManager::get_contest_xml(std::function<void(const rt::XmlDocument&)> callback) {
    auto* loop = rt::Loop::currentOrNull();
    double r = loop ? loop->clock().random() : 0.5;
    // The cast drops the fraction, so the query holds a whole number: 0.25 gives "250000000", and
    // the 0.5 used without a loop gives "500000000".
    auto out = make_request(Constants::SERVER_XML + "ClockXML.php?str=" + std::to_string(static_cast<long long>(r * 1e9)));
    make_loader();
    send(std::move(out), [callback](const std::string& body) {
        std::string why;
        auto xml = ReplyForm::xml(body, &why);
        if (!xml) {
            Tracer::out("DataManager > get_contest_xml : undecodable contest clock: " + why);
            return;
        }
        if (callback) callback(*xml);
    });
}

void DataManager::get_a_list(std::function<void(const rt::JsonValue&)> success, std::function<void()> fail,
                             std::function<void()> ended) {
    StartupRequests::get_a_list(std::move(success), std::move(fail), std::move(ended));
}

void DataManager::load_decor_category_data() { StartupRequests::load_decor_category_data(); }

std::string DataManager::GetFree_Items() { return StartupRequests::GetFree_Items(); }

void DataManager::process_free_item(const std::string& text) { StartupRequests::process_free_item(text); }

ItemPtr DataManager::free_item() const { return StartupRequests::free_item(); }

void DataManager::send_alert(const std::string& message) {
    auto out = make_request(Constants::SERVER_SERVICES + "alert.php");
    out.fields.add("message", message);
    // The newest part of the log, whole lines, secrets redacted.
    std::string log = Tracer::redact(Tracer::getOutput());
    if (log.size() > kMaxAlertLogBytes) {
        // For a log of 70,000 bytes the search starts at 70,000 - 65,536 = 4,464. If the next line
        // break is at 4,500, the bytes before it go and 65,500 remain, beginning with that break.
        // Without a line break in the tail the whole log is dropped, so no partial line is sent.
        std::size_t cut = log.find('\n', log.size() - kMaxAlertLogBytes);
        log.erase(0, cut == std::string::npos ? log.size() : cut);
    }
    out.fields.add("content", log);
    make_loader();
    send(std::move(out), [](const std::string& body) {
        onEnvelope(
            "send_alert", body, [](const Envelope&) { Tracer::out("DataManager > send_alert : sent"); }, {});
    });
}

void DataManager::save_user_default_avatar(const std::string& items, const std::string& style,
                                           const std::optional<std::string>& pet_items) {
    auto out = make_request(Constants::SERVER_SERVICES + "save_user_avatar.php");
    out.fields.add("items", items);
    out.fields.add("style", style);
    if (pet_items && !pet_items->empty()) out.fields.add("pet_items", *pet_items);
    make_loader();
    send(std::move(out), [](const std::string& body) {
        // At most the first 200 bytes of the reply are traced, which keeps a long error page from
        // filling the log; a shorter body is traced whole.
        Tracer::out("DataManager > save_user_default_avatar : " + body.substr(0, 200));
    });
}

} // namespace game
