// The Loader display object: pictures and packages from a path, from bytes
// or through the fetcher, shown as its child; errors as events.
#include "tests/runtime/art/ArtFixtures.h"

#include "rt/art/ArtLoader.h"
#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "rt/core/Loop.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Stage.h"
#include "rt/render/Renderer.h"
#include "rt/render/StageRenderer.h"

#include <cairo.h>

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace rt;
using namespace arttest;

namespace {

struct LoaderTest : svtest::ManualLoopTest {
    std::shared_ptr<Loader> loader = std::make_shared<Loader>();
    std::vector<std::string> log;
    std::string errorText;

    void SetUp() override {
        auto& info = loader->contentLoaderInfo();
        info.addEventListener(IOEvents::PROGRESS, [this](Event&) {
            // Progress events in a row make one entry, so the expected phases don't depend on how
            // many chunks a load was read in.
            if (log.empty() || log.back() != "progress") log.push_back("progress");
        });
        info.addEventListener(Event::INIT, [this](Event&) { log.push_back("init"); });
        info.addEventListener(Event::COMPLETE, [this](Event&) { log.push_back("complete"); });
        info.addEventListener(IOEvents::IO_ERROR, [this](Event& e) {
            log.push_back("error");
            errorText = static_cast<ErrorEvent&>(e).text;
        });
    }

