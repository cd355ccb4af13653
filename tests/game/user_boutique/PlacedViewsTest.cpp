// The placed-object views on a manual clock, against a loopback server that
// serves their art and takes their saves: scales within each kind's limits
// (never 0, never not a number), the commit and its one save, mirrored art
// and its press rectangle, walls stretched whatever their scale, art and
// figures that answer inside the request when cached, answers that come
// after the view is gone, the first batch of a model's items made inert, the
// placements and the zoom.
#include "tests/game/common/GameFixture.h"
#include "tests/game/user_boutique/RectangleFixture.h"

#include "game/asset/AssetManager.h"
#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "game/user_boutique/DecorManager.h"
#include "game/util/Util.h"
#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "rt/core/Event.h"
#include "rt/display/BitmapData.h"
#include "rt/display/InputEvents.h"
#include "rt/display/Stage.h"
#include "rt/tween/Tweener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using Fixture = gametest::RectangleFixture;
using game::DecorViewController;
using game::UserBoutiqueModelViewController;

// The folders come from the build, so a test whose art was not built there skips instead of
// failing.
const fs::path kBuiltArt = fs::path(SV_BINARY_DIR) / "art";
// The table test reads a package straight from this folder, past the loopback server and the art
// cache.
const fs::path kServerDecor = fs::path(SV_BINARY_DIR) / "server" / "data" / "swf" / "decor";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Two routes bring art to the views. Decor goes over the loopback server and comes back on a later
// turn of the loop; item art is answered from `items` inside the fetch call. Tests about late
// answers therefore use decor. The clock is manual: tweens move when a test advances the loop
// through frames().
class PlacedViews : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does, with `stage` and the other members unset.
        if (!fs::exists(kBuiltArt / "avatar_3_22.svart")) GTEST_SKIP() << "the avatar art is not built";
        game::Services::getInstance().artFolder = kBuiltArt;
        game::Constants::createMainConstants();
        game::Constants::process_paths("/swf/decor/");
        // A frame is 1000 / 120 = 8.33 ms. The zoom tests lean on this: 409 ms is the 400 ms of a
        // zoom plus a little more than one frame, so a frame is sure to fall at or after the end.
        loop->setFrameRate(120);
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        main = game::Main::getInstance();
        dm = game::DataManager::create(main);
        game::DataManager::user_id = "owner7";
        // Item art comes file by file through the loader: answered from `items`.
        rt::Loader::setFetcher([this](const std::string& url, rt::Loader::FetchProgress, rt::Loader::FetchDone done) {
            // `done` is called before the fetcher returns. An address missing from `items` gives a
            // failed result with an error text, not an exception or silence.
            rt::Loader::FetchResult r;
            auto it = items.find(url);
            r.ok = it != items.end();
            if (r.ok) r.bytes.assign(it->second.begin(), it->second.end());
            else r.error = "404 " + url;
            done(std::move(r));
        });
        // Both save scripts answer with status 0, so a save completes and can be counted
        // afterwards with countOf.
        for (const char* script : {"position_decor.php", "update_my_boutique_model.php"})
            server.reply("/testing/protected/services_ipad/" + std::string(script), {200, R"({"status":0})"});
    }
    void TearDown() override {
        // The stage is attached to the loop, so it is let go before the base fixture is torn down.
        // After a skipped SetUp the pointer is null and reset does nothing.
        stage.reset();
        GameFixture::TearDown();
    }
    // The server's path of an address on the resource host.
    std::string pathOf(const std::string& url) const {
        // The slash is looked for from the host onwards, which steps over the two slashes of the
        // scheme: host, port and then /swf/decor/a gives "/swf/decor/a". An address on another
        // host, or one with no path, comes back whole.
        auto host = url.find("127.0.0.1:");
        auto slash = host == std::string::npos ? std::string::npos : url.find('/', host);
        return slash == std::string::npos ? url : url.substr(slash);
    }
    void serveDecor(const std::string& file, const std::string& body) {
        server.reply(pathOf(game::Constants::SERVER_DECOR + file + game::Constants::ART_EXTENSION), {200, body});
    }
    void serveItem(const std::string& file, const std::string& body) {
        // The fetcher compares whole strings, so the joined address must match the requested one
        // character for character, a leading slash in `file` included.
        items[game::Constants::SERVER_BOUTIQUE_ITEMS + file] = body;
    }
    // A piece of an article whose art is `file`.
    static std::shared_ptr<game::UserDecor> pieceOf(const std::string& file, const std::string& category = "tables") {
        // The piece starts with the rectangle's file name and gets its own through setFile before
        // a view exists. It stands at (400, 300) with scale 1 and the default id 7.
        auto p = Fixture::piece(400, 300, 1, category);
        p->decor()->setFile(file);
        return p;
    }
    // Counts the view's "EVENT_DECOR_LOADED" / "AVATAR_READY".
    static std::shared_ptr<int> counter(rt::EventDispatcher& on, const std::string& type) {
        // The listener shares ownership of the count, so the number can still be read after the
        // view that raised the event is gone.
        auto n = std::make_shared<int>(0);
        on.addEventListener(type, [n](rt::Event&) { ++*n; });
        return n;
    }
    // The stage drawn into a transparent picture of its size.
    std::shared_ptr<rt::BitmapData> drawn() const {
        // The picture starts fully transparent, so an alpha of 0 at a point proves that nothing
        // was drawn there. The table test depends on this.
        auto bmp = std::make_shared<rt::BitmapData>(804, 555, true, 0u);
        bmp->draw(*stage);
        return bmp;
    }
    // Whether a press at (x, y) of the stage reaches `view`.
    bool reaches(double x, double y, const std::shared_ptr<rt::DisplayObject>& view) const {
        // The hit may be a child deep inside the view, such as its press rectangle, so the walk
        // climbs through the parents until it meets `view` or runs out at the root.
        for (auto t = stage->hitTarget(x, y); t; t = t->parent() ? t->parent()->shared_from_this() : nullptr)
            if (t == view) return true;
        return false;
    }
    void frames(double ms) { loop->advance(ms); }

    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<game::Main> main;
    std::shared_ptr<game::DataManager> dm;
    std::map<std::string, std::string> items;
};

