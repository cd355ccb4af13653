// Decoding off the loop and the memory it may take: the decoded pixels of a
// package and of all live art are capped, counted from the image headers
// before decoding and freed with the last use of the pixels; loaders decode
// on the loop's workers and one destroyed mid-decode gets nothing.
#include "tests/runtime/art/ArtFixtures.h"

#include "rt/art/ArtLoader.h"
#include "rt/art/ArtMemory.h"
#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "rt/core/Loop.h"
#include "rt/core/WorkerPool.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <unistd.h>

using namespace rt;
using namespace arttest;

namespace {

// Builds packages and pictures in memory and checks how their decoded pixels are counted, capped
// and released, and on which thread the loaders decode and report. The images made here go into a
// minimal package as base64, and from there to ArtPackage::parse, an ArtLoader or a Loader.
// ArtPixels measures the live pixel count against the count at the start of each test, and
// OnWorkers adds a loop on a real clock whose pool has threads. The loader tests add their
// listeners first, then start the loads and turn the loop, since results are heard only while it
// runs.
std::vector<std::uint8_t> png(int w, int h, bool noise = false) {
    BitmapData b(w, h, false, 0xFF3366AA);
    if (noise) {
        // The fixed seed gives the same picture on every run. Random colours hardly compress, so
        // the PNG stays large and takes longer to decode than a plain one.
        std::mt19937 rng(7);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.setPixel32(x, y, 0xFF000000u | (rng() & 0xFFFFFF));
    }
    return b.encodePNG();
}

// Image i gets the id "b" plus i, used both for the bitmap and for a symbol that shows it. So "b0"
// works with bitmap() as well as with instantiateAs<Bitmap>().
json packageWithBitmaps(const std::vector<std::vector<std::uint8_t>>& images) {
    json j = minimalPackage();
    j["bitmaps"] = json::array();
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::string id = "b" + std::to_string(i);
        j["bitmaps"].push_back({{"id", id}, {"data", b64(images[i])}});
        j["symbols"][id] = {{"type", "bitmap"}, {"bitmap", id}};
    }
    return j;
}

struct ArtPixels : ::testing::Test {
    ArtMemory& memory = ArtMemory::instance();
    // Read when the fixture is built, before the test body makes any art. The tests compare
    // differences, so pixels already alive in the process don't disturb them. It must stay below
    // memory, which it reads.
    std::int64_t base = memory.livePixels();
    std::int64_t added() const { return memory.livePixels() - base; }
};

