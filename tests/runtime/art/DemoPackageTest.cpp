// The demo package as built, and the packing tool that builds it.
#include "tests/runtime/art/ArtFixtures.h"

#include "rt/art/ArtPackage.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace rt;
using namespace arttest;
namespace fs = std::filesystem;

namespace {

// Reads the built demo package and checks its stage, named children, spinner timeline and some
// drawn pixels, then runs the packing tool on small sources. The demo tests each open the package
// afresh through demo(). The Packer tests write a JSON source into a temporary folder, start the
// tool through the shell, and look at its exit status, its error output and the package it wrote.
// That package is read back with the same ArtPackage::fromFile that opens the demo.
const std::string kArtDir = std::string(SV_BINARY_DIR) + "/art";

// Returns null when the package can't be read, after reporting why. EXPECT doesn't end the test,
// so callers must assert on the result before using it.
std::shared_ptr<const ArtPackage> demo() {
    std::string error;
    auto pkg = ArtPackage::fromFile(kArtDir + "/demo.svart", &error);
    EXPECT_NE(pkg, nullptr) << error;
    return pkg;
}

TEST(DemoPackage, HoldsTheDocumentedSymbols) {
    auto pkg = demo();
    ASSERT_TRUE(pkg);
    EXPECT_EQ(pkg->stage().width, 1104);
    EXPECT_EQ(pkg->stage().height, 690);
    EXPECT_EQ(pkg->stage().color, 0x2B1D3Au);
    auto root = pkg->root();
    ASSERT_TRUE(root);
    for (const char* n : {"background", "panel", "badge", "moon", "title", "logo", "spinner"})
        EXPECT_TRUE(root->getChildByName(n)) << n;
    auto title = std::dynamic_pointer_cast<TextField>(root->getChildByName("title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Stylvane");
    EXPECT_EQ(title->defaultTextFormat().font, "gill_sans_bold");
    ASSERT_EQ(pkg->fonts().size(), 1u);
    EXPECT_EQ(pkg->fonts()[0].name, "gill_sans_bold");
}

TEST(DemoPackage, TheSpinnerLoopsThroughItsLabels) {
    auto pkg = demo();
    ASSERT_TRUE(pkg);
    auto spinner = std::dynamic_pointer_cast<MovieClip>(pkg->root()->getChildByName("spinner"));
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->totalFrames(), 12);
    int halves = 0;
    spinner->addEventListener("spin_half", [&](Event&) { ++halves; });
    auto arm = spinner->getChildByName("arm");
    ASSERT_TRUE(arm);
    std::vector<int> frames;
    // The frame is read after each advance, when the jump on 12 has already been taken, so 12
    // never appears and a round is 11 advances. Advances 11 and 22 land on 1 and the 24th on 3; a
    // third "spin_half" would need a 28th.
    for (int i = 0; i < 24; ++i) {
        spinner->advanceFrame();
        frames.push_back(spinner->currentFrame());
    }
    // 2..11, then 12 jumps back to "start" (1); twice round.
    std::vector<int> once = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2};
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 12), once);
    EXPECT_EQ(halves, 2) << "frame 7 is entered on the 6th and the 17th advance";
    // The clip stands on frame 3 here, so the label has to move it to frame 7.
    spinner->gotoAndStop("half");
    EXPECT_EQ(spinner->currentFrame(), 7);
    EXPECT_EQ(spinner->getChildByName("arm"), arm) << "the arm keeps its key, so it is the same object";
    EXPECT_NEAR(arm->rotation(), 180, 1e-9);
}

TEST(DemoPackage, KnownPixels) {
    auto pkg = demo();
    ASSERT_TRUE(pkg);
    auto root = pkg->root();
    // Starts as opaque black, a colour not among the expected ones, so each expected pixel must
    // come from drawing the root, even those in the stage colour.
    BitmapData out(1104, 690, false, 0xFF000000);
    out.draw(*root);
    struct Px {
        int x, y;
        std::uint32_t rgb;
    };
    const Px known[] = {{5, 5, 0x2B1D3A},     {230, 180, 0xE94F7C}, {560, 160, 0xF7C548}, {443, 83, 0x2B1D3A},
                        {890, 170, 0x4FB0C6}, {765, 85, 0x2B1D3A},  {84, 424, 0xFF3366},  {92, 424, 0xFFFFFF},
                        {92, 432, 0xFF3366},  {700, 500, 0x2B1D3A}};
    for (auto& p : known)
        EXPECT_EQ(out.getPixel32(p.x, p.y) & 0xFFFFFF, p.rgb) << "at (" << p.x << ", " << p.y << ")";
}