// adjustAssetScale multiplies the record's scale by the two factors, holds each size within the
// kind's limits and puts the result on the holder. The sign survives on x alone; y comes out
// positive. The record keeps its value until setScale.
TEST_F(PlacedViews, ScalesFollowTheRecordWithinEachKindsLimitsAndNeverZeroOrNotANumber) {
    struct Row {
        bool model;
        double record, fx, fy;
        double sx, sy; // the holder afterwards
    };
    // Two rows worked out: record -2 with factors (-1, 1) gives x = -2 * -1 = 2, facing right
    // again, and y = |-2| * 1 = 2. In the last row the factor 2 is good but its partner is not a
    // number, so both are dropped and the holder stays at 1 by 1.
    const Row rows[] = {
        {false, 1, 20, 20, 10, 10},      {true, 1, 20, 20, 5, 5},          // held at the top
        {false, 1, 0.01, 0.01, 0.1, 0.1}, {true, 1, 0.01, 0.01, 0.5, 0.5}, // and at the bottom
        {false, 1, -0.5, 0.5, -0.5, 0.5},                                   // mirrored, never upside down
        {false, -2, 1.5, 1.5, -3, 3},    {false, -2, -1, 1, 2, 2},          // factors against the record
        {true, -1, 2, -2, -2, 2},
        // A factor of exactly 0 keeps the side the record faces, at the smallest size.
        {false, -1, 0, 0.5, -0.1, 0.5},  {false, 1, 0, 0, 0.1, 0.1},     {true, -1, 0, 1, -0.5, 1},
        // Factors that are not numbers change nothing.
        {false, 1, kNaN, 1, 1, 1},       {false, -2, kInf, kInf, -2, 2}, {true, 1, 2, kNaN, 1, 1},
    };
    for (const auto& r : rows) {
        std::shared_ptr<game::UserBoutiqueObjectViewController> v;
        if (r.model) v = Fixture::modelView(400, 300, r.record);
        else v = Fixture::decorView(400, 300, r.record);
        v->adjustAssetScale(r.fx, r.fy);
        SCOPED_TRACE(testing::Message() << (r.model ? "model" : "decor") << " " << r.record << " x (" << r.fx << ", "
                                        << r.fy << ")");
        EXPECT_DOUBLE_EQ(v->getAsset()->scaleX(), r.sx);
        EXPECT_DOUBLE_EQ(v->getAsset()->scaleY(), r.sy);
        EXPECT_DOUBLE_EQ(v->record()->scale, r.record) << "the record waits for setScale";
    }
    // The limits themselves, as the transform box may ask for them.
    auto decor = Fixture::decorView(0, 0);
    auto model = Fixture::modelView(0, 0);
    // Each tuple is the input, the decor's answer and the model's. Minus infinity lands on the
    // bottom limit, not the top, so a mirrored scale must not be passed in with its sign if its
    // size is to be kept. Not a number falls back to 1, which lies within both ranges.
    for (auto [v, in, out] : {std::tuple{0.0, 0.1, 0.5}, {kNaN, 1.0, 1.0}, {kInf, 10.0, 5.0}, {-kInf, 0.1, 0.5},
                              {7.0, 7.0, 5.0}}) {
        EXPECT_DOUBLE_EQ(decor->constrain_scale(v), in) << v;
        EXPECT_DOUBLE_EQ(model->constrain_scale(v), out) << v;
    }
    // Shown from a record the limits do not allow: held, not written.
    for (double bad : {0.0, kNaN, 40.0, -0.001}) {
        auto v = Fixture::decorView(400, 300, bad);
        // The size is compared without its sign, because -0.001 may be shown mirrored.
        double size = std::fabs(v->getAsset()->scaleX());
        EXPECT_TRUE(size >= 0.1 && size <= 10) << bad << " shows " << size;
        EXPECT_DOUBLE_EQ(v->getAsset()->scaleY(), size) << bad;
        // Not a number never equals itself, so the record is compared through isnan. For the
        // finite values this says that showing them did not turn the record into a non-number.
        EXPECT_EQ(std::isnan(v->record()->scale), std::isnan(bad));
    }
}

