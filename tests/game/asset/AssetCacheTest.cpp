// The art cache against a loopback server and a scratch art folder: one
// load per address, requesters served in order with their own instances,
// cached answers inside the call, five slots, re-entrant requests, failing
// call-backs and failed loads, and the places art may come from.
#include "tests/game/common/ArtFolder.h"
#include "tests/game/common/GameFixture.h"

#include "game/asset/AssetLoader.h"
#include "game/asset/AssetManager.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "game/main/Constants.h"
#include "game/main/Services.h"
#include "game/ui/ImageLoader.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using game::AssetManager;
using game::AssetRequester;

// Each test starts with the game's services pointed at a scratch art folder and the loopback
// server, and reads the outcome from two lists. `log` grows on success and on failure, `got` only
// on success, so their indexes match only while no load has failed.
class AssetCacheTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        game::Services::getInstance().artFolder = art.path();
        game::Constants::createMainConstants();
        // Set after createMainConstants, so the tests run with true whatever that call leaves in
        // the flag.
        game::Constants::DEV_VERBOSE_OUTPUT = true;
        res = "http://127.0.0.1:" + std::to_string(server.port()) + "/stylvane/swf/decor/";
    }
    // Serves a package under the resource host's decor folder.
    std::string serve(const std::string& name, int delayMs = 0, const std::string& colour = "#3366CC") {
        // The server is told only the path, while the caller gets the full address with host and
        // port. Both must name the same file, or the request would miss this reply.
        server.reply("/stylvane/swf/decor/" + name + ".svart",
                     {200, gametest::packageText(name, colour), "application/octet-stream", delayMs});
        return res + name + ".svart";
    }
    std::size_t hits(const std::string& name) const { return countOf(name + ".svart"); }

    // A requester that writes what it got into `log`.
    std::shared_ptr<AssetRequester> recorder(const std::string& who, bool withFailure = true) {
        // `who` is copied because the call-back runs after recorder has returned. `this` is a
        // plain pointer, so the requester must not be called once the fixture is gone.
        auto loaded = [this, who](const std::shared_ptr<rt::DisplayObject>& a, const std::string&) {
            log.push_back(who);
            got.push_back(a);
        };
        // A requester made this way leaves nothing in `log` when its load fails.
        if (!withFailure) return AssetRequester::make(loaded);
        return AssetRequester::make(loaded, [this, who](const std::string&) { log.push_back(who + " failed"); });
    }

    gametest::ArtFolder art;
    std::string res;
    std::vector<std::string> log;
    // Holding the instances keeps them alive side by side, so comparing their pointers can't be
    // fooled by a reused address.
    std::vector<std::shared_ptr<rt::DisplayObject>> got;
};

TEST_F(AssetCacheTest, LoadsAnAddressOnceAndServesEachRequesterItsOwnInstanceInOrder) {
    auto url = serve("sofa");
    auto& cache = AssetManager::getInstance();
    cache.getAssetFor(url, recorder("A"));
    cache.getAssetFor(url, recorder("B"));
    // Both requests were made before the loop ran, so a count of 1 shows that B joined the load
    // already under way.
    EXPECT_EQ(cache.loader().running(), 1);
    ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], got[1]);
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::MovieClip>(got[0]));
    // A cached address answers before getAssetFor returns.
    cache.getAssetFor(url, recorder("C"));
    EXPECT_EQ(log.back(), "C");
    // Three requesters have been served by now, from a single fetch.
    EXPECT_EQ(hits("sofa"), 1u);
    // The same file under another address is another entry and another load.
    cache.getAssetFor(url + "?v=2", recorder("D"));
    ASSERT_TRUE(waitFor([&] { return log.size() == 4; }));
    // One entry is the plain address and the other the address with its query, so the query is
    // part of the cache key.
    EXPECT_EQ(cache.cachedCount(), 2u);
}

