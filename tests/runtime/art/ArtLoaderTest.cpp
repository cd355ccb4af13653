// The loader: asynchronous on the loop, events in order, errors as events,
// fonts registered, and late callbacks of a dropped loader ignored.
#include "tests/runtime/art/ArtFixtures.h"

#include "rt/art/ArtLoader.h"
#include "rt/art/ArtPackage.h"
#include "rt/core/Loop.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/render/FontRegistry.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace rt;
using namespace arttest;

namespace {

// Collects what a loader dispatches, in order of arrival. The tests start a load, check that
// nothing has been logged yet, then drain the loop from the base class and compare the log. All
// loaders watched in one test write to the same log, so a test clears it between loads.
struct Loading : svtest::ManualLoopTest {
    std::vector<std::string> log;
    std::vector<ProgressEvent> progress;
    std::string errorText;
    std::filesystem::path tmp;

    void SetUp() override {
        // The test name is part of the path so that tests running side by side do not share, or
        // delete, each other's files.
        tmp = std::filesystem::temp_directory_path() /
              ("sv-art-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(tmp);
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed cleanup cannot fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
    }

    void watch(ArtLoader& l) {
        l.addEventListener(IOEvents::PROGRESS, [this](Event& e) {
            log.push_back("progress");
            // The event is copied, since the reference is only good during the dispatch.
            if (auto* p = dynamic_cast<ProgressEvent*>(&e)) progress.push_back(*p);
        });
        l.addEventListener(Event::INIT, [this](Event&) { log.push_back("init"); });
        l.addEventListener(Event::COMPLETE, [this](Event&) { log.push_back("complete"); });
        l.addEventListener(IOEvents::IO_ERROR, [this](Event& e) {
            log.push_back("error");
            if (auto* err = dynamic_cast<ErrorEvent*>(&e)) errorText = err->text;
        });
    }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        auto p = (tmp / name).string();
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before a loader opens it.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    // The log with repeated progress events folded into one.
    std::vector<std::string> phases() const {
        // Only neighbours are folded, so a progress event arriving after init would still show up
        // as a separate entry.
        std::vector<std::string> out;
        for (auto& s : log)
            if (out.empty() || out.back() != s) out.push_back(s);
        return out;
    }
};

json threeFrames() {
    json j = minimalPackage();
    // The first entry places the box under a name, and the second spans two frames, which gives 1
    // + 2 = 3 frames in total.
    j["symbols"]["main"]["frames"] = {{{"children", {{{"symbol", "box"}, {"name", "box"}}}}}, {{"span", 2}}};
    return j;
}

// A load only schedules work and returns; listeners run later from the loop. This lets a caller
// add listeners after starting, and no caller is re-entered from its own call.
TEST_F(Loading, FromBytesNothingHappensInsideLoadThenProgressInitComplete) {
    ArtLoader l;
    watch(l);
    ASSERT_TRUE(l.loadBytes(bytesOf(threeFrames()), "three.svart"));
    EXPECT_TRUE(log.empty()) << "no event inside load()";
    EXPECT_TRUE(l.loading());
    loop.drain();
    EXPECT_EQ(phases(), (std::vector<std::string>{"progress", "init", "complete"}));
    EXPECT_FALSE(l.loading());
    ASSERT_TRUE(l.content());
    ASSERT_TRUE(l.package());
    EXPECT_EQ(l.package()->name(), "three.svart");
    EXPECT_EQ(l.content()->totalFrames(), 3);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().bytesLoaded, progress.back().bytesTotal);
    // Building the package again gives the same byte count, because the JSON text comes out the
    // same each time.
    EXPECT_EQ(progress.back().bytesTotal, double(bytesOf(threeFrames()).size()));
}

TEST_F(Loading, FromAFileInChunksWithGrowingProgress) {
    // Long strings make the file span three chunks.
    json j = threeFrames();
    // Two texts of one chunk less 1000 bytes and one of 4000 add up to two chunks plus 2000 bytes,
    // before the rest of the JSON is counted.
    std::string text(ArtLoader::CHUNK_BYTES - 1000, 'a');
    j["symbols"]["t1"] = {{"type", "text"}, {"text", text}};
    j["symbols"]["t2"] = {{"type", "text"}, {"text", text}};
    j["symbols"]["t3"] = {{"type", "text"}, {"text", std::string(4000, 'c')}};
    auto bytes = bytesOf(j);
    // These two bounds guarantee three chunks, on which the expected number of progress events
    // below depends.
    ASSERT_GT(bytes.size(), 2 * ArtLoader::CHUNK_BYTES);
    ASSERT_LT(bytes.size(), 3 * ArtLoader::CHUNK_BYTES);
    auto path = write("big.svart", bytes);

    ArtLoader l;
    watch(l);
    ASSERT_TRUE(l.load(path));
    EXPECT_TRUE(log.empty());
    loop.drain();
    EXPECT_EQ(phases(), (std::vector<std::string>{"progress", "init", "complete"}));
    // 0, then one event per chunk.
    ASSERT_EQ(progress.size(), 4u);
    double total = double(bytes.size());
    double chunk = double(ArtLoader::CHUNK_BYTES);
    std::vector<double> loaded;
    for (auto& p : progress) {
        EXPECT_EQ(p.bytesTotal, total);
        loaded.push_back(p.bytesLoaded);
    }
    // The last chunk is only partly filled, so the final value is the file size and not three
    // chunks.
    EXPECT_EQ(loaded, (std::vector<double>{0, chunk, 2 * chunk, total}));
    // A file load names the package by its path, while loadBytes uses the name it was given.
    EXPECT_EQ(l.package()->name(), path);
}

// Init comes when the clip exists but has not moved on, so a listener can hold it on its first
// frame.
TEST_F(Loading, StoppingTheClipInInitKeepsItOnFrameOne) {
    ArtLoader l;
    watch(l);
    int frameAtInit = 0;
    l.addEventListener(Event::INIT, [&](Event&) {
        // A failed assertion here leaves only the listener, not the test. frameAtInit would then
        // stay 0, which the check after the drain reports.
        ASSERT_TRUE(l.content());
        frameAtInit = l.content()->currentFrame();
        l.content()->stop();
    });
    l.loadBytes(bytesOf(threeFrames()), "three.svart");
    loop.drain();
    ASSERT_TRUE(l.content());
    EXPECT_EQ(frameAtInit, 1);
    // Five steps are not a multiple of the three frames: a clip that still looped would end on
    // frame 3, so it could not pass by coming back to frame 1.
    for (int i = 0; i < 5; ++i) l.content()->advanceFrame();
    EXPECT_EQ(l.content()->currentFrame(), 1);
    EXPECT_FALSE(l.content()->isPlaying());
    ASSERT_TRUE(l.content()->getChildByName("box"));

    // Left alone, a loaded clip plays.
    ArtLoader other;
    other.loadBytes(bytesOf(threeFrames()), "three.svart");
    loop.drain();
    ASSERT_TRUE(other.content());
    other.content()->advanceFrame();
    EXPECT_EQ(other.content()->currentFrame(), 2);
}

// A failed load ends in an error event and reaches neither init nor complete. Progress may come
// first, since a file can be read in full before its content is refused; for this reason only the
// last entry is compared with "error".
TEST_F(Loading, ErrorsArriveAsEventsWithTheReason) {
    struct Case {
        const char* what;
        // The fixture is passed in so that a case can use the temporary directory, which does not
        // exist until SetUp has run.
        std::function<void(Loading&, ArtLoader&)> start;
        const char* reason;
    };
    const Case cases[] = {
        {"missing file", [](Loading& t, ArtLoader& l) { l.load((t.tmp / "absent.svart").string()); },
         "cannot open"},
        {"a directory", [](Loading& t, ArtLoader& l) { l.load(t.tmp.string()); }, "is not a file"},
        {"bad package bytes", [](Loading&, ArtLoader& l) { l.loadBytes(bytesOf(std::string("{]")), "junk"); },
         "art package 'junk': not valid JSON"},
        {"unknown symbol in a file",
         [](Loading& t, ArtLoader& l) {
             // This package is valid JSON and fails only when its symbol references are checked.
             json j = minimalPackage();
             j["symbols"]["main"]["frames"][0]["children"].push_back({{"symbol", "ghost"}});
             l.load(t.write("ghost.svart", bytesOf(j)));
         },
         "places unknown symbol 'ghost'"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        errorText.clear();
        ArtLoader l;
        watch(l);
        c.start(*this, l);
        // Even a missing file is not reported during the call.
        EXPECT_TRUE(log.empty());
        loop.drain();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "error");
        EXPECT_EQ(std::count(log.begin(), log.end(), "init"), 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "complete"), 0);
        EXPECT_NE(errorText.find(c.reason), std::string::npos) << errorText;
        // The reason stays readable on the loader after the event, with the same text.
        EXPECT_EQ(l.error(), errorText);
        EXPECT_EQ(l.content(), nullptr);
        EXPECT_FALSE(l.loading());
    }
}