TEST_F(PlacedViews, SetScaleCommitsTheHolderAndSavesTheRecordOnce) {
    auto decor = Fixture::decorView(400, 300, 1);
    decor->adjustAssetScale(-0.5, 0.5);
    EXPECT_DOUBLE_EQ(decor->getAsset()->scaleX(), -0.5);
    EXPECT_DOUBLE_EQ(decor->getAsset()->scaleY(), 0.5);
    // setScale takes the holder's x scale, sign included, into the record: here 1 * -0.5 = -0.5,
    // and for the model below 1.25 * 2 = 2.5.
    decor->setScale();
    EXPECT_DOUBLE_EQ(decor->data()->scale, -0.5);
    auto model = Fixture::modelView(200, 265, 1.25);
    model->adjustAssetScale(2, 2);
    model->setScale();
    EXPECT_DOUBLE_EQ(model->data()->scale, 2.5);

    // Nothing to commit: a view whose art never came, and a piece the player does not own.
    auto bare = DecorViewController::create(Fixture::piece(10, 10, -3));
    // With no art there is no holder to take a scale from. Had the factor reached the record it
    // would read -6 instead of -3.
    bare->adjustAssetScale(2, 2);
    bare->setScale();
    EXPECT_DOUBLE_EQ(bare->data()->scale, -3);
    auto preview = Fixture::decorView(10, 10, 1);
    // The id 0 is what makes the piece one that is not owned. This case is covered by the save
    // count below, not by a check of its record.
    preview->data()->id = 0;
    preview->adjustAssetScale(3, 3);
    preview->setScale();

    // The wait ends at the first save of each kind; settle then gives a surplus save time to
    // arrive, so that the exact counts below mean something. They are asserted because front()
    // needs a request to be there.
    ASSERT_TRUE(waitFor([&] { return countOf("position_decor.php") >= 1 && countOf("update_my_boutique_model.php") >= 1; }));
    settle();
    ASSERT_EQ(countOf("position_decor.php"), 1u);
    auto saved = requestsTo("position_decor.php").front();
    // Id 7 is also the default of the other pieces, so the x of 400 is what tells this save from
    // those of the pieces at 10.
    EXPECT_EQ(field(saved, "user_decor_id"), "7");
    EXPECT_DOUBLE_EQ(std::stod(field(saved, "scale")), -0.5);
    EXPECT_DOUBLE_EQ(std::stod(field(saved, "x_pos")), 400);
    ASSERT_EQ(countOf("update_my_boutique_model.php"), 1u);
    EXPECT_DOUBLE_EQ(std::stod(field(requestsTo("update_my_boutique_model.php").front(), "scale")), 2.5);
}

