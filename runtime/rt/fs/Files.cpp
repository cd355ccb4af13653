/*
 * Turns POSIX and std::filesystem calls into whole-file reads and writes that return a result and
 * fill an optional error string. The write calls share one loop that finishes partial writes; they
 * differ in how they open the file and in what a failure leaves behind. Folder lookups go from an
 * override to environment variables and then to a default under the home folder. Atomic writing
 * and the removal of stale temporaries depend on one file name format, which carries the writer's
 * process id.
 */
#include "rt/fs/Files.h"

#include "rt/data/Text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rt {

namespace {

void setError(std::string* error, const std::string& what, const fs::path& p, int err) {
    if (error) *error = what + " " + p.string() + ": " + std::strerror(err);
}

// write() may take fewer bytes than offered, so the loop goes on from where it stopped: of 10
// bytes with 6 taken, the next call offers the 4 from offset 6. A signal before anything was
// written (EINTR) just repeats the call. On false, errno still holds the cause for the caller.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A failure after the open leaves the file in place with whatever was written so far.
bool writeWithFlags(const fs::path& p, std::span<const std::uint8_t> bytes, int flags, std::string* error) {
    int fd = ::open(p.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, "cannot open", p, errno);
        return false;
    }
    if (!writeAll(fd, bytes)) {
        // Saved first, because close() may overwrite errno.
        int err = errno;
        ::close(fd);
        setError(error, "cannot write", p, err);
        return false;
    }
    // Some file systems report a failed write only at close, so its result counts as part of the
    // write.
    if (::close(fd) != 0) {
        setError(error, "cannot close", p, errno);
        return false;
    }
    return true;
}

// The span borrows the string's memory, so the string must outlive it.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// writeAtomic and removeStaleTemporaries must build the same prefix, or leftovers would not be
// found. For "save.dat" it is ".save.dat.tmp-".
std::string temporaryPrefix(const fs::path& p) { return "." + p.filename().string() + ".tmp-"; }

} // namespace

Files::Files(std::string appFolder) : appFolder_(std::move(appFolder)) {}

fs::path Files::home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    return "/tmp";
}

fs::path Files::storageDirectory(std::string* error) const {
    fs::path dir;
    if (storageOverride_) {
        dir = *storageOverride_;
    } else {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        // XDG base directories given as relative paths are ignored.
        fs::path base = (xdg && *xdg == '/') ? fs::path(xdg) : home() / ".local" / "share";
        dir = base / appFolder_;
    }
    // Runs for an override as well, so a scratch folder need not exist beforehand.
    if (!makeDirectories(dir, error)) return {};
    return dir;
}

// Lines that don't fit are skipped rather than ending the parse, and the last usable line for the
// key wins.
std::optional<fs::path> Files::parseUserDirs(const std::string& text, const std::string& key, const fs::path& home) {
    std::optional<fs::path> found;
    for (std::string_view field : splitViews(text, '\n')) {
        std::string_view line = trimmedStart(field, " \t");
        if (line.empty() || line[0] == '#') continue;
        if (!line.starts_with(key + "=")) continue;
        std::string value(trimmedEnd(line.substr(key.size() + 1), " \t\r"));
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        // Strips the quotes; the size check above keeps a lone quote from counting as both the
        // opening and the closing one.
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            std::string rest = value.substr(5);
            // Rejects names that merely begin with $HOME, such as "$HOMEDIR/x", where the rest is
            // "DIR/x".
            if (!rest.empty() && rest[0] != '/') continue;
            // The slash is dropped because joining an absolute path would replace home altogether:
            // "$HOME/Desk" leaves "/Desk", which becomes home / "Desk".
            found = rest.empty() ? home : home / rest.substr(1);
        } else if (!value.empty() && value[0] == '/') {
            found = fs::path(value);
        }
    }
    return found;
}

fs::path Files::desktopDirectory() const {
    if (desktopOverride_) return *desktopOverride_;
    if (const char* env = std::getenv("XDG_DESKTOP_DIR"); env && *env == '/') return env;
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    fs::path config = (cfg && *cfg == '/') ? fs::path(cfg) : home() / ".config";
    // The text is capped at 65536 bytes. A missing, larger or unusable file is no error here; the
    // lookup falls through to the default.
    if (auto text = readText(config / "user-dirs.dirs", nullptr, 1u << 16))
        if (auto p = parseUserDirs(*text, "XDG_DESKTOP_DIR", home())) return *p;
    return home() / "Desktop";
}

bool Files::exists(const fs::path& p) {
    // The error_code overload does not throw on a failed lookup; a path that can't be examined
    // counts as absent.
    std::error_code ec;
    return fs::exists(p, ec);
}

