// The transform box on a stage, with the built game assets and a loopback
// server for the saves: a room at the play field's place (150, 0) holding a
// decor layer and a transform layer, and views whose art is one filled
// rectangle (the 100 by 50 fixture unless a case says otherwise). Pointer
// input goes through the stage as a player's would.
#include "tests/game/ui/ShellViewFixture.h"
#include "tests/game/user_boutique/RectangleFixture.h"

#include "game/avatar/AvatarController.h"
#include "game/data/DataManager.h"
#include "game/data/UserBoutique.h"
#include "game/data/UserBoutiqueFloor.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/data/UserDecor.h"
#include "game/user_boutique/DecorManager.h"
#include "game/user_boutique/DecorViewController.h"
#include "game/user_boutique/TransformBox.h"
#include "game/user_boutique/UserBoutiqueModelViewController.h"
#include "rt/art/ArtPackage.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
using game::TransformBox;
using rt::MouseEvent;

// SetUp looks for this file before it loads anything, so a build without the art packages skips
// these cases instead of failing them.
const fs::path kGameAssets = fs::path(SV_BINARY_DIR) / "art" / "game_assets_4_13.svart";
// The room's x on the stage. Its y stays 0, so room and stage heights agree and this is the whole
// difference between the two: room (400, 300) is stage (550, 300).
constexpr double kRoomX = 150;

// The fixture's rectangle, or one of another size.
std::shared_ptr<rt::MovieClip> rectangle(double w = 100, double h = 50) {
    // Comparing the doubles exactly is enough here, since the sizes come from literals in the
    // cases. Any other size is drawn below.
    if (w == gametest::RectangleFixture::kWidth && h == gametest::RectangleFixture::kHeight)
        return gametest::RectangleFixture::art();
    auto art = std::make_shared<rt::MovieClip>();
    art->graphics().beginFill(0x3366AA, 1);
    // Drawn from the clip's own top-left corner, while the cases expect frames centred on the
    // view: 100 by 120 at scale 5 must span -250 to 250 and -300 to 300 around it. The centring is
    // therefore the view's work and not the art's.
    art->graphics().drawRect(0, 0, w, h);
    art->graphics().endFill();
    return art;
}

// A model's figure arrives as the figure hands it over (unseen, to be faded
// in); `shown` fades it in at once.
void arrive(game::UserBoutiqueModelViewController& v, double w, double h, bool shown) {
    // The clip's alpha is set after the hand-over because set_avatar_mc leaves the figure unseen;
    // set before it, the value would be lost. With `shown` false the clip stays unseen until
    // fadeIn is called.
    auto clip = rectangle(w, h);
    v.set_avatar_mc(clip);
    if (shown) clip->setAlpha(1);
}

// Plays the end of the figure's fade. The alpha goes up before the event, because the box measures
// visible pixels when it hears the event and would still find none in an unseen clip. The view
// must already hold a figure.
void fadeIn(game::UserBoutiqueModelViewController& v) {
    v.get_avatar_mc()->setAlpha(1);
    rt::Event done(game::AvatarController::FADE_IN_COMPLETE);
    v.avatar_controller->dispatchEvent(done);
}

// A bare point that does not say which coordinates it is in. moveTo, pressHandle and release take
// numbers in the box's coordinates, onStage returns stage coordinates and inRoom returns room
// coordinates, so two spots compare only when both come from the same space.
struct Spot {
    double x, y;
};