TEST_F(PlacedViews, AMirroredPieceShowsItsArtTurnedAroundItsCentreAndItsPressRectangleWithIt) {
    auto v = Fixture::decorView(400, 300, -2);
    stage->addChild(v);
    EXPECT_DOUBLE_EQ(v->getAsset()->scaleX(), -2);
    EXPECT_DOUBLE_EQ(v->getAsset()->scaleY(), 2);
    // Twice as wide and high, centred on the view's origin.
    auto inView = game::Util::getVisibleBoundingRectForAsset(v);
    EXPECT_EQ(inView, (rt::Rectangle{-100, -50, 200, 100}));
    EXPECT_EQ(game::Util::getVisibleBoundingRectForAsset(v->getAsset()), (rt::Rectangle{-50, -25, 100, 50}));
    // The art's right end is now on the left.
    auto px = drawn();
    // The art spans x 300 to 500 on the stage. Its right fifth, 20 wide and 40 when doubled, now
    // covers 300 to 340, so 305 and 495 each lie 5 pixels inside an end. The mask drops the alpha
    // byte.
    EXPECT_EQ(px->getPixel32(305, 300) & 0xFFFFFF, Fixture::kRight);
    EXPECT_EQ(px->getPixel32(495, 300) & 0xFFFFFF, Fixture::kLeft);
    // The press rectangle covers the same 200 by 100.
    auto hit = v->getAsset()->getChildByName("hit_area");
    ASSERT_TRUE(hit);
    // The press rectangle is a child of the holder, so it is doubled and mirrored along with the
    // art and needs no scaling of its own.
    EXPECT_EQ(hit->getBounds(v.get()), (rt::Rectangle{-100, -50, 200, 100}));
    // The ratio is width over height, 100 / 50, and mirroring does not make it negative.
    EXPECT_EQ(v->getRatio(), 2);
}

TEST_F(PlacedViews, APressBetweenTheTablesLegsReachesTheTable) {
    if (!fs::exists(kServerDecor / "table01.svart")) GTEST_SKIP() << "the server's decor art is not built";
    std::string why;
    auto pkg = rt::ArtPackage::fromFile((kServerDecor / "table01.svart").string(), &why);
    ASSERT_TRUE(pkg) << why;
    // (scale, a point between the legs and one beside the table, from the view's origin)
    struct Row {
        double scale, gapX, gapY, besideX;
    };
    // The table is 120 wide at scale 1, so its half width is 60, 120 and 30 in these rows; the
    // points beside it at 70, 130 and 35 lie just outside.
    for (const Row& r : {Row{1, 0, 20, 70}, Row{-2, 30, 60, 130}, Row{0.5, -10, 10, 35}}) {
        auto v = DecorViewController::create(pieceOf("table01"));
        // The scale must be in the record before assetLoaded, which sizes the holder from it.
        v->data()->scale = r.scale;
        v->setX(400);
        v->setY(300);
        v->assetLoaded(pkg->instantiate("asset"), "table01");
        stage->addChild(v);
        SCOPED_TRACE(r.scale);
        EXPECT_EQ(game::Util::getVisibleBoundingRectForAsset(v).width, 120 * std::fabs(r.scale));
        EXPECT_EQ(drawn()->getPixel32(int(400 + r.gapX), int(300 + r.gapY)) >> 24, 0u) << "no art there";
        // The view takes the press where its picture is transparent, because the press rectangle
        // spans the whole of the art's bounds.
        EXPECT_TRUE(reaches(400 + r.gapX, 300 + r.gapY, v));
        EXPECT_FALSE(reaches(400 + r.besideX, 300, v));
        // The views share one spot, so a view left on the stage would show through the next one's
        // gap and take its presses.
        stage->removeChild(v.get());
    }
}

