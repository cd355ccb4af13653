/*
 * Holds device settings as text in one map and converts a value only when it is read, so text that
 * does not parse yields the caller's fallback instead of an error. JSON objects and key=value
 * assignments both end in that map, and both overwrite a key already there, so the source merged
 * last wins. Merging never removes a key.
 */
#include "rt/device/DeviceSettings.h"

#include "rt/data/Text.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace rt {

std::string DeviceSettings::get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool DeviceSettings::getBool(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    std::string v = toLower(it->second);
    if (v == "true" || v == "1" || v == "yes" || v == "on") return true;
    if (v == "false" || v == "0" || v == "no" || v == "off") return false;
    return fallback;
}

double DeviceSettings::getDouble(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.empty()) return fallback;
    const std::string& v = it->second;
    double out = 0;
    // The number must use up the whole text: "12px" stops at the "p" and " 5" fails at the space,
    // so both give the fallback.
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec != std::errc() || end != v.data() + v.size()) return fallback;
    return out;
}

std::int64_t DeviceSettings::getInt(const std::string& key, std::int64_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.empty()) return fallback;
    const std::string& v = it->second;
    std::int64_t out = 0;
    // "1.5" stops at the dot and a value beyond 64 bits sets `ec`; both give the fallback.
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec != std::errc() || end != v.data() + v.size()) return fallback;
    return out;
}

std::vector<std::string> DeviceSettings::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : values_) out.push_back(k);
    return out;
}

namespace {
void flatten(const nlohmann::json& j, const std::string& prefix, std::map<std::string, std::string>& out) {
    // `j` must be an object, since it.key() throws for other kinds. {"push":{"supported":true}}
    // becomes push.supported = "true"; an array is kept as its JSON text.
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        const auto& v = it.value();
        if (v.is_object()) flatten(v, key, out);
        else if (v.is_string()) out[key] = v.get<std::string>();
        else if (v.is_null()) out[key] = "";
        else out[key] = v.dump();
    }
}
} // namespace

bool DeviceSettings::mergeJson(const std::string& text, std::string* error) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = "settings are not a JSON object";
        return false;
    }
    std::map<std::string, std::string> flat;
    flatten(j, "", flat);
    for (auto& [k, v] : flat) values_[k] = std::move(v);
    return true;
}

bool DeviceSettings::mergeAssignment(const std::string& assignment, std::string* error) {
    auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        if (error) *error = "expected key=value: " + assignment;
        return false;
    }
    // The first '=' splits, so "a=b=c" stores "b=c" under "a", and "a=" stores an empty value.
    values_[assignment.substr(0, eq)] = assignment.substr(eq + 1);
    return true;
}

} // namespace rt