// Builds a small stage by hand and keeps the latest piece and box in members that decorView and
// select overwrite. A case that needs an earlier one must hold its own pointer. The saves go to
// the loopback server, whose request log grows through a whole test, so tests count from a running
// total or a starting value.
class TransformBoxTest : public gametest::ShellViewFixture {
protected:
    void SetUp() override {
        ShellViewFixture::SetUp();
        // Skipping returns from SetUp and the test body is not run, so the members below may stay
        // null without harm.
        if (!fs::exists(kGameAssets)) GTEST_SKIP() << "the game assets are not built";
        std::string why;
        auto assets = rt::ArtPackage::fromFile(kGameAssets.string(), &why);
        ASSERT_TRUE(assets) << why;
        view->game_assets_loaded(assets);
        dm = game::DataManager::create(main);
        game::DataManager::user_id = "owner7";
        // Both save scripts get a canned success, so a release completes its request and the tests
        // can read what was sent from the server's log.
        server.reply(svc("position_decor.php"), {200, R"({"status":0,"data":{}})"});
        server.reply(svc("update_my_boutique_model.php"), {200, R"({"status":0,"data":{}})"});
        stage = std::make_shared<rt::Stage>();
        room = std::make_shared<rt::Sprite>();
        room->setX(kRoomX);
        decorLayer = std::make_shared<rt::Sprite>();
        transformLayer = std::make_shared<rt::Sprite>();
        // The order of these two calls is the drawing order: the transform layer, added second,
        // lies over the decor, so a press on a handle reaches the box before the piece under it.
        room->addChild(decorLayer);
        room->addChild(transformLayer);
        stage->addChild(room);
    }
    static std::string svc(const std::string& script) { return "/testing/protected/services_ipad/" + script; }

    // Also sets `piece` to the new view's record, which the tests read to see what was saved. The
    // art is handed over directly, without a load. With `withArt` false the view stays empty until
    // the test calls assetLoaded itself.
    std::shared_ptr<game::DecorViewController> decorView(double x, double y, double scale, double w = 100,
                                                         double h = 50, bool withArt = true) {
        piece = gametest::RectangleFixture::piece(x, y, scale);
        auto v = game::DecorViewController::create(piece);
        decorLayer->addChild(v);
        if (withArt) v->assetLoaded(rectangle(w, h), "fixture");
        return v;
    }
    // Floor 1 of the editor's boutique, with one or both of its models placed.
    std::shared_ptr<game::UserBoutiqueModelViewController> modelView(double x, double y, double scale,
                                                                     bool bothPlaced, double w = 100, double h = 50) {
        auto boutique = game::UserBoutique::get_starting_boutique();
        auto floor = boutique->floor(1);
        auto first = std::make_shared<game::UserBoutiqueModel>();
        auto second = std::make_shared<game::UserBoutiqueModel>();
        // The second model differs from the first by this call and by `placed`, which decides
        // whether the box offers a delete button next to reset.
        second->initAsSecondModel();
        second->placed = bothPlaced;
        floor->models = {first, second};
        // The editor is one shared instance, so each call replaces its boutique and floor. This is
        // done before the view and its box exist, because the box's buttons depend on the models
        // of the current floor.
        auto editor = game::DecorManager::getInstance();
        editor->boutique = boutique;
        editor->currentFloor = 1;
        first->x_pos = x;
        first->y_pos = y;
        first->scale = scale;
        auto v = game::UserBoutiqueModelViewController::create(first);
        decorLayer->addChild(v);
        arrive(*v, w, h, true);
        return v;
    }
    // The box joins the transform layer before init, so its place is already counted through the
    // room when init measures the view. Replacing `box` does not end the former one: a test that
    // still has one running calls destroy and empties the layers first.
    std::shared_ptr<TransformBox> select(const std::shared_ptr<game::UserBoutiqueObjectViewController>& v) {
        box = TransformBox::create(v, decorLayer);
        transformLayer->addChild(box);
        box->init();
        return box;
    }
    // A point of the box's coordinates, on the stage.
    Spot onStage(double bx, double by) const {
        // With the box on a view at room (400, 300), its point (50, 25) comes out as stage (600,
        // 325).
        auto p = box->localToGlobal({bx, by});
        return {p.x, p.y};
    }
    // Takes the object's own origin, so for a button the result is the point it is placed by.
    Spot inRoom(const rt::DisplayObject& o) const {
        auto p = o.localToGlobal({0, 0});
        return {p.x - kRoomX, p.y};
    }
    void moveTo(double bx, double by) {
        auto p = onStage(bx, by);
        stage->pointerMove(p.x, p.y);
    }
    // Over the handle, pressed there.
    void pressHandle(double bx, double by) {
        // The move comes first, as with a real pointer: the box sees the hover and shows its
        // cursor, and the press then arrives with that cursor already lying over the handle.
        // During a gesture this same move also scales.
        moveTo(bx, by);
        auto p = onStage(bx, by);
        stage->pointerDown(p.x, p.y);
    }
    void release(double bx, double by) {
        auto p = onStage(bx, by);
        stage->pointerUp(p.x, p.y);
    }
    // Sums the two kinds of listener the box puts on the stage. 0 means it follows nothing, 1 that
    // the cursor still tracks moves; a running gesture adds its own.
    std::size_t stageListeners() const {
        return stage->listenerCount(MouseEvent::MOUSE_MOVE) + stage->listenerCount(MouseEvent::MOUSE_UP);
    }
    std::vector<std::string> buttons() const {
        std::vector<std::string> names;
        // A button the box did not make is null and left out. The names come in the order delete,
        // reset, whatever their places on screen, and the expected lists rely on that order.
        for (auto& b : {box->deleteBtn, box->resetBtn})
            if (b) names.push_back(b->name());
        return names;
    }

    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<rt::Sprite> room, decorLayer, transformLayer;
    std::shared_ptr<game::UserDecor> piece;
    std::shared_ptr<TransformBox> box;
};