bool Files::isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool Files::makeDirectories(const fs::path& p, std::string* error) {
    if (p.empty()) {
        if (error) *error = "empty folder path";
        return false;
    }
    std::error_code ec;
    fs::create_directories(p, ec);
    std::error_code probe;
    // The probe decides, not create_directories: that call returns false for a folder that was
    // already there, and another process may have made the folder in the meantime.
    if (fs::is_directory(p, probe)) return true;
    if (!ec) ec = probe;
    if (error) *error = "cannot create folder " + p.string() + (ec ? ": " + ec.message() : ": not a folder");
    return false;
}

bool Files::write(const fs::path& p, std::span<const std::uint8_t> bytes, std::string* error) {
    return writeWithFlags(p, bytes, O_CREAT | O_TRUNC, error);
}

bool Files::write(const fs::path& p, const std::string& text, std::string* error) {
    return write(p, bytesOf(text), error);
}

bool Files::writeNew(const fs::path& p, std::span<const std::uint8_t> bytes, std::string* error) {
    // O_EXCL makes the existence check and the creation one step, so two processes can't both
    // create the file.
    int fd = ::open(p.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, errno == EEXIST ? "already exists:" : "cannot create", p, errno);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    int err = errno;
    // A close error is reported only if the writing went well; otherwise the first cause is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The file was created by this call, so it may be removed. Left behind, it would make the next
    // attempt fail with "already exists".
    if (!ok) {
        ::unlink(p.c_str());
        setError(error, "cannot write", p, err);
    }
    return ok;
}

bool Files::writeAtomic(const fs::path& p, std::span<const std::uint8_t> bytes, std::string* error, unsigned mode) {
    fs::path dir = p.parent_path();
    // A bare file name has no parent path. The temporary must lie in the target's own folder,
    // because rename() can't cross file systems.
    if (dir.empty()) dir = ".";
    std::string tmpl = (dir / (temporaryPrefix(p) + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkostemp replaces the six X's in place, so it needs a writable, zero-terminated buffer;
    // afterwards name holds the real file name.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot create a temporary file for", p, errno);
        return false;
    }
    // For failures while fd is still open. Once close() has been called the descriptor must not be
    // closed again, so the later steps clean up on their own.
    auto fail = [&](const char* what) {
        int err = errno;
        ::close(fd);
        ::unlink(name.data());
        setError(error, what, p, err);
        return false;
    };
    // Done before any content is written. Unlike the mode given to open(), fchmod is not reduced
    // by the umask.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return fail("cannot set the mode of");
    if (!writeAll(fd, bytes)) return fail("cannot write");
    // The content must be on disk before the rename; otherwise a crash could leave the new name
    // pointing at incomplete data.
    if (::fsync(fd) != 0) return fail("cannot sync");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(name.data());
        setError(error, "cannot close", p, err);
        return false;
    }
    if (::rename(name.data(), p.c_str()) != 0) {
        int err = errno;
        ::unlink(name.data());
        setError(error, "cannot replace", p, err);
        return false;
    }
    // The rename itself must reach the disk too.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool Files::writeAtomic(const fs::path& p, const std::string& text, std::string* error, unsigned mode) {
    return writeAtomic(p, bytesOf(text), error, mode);
}

std::optional<std::vector<std::uint8_t>> Files::read(const fs::path& p, std::string* error, std::size_t maxBytes) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot open", p, errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = "not a regular file: " + p.string();
        return std::nullopt;
    }
    // Refuses early, before memory is reserved for the content.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        if (error) *error = "file too large: " + p.string();
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            setError(error, "cannot read", p, err);
            return std::nullopt;
        }
        if (n == 0) break;
        // The size from fstat is only a first estimate, as the file may grow while it is read.
        // With maxBytes 100 and 90 bytes held, a chunk of 20 is refused.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            if (error) *error = "file too large: " + p.string();
            return std::nullopt;
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}

std::optional<std::string> Files::readText(const fs::path& p, std::string* error, std::size_t maxBytes) {
    auto bytes = read(p, error, maxBytes);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void Files::removeStaleTemporaries(const fs::path& p) {
    fs::path dir = p.parent_path();
    if (dir.empty()) dir = ".";
    const std::string prefix = temporaryPrefix(p);
    std::error_code ec;
    // Errors from opening or advancing the iterator end the sweep quietly.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::string rest = name.substr(prefix.size());
        // After the prefix comes "4242-Ab12Cd": the dash at index 4 must directly follow the
        // digits, and strtol has to stop exactly there. Other names are left alone.
        std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos) continue;
        char* endp = nullptr;
        long pid = std::strtol(rest.c_str(), &endp, 10);
        // This process's own temporaries are skipped, since a write may be in progress.
        if (endp != rest.c_str() + dash || pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves
        // that it is gone; EPERM means it runs under another user, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) {
            std::error_code rm;
            fs::remove(it->path(), rm);
        }
    }
}

} // namespace rt