// Runs the packing tool on a source written into a fresh folder.
struct Packer : ::testing::Test {
    // Named after the running test, so Packer tests running side by side don't share a folder.
    fs::path dir = fs::temp_directory_path() /
                   ("sv-artpack-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        std::error_code ec;
        // The error_code form doesn't throw when the folder can't be removed.
        fs::remove_all(dir, ec);
    }
    // Writes the source, runs the tool on it and returns the raw status of std::system: 0 for
    // success, otherwise a value to compare only with 0. The source stream is a temporary and
    // closes before the tool starts. The single quotes keep paths with spaces in one piece.
    int pack(const json& source, const std::string& out = "out.svart") {
        std::ofstream(dir / "src.json") << source.dump();
        std::string cmd = "'" + kArtDir + "/sv-artpack' '" + (dir / "src.json").string() + "' -o '" +
                          (dir / out).string() + "' 2> '" + (dir / "err.txt").string() + "'";
        return std::system(cmd.c_str());
    }
    // The shell empties err.txt at the start of each run, so this holds the messages of the latest
    // pack() only.
    std::string errors() {
        std::ifstream in(dir / "err.txt");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(Packer, EmbedsFilesAndGeneratedBitmaps) {
    std::ofstream(dir / "chime.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wavBytes().data()), std::streamsize(wavBytes().size()));
    json src = minimalPackage();
    // The file name is relative to the folder of src.json, not to the directory the test runs in.
    src["sounds"] = {{{"id", "chime"}, {"format", "wav"}, {"file", "chime.wav"}}};
    src["bitmaps"] = {{{"id", "tile"}, {"generate", {{"width", 4}, {"height", 2}, {"cell", 2}, {"colors", {"#102030", "#405060"}}}}}};
    ASSERT_EQ(pack(src), 0) << errors();
    std::string error;
    auto pkg = ArtPackage::fromFile((dir / "out.svart").string(), &error);
    ASSERT_TRUE(pkg) << error;
    ASSERT_TRUE(pkg->sound("chime"));
    // The sound must come through packing and reading byte for byte.
    EXPECT_EQ(pkg->sound("chime")->data, wavBytes());
    auto tile = pkg->bitmap("tile");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->width(), 4);
    EXPECT_EQ(tile->height(), 2);
    // Squares of 2: x 0-1 first colour, x 2-3 second.
    EXPECT_EQ(tile->getPixel32(1, 1), 0xFF102030u);
    EXPECT_EQ(tile->getPixel32(2, 0), 0xFF405060u);
}

TEST_F(Packer, RefusesWhatTheProgramWouldRefuseAndWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* reason;
    };
    const Case cases[] = {
        {"unknown symbol", [](json& j) { j["symbols"]["main"]["frames"][0]["children"][0]["symbol"] = "ghost"; },
         "places unknown symbol 'ghost'"},
        {"path leaving the folder", [](json& j) { j["bitmaps"] = {{{"id", "b"}, {"file", "../secret.png"}}}; },
         "leaves the source folder"},
        {"absolute path", [](json& j) { j["bitmaps"] = {{{"id", "b"}, {"file", "/etc/hostname"}}}; },
         "expected a relative path"},
        {"missing file", [](json& j) { j["bitmaps"] = {{{"id", "b"}, {"file", "nothere.png"}}}; }, "cannot open"},
        {"generated sound", [](json& j) { j["sounds"] = {{{"id", "s"}, {"format", "wav"}, {"generate", json::object()}}}; },
         "only bitmaps can be generated"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits its own copy of a valid package, so the edit is the only thing that can
        // be refused.
        json src = minimalPackage();
        c.edit(src);
        EXPECT_NE(pack(src), 0);
        EXPECT_NE(errors().find(c.reason), std::string::npos) << errors();
        // All cases share one folder and nothing clears it between them, so an output written by
        // an earlier case would be noticed as well.
        EXPECT_FALSE(fs::exists(dir / "out.svart"));
    }
}

} // namespace