// The tolerance absorbs rounding from the chain of transforms and is far below a pixel, so a
// button one pixel off still fails.
void expectSpot(Spot got, Spot want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// The button tries the bottom edge, then the top, then the left one, and takes the first that fits
// the field. If none does, it returns to the bottom edge and is held at the limit.
TEST_F(TransformBoxTest, FramesTheVisiblePixelsAndKeepsTheDeleteButtonInsideThePlayField) {
    struct Case {
        const char* what;
        double x, y, scale, w, h;
        Spot topLeft, bottomRight; // handles 0 and 3, in the box's coordinates
        Spot button;                // the delete button, in room coordinates
        int line;
    };
    // Worked through: 100 by 120 at scale 5 around (700, 277.5) reaches from y -22.5 to 577.5, so
    // neither horizontal edge fits and the left one, 700 - 250 = 450, is used. Mirrored, the
    // measured left is 700 + 250 = 950, held at 796.5. At scale 10 the left edge, 400 - 500 =
    // -100, is out too, and the bottom, 877.5, is held at 517.5.
    const Case cases[] = {
        {"at (400, 300): the bottom edge fits", 400, 300, 1, 100, 50, {-50, -25}, {50, 25}, {400, 325},
         TransformBox::BOTTOM},
        {"at (400, 500): the bottom edge lies below 517.5, the top one fits", 400, 500, 1, 100, 50, {-50, -25},
         {50, 25}, {400, 475}, TransformBox::TOP},
        {"mirrored: the first corner measured is on the right", 400, 300, -1, 100, 50, {50, -25}, {-50, 25},
         {400, 325}, TransformBox::BOTTOM},
        {"twice the size", 400, 300, 2, 100, 50, {-100, -50}, {100, 50}, {400, 350}, TransformBox::BOTTOM},
        {"taller than the field: the left edge", 700, 277.5, 5, 100, 120, {-250, -300}, {250, 300}, {450, 277.5},
         TransformBox::LEFT},
        {"taller than the field and mirrored: its measured left edge, held at 796.5", 700, 277.5, -5, 100, 120,
         {250, -300}, {-250, 300}, {796.5, 277.5}, TransformBox::LEFT},
        {"larger than the field every way: the bottom edge's middle, held at 517.5", 400, 277.5, 10, 100, 120,
         {-500, -600}, {500, 600}, {400, 517.5}, TransformBox::BOTTOM},
    };
    for (const auto& c : cases) {
        select(decorView(c.x, c.y, c.scale, c.w, c.h));
        ASSERT_TRUE(box->hasFrame()) << c.what;
        expectSpot(inRoom(*box), {c.x, c.y}, std::string(c.what) + ": the box stands on the view");
        // Handles count row by row: 0 and 1 along the top, 2 and 3 along the bottom. Two opposite
        // corners therefore give all four. On a mirrored piece handle 0 is on the right, since the
        // numbering follows the measured frame and not the screen.
        expectSpot({box->handle(0)->x(), box->handle(0)->y()}, c.topLeft, c.what);
        expectSpot({box->handle(1)->x(), box->handle(1)->y()}, {c.bottomRight.x, c.topLeft.y}, c.what);
        expectSpot({box->handle(2)->x(), box->handle(2)->y()}, {c.topLeft.x, c.bottomRight.y}, c.what);
        expectSpot({box->handle(3)->x(), box->handle(3)->y()}, c.bottomRight, c.what);
        ASSERT_TRUE(box->deleteBtn) << c.what;
        expectSpot(inRoom(*box->deleteBtn), c.button, c.what);
        EXPECT_EQ(TransformBox::lineOf(*box->deleteBtn), c.line) << c.what;
        box->destroy();
        // Ending the box does not clear the layers, so both are emptied to leave the next case
        // alone with its own view and box.
        transformLayer->removeChildren();
        decorLayer->removeChildren();
    }
}

TEST_F(TransformBoxTest, FollowsADraggedViewAndPlacesItsButtonsForWhereItStands) {
    auto v = decorView(400, 300, 1);
    select(v);
    expectSpot(inRoom(*box->deleteBtn), {400, 325}, "before the drag");
    v->setX(400);
    v->setY(500);
    // A drag is played by setting the place and sending this event, which is what the box listens
    // to. At y 500 the bottom edge would be at 525, past 517.5, so the button must move to the top
    // edge at 475. The handles are in the box's own coordinates and stay put.
    v->dispatchEvent(game::UserBoutiqueObjectViewController::CHANGED_POSITION);
    expectSpot(inRoom(*box), {400, 500}, "the box follows");
    expectSpot(inRoom(*box->deleteBtn), {400, 475}, "the button goes to the top edge");
    expectSpot({box->handle(3)->x(), box->handle(3)->y()}, {50, 25}, "the frame is kept");
}

TEST_F(TransformBoxTest, ButtonsByKindAndTheirEvents) {
    // A decor view: delete only, which asks for the decor to be removed.
    select(decorView(400, 300, 1));
    EXPECT_EQ(buttons(), std::vector<std::string>{"delete_btn"});
    std::vector<std::string> heard;
    for (const auto& type : {game::DecorManager::EVENT_REMOVE_DECOR, game::DecorManager::EVENT_REMOVE_MODEL,
                             game::DecorManager::EVENT_RESET_MODEL})
        box->addEventListener(type, [&heard, this](rt::Event& e) {
            // The type is noted before the box is ended, so the handler needs nothing from the
            // event or the box afterwards.
            heard.push_back(e.type());
            // The editor ends the box while it hears the event.
            box->destroy();
            transformLayer->removeChildren();
        });
    auto p = box->deleteBtn->localToGlobal({0, 0});
    stage->pointerDown(p.x, p.y);
    stage->pointerUp(p.x, p.y);
    // All three types are listened to, so one entry also proves that a decor view sends neither of
    // the model events, and that ending the box inside the handler does not send the event twice.
    EXPECT_EQ(heard, std::vector<std::string>{game::DecorManager::EVENT_REMOVE_DECOR});

    // A model: reset, plus delete only when both models of the floor are placed.
    struct Case {
        const char* what;
        bool both;
        double scale, h;
        std::vector<std::string> buttons;
        int line;
    };
    // The first two rows stand at (400, 300), where the bottom edge at 325 fits. The third is 600
    // high around 277.5, too tall for either horizontal edge, which brings the buttons to the left
    // edge.
    const Case cases[] = {
        {"one placed model", false, 1, 50, {"reset_btn"}, TransformBox::BOTTOM},
        {"both placed, on a horizontal edge", true, 1, 50, {"delete_btn", "reset_btn"}, TransformBox::BOTTOM},
        {"both placed, on a vertical edge", true, 5, 120, {"delete_btn", "reset_btn"}, TransformBox::LEFT},
    };
    for (const auto& c : cases) {
        transformLayer->removeChildren();
        decorLayer->removeChildren();
        select(modelView(c.scale == 1 ? 400 : 700, c.scale == 1 ? 300 : 277.5, c.scale, c.both, 100, c.h));
        EXPECT_EQ(buttons(), c.buttons) << c.what;
        EXPECT_EQ(TransformBox::lineOf(*box->resetBtn), c.line) << c.what;
        // With a single button there is no spacing to check.
        if (!box->deleteBtn) continue;
        auto del = inRoom(*box->deleteBtn), reset = inRoom(*box->resetBtn);
        if (c.line == TransformBox::BOTTOM) {
            // The centres are half of both widths apart, so the buttons touch without overlapping:
            // two buttons 30 wide would stand 30 apart. On a vertical edge the same holds with the
            // heights, reset below delete.
            EXPECT_NEAR(reset.x - del.x, (box->deleteBtn->width() + box->resetBtn->width()) / 2, 1e-9) << c.what;
            EXPECT_EQ(del.y, reset.y) << c.what;
        } else {
            EXPECT_NEAR(reset.y - del.y, (box->deleteBtn->height() + box->resetBtn->height()) / 2, 1e-9) << c.what;
            EXPECT_EQ(del.x, reset.x) << c.what;
        }
    }
    // Both buttons of the last model: delete and reset each send their own event.
    heard.clear();
    // The last case had both models placed, so both buttons exist here and the loop below needs no
    // null check. These listeners leave the box alive, so it can take the second press.
    auto model = box;
    for (const auto& type : {game::DecorManager::EVENT_REMOVE_MODEL, game::DecorManager::EVENT_RESET_MODEL})
        model->addEventListener(type, [&heard](rt::Event& e) { heard.push_back(e.type()); });
    for (auto& b : {model->deleteBtn, model->resetBtn}) {
        auto q = b->localToGlobal({0, 0});
        stage->pointerDown(q.x, q.y);
        stage->pointerUp(q.x, q.y);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{game::DecorManager::EVENT_REMOVE_MODEL,
                                               game::DecorManager::EVENT_RESET_MODEL}));
}

