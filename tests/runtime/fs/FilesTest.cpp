/*
 * Exercises the file helpers against real folders: where the storage and desktop folders are
 * looked up, how text and bytes are written and read, and how failures come back. Each test that
 * touches the disk works inside its own ScratchDir, and lookups that depend on the environment are
 * steered by scoped variable overrides, so the folder names expected can be built from the scratch
 * path. Failures are checked through a false or empty result together with a filled error string.
 */
#include "rt/fs/Files.h"

#include "tests/runtime/store/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using rt::Files;
namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class EnvVar {
public:
    // The old value is copied into a string before the change, because the pointer from getenv may
    // not survive a setenv of the same name. A null value unsets the variable for the scope.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Objects in one scope are destroyed in reverse order, so nested overrides of the same name
    // unwind correctly.
    ~EnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty optional means the variable was not set before, which is restored by unsetting it,
    // unlike a variable set to an empty string.
    std::optional<std::string> old_;
};

TEST(Files, StorageFolderFollowsTheDataHomeAndIsCreated) {
    svtest::ScratchDir dir;
    {
        // The temporary path lives until the end of this statement, which is long enough because
        // setenv copies the value.
        EnvVar data("XDG_DATA_HOME", (dir.path() / "data").c_str());
        std::string error;
        auto p = Files().storageDirectory(&error);
        EXPECT_EQ(p, dir.path() / "data" / "stylvane") << error;
        EXPECT_TRUE(Files::isDirectory(p));
    }
    {
        // A relative data home is ignored in favour of ~/.local/share.
        EnvVar home("HOME", dir.path().c_str());
        EnvVar data("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(Files("other").storageDirectory(), dir.path() / ".local" / "share" / "other");
    }
    Files f;
    f.setStorageDirectory(dir.path() / "tests" / "store");
    EXPECT_EQ(f.storageDirectory(), dir.path() / "tests" / "store");
    EXPECT_TRUE(Files::isDirectory(dir.path() / "tests" / "store"));
}

TEST(Files, StorageFolderThatCannotBeMadeIsAnError) {
    svtest::ScratchDir dir;
    ASSERT_TRUE(Files::write(dir / "file", "x"));
    Files f;
    // A regular file stands where a parent folder is needed, so creation fails whatever the
    // permissions.
    f.setStorageDirectory(dir / "file" / "below");
    std::string error;
    EXPECT_TRUE(f.storageDirectory(&error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(Files, UserDirsEntries) {
    const fs::path home = "/home/p";
    struct Case {
        const char* text;
        std::optional<fs::path> want;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", fs::path("/home/p/Desktop")},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", fs::path("/home/p/Bureau")},
        {"  XDG_DESKTOP_DIR=\"/data/desk\"  \r\n", fs::path("/data/desk")},
        {"XDG_DESKTOP_DIR=\"$HOME\"", fs::path("/home/p")},
        {"XDG_DESKTOP_DIR=\"relative/desk\"", std::nullopt},
        {"XDG_DESKTOP_DIR=$HOME/unquoted", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOMEdesk\"", std::nullopt},
        {"#XDG_DESKTOP_DIR=\"$HOME/no\"", std::nullopt},
        {"XDG_DESKTOP_DIRX=\"$HOME/no\"", std::nullopt},
        {"", std::nullopt},
    };
    // Parsing works on text and the given home alone. $HOME must be followed by a slash or the
    // closing quote, so "$HOMEdesk" gives nothing, while surrounding blanks and a carriage return
    // are tolerated.
    for (const auto& c : cases) EXPECT_EQ(Files::parseUserDirs(c.text, "XDG_DESKTOP_DIR", home), c.want) << c.text;
}

TEST(Files, DesktopFolderSources) {
    svtest::ScratchDir dir;
    EnvVar home("HOME", dir.path().c_str());
    // Unset, so the lookup falls back to .config under the scratch HOME instead of the
    // configuration of whoever runs the tests.
    EnvVar cfg("XDG_CONFIG_HOME", nullptr);
    {
        EnvVar desk("XDG_DESKTOP_DIR", nullptr);
        EXPECT_EQ(Files().desktopDirectory(), dir.path() / "Desktop");
        fs::create_directories(dir.path() / ".config");
        ASSERT_TRUE(Files::write(dir.path() / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"));
        EXPECT_EQ(Files().desktopDirectory(), dir.path() / "Schreibtisch");
    }
    // The user-dirs file written above still exists, so this shows that the variable wins over it.
    EnvVar desk("XDG_DESKTOP_DIR", "/env/desk");
    EXPECT_EQ(Files().desktopDirectory(), fs::path("/env/desk"));
}

TEST(Files, WriteCreatesOrTruncatesAndWriteNewNeverOverwrites) {
    svtest::ScratchDir dir;
    auto p = dir / "a.txt";
    ASSERT_TRUE(Files::write(p, "a longer first text"));
    // Shorter on purpose: without truncation the file would read "shortger first text".
    ASSERT_TRUE(Files::write(p, "short"));
    EXPECT_EQ(Files::readText(p), "short");

    std::string error;
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_FALSE(Files::writeNew(p, bytes, &error));
    EXPECT_NE(error.find("exists"), std::string::npos);
    EXPECT_EQ(Files::readText(p), "short");
    EXPECT_TRUE(Files::writeNew(dir / "b.bin", bytes));
    EXPECT_EQ(Files::read(dir / "b.bin"), bytes);
}

TEST(Files, MakeDirectoriesIsMkdirP) {
    svtest::ScratchDir dir;
    auto deep = dir / "a" / "b" / "c";
    EXPECT_TRUE(Files::makeDirectories(deep));
    EXPECT_TRUE(Files::makeDirectories(deep));   // already there
    EXPECT_TRUE(Files::isDirectory(deep));
    ASSERT_TRUE(Files::write(dir / "f", "x"));
    std::string error;
    EXPECT_FALSE(Files::makeDirectories(dir / "f", &error));
    EXPECT_FALSE(error.empty());
}

TEST(Files, FailuresAreReportedNotThrown) {
    svtest::ScratchDir dir;
    std::string error;
    EXPECT_FALSE(Files::read(dir / "missing", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Files::read(dir.path(), &error));   // a folder
    ASSERT_TRUE(Files::write(dir / "big", std::string(100, 'x')));
    // The last argument is a size limit in bytes and is inclusive: 100 bytes fail at 99 and pass
    // at 100.
    EXPECT_FALSE(Files::read(dir / "big", &error, 99));
    EXPECT_TRUE(Files::read(dir / "big", &error, 100));
    EXPECT_FALSE(Files::write(dir / "no" / "such" / "folder", "x", &error));
    EXPECT_FALSE(Files::writeAtomic(dir / "no" / "such" / "folder", "x", &error));
    EXPECT_FALSE(error.empty());
}

// Folders the system refuses for reasons other than "missing" (a name longer
// than any file system takes) come back as an error too, not an exception.
TEST(Files, FolderTheSystemRefusesIsAnErrorNotAThrow) {
    svtest::ScratchDir dir;
    const std::string tooLong(300, 'n');
    for (auto p : {dir / tooLong, dir / tooLong / "below"}) {
        std::string error;
        // Starts as true so that a throw, which would skip the assignment, also fails the check
        // below.
        bool made = true;
        EXPECT_NO_THROW(made = Files::makeDirectories(p, &error));
        EXPECT_FALSE(made);
        EXPECT_FALSE(error.empty());
        EXPECT_NO_THROW(EXPECT_FALSE(Files::isDirectory(p)));
        EXPECT_NO_THROW(EXPECT_FALSE(Files::exists(p)));
    }
}

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
    svtest::ScratchDir dir;
    auto p = dir / "prefs.conf";
    ASSERT_TRUE(Files::writeAtomic(p, "one"));
    ASSERT_TRUE(Files::writeAtomic(p, "two"));
    EXPECT_EQ(Files::readText(p), "two");
    // Counts every entry in the folder; a temporary left beside the target would make it 2.
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++n;
    EXPECT_EQ(n, 1u);
}

TEST(Files, OnlyTemporariesOfEndedProcessesAreRemoved) {
    svtest::ScratchDir dir;
    // A child that exits at once supplies a process id known to have ended. It must be reaped
    // before the cleanup runs, since a zombie still occupies its id. The child uses _exit to skip
    // the exit handlers and buffered output inherited from the test process.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    auto p = dir / "s.store";
    const std::string dead = ".s.store.tmp-" + std::to_string(child) + "-abc123";
    const std::string mine = ".s.store.tmp-" + std::to_string(::getpid()) + "-abc123";
    const std::string running = ".s.store.tmp-1-abc123";   // init is always there
    // Carries the ended process's id but belongs to the target t.store, so cleaning up for s.store
    // must leave it.
    const std::string other = ".t.store.tmp-" + std::to_string(child) + "-abc123";
    for (const auto& n : {dead, mine, running, other}) ASSERT_TRUE(Files::write(dir / n, "x"));
    Files::removeStaleTemporaries(p);
    EXPECT_FALSE(Files::exists(dir / dead));
    EXPECT_TRUE(Files::exists(dir / mine));
    EXPECT_TRUE(Files::exists(dir / running));
    EXPECT_TRUE(Files::exists(dir / other));
}

} // namespace
