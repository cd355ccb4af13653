/*
 * Sends the start-up requests and routes their replies. Each sender gives up with a trace line
 * when no DataManager exists; otherwise it sends a request whose callback decodes the body and
 * passes the result on. get_startup_data starts the batch, reaching the city list through
 * CityManager. The free offer has its own path: GetFree_Items sends, freeOfferText unwraps the
 * reply, and process_free_item stores the item in a static slot and raises a flag on UserData.
 */
#include "game/data/StartupRequests.h"

#include "game/cities/CityManager.h"
#include "rt/core/Loop.h"
#include "game/data/DataManager.h"
#include "game/data/DecorCategories.h"
#include "game/data/ReplyForm.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Services.h"
#include "game/main/SocialNetworkPort.h"
#include "game/util/Tracer.h"

#include <cmath>

namespace game {

namespace {

std::shared_ptr<DataManager> manager(const char* what) {
    auto dm = DataManager::getInstance();
    if (!dm) Tracer::out(std::string("StartupRequests > ") + what + " : no DataManager");
    return dm;
}

// Without a running loop r is 0.5, so the query is the fixed "?str=500000000" and no longer
// differs between calls.
std::string randomQuery() {
    auto* loop = rt::Loop::currentOrNull();
    double r = loop ? loop->clock().random() : 0.5;
    return "?str=" + std::to_string(static_cast<long long>(std::floor(r * 1e9)));
}

// A missing social service counts as logged out.
bool socialLoggedIn() {
    auto social = Services::getInstance().social;
    return social && social->isLoggedIn();
}

} // namespace

// Hands out a reference to the one static slot, so callers can replace or reset the item through
// it.
ItemPtr& StartupRequests::free_item() {
    static ItemPtr item;
    return item;
}

void StartupRequests::resetForTests() { free_item().reset(); }

void StartupRequests::get_startup_data(const Handlers& handlers) {
    auto cities = CityManager::existing();
    // Has to be worked out before getInstance below, after which a manager exists in either case
    // and the two could not be told apart.
    bool first = !cities;
    cities = CityManager::getInstance();
    if (handlers.cityDataReceived) {
        auto notify = handlers.cityDataReceived;
        cities->addEventListener(CityManager::DATA_RECEIVED, rt::ListenerId::keyed(cities.get(), "startup"),
                                 [notify](rt::Event&) { notify(); });
        // The list was read before this call: tell at once.
        if (!first && cities->loaded()) notify();
    }
    get_friends(handlers.friendsArrived);
    // No failure handler is passed, so a failed A-List shows up only as aListEnded without
    // aListArrived before it.
    get_a_list(handlers.aListArrived, {}, handlers.aListEnded);
    load_decor_category_data();
}

void StartupRequests::get_cities_data(std::function<void(const rt::XmlDocument&)> callback) {
    auto dm = manager("get_cities_data");
    if (!dm) return;
    auto out = dm->make_request(Constants::SERVER_XML + "city_data.php" + randomQuery());
    dm->make_loader();
    dm->send(std::move(out), [callback](const std::string& body) {
        std::string why;
        auto xml = ReplyForm::xml(body, &why);
        if (!xml) {
            Tracer::out("DataManager > get_cities_data : undecodable city list: " + why);
            return;
        }
        if (callback) callback(*xml);
    });
}

void StartupRequests::get_friends(std::function<void(const rt::JsonValue&)> success) {
    auto dm = manager("get_friends");
    if (!dm) return;
    auto out = dm->make_request(Constants::SERVER_JSON + "get_friends.php");
    dm->make_loader();
    dm->send(std::move(out), [success](const std::string& body) {
        DataManager::onEnvelope("get_friends", body, [success](const Envelope& e) {
            // Asked when the reply arrives, not when the request goes out, so a logout in between
            // drops the friends.
            if (!socialLoggedIn()) {
                Tracer::out("DataManager > get_friends : no social-network login; the friends are not used");
                return;
            }
            if (success) success(e.data["friends"]["data"]);
        });
    });
}

void StartupRequests::get_a_list(std::function<void(const rt::JsonValue&)> success, std::function<void()> fail,
                                 std::function<void()> ended) {
    auto dm = manager("get_a_list");
    if (!dm) return;
    auto out = dm->make_request(Constants::SERVER_JSON + "get_a_list.php" + DataManager::timeQuery());
    dm->make_loader();
    auto after = [ended] {
        if (ended) ended();
    };
    dm->send(
        std::move(out),
        [success, fail, after](const std::string& body) {
            // Lives on this callback's stack and is captured by reference below, which relies on
            // onEnvelope running its handlers before it returns.
            bool answered = false;
            DataManager::onEnvelope(
                "get_a_list", body,
                [&](const Envelope& e) {
                    answered = true;
                    if (success) success(e.data);
                },
                [&](const Envelope&) {
                    // Set even when there is no fail handler; it keeps the check after onEnvelope
                    // from reporting the same failure twice.
                    answered = true;
                    if (fail) fail();
                });
            // A body that is not an envelope is a failure too.
            if (!answered && fail) fail();
            // Runs last on this path, so the roster or the failure has been handled by the time
            // ended is told.
            after();
        },
        [fail, after] {
            // The request itself failed and there is no body to decode; fail and ended still run
            // in the same order as for a bad reply.
            if (fail) fail();
            after();
        });
}

void StartupRequests::load_decor_category_data() {
    auto dm = manager("load_decor_category_data");
    if (!dm) return;
    auto out = dm->make_request(Constants::SERVER_JSON + "load_decor_category_data.php");
    dm->make_loader();
    dm->send(std::move(out), [](const std::string& body) {
        DataManager::onEnvelope("load_decor_category_data", body,
                                [](const Envelope& e) { DecorCategories::parseData(e.data); });
    });
}

// A boolean, null, array or object gives nothing, as does a body that cannot be decoded.
std::optional<std::string> StartupRequests::freeOfferText(const std::string& body) {
    auto value = ReplyForm::bareJson(body);
    if (!value) return std::nullopt;
    if (value->isNumber() || value->isString()) return value->asText();
    return std::nullopt;
}

std::string StartupRequests::GetFree_Items() {
    auto dm = manager("GetFree_Items");
    if (!dm) return "";
    // Filled by hand instead of through make_request, so the body holds just the two fields added
    // here; a missing client key is sent as the text "null".
    DataManager::Outgoing out;
    out.script = "orl_freeoffer.php";
    out.url = Constants::SERVER_JSON + out.script;
    out.fields.add("user_id", DataManager::user_id);
    out.fields.add("client_key", dm->client_key.value_or("null"));
    dm->send(std::move(out), [](const std::string& body) {
        auto text = freeOfferText(body);
        if (!text) {
            Tracer::out("DataManager > GetFree_Items : the reply is neither a number nor a text; no offer");
            return;
        }
        // An item comes as JSON inside a JSON string: the first decoding took off the outer
        // string, the second happens in process_free_item. A bare 0 arrives there as "0" and means
        // no offer.
        process_free_item(*text);
    });
    // Returned before the reply is in; the outcome is found in free_item and the UserData flag,
    // not here.
    return "";
}

void StartupRequests::process_free_item(const std::string& text) {
    if (text.empty() || text == "0") return;
    std::string why;
    auto o = rt::JsonValue::parse(text, &why);
    if (!o || !o->isObject()) {
        Tracer::out("DataManager > process_free_item : not an item: " + (o ? std::string("not an object") : why));
        return;
    }
    auto item = std::make_shared<Item>();
    item->parseFreeItem(*o);
    // The item is stored before the flag goes up, so code that sees the flag finds the item in
    // place. A later offer replaces the earlier one.
    free_item() = std::move(item);
    UserData::getInstance()->daily_sponsored_item = true;
}

} // namespace game
