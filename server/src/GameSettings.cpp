/*
 * Looks up one string in a JSON settings file and gives an empty string on every failure.
 */
#include "server/src/GameSettings.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace svs {

std::string secretFromGameSettings(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    // With exceptions turned off, malformed JSON yields a discarded value, which fails the object
    // test below.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) return {};
    auto device = doc.find("device");
    if (device == doc.end() || !device->is_object()) return {};
    // The flat key wins over the nested one.
    if (auto flat = device->find("social.tokenSecret"); flat != device->end() && flat->is_string())
        return flat->get<std::string>();
    if (auto social = device->find("social"); social != device->end() && social->is_object())
        if (auto t = social->find("tokenSecret"); t != social->end() && t->is_string()) return t->get<std::string>();
    return {};
}

} // namespace svs