// Covers three ways to abandon a load: destroying the loader before the loop runs, destroying it
// from its own listener, and starting another load on it.
TEST_F(Loading, ADroppedLoaderHearsNothingAndARestartDropsTheFirstLoad) {
    auto l = std::make_unique<ArtLoader>();
    watch(*l);
    l->loadBytes(bytesOf(threeFrames()), "three.svart");
    // The work is already queued at this point, so its callback has to notice that the loader is
    // gone.
    l.reset();
    loop.drain();
    EXPECT_TRUE(log.empty());

    // Dropped from inside its own progress listener, mid-file.
    json j = threeFrames();
    // The text falls 10 bytes short of a chunk and the JSON around it is longer than that, so a
    // second chunk is still to come when the first progress event fires.
    j["symbols"]["t"] = {{"type", "text"}, {"text", std::string(ArtLoader::CHUNK_BYTES - 10, 'b')}};
    auto path = write("two-chunks.svart", bytesOf(j));
    l = std::make_unique<ArtLoader>();
    watch(*l);
    // The listener from watch was added earlier and logs its entry first; then this one destroys
    // the loader in the middle of its own dispatch. After that the loader must touch none of its
    // members and read no further chunk.
    l->addEventListener(IOEvents::PROGRESS, [&](Event&) { l.reset(); });
    l->load(path);
    loop.drain();
    EXPECT_EQ(log, (std::vector<std::string>{"progress"}));

    log.clear();
    ArtLoader again;
    watch(again);
    // On its own this load would end in an error. The log without one shows that the second call
    // replaced it before it could report.
    again.loadBytes(bytesOf(std::string("not a package")), "first");
    again.loadBytes(bytesOf(threeFrames()), "second");
    loop.drain();
    EXPECT_EQ(phases(), (std::vector<std::string>{"progress", "init", "complete"}));
    EXPECT_EQ(again.package()->name(), "second");
}

