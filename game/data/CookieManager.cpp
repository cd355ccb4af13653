/*
 * Keeps one open local store and one permission asker in a single shared state that every call
 * here goes through. The asker is copied into the options when init() opens the store, so it has
 * to be set before that call to count for that store. After init(), getValue() and saveValue()
 * work on whatever store is open, and with none open a read gives nothing and a save is dropped. A
 * save changes the store first and then flushes it, and a flush left pending is reported later by
 * a status listener.
 */
#include "game/data/CookieManager.h"

#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Services.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

struct State {
    std::shared_ptr<rt::LocalStore> store;
    rt::LocalStore::PermissionAsker asker;
};

// Built on first use, so the asker can be set before init() has run.
State& state() {
    static State s;
    return s;
}

} // namespace

// Text for the traces: a double 0.5 gives 0.500000. Whatever is not a string, integer or double
// must be a bool, since std::get throws otherwise; a further type needs its own branch.
std::string CookieManager::describe(const rt::StoreValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return std::get<bool>(v) ? "true" : "false";
}

// Read afresh on each call, so the player's id must be in UserData before init(); a store already
// open does not follow a later change.
std::string CookieManager::storeName() { return Constants::APP_NAME + UserData::getInstance()->third_party_id; }

void CookieManager::init() {
    auto& s = state();
    std::string name = storeName();
    std::string error;
    rt::LocalStore::Options options;
    options.asker = s.asker;
    const auto& folder = Services::getInstance().storageFolder;
    // Dropped before the early returns below, so a failed init() leaves no store rather than the
    // previous player's.
    s.store.reset();
    if (folder.empty()) {
        Tracer::out("CookieManager > init : no storage folder; " + name + " is kept for this run only");
        return;
    }
    s.store = rt::LocalStore::open(folder, name, options, &error);
    if (!s.store) {
        Tracer::out("CookieManager > init : the store " + name + " could not be opened: " + error);
        return;
    }
    if (!s.store->corruptCopy().empty())
        Tracer::out("CookieManager > init : an unreadable store was kept aside as " + s.store->corruptCopy().string());
    for (const auto& key : s.store->keys())
        if (auto v = s.store->get(key)) Tracer::out("CookieManager > init : " + key + " = " + describe(*v));
}

std::optional<rt::StoreValue> CookieManager::getValue(const std::string& key) {
    auto& s = state();
    std::optional<rt::StoreValue> v = s.store ? s.store->get(key) : std::nullopt;
    Tracer::out("CookieManager > getValue : " + key + " = " + (v ? describe(*v) : std::string("null")));
    return v;
}

void CookieManager::saveValue(const std::string& key, rt::StoreValue value) {
    auto& s = state();
    Tracer::out("CookieManager > saveValue : " + key + " = " + describe(value));
    if (!s.store) {
        Tracer::out("CookieManager > saveValue : no store is open; " + key + " is not kept");
        return;
    }
    s.store->set(key, std::move(value));
    // This second reference keeps the store alive through the flush and the listener set-up, even
    // if the shared state lets go of it meanwhile.
    auto store = s.store;
    switch (store->flush(kMinFlushBytes)) {
    case rt::FlushStatus::Flushed: Tracer::out("CookieManager > saveValue : written"); break;
    case rt::FlushStatus::Refused:
        Tracer::out("CookieManager > saveValue : the write was refused: " + store->lastError());
        break;
    // The listener holds the store weakly; a shared pointer would make the store own itself
    // through its listener.
    case rt::FlushStatus::Pending: {
        // One listener per pending write, keyed by the store; it removes itself.
        std::weak_ptr<rt::LocalStore> weak = store;
        auto listenerKey = rt::ListenerId::keyed(store.get(), "cookie-status");
        store->addEventListener(rt::LocalStore::STATUS, listenerKey, [weak, listenerKey](rt::Event& e) {
            if (auto st = weak.lock()) st->removeEventListener(rt::LocalStore::STATUS, listenerKey);
            // An event of another type casts to null and is traced as a refusal.
            auto* status = dynamic_cast<rt::StoreStatusEvent*>(&e);
            bool granted = status && status->granted;
            Tracer::out(std::string("CookieManager > saveValue : the player ") +
                        (granted ? "granted the space; the value was saved" : "refused the space; not saved"));
        });
        Tracer::out("CookieManager > saveValue : waiting for the player to allow more room");
        break;
    }
    }
}

std::shared_ptr<rt::LocalStore> CookieManager::store() { return state().store; }

void CookieManager::setPermissionAsker(rt::LocalStore::PermissionAsker asker) { state().asker = std::move(asker); }

// Clears the asker too; a store handed out by store() lives on while its holder keeps it.
void CookieManager::resetForTests() { state() = State{}; }

} // namespace game