TEST_F(PlacedViews, WallsAndFloorCoveringsAreStretchedWhateverTheirScale) {
    struct Row {
        const char* section;
        const char* category;
        double record;
        double sy;
    };
    // The section alone picks the height factor, 1.7 in the dressing room and 1.25 in the other
    // two. The record's size and sign have no say: a floor at -2 is neither doubled nor mirrored.
    const Row rows[] = {{"my_boutique", "walls", 1, 1.25},      {"my_boutique", "floors", -2, 1.25},
                        {"boutique_visit", "walls", 3, 1.25},  {"dressing_room", "walls", 1, 1.7},
                        {"dressing_room", "floors", 0.5, 1.7}, {"dressing_room", "walls", -1, 1.7}};
    for (const auto& r : rows) {
        // The section has to be set before the view gets its art, since the stretch is chosen
        // then.
        main->current_section = r.section;
        auto v = Fixture::decorView(0, 0, r.record, r.category);
        SCOPED_TRACE(testing::Message() << r.section << " " << r.category << " " << r.record);
        EXPECT_DOUBLE_EQ(v->getAsset()->scaleX(), 1.15);
        EXPECT_DOUBLE_EQ(v->getAsset()->scaleY(), r.sy);
        // Walls and floor coverings get no press rectangle, unlike the table above.
        EXPECT_EQ(v->getAsset()->getChildByName("hit_area"), nullptr);
        EXPECT_EQ(game::Util::getVisibleBoundingRectForAsset(v).x, 0) << "drawn from the view's origin";
    }
}

TEST_F(PlacedViews, CachedArtAnswersInsideLoadAssetAndArtThatCannotComeStillReportsDone) {
    serveDecor("rect01", Fixture::package("rect01", 0, 0, 100, 50, Fixture::kLeft));
    auto first = DecorViewController::create(pieceOf("rect01"));
    // The listener goes on before loadAsset. With cached art the event fires inside that call, and
    // a listener added afterwards would miss it.
    auto n1 = counter(*first, game::DecorManager::EVENT_DECOR_LOADED);
    first->loadAsset();
    EXPECT_EQ(*n1, 0);
    ASSERT_TRUE(waitFor([&] { return *n1 == 1; }));
    EXPECT_TRUE(first->artArrived());

    auto second = DecorViewController::create(pieceOf("rect01"));
    auto n2 = counter(*second, game::DecorManager::EVENT_DECOR_LOADED);
    second->loadAsset();
    EXPECT_EQ(*n2, 1) << "inside loadAsset";
    EXPECT_TRUE(second->artArrived());
    EXPECT_EQ(game::Util::getVisibleBoundingRectForAsset(second), (rt::Rectangle{-50, -25, 100, 50}));

    // A package the server does not have, and a file name that never becomes an address.
    auto missing = DecorViewController::create(pieceOf("nowhere01"));
    auto n3 = counter(*missing, game::DecorManager::EVENT_DECOR_LOADED);
    missing->loadAsset();
    ASSERT_TRUE(waitFor([&] { return *n3 == 1; }));
    // The event means that loading has ended, not that art came. Code that needs the art must ask
    // artArrived as well.
    EXPECT_FALSE(missing->artArrived());
    auto refused = DecorViewController::create(pieceOf("../rect01"));
    EXPECT_EQ(refused->data()->decor()->swf, "");
    auto n4 = counter(*refused, game::DecorManager::EVENT_DECOR_LOADED);
    refused->loadAsset();
    EXPECT_EQ(*n4, 1);
    EXPECT_FALSE(refused->artArrived());
    // Time for a second, late report of the missing package; the count has to stay at 1.
    settle();
    EXPECT_EQ(*n3, 1);
}