TEST_F(Loading, FontsAreRegisteredWhenThePackageLoads) {
    json j = threeFrames();
    // This font names an installed family and brings no data of its own.
    j["fonts"] = {{{"name", "art_test_heading"}, {"family", "DejaVu Serif"}, {"bold", true}}};
    ArtLoader l;
    watch(l);
    l.loadBytes(bytesOf(j), "fonts.svart");
    loop.drain();
    ASSERT_EQ(phases(), (std::vector<std::string>{"progress", "init", "complete"}));
    // The registry is a single instance for the whole process and keeps names from earlier tests,
    // so each font test uses a name of its own.
    auto names = FontRegistry::instance().registeredFonts();
    EXPECT_NE(std::find(names.begin(), names.end(), "art_test_heading"), names.end());
    ASSERT_EQ(l.package()->fonts().size(), 1u);
    EXPECT_EQ(l.package()->fonts()[0].family, "DejaVu Serif");
    EXPECT_TRUE(l.package()->fonts()[0].bold);
}

TEST_F(Loading, EmbeddedFontBytesAreRegisteredOrTheLoadFails) {
    // A real face from the system, embedded under an art name.
    std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(ttf, std::ios::binary);
    if (!in) GTEST_SKIP() << "no DejaVu Sans on this machine";
    // The extra parentheses around the first argument keep the line from being read as a function
    // declaration.
    std::vector<std::uint8_t> face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json j = threeFrames();
    j["fonts"] = {{{"name", "art_test_embedded"}, {"data", b64(face)}}};
    ArtLoader l;
    watch(l);
    l.loadBytes(bytesOf(j), "embedded.svart");
    loop.drain();
    ASSERT_EQ(phases(), (std::vector<std::string>{"progress", "init", "complete"})) << errorText;
    auto names = FontRegistry::instance().registeredFonts();
    EXPECT_NE(std::find(names.begin(), names.end(), "art_test_embedded"), names.end());

    // The right signature but nothing FreeType can read.
    std::vector<std::uint8_t> broken = {0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0xde, 0xad};
    // Only the font entry changes, so the failure can come from nothing else in the package.
    j["fonts"] = {{{"name", "art_test_broken"}, {"data", b64(broken)}}};
    log.clear();
    ArtLoader bad;
    watch(bad);
    bad.loadBytes(bytesOf(j), "broken-font.svart");
    loop.drain();
    // The font is registered before init is dispatched, so a face that cannot be read stops the
    // load and no listener sees a clip whose font is missing.
    EXPECT_EQ(phases(), (std::vector<std::string>{"progress", "error"}));
    EXPECT_NE(errorText.find("font 'art_test_broken'"), std::string::npos) << errorText;
}

TEST_F(Loading, APictureIsNoPackage) {
    // Pictures are shown by rt::Loader; here their bytes are a package that does not read.
    BitmapData picture(4, 3, false, 0xFF336699);
    ArtLoader l;
    watch(l);
    l.loadBytes(picture.encodePNG(), "pic.png");
    loop.drain();
    EXPECT_EQ(phases(), (std::vector<std::string>{"progress", "error"}));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the package name.
    EXPECT_EQ(errorText.rfind("art package 'pic.png': ", 0), 0u) << errorText;
    EXPECT_EQ(l.content(), nullptr);
    // A failed load leaves neither a clip nor a package behind.
    EXPECT_EQ(l.package(), nullptr);
}

} // namespace
