/*
 * Keeps typed values in a vector sorted by key and writes them out as one tagged JSON document.
 * open() loads the file through parse() and decode(); set(), remove() and clear() change only
 * memory and mark it dirty until a write succeeds. flush() writes directly when the text fits the
 * allowance, and otherwise asks and leaves the write to answer() on a later loop turn. The
 * allowance is saved in the file too, so room once granted lasts across runs.
 */
#include "rt/store/LocalStore.h"

#include "rt/core/Loop.h"
#include "rt/fs/Files.h"
#include "rt/store/StoreName.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace rt {

namespace {

// parse() demands this exact number, so changing it makes load() move existing files aside as
// unreadable.
constexpr int FORMAT_VERSION = 1;
const char* const FORMAT_NAME = "stylvane-store";

// Prefers the loop's clock, so file stamps follow that clock whenever a loop is current.
double wallNowMs() {
    if (auto* loop = Loop::currentOrNull()) return loop->clock().wallTime();
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// The type tag keeps apart values JSON would blur: the integer 5 and the double 5 both have a
// number as value but read back as different types.
json encode(const StoreValue& v) {
    return std::visit(
        [](const auto& x) -> json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) return {{"type", "text"}, {"value", x}};
            else if constexpr (std::is_same_v<T, std::int64_t>) return {{"type", "int"}, {"value", x}};
            else if constexpr (std::is_same_v<T, bool>) return {{"type", "bool"}, {"value", x}};
            else {
                // JSON has no NaN or infinities: those go as text.
                if (std::isnan(x)) return {{"type", "double"}, {"value", "NaN"}};
                if (std::isinf(x)) return {{"type", "double"}, {"value", x > 0 ? "Infinity" : "-Infinity"}};
                return {{"type", "double"}, {"value", x}};
            }
        },
        v);
}

// The reverse of encode(). An unknown tag or a value that doesn't match its tag gives nothing, and
// parse() then refuses the whole file.
std::optional<StoreValue> decode(const json& j) {
    if (!j.is_object() || !j.contains("type") || !j.contains("value") || !j["type"].is_string())
        return std::nullopt;
    const std::string type = j["type"];
    const json& v = j["value"];
    if (type == "text" && v.is_string()) return StoreValue(v.get<std::string>());
    if (type == "int" && v.is_number_integer()) {
        // JSON integers can exceed the signed range: 9223372036854775808 is one above INT64_MAX
        // and would turn negative if converted.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return StoreValue(v.get<std::int64_t>());
    }
    if (type == "bool" && v.is_boolean()) return StoreValue(v.get<bool>());
    if (type == "double") {
        // Whole numbers are accepted as well, so a double written as 5 reads as 5.0.
        if (v.is_number()) return StoreValue(v.get<double>());
        if (v == "NaN") return StoreValue(std::nan(""));
        if (v == "Infinity") return StoreValue(HUGE_VAL);
        if (v == "-Infinity") return StoreValue(-HUGE_VAL);
    }
    return std::nullopt;
}

} // namespace

LocalStore::PermissionAsker LocalStore::answerLater(bool granted, double delayMs) {
    return [granted, delayMs](std::size_t, std::function<void(bool)> answer) {
        // Needs a current loop when the question is asked, not when the asker is made.
        Loop::current().schedule(delayMs, [answer = std::move(answer), granted] { answer(granted); });
    };
}

std::shared_ptr<LocalStore> LocalStore::open(const fs::path& folder, const std::string& name, Options options,
                                             std::string* error) {
    // The folder is the only cause of a null result; an unreadable file still gives an open, empty
    // store.
    if (!Files::makeDirectories(folder, error)) return nullptr;
    fs::path path = folder / (StoreName::safeFileName(name) + ".store");
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<LocalStore> store(new LocalStore(std::move(path), name, std::move(options)));
    store->load();
    return store;
}

LocalStore::LocalStore(fs::path path, std::string name, Options options)
    : path_(std::move(path)), name_(std::move(name)), allowed_(options.allowedBytes),
      asker_(std::move(options.asker)) {}

LocalStore::~LocalStore() {
    // Values set since the last flush are kept when they fit without asking.
    if (dirty_ && !pending_) {
        std::string text = serialize();
        if (text.size() <= allowed_) writeNow(text);
    }
}