TEST_F(AssetCacheTest, TheSixthRequestWaitsForTheFirstFreedSlot) {
    std::vector<std::string> urls;
    // p0 answers without delay and p1 to p4 after 800 ms, so p0's slot is the first to come free.
    // p5 is slow too, which keeps it in that slot long enough to be seen there.
    urls.push_back(serve("p0", 0));
    for (int i = 1; i < 5; ++i) urls.push_back(serve("p" + std::to_string(i), 800));
    urls.push_back(serve("p5", 800));
    urls.push_back(serve("p6", 0));
    auto& cache = AssetManager::getInstance();
    for (std::size_t i = 0; i < urls.size(); ++i) cache.getAssetFor(urls[i], recorder("r" + std::to_string(i)));
    auto& q = cache.loader();
    // Seven requests meet five slots: p0 to p4 run, p5 and p6 wait.
    EXPECT_EQ(q.running(), 5);
    EXPECT_EQ(q.queued(), 2u);
    // Slots fill in request order. The later check depends on this, as it finds p0's old slot by
    // its index, 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(q.slotUrl(i), urls[std::size_t(i)]);
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    EXPECT_EQ(log.front(), "r0");
    // The freed slot 0 took the head of the queue, before any later request.
    EXPECT_EQ(q.slotUrl(0), urls[5]);
    // Only p6 is left waiting, because p1 to p4 still hold their slots.
    EXPECT_EQ(q.queued(), 1u);
    ASSERT_TRUE(waitFor([&] { return log.size() == urls.size(); }));
    EXPECT_EQ(q.running(), 0);
}

TEST_F(AssetCacheTest, ARequestFromInsideACallBackIsServed) {
    auto sofa = serve("sofa");
    auto lamp = serve("lamp");
    auto& cache = AssetManager::getInstance();
    // The lambda captures by reference, so `cache`, `sofa` and `lamp` must outlive the load. The
    // wait below keeps them in scope until the four answers are in.
    cache.getAssetFor(sofa, AssetRequester::make([&](const std::shared_ptr<rt::DisplayObject>&, const std::string&) {
        log.push_back("A");
        // The same address, asked inside its own call-back: served at once.
        cache.getAssetFor(sofa, recorder("A-again"));
        // The lamp is not cached yet, so this request needs a load of its own and is answered
        // last.
        cache.getAssetFor(lamp, recorder("lamp"));
    }));
    cache.getAssetFor(sofa, recorder("B"));
    ASSERT_TRUE(waitFor([&] { return log.size() == 4; })) << ::testing::PrintToString(log);
    // B asked before A-again did, yet comes after it: the nested request is answered on the spot,
    // in the middle of the round that still has B to serve.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A-again", "B", "lamp"}));
    EXPECT_EQ(hits("sofa"), 1u);
}

TEST_F(AssetCacheTest, ACallBackThatThrowsHoldsNoSlotAndKeepsNobodyElseWaiting) {
    auto sofa = serve("sofa");
    auto& cache = AssetManager::getInstance();
    // The throwing requester stands first in line, so B's answer shows that the round goes on past
    // the exception.
    cache.getAssetFor(sofa, AssetRequester::make([](const std::shared_ptr<rt::DisplayObject>&, const std::string&) {
        throw std::runtime_error("broken screen");
    }));
    cache.getAssetFor(sofa, recorder("B"));
    ASSERT_TRUE(waitFor([&] { return log.size() == 1; }));
    EXPECT_EQ(cache.loader().running(), 0);
    EXPECT_NE(game::Tracer::getOutput().find("broken screen"), std::string::npos);
    // A second address after the exception shows that the loader still starts new loads.
    auto lamp = serve("lamp");
    cache.getAssetFor(lamp, recorder("C"));
    ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
}

