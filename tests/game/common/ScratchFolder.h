/*
 * Creates a randomly named folder on construction and deletes it with its contents on destruction,
 * so tests running side by side keep apart.
 */
#pragma once
// A fresh folder under the system's temporary directory, removed afterwards.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace gametest {

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("sv-game-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code form reports a failure without throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder a second time.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace gametest