// The scale is the pressed scale times the smaller of the two distance ratios from the centre,
// never under 0.1. The pointer's side of the centre gives the sign, which goes to the horizontal
// scale alone. From (50, 25) to (100, 10) the ratios are 2 and 0.4, so 0.4 is used; to (-100, 50)
// both are 2, which gives -2 by 2.
TEST_F(TransformBoxTest, AGestureScalesWithTheAspectKeptAndSavesOnceOnRelease) {
    struct Case {
        const char* what;
        double scale;
        Spot pressed;
        std::vector<Spot> moves;
        double scaleX, scaleY;
    };
    // On the centre line the horizontal ratio is 0 and there is no side to read, so the record's
    // sign is kept with the smallest scale. In the last row the second move mirrors the piece for
    // a moment; the result still comes from (150, 75), three times the pressed distances, because
    // each move is measured from the press and not from the move before.
    const Case cases[] = {
        {"outwards along the diagonal", 1, {50, 25}, {{100, 50}}, 2, 2},
        {"across the centre: mirrored", 1, {50, 25}, {{-100, 50}}, -2, 2},
        {"the smaller distance drives", 1, {50, 25}, {{100, 10}}, 0.4, 0.4},
        {"onto the centre line: the record's side, at the smallest scale", 1, {50, 25}, {{0, 50}}, 0.1, 0.1},
        {"a mirrored piece pulled outwards stays mirrored", -1, {-50, 25}, {{-100, 50}}, -2, 2},
        {"many moves, the last one counts", 1, {50, 25}, {{60, 30}, {-70, 40}, {90, 80}, {150, 75}}, 3, 3},
    };
    std::size_t saves = 0;
    for (const auto& c : cases) {
        transformLayer->removeChildren();
        decorLayer->removeChildren();
        auto v = decorView(400, 300, c.scale);
        select(v);
        pressHandle(c.pressed.x, c.pressed.y);
        ASSERT_TRUE(box->isScaling) << c.what;
        EXPECT_EQ(box->startHandleX, c.pressed.x) << c.what;
        EXPECT_EQ(box->startHandleY, c.pressed.y) << c.what;
        for (auto m : c.moves) {
            // Clears a request left by the selection or an earlier move, so the one read after the
            // move can only come from that move.
            stage->takeDrawRequest();
            moveTo(m.x, m.y);
            EXPECT_TRUE(stage->takeDrawRequest()) << c.what << ": each move is shown at once";
        }
        EXPECT_NEAR(v->getAsset()->scaleX(), c.scaleX, 1e-9) << c.what;
        EXPECT_NEAR(v->getAsset()->scaleY(), c.scaleY, 1e-9) << c.what;
        // Moving changes the art alone. The record keeps the old scale until the release, which is
        // what lets an interrupted gesture be undone.
        EXPECT_EQ(piece->scale, c.scale) << c.what << ": the record waits for the release";
        // The frame follows the art.
        EXPECT_NEAR(std::fabs(box->transformVisibleBounds.width), 100 * std::fabs(c.scaleX), 1.0) << c.what;
        auto end = c.moves.back();
        release(end.x, end.y);
        EXPECT_FALSE(box->isScaling) << c.what;
        EXPECT_NEAR(piece->scale, c.scaleX, 1e-9) << c.what;
        // The save travels to the server apart from the release, so the test waits for it to be
        // logged. The pause after it gives a second, unwanted save time to show up before the
        // count is checked.
        ASSERT_TRUE(waitFor([&] { return countOf("position_decor.php") == saves + 1; })) << c.what;
        settle(50);
        EXPECT_EQ(countOf("position_decor.php"), ++saves) << c.what << ": one save per release";
        // Compared exactly, unlike the record: the number sent has to read back as 0.4 and not as
        // a value with rounding left in its last digits.
        EXPECT_EQ(std::stod(field(requestsTo("position_decor.php").back(), "scale")), c.scaleX) << c.what;
        // The gesture's own move and release listeners are gone. The cursor's remains because no
        // move has come since the release to tell it that the pointer left the handle.
        EXPECT_EQ(stageListeners(), 1u) << c.what << ": only the cursor still follows the pointer";
        box->destroy();
    }
}