TEST_F(PlacedViews, ArtArrivingAfterTheViewIsGoneOrAskedAgainIsDropped) {
    serveDecor("late01", Fixture::package("late01", 0, 0, 60, 60, Fixture::kLeft));
    auto destroyed = DecorViewController::create(pieceOf("late01"));
    auto nd = counter(*destroyed, game::DecorManager::EVENT_DECOR_LOADED);
    auto freed = DecorViewController::create(pieceOf("late01"));
    auto twice = DecorViewController::create(pieceOf("late01"));
    auto nt = counter(*twice, game::DecorManager::EVENT_DECOR_LOADED);
    destroyed->loadAsset();
    freed->loadAsset();
    twice->loadAsset();
    // The second request takes the place of the first, so the view ends with one event and one
    // child rather than two copies of its art.
    twice->loadAsset();
    // The loop has not run since the requests went out, so both views go while their answers are
    // still on the way.
    destroyed->destroy();
    freed.reset();
    const std::string url = game::Constants::SERVER_DECOR + "late01" + game::Constants::ART_EXTENSION;
    // The cache is watched instead of a view, because the destroyed and the freed one report
    // nothing.
    ASSERT_TRUE(waitFor([&] { return game::AssetManager::getInstance().isCached(url); }));
    settle();
    EXPECT_EQ(*nd, 0);
    EXPECT_FALSE(destroyed->artArrived());
    EXPECT_EQ(*nt, 1) << "one answer for the request that counts";
    EXPECT_EQ(twice->numChildren(), 1);
    // Asked again after destroy, the view takes its art.
    destroyed->loadAsset();
    // The art is cached by now, so the answer comes inside the call. It also shows that destroy
    // left the listener in place: the earlier 0 came from a dropped answer, not from a lost
    // listener.
    EXPECT_EQ(*nd, 1);
    EXPECT_TRUE(destroyed->artArrived());
}

TEST_F(PlacedViews, ACachedAvatarIsReadyInsideInitAvatarAndALateClipReachesNobody) {
    auto record = std::make_shared<game::UserBoutiqueModel>();
    record->scale = -1.25;
    auto first = UserBoutiqueModelViewController::create(record);
    auto gone = UserBoutiqueModelViewController::create(std::make_shared<game::UserBoutiqueModel>());
    auto n1 = counter(*first, UserBoutiqueModelViewController::AVATAR_READY);
    auto ng = counter(*gone, UserBoutiqueModelViewController::AVATAR_READY);
    first->init_avatar(game::AvatarController::MODE_MY_BOUTIQUE);
    gone->init_avatar(game::AvatarController::MODE_MY_BOUTIQUE);
    // Destroyed while its clip is still being fetched; no event may follow and no holder may
    // appear.
    gone->destroy();
    EXPECT_EQ(*n1, 0);
    // The loop is drained by hand, at most 50 times, so a figure that never comes fails the test
    // instead of hanging it.
    for (int i = 0; i < 50 && *n1 == 0; ++i) loop->drain();
    ASSERT_EQ(*n1, 1);
    EXPECT_EQ(*ng, 0);
    EXPECT_EQ(gone->getAsset(), nullptr);
    auto clip = first->get_avatar_mc();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->alpha(), 0) << "the figure fades it in";
    EXPECT_DOUBLE_EQ(first->getAsset()->scaleX(), -1.25);
    EXPECT_DOUBLE_EQ(first->getAsset()->scaleY(), 1.25);
    EXPECT_GT(first->getRatio(), 0);
    auto b = clip->getBounds(first->getAsset().get());
    // The clip's middle sits on the holder's origin, so scaling and mirroring turn the figure
    // around its centre. The tolerance allows for rounding in the halves.
    EXPECT_NEAR(b.x + b.width / 2, 0, 1e-9);
    EXPECT_NEAR(b.y + b.height / 2, 0, 1e-9);

    auto second = UserBoutiqueModelViewController::create(std::make_shared<game::UserBoutiqueModel>());
    auto n2 = counter(*second, UserBoutiqueModelViewController::AVATAR_READY);
    second->init_avatar(game::AvatarController::MODE_RUNWAY);
    // The first view's load left the avatar in the cache, so this one has its clip before
    // init_avatar returns.
    EXPECT_EQ(*n2, 1) << "inside init_avatar";
    EXPECT_EQ(second->avatar_controller->mode, game::AvatarController::MODE_RUNWAY);
}

