// A store killed in the middle of its flushes must leave a file that loads as
// one complete generation of values, the old one or the new one.
#include "rt/store/LocalStore.h"

#include "rt/fs/Files.h"
#include "tests/runtime/store/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int KEYS = 200;
constexpr int ROUNDS = 20;
constexpr std::size_t VALUE_BYTES = 2000;

std::string keyOf(int i) { return "k" + std::to_string(1000 + i); }
std::string valueOf(std::int64_t gen, int i) {
    std::string v = std::to_string(gen) + ":" + std::to_string(i) + ":";
    v.resize(VALUE_BYTES, static_cast<char>('a' + gen % 26));
    return v;
}

rt::LocalStore::Options bigStore() {
    rt::LocalStore::Options o;
    o.allowedBytes = 64u << 20;
    return o;
}

[[noreturn]] void flushForever(const std::filesystem::path& dir) {
    auto s = rt::LocalStore::open(dir, "big", bigStore());
    if (!s) ::_exit(2);
    std::int64_t gen = s->getInt("gen").value_or(0);
    for (;;) {
        ++gen;
        for (int i = 0; i < KEYS; ++i) s->setText(keyOf(i), valueOf(gen, i));
        s->setInt("gen", gen);
        if (s->flush() != rt::FlushStatus::Flushed) ::_exit(3);
    }
}

// The generation the file holds (0 when there is no file yet); fails the test
// when the values are not all of one generation.
std::int64_t checkFile(const std::filesystem::path& dir) {
    auto s = rt::LocalStore::open(dir, "big", bigStore());
    EXPECT_TRUE(s->corruptCopy().empty()) << "the file did not load";
    auto gen = s->getInt("gen");
    if (!gen) {
        EXPECT_TRUE(s->keys().empty());
        return 0;
    }
    EXPECT_EQ(s->keys().size(), static_cast<std::size_t>(KEYS + 1));
    for (int i = 0; i < KEYS; ++i) {
        if (s->getText(keyOf(i)) != valueOf(*gen, i)) {
            ADD_FAILURE() << keyOf(i) << " is not of generation " << *gen;
            break;
        }
    }
    return *gen;
}

// Microseconds one round of the child takes (a load and a flush of a full
// store) on this build, so that kills land before, during and after flushes
// whether the build is optimised or sanitised.
long roundMicros(const std::filesystem::path& dir) {
    auto start = std::chrono::steady_clock::now();
    {
        auto s = rt::LocalStore::open(dir, "timing", bigStore());
        for (int i = 0; i < KEYS; ++i) s->setText(keyOf(i), valueOf(1, i));
        s->flush();
    }
    rt::LocalStore::open(dir, "timing", bigStore());
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove(dir / "timing.store");
    return std::max<long>(us, 1000);
}

TEST(LocalStoreKill, EveryKillLeavesAWholeGeneration) {
    svtest::ScratchDir dir;
    std::random_device rd;
    unsigned seed = rd();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const long t = roundMicros(dir.path());
    std::uniform_int_distribution<long> pause(t / 5, t * 4);

    std::int64_t last = 0;
    int kills = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) flushForever(dir.path());
        ::usleep(static_cast<useconds_t>(pause(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the flushing child stopped by itself: " << status;
        ++kills;
        std::int64_t gen = checkFile(dir.path());
        if (::testing::Test::HasFailure()) break;
        EXPECT_GE(gen, last) << "the file went back to an older generation";
        last = gen;
    }
    EXPECT_EQ(kills, ROUNDS);
    EXPECT_GT(last, 0) << "no flush ever completed";
    // Reopening removed the temporary files the killed children left.
    std::size_t files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);
}

} // namespace