TEST_F(TransformBoxTest, APressOffTheHandlesOrASecondPressStartsNothing) {
    auto v = decorView(400, 300, 1);
    select(v);
    // Over a handle, the cursor is shown; pressed where its arrow reaches past the handle.
    moveTo(50, 25);
    ASSERT_TRUE(box->scaleCursor);
    auto off = onStage(58, 33);
    // Confirms the set-up: (58, 33) is past the handle's corner but still on the cursor, so the
    // press lands on the cursor. Without this check the test could pass by pressing empty stage.
    EXPECT_EQ(stage->hitTarget(off.x, off.y), box->scaleCursor);
    stage->pointerDown(off.x, off.y);
    EXPECT_FALSE(box->isScaling);
    stage->pointerUp(off.x, off.y);
    // A press on a handle, and another press while the gesture runs.
    pressHandle(50, 25);
    ASSERT_TRUE(box->isScaling);
    // The move inside this call goes on scaling the running gesture, and the press then falls on
    // the opposite handle. Had it started a new gesture, the start would read (-50, -25).
    pressHandle(-50, -25);
    EXPECT_EQ(box->startHandleX, 50);
    EXPECT_EQ(box->startHandleY, 25);
}

TEST_F(TransformBoxTest, TheScaleCursorReplacesThePointerOverAHandleMirroredOnTheOtherDiagonal) {
    select(decorView(400, 300, 1));
    struct Case {
        Spot at;
        double scaleX;
    };
    // The cursor is mirrored where x and y have opposite signs, so its arrow lies along the
    // diagonal of the handle it covers.
    for (const auto& c : {Case{{50, 25}, 1}, Case{{50, -25}, -1}, Case{{-50, 25}, -1}, Case{{-50, -25}, 1}}) {
        moveTo(c.at.x, c.at.y);
        ASSERT_TRUE(box->scaleCursor) << c.at.x << ", " << c.at.y;
        EXPECT_TRUE(stage->pointerHidden());
        // The cursor is a child of the stage and not of the box, so its place is compared in stage
        // coordinates: over handle (50, 25) it stands at (600, 325).
        EXPECT_EQ(box->scaleCursor->parent(), stage.get());
        EXPECT_EQ(stage->getChildIndex(box->scaleCursor.get()), stage->numChildren() - 1) << "on top of everything";
        auto p = onStage(c.at.x, c.at.y);
        EXPECT_EQ(box->scaleCursor->x(), p.x);
        EXPECT_EQ(box->scaleCursor->y(), p.y);
        EXPECT_EQ(box->scaleCursor->scaleX(), c.scaleX) << c.at.x << ", " << c.at.y;
        ASSERT_EQ(box->scaleCursor->filters().size(), 1u);
        auto* shadow = std::get_if<rt::DropShadowFilter>(&box->scaleCursor->filters()[0]);
        ASSERT_TRUE(shadow);
        EXPECT_EQ(shadow->distance, 1);
        EXPECT_EQ(shadow->angle, 0);
        EXPECT_EQ(shadow->strength, 0.5);
        // Off the handles: the system pointer is back.
        moveTo(0, 0);
        EXPECT_FALSE(box->scaleCursor);
        EXPECT_FALSE(stage->pointerHidden());
        // The one child left is the room.
        EXPECT_EQ(stage->numChildren(), 1);
        EXPECT_EQ(stageListeners(), 0u);
    }
    // During a gesture the cursor stays wherever the pointer goes, and after
    // the release until the pointer leaves the handles.
    pressHandle(50, 25);
    moveTo(200, 10);
    EXPECT_TRUE(box->scaleCursor);
    release(200, 10);
    // The release at (200, 10) gave ratios 4 and 0.4, so the piece shrank to 0.4 and this handle
    // now stands near (20, 10), far from the pointer. Its place is read from the box because the
    // old (50, 25) is off the handle now.
    auto corner = box->handle(3);
    moveTo(corner->x(), corner->y());
    EXPECT_TRUE(box->scaleCursor) << "still over the handle after the release";
    moveTo(0, 0);
    EXPECT_FALSE(box->scaleCursor);
    EXPECT_FALSE(stage->pointerHidden());
}

