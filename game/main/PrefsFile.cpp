/*
 * Reads and writes the small JSON record that keeps the guest's id and secret. Both readers go
 * through read(), which goes back to the disk on each call and yields an empty record for whatever
 * it rejects. Both writers end in write(), which checks its values before touching the disk.
 */
#include "game/main/PrefsFile.h"

#include "rt/fs/Files.h"
#include "game/main/ClientKey.h"
#include "game/main/DeviceId.h"

#include <nlohmann/json.hpp>

namespace game {

PrefsFile::Record PrefsFile::read() const {
    if (folder_.empty()) return {};
    auto text = rt::Files::readText(path(), nullptr, kMaxBytes);
    if (!text) return {};
    namespace fs = std::filesystem;
    // Permissions are narrowed before the content is judged, so a rejected record is closed to
    // others too. A failure here does not stop the read.
    std::error_code ec;
    auto perms = fs::status(path(), ec).permissions();
    if (!ec && (perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
        fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write, ec);
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("userid")) return {};
    // The member count must match exactly: an id, a secret and one further key make 3, not 2, and
    // the record is refused.
    if (doc.size() != (doc.contains("client_key") ? 2u : 1u)) return {};
    const auto& id = doc.at("userid");
    if (!id.is_string() || !DeviceId::isValid(id.get<std::string>())) return {};
    Record r{id.get<std::string>(), ""};
    if (auto key = doc.find("client_key"); key != doc.end() && key->is_string() && ClientKey::isValid(*key))
        r.clientKey = key->get<std::string>();
    return r;
}

std::string PrefsFile::readDeviceId() const { return read().id; }

std::string PrefsFile::readClientKey() const { return read().clientKey; }

bool PrefsFile::writeDeviceId(const std::string& id, std::string* error) const {
    // The stored secret is read first because write() replaces the whole file and would otherwise
    // drop it.
    return write(id, read().clientKey, error);
}

bool PrefsFile::write(const std::string& id, const std::string& clientKey, std::string* error) const {
    if (!DeviceId::isValid(id)) {
        if (error) *error = "not a device id";
        return false;
    }
    if (!clientKey.empty() && !ClientKey::isValid(clientKey)) {
        if (error) *error = "not a client key";
        return false;
    }
    if (folder_.empty()) {
        if (error) *error = "no application storage folder";
        return false;
    }
    if (!rt::Files::makeDirectories(folder_, error)) return false;
    nlohmann::json doc = {{"userid", id}};
    if (!clientKey.empty()) doc["client_key"] = clientKey;
    return rt::Files::writeAtomic(path(), doc.dump(), error, 0600);
}

} // namespace game
