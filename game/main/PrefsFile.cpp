#include "main/PrefsFile.h"

#include "fs/Files.h"
#include "main/DeviceId.h"

#include <nlohmann/json.hpp>

namespace game {

std::string PrefsFile::readDeviceId() const {
    if (folder_.empty()) return "";
    auto text = rt::Files::readText(path(), nullptr, kMaxBytes);
    if (!text) return "";
    namespace fs = std::filesystem;
    std::error_code ec;
    auto perms = fs::status(path(), ec).permissions();
    if (!ec && (perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
        fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write, ec);
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || doc.size() != 1 || !doc.contains("userid")) return "";
    const auto& id = doc.at("userid");
    if (!id.is_string()) return "";
    std::string value = id.get<std::string>();
    return DeviceId::isValid(value) ? value : "";
}

bool PrefsFile::writeDeviceId(const std::string& id, std::string* error) const {
    if (!DeviceId::isValid(id)) {
        if (error) *error = "not a device id";
        return false;
    }
    if (folder_.empty()) {
        if (error) *error = "no application storage folder";
        return false;
    }
    if (!rt::Files::makeDirectories(folder_, error)) return false;
    nlohmann::json doc = {{"userid", id}};
    return rt::Files::writeAtomic(path(), doc.dump(), error, 0600);
}

} // namespace game
