#pragma once
// Settings for the device stand-ins (social network, browser, push, save
// dialog, ...), filled by the app from its settings file and command line.
// Plain text values under dotted keys; docs/runtime.md ("Device stand-ins") lists the keys.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rt {

class DeviceSettings {
public:
    void set(const std::string& key, std::string value) { values_[key] = std::move(value); }
    void erase(const std::string& key) { values_.erase(key); }
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    std::string get(const std::string& key, const std::string& fallback = "") const;
    // "true", "1", "yes", "on" and "false", "0", "no", "off" (any case); anything else gives the fallback.
    bool getBool(const std::string& key, bool fallback) const;
    // A whole decimal number; anything else gives the fallback.
    double getDouble(const std::string& key, double fallback) const;
    std::int64_t getInt(const std::string& key, std::int64_t fallback) const;
    std::vector<std::string> keys() const;

    // Adds the members of a JSON object: nested objects become dotted keys,
    // numbers and Booleans their text. False (with `error`) when the text is
    // not a JSON object; nothing is changed then.
    bool mergeJson(const std::string& text, std::string* error = nullptr);
    // "key=value" (a command-line override).
    bool mergeAssignment(const std::string& assignment, std::string* error = nullptr);

private:
    std::map<std::string, std::string> values_;
};

} // namespace rt