    // Green with one blue pixel in the last column of the last row. A decode that flips the
    // picture or swaps red and blue would not give blue at (2, 1).
    static std::vector<std::uint8_t> png3x2() {
        BitmapData b(3, 2, false, 0xFF00FF00);
        b.setPixel32(2, 1, 0xFF0000FF);
        return b.encodePNG();
    }
    using Phases = std::vector<std::string>;
};

TEST_F(LoaderTest, APictureFileBecomesABitmapChild) {
    auto path = (std::filesystem::temp_directory_path() / "sv-loader-test-3x2.png").string();
    auto png = png3x2();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    ASSERT_TRUE(loader->load(path));
    // load() only starts the work. Its events come with the turns of the loop, which drain() runs.
    EXPECT_TRUE(log.empty());
    loop.drain();
    // Removed after the loop has run, because the file is read during those turns.
    std::filesystem::remove(path);
    EXPECT_EQ(log, (Phases{"progress", "init", "complete"}));
    auto bmp = std::dynamic_pointer_cast<Bitmap>(loader->content());
    ASSERT_TRUE(bmp && bmp->bitmapData());
    EXPECT_EQ(loader->numChildren(), 1);
    EXPECT_EQ(loader->getChildAt(0), loader->content());
    EXPECT_EQ(bmp->bitmapData()->width(), 3);
    EXPECT_EQ(bmp->bitmapData()->getPixel32(2, 1), 0xFF0000FFu);
    EXPECT_EQ(loader->package(), nullptr);
}

TEST_F(LoaderTest, APictureDecodedOnTheWorkersIsDrawnWhereItLands) {
    auto path = (std::filesystem::temp_directory_path() / "sv-loader-test-drawn.png").string();
    auto png = png3x2();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    auto stage = std::make_shared<Stage>(64, 48);
    // At (20, 10) and scale 4 the 3 x 2 picture covers x 20 to 31 and y 10 to 17. Its blue pixel
    // (2, 1) becomes the square that starts at (28, 14), the point checked below.
    loader->setX(20);
    loader->setY(10);
    loader->setScaleX(4);
    loader->setScaleY(4);
    stage->addChild(loader);
    StageRenderer view;
    // Draws the stage while the loader is still empty, so the next update has only the arrival of
    // the picture to account for.
    view.update(*stage);
    ASSERT_TRUE(loader->load(path));
    loop.drain();
    std::filesystem::remove(path);
    ASSERT_EQ(log, (Phases{"progress", "init", "complete"}));
    const ChangeRegion& region = view.update(*stage);
    ASSERT_FALSE(region.empty());
    // The picture must cause a redraw of its own area, not of the whole stage.
    EXPECT_FALSE(region.full());
    EXPECT_EQ(view.frame()->getPixel32(20 + 2 * 4, 10 + 4), 0xFF0000FFu);
    // A second frame, drawn from scratch without any change tracking, to compare with the updated
    // one. A pixel that differs is one the partial update missed or painted wrongly.
    BitmapData full(64, 48, false, 0xFF000000u);
    cairo_t* cr = cairo_create(full.surface());
    Renderer().renderStage(cr, *stage);
    cairo_destroy(cr);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(view.frame()->getPixel32(x, y), full.getPixel32(x, y)) << x << "," << y;
    loader->unload();
    view.update(*stage);
    // Taking the picture away must also mark its area as changed; otherwise the old blue would
    // stay in the frame instead of the white stage.
    EXPECT_EQ(view.frame()->getPixel32(20 + 2 * 4, 10 + 4), 0xFFFFFFFFu);
}

TEST_F(LoaderTest, APackageBecomesItsRootMovieAndReplacesThePicture) {
    loader->loadBytes(png3x2(), "first.png");
    loop.drain();
    ASSERT_TRUE(std::dynamic_pointer_cast<Bitmap>(loader->content()));

    // Drops the phases of the picture, so the log below belongs to the package alone.
    log.clear();
    loader->loadBytes(bytesOf(minimalPackage()), "pkg.svart");
    loop.drain();
    EXPECT_EQ(log, (Phases{"progress", "init", "complete"}));
    auto clip = std::dynamic_pointer_cast<MovieClip>(loader->content());
    ASSERT_TRUE(clip);
    ASSERT_TRUE(loader->package());
    // The Loader holds one child at a time: new content takes the place of the old instead of
    // being added to it.
    EXPECT_EQ(loader->numChildren(), 1) << "the picture is gone";
    EXPECT_EQ(clip->parent(), loader.get());

    loader->unload();
    EXPECT_EQ(loader->numChildren(), 0);
    EXPECT_EQ(loader->content(), nullptr);
}

TEST_F(LoaderTest, HttpGoesThroughTheFetcher) {
    std::vector<std::string> asked;
    Loader::FetchDone pending;
    // Reports 10 of 100 bytes at once but keeps the done callback, so the test decides when the
    // fetch ends.
    Loader::setFetcher([&](const std::string& url, Loader::FetchProgress progress, Loader::FetchDone done) {
        asked.push_back(url);
        progress(10, 100);
        pending = std::move(done);
    });
    loader->load("https://res.example.test/art/pkg.svart");
    loop.drain();
    EXPECT_EQ(asked, (std::vector<std::string>{"https://res.example.test/art/pkg.svart"}));
    // However long the loop is drained, nothing follows the progress until the fetch is done.
    EXPECT_EQ(log, (Phases{"progress"}));
    ASSERT_TRUE(pending);
    // The result holds success, the bytes and the error text, in that order.
    pending({true, bytesOf(minimalPackage()), ""});
    // Read on the loop's workers: the result comes on a later turn.
    EXPECT_EQ(log, (Phases{"progress"}));
    loop.drain();
    EXPECT_EQ(log, (Phases{"progress", "init", "complete"}));
    EXPECT_TRUE(std::dynamic_pointer_cast<MovieClip>(loader->content()));
}

TEST_F(LoaderTest, ALateFetchForADestroyedLoaderIsDropped) {
    Loader::FetchDone pending;
    // Only stores the callback, so no connection is made to the address below.
    Loader::setFetcher([&](const std::string&, Loader::FetchProgress, Loader::FetchDone done) { pending = std::move(done); });
    loader->load("http://127.0.0.1:1/pic.png");
    loop.drain();
    ASSERT_TRUE(pending);
    // The callback is now the only thing left of the load. It must not keep the loader alive or
    // rely on it being there; the log belongs to the fixture and can still be read.
    loader.reset();
    pending({true, png3x2(), ""}); // must not touch the gone loader
    EXPECT_TRUE(log.empty());
}

TEST_F(LoaderTest, FailuresAreErrorEvents) {
    struct Case {
        const char* what;
        std::function<void(Loader&)> start;
        const char* reason;
    };
    const Case cases[] = {
        {"missing file", [](Loader& l) { l.load("/nonexistent/sv/pic.png"); }, "cannot open '/nonexistent/sv/pic.png'"},
        {"no fetcher", [](Loader& l) { l.load("https://res.example.test/a.png"); }, "no fetcher"},
        {"fetch failed",
         [](Loader& l) {
             // This fetcher answers before it returns, and the error is still heard only once the
             // loop turns.
             Loader::setFetcher([](const std::string&, Loader::FetchProgress, Loader::FetchDone done) {
                 done({false, {}, "HTTP 404"});
             });
             l.load("https://res.example.test/a.png");
         },
         "HTTP 404"},
        {"other scheme", [](Loader& l) { l.load("ftp://res.example.test/a.png"); }, "unsupported address"},
        {"bad picture bytes",
         [](Loader& l) { l.loadBytes(pngHeader(4, 4), "cut.png"); }, "bad picture"},
        {"bad package", [](Loader& l) { l.loadBytes(bytesOf(std::string("{\"format\":\"svart\"}")), "x.svart"); },
         "bad art package"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        errorText.clear();
        // Clears the fetcher left by the case before or by another test. Without this the "no
        // fetcher" case would find one.
        Loader::setFetcher(nullptr);
        c.start(*loader);
        // Failures that could be known at once, such as a missing fetcher, are also reported on a
        // later turn and never inside the call.
        EXPECT_TRUE(log.empty());
        loop.drain();
        ASSERT_FALSE(log.empty());
        // Only the last entry is compared, because progress may come before the error.
        EXPECT_EQ(log.back(), "error");
        EXPECT_EQ(std::count(log.begin(), log.end(), "complete"), 0);
        EXPECT_NE(errorText.find(c.reason), std::string::npos) << errorText;
        // The cases share one loader and none of them succeeds, so it must still be empty after
        // each.
        EXPECT_EQ(loader->content(), nullptr);
    }
}

TEST_F(LoaderTest, AFileOfSeveralChunksGrowsItsProgressAndShowsItsPackage) {
    json j = minimalPackage();
    // Two texts of CHUNK_BYTES - 1000 and one of 4000 make two chunks and 2000 bytes, and the rest
    // of the package adds a little more. The file therefore takes three reads, the last one short.
    std::string text(ArtLoader::CHUNK_BYTES - 1000, 'a');
    j["symbols"]["t1"] = {{"type", "text"}, {"text", text}};
    j["symbols"]["t2"] = {{"type", "text"}, {"text", text}};
    j["symbols"]["t3"] = {{"type", "text"}, {"text", std::string(4000, 'c')}};
    auto bytes = bytesOf(j);
    auto path = (std::filesystem::temp_directory_path() / "sv-loader-test-chunks.svart").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<double> loaded;
    // Listens beside the fixture's own listener, which folds repeats together, so that every
    // single step is kept here.
    loader->contentLoaderInfo().addEventListener(IOEvents::PROGRESS, [&](Event& e) {
        auto& p = static_cast<ProgressEvent&>(e);
        EXPECT_EQ(p.bytesTotal, double(bytes.size()));
        loaded.push_back(p.bytesLoaded);
    });
    ASSERT_TRUE(loader->load("file://" + path));
    loop.drain();
    std::filesystem::remove(path);
    EXPECT_EQ(log, (Phases{"progress", "init", "complete"})) << errorText;
    double chunk = double(ArtLoader::CHUNK_BYTES);
    // It starts at 0, before anything is read, and ends at the true size of the file, not at a
    // third full chunk.
    EXPECT_EQ(loaded, (std::vector<double>{0, chunk, 2 * chunk, double(bytes.size())}));
    ASSERT_TRUE(loader->package());
    EXPECT_EQ(loader->package()->name(), "file://" + path);
    EXPECT_TRUE(std::dynamic_pointer_cast<MovieClip>(loader->content()));
}

} // namespace