TEST_F(ArtPixels, APackagesImagesAreCappedTogetherFromTheirHeaders) {
    // Only the headers are there: the sizes are checked before any decoding.
    struct Case {
        std::uint32_t w, h;
        const char* reason;
    };
    // Each case puts two such images in one package. 4096 x 2049 is 8392704 pixels, twice that is
    // 16785408 and over the cap; 4096 x 2048 is 8388608, twice that is exactly 16777216 and still
    // allowed. Neither image is over the cap alone, so only the sum can cause the refusal.
    const Case cases[] = {
        {4096, 2049, "bitmaps: images too large: 16785408 decoded pixels, at most 16777216 in a package"},
        // Exactly at the cap: on to decoding, which finds the bytes cut short.
        {4096, 2048, "bitmaps.b0: bad image bytes"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::string error;
        auto pkg = ArtPackage::parse(bytesOf(packageWithBitmaps({pngHeader(c.w, c.h), pngHeader(c.w, c.h)})), "big",
                                     &error);
        EXPECT_EQ(pkg, nullptr);
        // rfind with position 0 matches only at the start, so the error may go on after the
        // expected reason.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        EXPECT_EQ(added(), 0) << "a refused package holds nothing";
    }
}

TEST_F(ArtPixels, LiveArtIsCappedAndCountedUntilTheLastUseOfItsPixels) {
    auto bytes = bytesOf(packageWithBitmaps({png(32, 32)})); // 1024 pixels
    // Room for one package of 1024 pixels but not for two (2048), nor for the package and the 600
    // pixel picture below (1624). The picture alone fits.
    memory.setLimit(base + 1500);
    std::string error;
    auto first = ArtPackage::parse(bytes, "first", &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(added(), 1024);

    EXPECT_EQ(ArtPackage::parse(bytes, "second", &error), nullptr);
    EXPECT_EQ(error, "bitmaps: not enough memory for art: 1024 more decoded pixels with " +
                         std::to_string(base + 1024) + " already in use, at most " + std::to_string(base + 1500));

    // A picture for a Loader counts against the same total.
    auto clock = std::make_shared<ManualClock>();
    Loop loop(clock);
    auto loader = std::make_shared<Loader>();
    std::string loadError;
    loader->contentLoaderInfo().addEventListener(
        IOEvents::IO_ERROR, [&](Event& e) { loadError = static_cast<ErrorEvent&>(e).text; });
    loader->loadBytes(png(20, 30), "pic.png");
    loop.drain();
    EXPECT_NE(loadError.find("bad picture: not enough memory for art: 600 more decoded pixels"), std::string::npos)
        << loadError;

    // An instance keeps the pixels counted after its package is gone.
    auto shown = first->instantiateAs<Bitmap>("b0");
    ASSERT_TRUE(shown);
    // With the package gone, only the instance holds the pixels. The count must stay at 1024 here
    // and fall to 0 when the instance goes too.
    first.reset();
    EXPECT_EQ(added(), 1024);
    shown.reset();
    EXPECT_EQ(added(), 0);

    // The same load that failed above now succeeds, because the 1024 pixels were given back: 600
    // is within 1500.
    loadError.clear();
    loader->loadBytes(png(20, 30), "pic.png");
    loop.drain();
    EXPECT_EQ(loadError, "");
    ASSERT_TRUE(std::dynamic_pointer_cast<Bitmap>(loader->content()));
    EXPECT_EQ(added(), 600);
    loader->unload();
    EXPECT_EQ(added(), 0);
    // The parsed package is a temporary that ends with this statement, so its 1024 pixels are
    // already released when the next line reads the count.
    EXPECT_TRUE(ArtPackage::parse(bytes, "second", &error)) << error;
    EXPECT_EQ(added(), 0);
}

// Loaders on a real clock: the loop's pool has threads.
struct OnWorkers : ArtPixels {
    Loop loop{std::make_shared<RealClock>()};
    // The fixture is built on the thread that later runs the loop, so this is the id the listeners
    // must see.
    std::thread::id loopThread = std::this_thread::get_id();
};

TEST_F(OnWorkers, PackagesAndPicturesAreDecodedOffTheLoopAndDeliveredOnIt) {
    ASSERT_FALSE(loop.workers().runsInline());
    auto pkgBytes = bytesOf(packageWithBitmaps({png(300, 200, true), png(64, 64)}));
    std::vector<std::unique_ptr<ArtLoader>> arts;
    std::vector<std::shared_ptr<Loader>> pictures;
    int complete = 0;
    bool onLoop = true;
    auto heard = [&](Event&) {
        ++complete;
        // Once false it stays false, so a single event on another thread is enough to fail the
        // test.
        onLoop = onLoop && std::this_thread::get_id() == loopThread;
    };
    for (int i = 0; i < 3; ++i) {
        arts.push_back(std::make_unique<ArtLoader>());
        arts.back()->addEventListener(Event::COMPLETE, heard);
        arts.back()->loadBytes(pkgBytes, "pkg" + std::to_string(i));
        pictures.push_back(std::make_shared<Loader>());
        pictures.back()->contentLoaderInfo().addEventListener(Event::COMPLETE, heard);
        pictures.back()->loadBytes(png(120, 80, true), "pic" + std::to_string(i));
    }
    // Three packages and three pictures, each with one COMPLETE.
    EXPECT_TRUE(loop.runUntil([&] { return complete == 6; }, 20000));
    EXPECT_TRUE(onLoop);
    for (auto& a : arts) {
        ASSERT_TRUE(a->package());
        auto bmp = a->package()->bitmap("b0");
        ASSERT_TRUE(bmp);
        EXPECT_EQ(bmp->width(), 300);
    }
    for (auto& p : pictures) ASSERT_TRUE(std::dynamic_pointer_cast<Bitmap>(p->content()));
    // Nothing is shared between loaders, even for the same bytes: 3 x (60000 + 4096) for the
    // packages and 3 x 9600 for the pictures, 221088 in all. The loaders are still in their
    // vectors, so everything they decoded is still alive.
    EXPECT_EQ(added(), 3 * (300 * 200 + 64 * 64) + 3 * 120 * 80);
}

TEST_F(OnWorkers, ALoaderDestroyedMidDecodeGetsNothingAndLeavesNothingAlive) {
    // Big enough that the decode is still running when the loader goes.
    auto picture = png(1024, 1024, true);
    auto pkgBytes = bytesOf(packageWithBitmaps({picture}));
    std::vector<std::string> log;
    // Makes a listener that logs a fixed word. The word is captured by value because the parameter
    // is gone by the time the event comes; the log is captured by reference and outlives both
    // loaders.
    auto note = [&](const char* what) { return [&log, what](Event&) { log.push_back(what); }; };

    auto art = std::make_unique<ArtLoader>();
    art->addEventListener(Event::INIT, note("art init"));
    art->addEventListener(IOEvents::IO_ERROR, note("art error"));
    auto loader = std::make_shared<Loader>();
    loader->contentLoaderInfo().addEventListener(Event::INIT, note("picture init"));
    loader->contentLoaderInfo().addEventListener(IOEvents::IO_ERROR, note("picture error"));
    art->loadBytes(pkgBytes, "pkg");
    loader->loadBytes(picture, "pic.png");
    // The bytes go to the workers on the first turn.
    ASSERT_TRUE(loop.runUntil([&] { return loop.workers().pending() == 2; }, 5000));
    // Gives the worker threads a moment to get into the decoding.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    art.reset();
    loader.reset();
    ASSERT_TRUE(loop.workers().waitUntilIdle(20000));
    // The condition is never true, so the loop turns for the whole time given. A result left
    // behind by the workers gets its chance to be delivered; without these turns the log would be
    // empty whatever the loaders did.
    loop.runUntil([] { return false; }, 50);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(loop.workers().pending(), 0u);
    EXPECT_EQ(added(), 0) << "a dropped result frees its pixels";
}

TEST_F(OnWorkers, FilesAreReadOffTheLoopInChunksAndDeliveredOnIt) {
    // A package of two and a bit chunks, with a picture inside, by both loaders.
    json j = packageWithBitmaps({png(64, 48, true)});
    // The two texts together are 2000 bytes short of two chunks. The noisy picture has 9216 bytes
    // of colour that hardly shrink, and base64 makes them longer, so the file runs into a third
    // chunk.
    std::string text(ArtLoader::CHUNK_BYTES - 1000, 'a');
    j["symbols"]["t1"] = {{"type", "text"}, {"text", text}};
    j["symbols"]["t2"] = {{"type", "text"}, {"text", text}};
    auto bytes = bytesOf(j);
    // The process id keeps test processes that run at the same time from writing to the same file.
    auto path = (std::filesystem::temp_directory_path() /
                 ("sv-decoding-chunks-" + std::to_string(::getpid()) + ".svart")).string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a loader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    int complete = 0, progress = 0;
    bool onLoop = true;
    auto heard = [&](Event& e) {
        (e.type() == Event::COMPLETE ? complete : progress) += 1;
        onLoop = onLoop && std::this_thread::get_id() == loopThread;
    };
    ArtLoader art;
    art.addEventListener(Event::COMPLETE, heard);
    art.addEventListener(IOEvents::PROGRESS, heard);
    auto loader = std::make_shared<Loader>();
    loader->contentLoaderInfo().addEventListener(Event::COMPLETE, heard);
    loader->contentLoaderInfo().addEventListener(IOEvents::PROGRESS, heard);
    ASSERT_TRUE(art.load(path));
    ASSERT_TRUE(loader->load(path));
    EXPECT_TRUE(loop.runUntil([&] { return complete == 2; }, 20000)) << art.error() << loader->error();
    // Only now may the file go: it is read while the loop runs, not inside load().
    std::filesystem::remove(path);
    EXPECT_TRUE(onLoop);
    EXPECT_EQ(progress, 2 * 4) << "0, two chunks and the whole, for each";
    ASSERT_TRUE(art.package() && loader->package());
    EXPECT_EQ(art.package()->bitmap("b0")->width(), 64);
    EXPECT_EQ(added(), 2 * 64 * 48);
}

} // namespace