TEST_F(PlacedViews, InitialDressupMakesOnlyTheFirstBatchOfItemsInert) {
    serveItem("/dressing_room_default/dressingroom_dress.svart", Fixture::package("dress", 64, 120, 72, 110, 0xDDDDDD));
    serveItem("Sh31.svart", Fixture::package("shoes", 70, 364, 60, 14, 0x353839));
    serveItem("hat.svart", Fixture::package("hat", 60, 6, 80, 30, 0xE8B020));
    auto layer = [](const std::shared_ptr<UserBoutiqueModelViewController>& v, const char* name) {
        return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(v->get_avatar_mc()->getChildByName(name));
    };
    for (bool initial : {true, false}) {
        SCOPED_TRACE(initial);
        auto v = UserBoutiqueModelViewController::create(std::make_shared<game::UserBoutiqueModel>());
        auto batches = counter(*v->avatar_controller, game::AvatarController::ITEMS_LOADED);
        v->init_avatar(game::AvatarController::MODE_MY_BOUTIQUE, initial);
        // On the second pass the avatar is cached and the clip is already there, so the loop may
        // not turn at all.
        for (int i = 0; i < 50 && !v->get_avatar_mc(); ++i) loop->drain();
        ASSERT_TRUE(v->get_avatar_mc());
        v->avatar_controller->dress_with_items(v->data()->items);
        ASSERT_TRUE(waitFor([&] { return *batches == 1; }));
        // Inert means both: no hand cursor and no click listener. Without the initial flag the
        // same shoes keep the two.
        EXPECT_EQ(layer(v, "shoes_mc")->buttonMode(), !initial);
        EXPECT_EQ(layer(v, "shoes_mc")->hasEventListener(rt::MouseEvent::CLICK), !initial);
        // The flag is used up by the first batch, which is why the hat below stays clickable even
        // when the view began with it set.
        EXPECT_FALSE(v->initial_dressup);
        // The next batch is left as it comes.
        auto hat = std::make_shared<game::Item>();
        hat->id = 9;
        hat->category = "hat";
        hat->swf = game::Constants::SERVER_BOUTIQUE_ITEMS + "hat.svart";
        v->avatar_controller->dress_with_items({hat});
        ASSERT_TRUE(waitFor([&] { return *batches == 2; }));
        EXPECT_TRUE(layer(v, "hat_mc")->buttonMode());
        // The second batch leaves the shoes as the first one left them; it neither wakes them nor
        // makes them inert.
        EXPECT_EQ(layer(v, "shoes_mc")->buttonMode(), !initial);
    }
}

