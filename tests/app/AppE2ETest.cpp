// The stylvane executable run for real: headless shots of the demo art,
// scenario steps that fail, and the window under Xvfb against the headless picture.
#include "rt/display/BitmapData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The code stays -1 unless the shell command ended by a normal exit, so a test that expects 0 or 3
// cannot pass on a run that was cut short.
struct Run {
    int code = -1;
    std::string out, err;
};

// A file that is absent or cannot be opened gives an empty string and no error. The window test
// relies on this when it polls an output file that may not exist yet. Binary mode keeps PNG bytes
// unchanged.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes one shell word out of any text. Within single quotes the shell treats just the quote
// itself as special, so a quote closes the word, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Process id plus test name keeps parallel runs and different tests apart, while a second call in
// the same test gives the same folder. Call it from a running test, since current_test_info() is
// null outside one.
fs::path tempDir() {
    auto d = fs::temp_directory_path() / ("sv-app-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(d);
    return d;
}

// Arguments are quoted, so a step such as "frames 3" arrives as one argument. The env text goes in
// front unquoted and must already be written as shell assignments. Runs that share a folder
// overwrite each other's out.txt and err.txt, which is why both are read back before returning.
Run runApp(const std::vector<std::string>& args, const fs::path& dir, const std::string& env = "") {
    std::string cmd = env + " " + quote(SV_APP_BIN);
    for (auto& a : args) cmd += " " + quote(a);
    cmd += " >" + quote((dir / "out.txt").string()) + " 2>" + quote((dir / "err.txt").string());
    Run r;
    int status = std::system(cmd.c_str());
    // std::system gives a wait status, not the exit code, so the code has to be unpacked before a
    // test can compare it with 3.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir / "out.txt");
    r.err = slurp(dir / "err.txt");
    return r;
}

// A missing picture reaches the decoder as zero bytes, so callers assert on the returned pointer
// before using it.
std::shared_ptr<rt::BitmapData> readPng(const fs::path& p) {
    std::string bytes = slurp(p);
    return rt::BitmapData::decodePNG(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

struct Known { int x, y; std::uint32_t rgb; };
// The demo package's documented pixels (docs/art-format.md).
const Known kDemoPixels[] = {
    {5, 5, 0x2B1D3A},   {230, 180, 0xE94F7C}, {560, 160, 0xF7C548}, {443, 83, 0x2B1D3A},
    {890, 170, 0x4FB0C6}, {765, 85, 0x2B1D3A}, {84, 424, 0xFF3366},  {92, 424, 0xFFFFFF},
    {92, 432, 0xFF3366}, {700, 500, 0x2B1D3A},
};

// The size is asserted first because the sample points belong to a 1104x690 picture. A failed
// ASSERT here leaves this helper but not the calling test. The mask drops alpha, as the table
// holds plain RGB.
void expectDemoPixels(const rt::BitmapData& bmp) {
    ASSERT_EQ(bmp.width(), 1104);
    ASSERT_EQ(bmp.height(), 690);
    for (const auto& k : kDemoPixels)
        EXPECT_EQ(bmp.getPixel32(k.x, k.y) & 0xFFFFFF, k.rgb) << "at (" << k.x << ", " << k.y << ")";
}

} // namespace

TEST(App, HeadlessShotOfTheDemoArt) {
    auto dir = tempDir();
    auto png = dir / "out.png";
    auto r = runApp({"--headless", "--art", std::string(SV_ART_DIR) + "/demo.svart", "--step", "frames 3",
                     "--step", "shot " + png.string()},
                    dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // Steps count from 1: "frames 3" is the first and the shot the second.
    EXPECT_NE(r.out.find("step 2 'shot"), std::string::npos) << r.out;
    auto bmp = readPng(png);
    ASSERT_TRUE(bmp);
    expectDemoPixels(*bmp);
}

// The bad step stands between a good one and a shot. The good one makes it step 2 in the message,
// and the shot's missing file proves that nothing ran after the failure.
TEST(App, AFailedStepStopsTheRunAndSaysWhy) {
    auto dir = tempDir();
    auto png = dir / "never.png";
    struct Case { std::string step; std::string why; };
    const Case cases[] = {
        {"click no.such.thing", "no object at no.such.thing"},
        {"wait NEVER_HAPPENS 0.2", "neither shown nor dispatched"},
        {"dance wildly", "cannot read step"},
        {"frames many", "cannot read step"},
    };
    for (const auto& c : cases) {
        auto r = runApp({"--headless", "--art", std::string(SV_ART_DIR) + "/demo.svart", "--step", "frames 1",
                         "--step", c.step, "--step", "shot " + png.string()},
                        dir);
        EXPECT_EQ(r.code, 3) << c.step;
        EXPECT_NE(r.err.find("step 2 '" + c.step + "' failed"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(png)) << "the run went on after a failed step";
    }
}

TEST(App, AMissingArtPackageIsAClearError) {
    auto dir = tempDir();
    auto r = runApp({"--headless", "--art", (dir / "nothing.svart").string()}, dir);
    // Any nonzero code will do here, but the message has to name the file that was asked for.
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("nothing.svart"), std::string::npos) << r.err;
}

TEST(App, WindowUnderXvfbMatchesTheHeadlessPicture) {
    // Without both tools there is nothing to compare, so the test is skipped and not failed.
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v import >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed";
    auto dir = tempDir();
    auto headless = dir / "headless.png";
    auto art = std::string(SV_ART_DIR) + "/demo.svart";
    ASSERT_EQ(runApp({"--headless", "--art", art, "--step", "frames 3", "--step", "shot " + headless.string()}, dir).code, 0);

    // A private X server of the stage's size: with no window manager the window sits at (0, 0).
    int display = 90 + ::getpid() % 100;
    pid_t xvfb = fork();
    if (xvfb == 0) {
        std::string d = ":" + std::to_string(display);
        execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1104x690x24", "-nolisten", "tcp", (char*)nullptr);
        // Reached when exec fails. _exit ends the forked copy at once, without running the exit
        // handlers it shares with the test process.
        _exit(127);
    }
    std::string env = "DISPLAY=:" + std::to_string(display) + " SDL_AUDIODRIVER=dummy";
    bool up = false;
    // Waits up to about ten seconds. Either an answer from xdpyinfo or the server's socket file
    // counts, so the test also works where xdpyinfo is not installed.
    for (int i = 0; i < 100 && !up; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        up = std::system((env + " xdpyinfo >/dev/null 2>&1").c_str()) == 0 ||
             fs::exists("/tmp/.X11-unix/X" + std::to_string(display));
    }
    ASSERT_TRUE(up) << "Xvfb did not start";

    // Started by fork and exec because runApp would block until the program ends, while the
    // capture needs its window open. The pid is also needed to stop it.
    pid_t game = fork();
    if (game == 0) {
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string outPath = (dir / "window-out.txt").string();
        freopen(outPath.c_str(), "w", stdout);
        execl(SV_APP_BIN, SV_APP_BIN, "--art", art.c_str(), "--step", "frames 10", (char*)nullptr);
        _exit(127);
    }
    // Wait until the steps are done and a few frames are shown.
    bool ready = false;
    // The output file is the signal between the processes: up to 200 looks, 50 ms apart, for the
    // report of step 1.
    for (int i = 0; i < 200 && !ready; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ready = slurp(dir / "window-out.txt").find("step 1") != std::string::npos;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto captured = dir / "window.png";
    int rc = std::system((env + " import -window root " + quote(captured.string()) + " >/dev/null 2>&1").c_str());
    // Both children are stopped and reaped before any result is asserted, so a failed check leaves
    // no process behind. The program goes before the display server it is connected to.
    kill(game, SIGTERM);
    waitpid(game, nullptr, 0);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    ASSERT_TRUE(ready) << "the windowed run did not finish its step";
    ASSERT_EQ(rc, 0) << "screen capture failed";

    auto a = readPng(headless), b = readPng(captured);
    ASSERT_TRUE(a && b);
    expectDemoPixels(*b);
    // Same picture: every pixel within a small tolerance per channel, but for
    // the spinner, which turns on every frame (within 70 px of (900, 520), its round cap a little more).
    long off = 0;
    for (int y = 0; y < 690; ++y)
        for (int x = 0; x < 1104; ++x) {
            // Leaves out a square of 169x169 pixels centred on the spinner.
            if (std::abs(x - 900) <= 84 && std::abs(y - 520) <= 84) continue;
            std::uint32_t p = a->getPixel32(x, y), q = b->getPixel32(x, y);
            // Shifts 0, 8 and 16 pick blue, green and red; alpha is not compared. A difference of
            // 2 passes and 3 fails. The break counts a pixel once even if several channels differ.
            for (int s = 0; s < 24; s += 8)
                if (std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)) > 2) {
                    ++off;
                    break;
                }
        }
    EXPECT_EQ(off, 0) << off << " pixels differ";
}
