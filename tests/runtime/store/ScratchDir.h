/*
 * Creates a uniquely named folder under the system's temporary directory and owns it, so copying
 * is disabled.
 */
#pragma once
// A fresh folder per test, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace svtest {

class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "sv-test-XXXXXX").string();
        // mkdtemp replaces the Xs in place; if it fails, path_ stays empty.
        if (char* p = ::mkdtemp(tmpl.data())) path_ = p;
    }
    ~ScratchDir() {
        // With an error code, a failed removal does not throw.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& s) const { return path_ / s; }

private:
    std::filesystem::path path_;
};

} // namespace svtest