TEST_F(AssetCacheTest, AFailedLoadReachesTheRequestersThatListenAndTheNextRequestLoadsAgain) {
    std::string url = res + "missing.svart";
    server.reply("/stylvane/swf/decor/missing.svart", {404, "no", "text/plain"});
    auto& cache = AssetManager::getInstance();
    cache.getAssetFor(url, recorder("A"));
    // This requester has no failure call-back and stands between two that have one. It must add
    // nothing to `log` and must not keep B from hearing of the failure.
    cache.getAssetFor(url, recorder("silent", false));
    cache.getAssetFor(url, recorder("B"));
    ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
    // The wait above ends at the second entry and would miss a third, so a stray extra call gets
    // another 50 ms to show up.
    settle(50);
    EXPECT_EQ(log, (std::vector<std::string>{"A failed", "B failed"}));
    EXPECT_FALSE(cache.isWaiting(url));
    EXPECT_EQ(cache.loader().running(), 0);
    // The same path now answers with a good package. C can succeed only if the failure was not
    // kept as the answer for this address.
    server.reply("/stylvane/swf/decor/missing.svart",
                 {200, gametest::packageText("missing"), "application/octet-stream"});
    cache.getAssetFor(url, recorder("C"));
    ASSERT_TRUE(waitFor([&] { return log.size() == 3; }));
    EXPECT_EQ(log.back(), "C");
    // One fetch for the 404, shared by three requesters, and one for C.
    EXPECT_EQ(countOf("missing.svart"), 2u);
}

TEST_F(AssetCacheTest, BrokenArtIsAFailedLoad) {
    // The first file is cut off before its closing brace and is not valid JSON. The second parses,
    // but its only symbol is `main` and none is called `asset`. Both have to end in the failure
    // call-back.
    art.write("broken.svart", "{\"format\": \"svart\"");
    art.write("noasset.svart", R"({"format":"svart","version":1,"root":"main","symbols":{"main":{"type":"clip"}}})");
    auto& cache = AssetManager::getInstance();
    cache.getAssetFor("/swf/broken.svart", recorder("broken"));
    cache.getAssetFor("/swf/noasset.svart", recorder("noasset"));
    ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"broken failed", "noasset failed"}));
}

TEST_F(AssetCacheTest, EachPictureRequesterGetsItsOwnPixels) {
    server.reply("/stylvane/images/pic.png", {200, gametest::pngText(4, 3, 0xFF00FF00), "image/png"});
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/stylvane/images/pic.png";
    auto& cache = AssetManager::getInstance();
    cache.getAssetFor(url, recorder("A"));
    cache.getAssetFor(url, recorder("B"));
    ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
    auto a = std::dynamic_pointer_cast<rt::Bitmap>(got[0]);
    auto b = std::dynamic_pointer_cast<rt::Bitmap>(got[1]);
    ASSERT_TRUE(a && b);
    // It is not enough that the Bitmaps differ: if they shared one BitmapData, painting on A's
    // picture would change B's.
    EXPECT_NE(a->bitmapData(), b->bitmapData());
    EXPECT_FALSE(a->smoothing());
    // Pixel values are alpha, red, green, blue. A's corner turns from green to red and A is
    // stretched, while B must keep its green pixel and its scale of 1.
    a->bitmapData()->setPixel32(0, 0, 0xFFFF0000);
    a->setScaleX(3);
    EXPECT_EQ(b->bitmapData()->getPixel32(0, 0), 0xFF00FF00u);
    EXPECT_EQ(b->scaleX(), 1);
}

