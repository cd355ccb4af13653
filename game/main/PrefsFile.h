#pragma once
// "prefs.conf" in the application storage folder: the device id of the
// guest road, as a small JSON record {"userid": "<digits>"}. A file that is
// missing, too large, not that record, or holding an id that is not all
// digits counts as absent; the guest road then makes a new id and the
// write replaces the whole file atomically. The id is the guest's only
// credential: the file is the owner's alone (0600), and a file found open
// to others is closed to them when read.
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
    // False, with the reason, when the id is not valid or the file cannot be written.
    bool writeDeviceId(const std::string& id, std::string* error = nullptr) const;

private:
    std::filesystem::path folder_;
};

} // namespace game
