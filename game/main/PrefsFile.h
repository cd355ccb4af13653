#pragma once
// "prefs.conf" in the application storage folder: the device id of the
// guest road and the guest's secret, as a small JSON record
// {"userid": "<digits>", "client_key": "<32 hex digits>"} (a file from before
// secrets were kept holds the id only). A file that is missing, too large,
// not that record, or holding an id that is not all digits counts as absent;
// the guest road then makes a new id and secret and the write replaces the
// whole file atomically. A secret that is not 32 hex digits counts as none.
// The secret is the guest's credential: the file is the owner's alone
// (0600), and a file found open to others is closed to them when read.
#include <filesystem>
#include <string>

namespace game {

class PrefsFile {
public:
    static inline const std::string FILE_NAME = "prefs.conf";
    static constexpr std::size_t kMaxBytes = 1024;

    explicit PrefsFile(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::filesystem::path path() const { return folder_ / FILE_NAME; }
    // The device id, or "" when there is none that can be trusted.
    std::string readDeviceId() const;
    // The guest's secret, or "" when the file holds none (or no device id).
    std::string readClientKey() const;
    // Writes the id with the secret the file holds (if any). False, with the
    // reason, when the id is not valid or the file cannot be written.
    bool writeDeviceId(const std::string& id, std::string* error = nullptr) const;
    // Writes the id and the secret ("" for none). False, with the reason,
    // when either is not valid or the file cannot be written.
    bool write(const std::string& id, const std::string& clientKey, std::string* error = nullptr) const;

private:
    struct Record {
        std::string id, clientKey;
    };
    Record read() const;
    std::filesystem::path folder_;
};

} // namespace game