void LocalStore::load() {
    Files::removeStaleTemporaries(path_);
    // No file yet is a normal first start, not a corrupt one.
    if (!Files::exists(path_)) return;
    std::string error;
    auto text = Files::readText(path_, &error, MAX_FILE);
    if (text && parse(*text)) return;
    values_.clear();
    // Keep the unreadable file for inspection; the store starts empty.
    auto stamp = static_cast<long long>(wallNowMs());
    fs::path aside = path_;
    aside += ".corrupt-" + std::to_string(stamp);
    // Looks for a free name so an earlier copy is not overwritten: ".corrupt-1000", then
    // ".corrupt-1000-1", ".corrupt-1000-2". Each try starts again from path_.
    for (int n = 1; Files::exists(aside); ++n) {
        aside = path_;
        aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (!ec) corruptCopy_ = aside;
}

bool LocalStore::parse(const std::string& text) {
    // With exceptions off, malformed text comes back as a discarded value, tested next.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    if (doc.value("format", "") != FORMAT_NAME || !doc.contains("version") || doc["version"] != FORMAT_VERSION)
        return false;
    if (!doc.contains("values") || !doc["values"].is_object()) return false;
    // Gathered apart from values_, so a bad entry halfway through leaves the store unchanged.
    std::vector<Entry> parsed;
    for (auto it = doc["values"].begin(); it != doc["values"].end(); ++it) {
        auto v = decode(it.value());
        if (!v) return false;
        parsed.push_back({it.key(), std::move(*v)});
    }
    // get(), set() and remove() use binary search and rely on this order.
    std::sort(parsed.begin(), parsed.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    values_ = std::move(parsed);
    // The larger allowance wins: with 102400 in the options and 204800 in the file, 204800
    // applies. Options can raise a saved grant but not lower it.
    if (doc.contains("allowed") && doc["allowed"].is_number_unsigned())
        allowed_ = std::max(allowed_, doc["allowed"].get<std::size_t>());
    return true;
}

std::string LocalStore::serialize() const {
    json values = json::object();
    for (const auto& e : values_) values[e.key] = encode(e.value);
    json doc = {{"format", FORMAT_NAME}, {"version", FORMAT_VERSION}, {"name", name_},
                {"allowed", allowed_}, {"values", std::move(values)}};
    // Invalid UTF-8 in keys or text is replaced rather than refused.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<StoreValue> LocalStore::get(const std::string& key) const {
    auto it = std::lower_bound(values_.begin(), values_.end(), key,
                               [](const Entry& e, const std::string& k) { return e.key < k; });
    if (it == values_.end() || it->key != key) return std::nullopt;
    return it->value;
}

namespace {
// No conversion between types: an integer stored with setInt() gives nothing through getDouble().
template <class T> std::optional<T> as(const std::optional<StoreValue>& v) {
    if (!v) return std::nullopt;
    if (auto* p = std::get_if<T>(&*v)) return *p;
    return std::nullopt;
}
} // namespace

std::optional<std::string> LocalStore::getText(const std::string& key) const { return as<std::string>(get(key)); }
std::optional<std::int64_t> LocalStore::getInt(const std::string& key) const { return as<std::int64_t>(get(key)); }
std::optional<double> LocalStore::getDouble(const std::string& key) const { return as<double>(get(key)); }
std::optional<bool> LocalStore::getBool(const std::string& key) const { return as<bool>(get(key)); }
bool LocalStore::has(const std::string& key) const { return get(key).has_value(); }

void LocalStore::set(const std::string& key, StoreValue v) {
    // Finds the first key not less than this one, which is either the match or the place where
    // inserting keeps the order.
    auto it = std::lower_bound(values_.begin(), values_.end(), key,
                               [](const Entry& e, const std::string& k) { return e.key < k; });
    if (it != values_.end() && it->key == key) it->value = std::move(v);
    else values_.insert(it, Entry{key, std::move(v)});
    // Marked even when the new value equals the old one.
    dirty_ = true;
}

bool LocalStore::remove(const std::string& key) {
    auto it = std::lower_bound(values_.begin(), values_.end(), key,
                               [](const Entry& e, const std::string& k) { return e.key < k; });
    if (it == values_.end() || it->key != key) return false;
    values_.erase(it);
    dirty_ = true;
    return true;
}

void LocalStore::clear() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::vector<std::string> LocalStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& e : values_) out.push_back(e.key);
    return out;
}

// Counts the whole file text, with format, name and allowance, and builds it anew on each call.
std::size_t LocalStore::size() const { return serialize().size(); }

bool LocalStore::writeNow(const std::string& text) {
    std::string error;
    // On failure dirty_ stays set, so a later flush or the destructor can try again.
    if (!Files::writeAtomic(path_, text, &error)) {
        lastError_ = error;
        return false;
    }
    dirty_ = false;
    return true;
}

FlushStatus LocalStore::flush(std::size_t minBytes) {
    // One question at a time: a flush during the wait neither writes nor asks again.
    if (pending_) return FlushStatus::Pending;
    std::string text = serialize();
    // minBytes lets a caller reserve room ahead. With 300 bytes of text, minBytes 200000 and
    // 102400 allowed, need is 200000 and the question is asked although the text would fit.
    std::size_t need = std::max(minBytes, text.size());
    if (need <= allowed_) return writeNow(text) ? FlushStatus::Flushed : FlushStatus::Refused;

    // The answer is delivered through the loop, so without one asking would be pointless.
    if (!asker_ || !Loop::currentOrNull()) {
        lastError_ = "the store needs " + std::to_string(need) + " bytes, " + std::to_string(allowed_) +
                     " are allowed";
        return FlushStatus::Refused;
    }
    pending_ = true;
    pendingBytes_ = need;
    // The answer runs on a later turn of the loop, and not at all once the store is gone.
    auto answered = std::make_shared<bool>(false);
    // A token that expires with the store. The callbacks capture a raw this, which may be used
    // only after the token is found alive.
    std::weak_ptr<int> alive = alive_;
    auto serial = Loop::current().serial();
    // The shared answered flag makes a second call of the callback do nothing, so one question
    // gives at most one event.
    asker_(need, [this, alive, answered, serial](bool granted) {
        if (*answered) return;
        *answered = true;
        auto* loop = Loop::currentOrNull();
        if (!loop || loop->serial() != serial) return;
        loop->post([this, alive, granted] {
            if (alive.lock()) answer(granted);
        });
    });
    return FlushStatus::Pending;
}

void LocalStore::answer(bool granted) {
    // Cleared before the event so a listener may flush again.
    pending_ = false;
    bool written = false;
    std::string message;
    if (granted) {
        // Raised before serialize() so the new allowance goes into the file. The values are
        // serialized afresh, so those set during the wait are written too.
        allowed_ = std::max(allowed_, pendingBytes_);
        written = writeNow(serialize());
        if (!written) message = lastError_;
    } else {
        message = "the player refused " + std::to_string(pendingBytes_) + " bytes";
        lastError_ = message;
    }
    // The event reports the write, not the decision: a granted request whose write fails arrives
    // as false with the file error.
    StoreStatusEvent e(written, message);
    dispatchEvent(e);
}

} // namespace rt