TEST_F(AssetCacheTest, ArtComesOnlyFromTheArtFolderTheResourceHostAndThePictureHosts) {
    art.package("room");
    auto& cache = AssetManager::getInstance();
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string url;
        bool loads;
    };
    server.reply("/elsewhere/x.svart", {200, gametest::packageText("x"), "application/octet-stream"});
    // The refused addresses are a step up out of the folder, a dot file, a file scheme, a path
    // outside /swf/, a foreign host, and user info in front of the right host and port.
    const std::vector<Case> cases = {
        {"/swf/room.svart", true},
        {"/swf/../room.svart", false},
        {"/swf/.hidden.svart", false},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"http://198.51.100.7/stylvane/x.svart", false},
        {"http://user@127.0.0.1:" + port + "/stylvane/swf/decor/x.svart", false},
    };
    for (const auto& c : cases) cache.getAssetFor(c.url, recorder(c.url));
    // A refusal is reported through the failure call-back, so each of the seven cases adds one
    // entry and the wait can simply count.
    ASSERT_TRUE(waitFor([&] { return log.size() == cases.size(); })) << ::testing::PrintToString(log);
    for (const auto& c : cases) {
        // Only the bare address counts as loaded. A refused one is logged with " failed" behind
        // it, so the exact search doesn't find it.
        bool loaded = std::find(log.begin(), log.end(), c.url) != log.end();
        EXPECT_EQ(loaded, c.loads) << c.url;
    }
    // Nothing was fetched from a host that is not one of ours.
    EXPECT_EQ(countOf("x.svart"), 0u);
}

TEST_F(AssetCacheTest, AddressPartsFromParseUrl) {
    struct Case {
        const char* url;
        const char* name;
        const char* format;
    };
    // The name is what follows the last slash, query included. The format is the piece after the
    // name's first dot, up to a second dot if there is one, so thumb.x.png gives "x" and not
    // "png". A name without a dot gives an empty format.
    for (const Case& c : {Case{"http://h/images/join_team.png", "join_team.png", "png"},
                          Case{"/swf/runway_3_14.svart", "runway_3_14.svart", "svart"},
                          Case{"http://h/a/pic.jpg?time=5", "pic.jpg?time=5", "jpg?time=5"},
                          Case{"http://h/a/thumb.x.png", "thumb.x.png", "x"}, Case{"http://h/a/noext", "noext", ""}}) {
        game::AssetDataObject d;
        d.parseURL(c.url);
        EXPECT_EQ(d.url, c.url);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.format, c.format) << c.url;
        EXPECT_EQ(d.assetType, "assets");
    }
}

TEST_F(AssetCacheTest, ImageLoaderFitsThePictureIntoItsBoxOrKeepsItsSize) {
    server.reply("/stylvane/images/team.png", {200, gametest::pngText(90, 45, 0xFF0000FF), "image/png"});
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/stylvane/images/team.png";
    auto boxed = std::make_shared<rt::Sprite>();
    auto plain = std::make_shared<rt::Sprite>();
    auto gone = std::make_shared<rt::Sprite>();
    game::ImageLoader::create(url, boxed, 45, 45, 3, 4);
    game::ImageLoader::create(url, plain, 0, 0, 7, 7);
    game::ImageLoader::create(url, gone, 45, 45);
    // The test lets go of this holder before it waits for the picture. The other two must still
    // get theirs.
    gone.reset();
    ASSERT_TRUE(waitFor([&] { return boxed->numChildren() == 1 && plain->numChildren() == 1; }));
    auto fitted = boxed->getChildAt(0);
    // The 90 by 45 picture must fit a 45 by 45 box, so the smaller ratio wins: 45/90 = 0.5 against
    // 45/45 = 1. It becomes 45 by 22.5, which leaves no room across and (45 - 22.5) / 2 = 11.25
    // above. The offsets 3 and 4 are added to that.
    EXPECT_DOUBLE_EQ(fitted->scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(fitted->x(), 0 + 3);
    EXPECT_DOUBLE_EQ(fitted->y(), 11.25 + 4);
    // Bitmaps come from the cache with smoothing off, so it is the image loader that turns it on
    // for a fitted picture.
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::Bitmap>(fitted)->smoothing());
    auto kept = plain->getChildAt(0);
    EXPECT_DOUBLE_EQ(kept->width(), 90);
    // With a box of 0 by 0 the offset of 7 is not applied either.
    EXPECT_DOUBLE_EQ(kept->x(), 0);
}

} // namespace