TEST_F(PlacedViews, ZoomTargetsFollowTheSpotTheModelStandsInAndTakePointFourSeconds) {
    struct Row {
        const char* spot;
        double inScale, inX, inY, outX, outY;
    };
    const Row rows[] = {{"dressing room", 2, 30, 525, 100, 200},
                        {"overlay", 3, 30, 510, 100, 185},
                        {"floor", 4, 200, 790, 200, 265}};
    auto& tweens = rt::Tweener::instance();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.spot);
        // The record's scale of 1.25 differs from 1 on purpose of the check below: each spot sets
        // the holder to 1 whatever the record says.
        auto v = Fixture::modelView(320, 300, 1.25);
        std::string spot = r.spot;
        if (spot == "dressing room") v->to_dressup_position();
        else if (spot == "overlay") v->to_dressup_position_ReDerezira();
        else v->to_default_position();
        auto holder = v->getAsset();
        EXPECT_DOUBLE_EQ(holder->scaleX(), 1);
        v->zoom_out();
        // A zoom moves two objects, the holder for its scale and the view for its place, so both
        // must be idle.
        EXPECT_FALSE(tweens.isTweening(holder.get()) || tweens.isTweening(v.get())) << "already out";

        v->zoom_in();
        frames(200);
        // Half of the 400 ms has passed, so the scale must lie strictly between its ends; a jump
        // to the target would fail here.
        EXPECT_GT(holder->scaleX(), 1);
        EXPECT_LT(holder->scaleX(), r.inScale);
        // 200 + 209 = 409 ms, past the end of the zoom by at least one frame.
        frames(209);
        EXPECT_DOUBLE_EQ(holder->scaleX(), r.inScale);
        EXPECT_DOUBLE_EQ(holder->scaleY(), r.inScale);
        EXPECT_DOUBLE_EQ(v->x(), r.inX);
        EXPECT_DOUBLE_EQ(v->y(), r.inY);
        EXPECT_TRUE(v->zoomed_in());

        v->zoom_out();
        frames(409);
        EXPECT_DOUBLE_EQ(holder->scaleX(), 1);
        EXPECT_DOUBLE_EQ(v->x(), r.outX);
        EXPECT_DOUBLE_EQ(v->y(), r.outY);
        EXPECT_FALSE(v->zoomed_in());
    }
    // All the way in on a floor: a further zoom_in starts nothing.
    auto v = Fixture::modelView(200, 265, 1);
    v->zoom_in();
    frames(409);
    ASSERT_DOUBLE_EQ(v->getAsset()->scaleX(), 4);
    v->zoom_in();
    EXPECT_FALSE(tweens.isTweening(v->getAsset().get()) || tweens.isTweening(v.get()));
    EXPECT_DOUBLE_EQ(v->data()->scale, 1) << "zooming never changes the record";
    EXPECT_DOUBLE_EQ(v->data()->x_pos, 200);
}

TEST_F(PlacedViews, PlacementsResetAndRevertStopARunningZoomAndSaveNothing) {
    auto v = Fixture::modelView(320, 300, -1.5);
    auto record = v->data();
    // Emptied so that the two items found after reset can only have been put there by it.
    record->items.clear();
    // Back to the record's place while a zoom runs: the zoom no longer carries it away.
    v->zoom_in();
    frames(100);
    v->revert_position();
    // Longer than the whole zoom, so a tween that was still alive would have carried the view off
    // by now.
    frames(500);
    EXPECT_DOUBLE_EQ(v->getAsset()->scaleX(), -1.5);
    EXPECT_DOUBLE_EQ(v->getAsset()->scaleY(), 1.5);
    EXPECT_DOUBLE_EQ(v->x(), 320);

    v->reset();
    // The first round checks what reset wrote; the second checks it again after revert_position,
    // which reads the record. Had reset moved the view but not the record, the view would jump
    // back to 320.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_DOUBLE_EQ(record->scale, 1);
        EXPECT_DOUBLE_EQ(record->x_pos, 200);
        EXPECT_DOUBLE_EQ(record->y_pos, 265);
        ASSERT_EQ(record->items.size(), 2u);
        EXPECT_EQ(record->items[0]->id, 0);
        EXPECT_EQ(record->items[1]->id, 411);
        EXPECT_DOUBLE_EQ(v->x(), 200);
        EXPECT_DOUBLE_EQ(v->y(), 265);
        EXPECT_DOUBLE_EQ(v->getAsset()->scaleX(), 1);
        v->revert_position();
    }
    // A view destroyed mid-zoom stays where the zoom left it.
    v->zoom_in();
    frames(100);
    // Read before destroy, while the zoom is under way; the 500 ms that follow would finish a
    // tween that was still running.
    double mid = v->getAsset()->scaleX();
    v->destroy();
    frames(500);
    EXPECT_DOUBLE_EQ(v->getAsset()->scaleX(), mid);
    EXPECT_FALSE(v->bDRESS_Container || v->bDECORE_Container);
    // A save would reach the server late, so the count of 0 is taken after the loop has settled.
    settle();
    EXPECT_EQ(countOf("update_my_boutique_model.php"), 0u);
}

} // namespace
