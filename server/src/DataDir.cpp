/*
 * Gathers candidate folders, those relative to the executable before those compiled in, and picks
 * the first that has an images folder.
 */
#include "server/src/DataDir.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace svs {

namespace fs = std::filesystem;

std::string findDataDir(const std::string& executablePath) {
    std::vector<fs::path> candidates;
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(executablePath), ec);
    // A path that fails to resolve only drops these two candidates; the compiled-in ones are still
    // tried.
    if (!ec && !exe.empty()) {
        candidates.push_back(exe.parent_path() / "data");
        candidates.push_back(exe.parent_path().parent_path() / "share" / "stylvane-server" / "data");
    }
#ifdef SV_SERVER_BINARY_DATA
    candidates.emplace_back(SV_SERVER_BINARY_DATA);
#endif
#ifdef SV_SERVER_SOURCE_DATA
    candidates.emplace_back(SV_SERVER_SOURCE_DATA);
#endif
    for (const auto& c : candidates) {
        // A resource folder holds at least the pictures folder.
        if (fs::is_directory(c / "images", ec)) return c.string();
    }
    return {};
}

} // namespace svs