// Whichever way the box ends, a gesture still running is dropped: the art returns to the record's
// scale, the stage loses the cursor and the listeners, and no save is sent.
TEST_F(TransformBoxTest, EndingTheBoxGivesThePointerBackAndStopsFollowingIt) {
    struct Case {
        const char* what;
        bool gesture;
        bool byRemoval; // taken off the stage without destroy
    };
    for (const auto& c : {Case{"destroy while hovering", false, false}, Case{"destroy mid-gesture", true, false},
                          Case{"taken off the stage mid-gesture", true, true}}) {
        transformLayer->removeChildren();
        decorLayer->removeChildren();
        auto v = decorView(400, 300, 1);
        select(v);
        std::size_t savesBefore = countOf("position_decor.php");
        moveTo(50, 25);
        if (c.gesture) {
            pressHandle(50, 25);
            moveTo(100, 50);
            ASSERT_EQ(v->getAsset()->scaleX(), 2) << c.what;
        }
        ASSERT_TRUE(stage->pointerHidden()) << c.what;
        // The whole layer is taken away and the box stays inside it, so the box has to notice
        // leaving the stage through its parent.
        if (c.byRemoval) room->removeChild(transformLayer.get());
        else box->destroy();
        EXPECT_FALSE(stage->pointerHidden()) << c.what;
        EXPECT_FALSE(box->scaleCursor) << c.what;
        EXPECT_EQ(stage->numChildren(), 1) << c.what << ": no cursor left on the stage";
        EXPECT_EQ(stageListeners(), 0u) << c.what;
        EXPECT_FALSE(box->isScaling) << c.what;
        // What is shown is what the record holds; nothing is saved.
        EXPECT_EQ(v->getAsset()->scaleX(), 1) << c.what;
        EXPECT_EQ(piece->scale, 1) << c.what;
        // The player's release and a new move arrive after the end. A listener left behind would
        // save or bring the cursor back here.
        release(100, 50);
        moveTo(50, 25);
        settle(50);
        EXPECT_EQ(countOf("position_decor.php"), savesBefore) << c.what;
        // The layer goes back into the room because later boxes, including the one after the loop,
        // need to be on the stage.
        if (c.byRemoval) room->addChild(transformLayer);
    }
    // A destroyed box no longer follows its view.
    auto v = decorView(400, 300, 1);
    select(v);
    box->destroy();
    v->setX(100);
    v->dispatchEvent(game::UserBoutiqueObjectViewController::CHANGED_POSITION);
    // The view has moved to 100 and said so, yet the box stays at 400: destroy also removed its
    // listener on the view.
    EXPECT_EQ(inRoom(*box).x, 400);
    moveTo(50, 25);
    EXPECT_FALSE(box->scaleCursor);
}

