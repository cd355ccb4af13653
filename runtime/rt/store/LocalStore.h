#pragma once
// A player's local store: typed values under keys, kept in one JSON file in
// the storage folder and replaced atomically on flush. A store needing more
// room than it is allowed asks first; the answer comes later as a
// StoreStatusEvent. A file that cannot be read back is kept aside as
// <file>.corrupt-<ms> and the store starts empty.
#include "rt/core/EventDispatcher.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rt {

using StoreValue = std::variant<std::string, std::int64_t, double, bool>;

enum class FlushStatus { Flushed, Pending, Refused };

class StoreStatusEvent : public Event {
public:
    StoreStatusEvent(bool granted_, std::string message_)
        : Event("storeStatus"), granted(granted_), message(std::move(message_)) {}
    std::unique_ptr<Event> clone() const override {
        auto e = std::make_unique<StoreStatusEvent>(*this);
        e->resetDispatchState();
        return e;
    }
    bool granted = false;   // true: the values were written
    std::string message;    // why not, when refused
};

class LocalStore : public EventDispatcher {
public:
    static inline const std::string STATUS = "storeStatus";
    static constexpr std::size_t DEFAULT_ALLOWED = 100 * 1024;
    static constexpr std::size_t MAX_FILE = 16u << 20;

    // Asked when a flush needs more than allowed: call `answer` later (never
    // inside the call) with the player's decision.
    using PermissionAsker = std::function<void(std::size_t bytes, std::function<void(bool granted)> answer)>;

    struct Options {
        std::size_t allowedBytes = DEFAULT_ALLOWED;
        PermissionAsker asker;   // none: such flushes are refused
    };

    // An asker for headless runs: the same answer every time, after delayMs on the current loop.
    static PermissionAsker answerLater(bool granted, double delayMs = 0);

    // Opens (or starts) the store `name` under `folder`; nothing, with `error`,
    // when the folder cannot be made.
    static std::shared_ptr<LocalStore> open(const std::filesystem::path& folder, const std::string& name,
                                            Options options, std::string* error = nullptr);
    static std::shared_ptr<LocalStore> open(const std::filesystem::path& folder, const std::string& name,
                                            std::string* error = nullptr) {
        return open(folder, name, Options{}, error);
    }
    ~LocalStore() override;

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }
    // Where an unreadable file was moved when this store was opened (empty if none).
    const std::filesystem::path& corruptCopy() const { return corruptCopy_; }

    std::optional<StoreValue> get(const std::string& key) const;
    // Nothing when absent or holding another type.
    std::optional<std::string> getText(const std::string& key) const;
    std::optional<std::int64_t> getInt(const std::string& key) const;
    std::optional<double> getDouble(const std::string& key) const;
    std::optional<bool> getBool(const std::string& key) const;
    bool has(const std::string& key) const;

    void set(const std::string& key, StoreValue v);
    void setText(const std::string& key, std::string v) { set(key, StoreValue(std::move(v))); }
    void setInt(const std::string& key, std::int64_t v) { set(key, StoreValue(v)); }
    void setDouble(const std::string& key, double v) { set(key, StoreValue(v)); }
    void setBool(const std::string& key, bool v) { set(key, StoreValue(v)); }
    bool remove(const std::string& key);
    void clear();

    // In sorted order.
    std::vector<std::string> keys() const;
    // Bytes the values take on disk.
    std::size_t size() const;
    std::size_t allowedBytes() const { return allowed_; }

    // Writes the values when max(minBytes, size()) fits the allowance;
    // otherwise asks (Pending, then a StoreStatusEvent) or refuses.
    FlushStatus flush(std::size_t minBytes = 0);
    bool pending() const { return pending_; }
    // The reason of the last Refused.
    const std::string& lastError() const { return lastError_; }

    // The file text for the values (exposed for tests of the format).
    std::string serialize() const;

private:
    struct Entry {
        std::string key;
        StoreValue value;
    };
    LocalStore(std::filesystem::path path, std::string name, Options options);
    void load();
    bool parse(const std::string& text);
    bool writeNow(const std::string& text);
    void answer(bool granted);

    std::filesystem::path path_;
    std::string name_;
    std::filesystem::path corruptCopy_;
    std::vector<Entry> values_;   // sorted by key
    std::size_t allowed_;
    PermissionAsker asker_;
    bool pending_ = false;
    std::size_t pendingBytes_ = 0;
    bool dirty_ = false;
    std::string lastError_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace rt
