#pragma once
// Files of the program: the application storage folder, the desktop folder,
// and small whole-file reads and writes. Every call reports failure with a
// message instead of throwing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt {

class Files {
public:
    // `appFolder` is the folder name under the user's data directory.
    explicit Files(std::string appFolder = "stylvane");

    // Tests point these at a scratch folder.
    void setStorageDirectory(std::filesystem::path dir) { storageOverride_ = std::move(dir); }
    void setDesktopDirectory(std::filesystem::path dir) { desktopOverride_ = std::move(dir); }

    // $XDG_DATA_HOME/<app> or ~/.local/share/<app> (or the override), created
    // on demand. Empty (with `error` set) when it cannot be made.
    std::filesystem::path storageDirectory(std::string* error = nullptr) const;
    // $XDG_DESKTOP_DIR, else its entry in $XDG_CONFIG_HOME/user-dirs.dirs
    // (~/.config/user-dirs.dirs), else ~/Desktop. Not created.
    std::filesystem::path desktopDirectory() const;

    static bool exists(const std::filesystem::path& p);
    static bool isDirectory(const std::filesystem::path& p);
    // mkdir -p; true when the folder exists afterwards.
    static bool makeDirectories(const std::filesystem::path& p, std::string* error = nullptr);
    // Creates or truncates `p` and writes `bytes`.
    static bool write(const std::filesystem::path& p, std::span<const std::uint8_t> bytes,
                      std::string* error = nullptr);
    static bool write(const std::filesystem::path& p, const std::string& text, std::string* error = nullptr);
    // Fails when `p` already exists (no overwrite).
    static bool writeNew(const std::filesystem::path& p, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
    // Writes a new file beside `p`, syncs it, renames it over `p` and syncs
    // the folder: a reader sees the old content or the new, never a mix.
    // The file has `mode` from its first byte on (0600 for a file that holds
    // a credential).
    static bool writeAtomic(const std::filesystem::path& p, std::span<const std::uint8_t> bytes,
                            std::string* error = nullptr, unsigned mode = 0644);
    static bool writeAtomic(const std::filesystem::path& p, const std::string& text,
                            std::string* error = nullptr, unsigned mode = 0644);
    // The whole file; nothing (with `error`) when missing, unreadable or larger than maxBytes.
    static std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& p,
                                                         std::string* error = nullptr,
                                                         std::size_t maxBytes = 256u << 20);
    static std::optional<std::string> readText(const std::filesystem::path& p, std::string* error = nullptr,
                                               std::size_t maxBytes = 256u << 20);
    // Deletes temporary files left beside `p` by writeAtomic calls of
    // processes that no longer run.
    static void removeStaleTemporaries(const std::filesystem::path& p);

    // The value of XDG_DESKTOP_DIR in a user-dirs.dirs text ("$HOME/..." or an
    // absolute path); nothing when absent or malformed.
    static std::optional<std::filesystem::path> parseUserDirs(const std::string& text, const std::string& key,
                                                              const std::filesystem::path& home);

private:
    static std::filesystem::path home();
    std::string appFolder_;
    std::optional<std::filesystem::path> storageOverride_;
    std::optional<std::filesystem::path> desktopOverride_;
};

} // namespace rt