TEST_F(TransformBoxTest, NoFrameNoHandlesUntilTheArtOrTheFigureArrives) {
    // A piece whose art is not in yet: nothing drawn, nothing to press.
    auto v = decorView(400, 300, 1, 100, 50, false);
    select(v);
    EXPECT_FALSE(box->hasFrame());
    EXPECT_FALSE(box->scalerSprite->visible());
    EXPECT_FALSE(box->deleteBtn->visible());
    EXPECT_TRUE(box->graphics().bounds().isEmpty());
    // Presses where the handle would stand for a 100 by 50 piece, so the missing frame is what
    // stops the gesture and not a missed spot.
    pressHandle(50, 25);
    EXPECT_FALSE(box->isScaling);
    EXPECT_FALSE(box->scaleCursor);
    release(50, 25);
    // Its art arrives: the box measures it.
    v->assetLoaded(rectangle(), "fixture");
    EXPECT_TRUE(box->hasFrame());
    EXPECT_TRUE(box->scalerSprite->visible());
    EXPECT_EQ(box->handle(3)->x(), 50);
    expectSpot(inRoom(*box->deleteBtn), {400, 325}, "the button with the frame");

    // A frame under a pixel (5 by 5 at a tenth): no handles, no gesture.
    transformLayer->removeChildren();
    decorLayer->removeChildren();
    // 5 by 5 at 0.1 is half a pixel each way, which counts as no frame. Its corner would be at
    // (0.25, 0.25), where the press below is made.
    select(decorView(400, 300, 0.1, 5, 5));
    EXPECT_FALSE(box->hasFrame());
    pressHandle(0.25, 0.25);
    EXPECT_FALSE(box->isScaling);

    // A model's figure arrives unseen and fades in.
    transformLayer->removeChildren();
    decorLayer->removeChildren();
    auto model = modelView(400, 300, 1, false);
    // modelView hands over a figure already seen, so a second, unseen one replaces it before the
    // box is made.
    arrive(*model, 100, 50, false);
    select(model);
    EXPECT_FALSE(box->hasFrame()) << "the figure is not seen yet";
    fadeIn(*model);
    EXPECT_TRUE(box->hasFrame());
    EXPECT_EQ(box->handle(0)->x(), -50);
    // The box reads the holder anew: a figure that arrives again (a new
    // holder) is measured as it is now.
    arrive(*model, 200, 50, false);
    // The old frame is dropped as soon as the new figure arrives, not kept until the fade ends;
    // otherwise handles would stand around a figure that is gone. Once seen, the 200 wide figure
    // puts handle 0 at -100.
    EXPECT_FALSE(box->hasFrame());
    fadeIn(*model);
    EXPECT_EQ(box->handle(0)->x(), -100);
}

} // namespace
