// Drawing only what changed: after each change of a table of changes, the
// picture kept by a StageRenderer (which draws only the changed region) must
// equal a full redraw of the stage, pixel for pixel; and a frame with no
// change draws nothing.
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/ChangeCollector.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/render/Renderer.h"
#include "rt/render/StageRenderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

using namespace rt;

namespace {

constexpr int kW = 320, kH = 240;

// The rectangle starts at the local origin and is placed by x and y alone, so scaling or turning
// the shape happens about its top left corner.
std::shared_ptr<Shape> box(double w, double h, std::uint32_t rgb, double x = 0, double y = 0) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

// The centre is the local origin. The fill lets the background through, so a partial redraw that
// painted over old pixels without clearing them first would blend the disc twice and differ from
// the reference.
std::shared_ptr<Shape> disc(double r, std::uint32_t rgb, double x, double y) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb, 0.8);
    s->graphics().drawCircle(0, 0, r);
    s->graphics().endFill();
    s->graphics().lineStyle(0, 0x222222);
    s->graphics().moveTo(-r, 0);
    s->graphics().lineTo(r, 0);
    s->setX(x);
    s->setY(y);
    return s;
}

// A stage with something of every kind the renderer treats apart: plain
// shapes, a turned one, a container masked by a shape placed beside it, a
// container with its mask inside, a glowing sprite, text, a bitmap, a clip
// with two frames.
struct Scene {
    // Shared handles to objects that also sit in the tree under the stage, so that a change can
    // reach each of them directly.
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(kW, kH);
    std::shared_ptr<Shape> back, plain, turned, mask, innerMask, spare;
    std::shared_ptr<Sprite> layer, masked, holder, glowing, glowChild;
    std::shared_ptr<TextField> text;
    std::shared_ptr<Bitmap> picture;
    std::shared_ptr<MovieClip> clip;

    Scene() {
        // AFrameWithNoChangeDrawsNothing sets this same colour again and expects no change, so the
        // two values must stay equal.
        stage->setColor(0xF0E8D8);
        back = box(300, 20, 0x8899AA, 10, 200);
        stage->addChild(back);
        layer = std::make_shared<Sprite>();
        // With the layer off the origin, positions inside it differ from stage positions: plain,
        // at (20, 20) in the layer, is drawn at (24, 26). A region marked in local coordinates
        // would miss it.
        layer->setX(4);
        layer->setY(6);
        stage->addChild(layer);
        plain = box(30, 24, 0xCC3355, 20, 20);
        layer->addChild(plain);
        turned = box(40, 16, 0x33AA55, 120, 40);
        // A slanted shape has bounds larger than itself and edges that run between pixels.
        turned->setRotation(27.5);
        layer->addChild(turned);
        spare = box(14, 14, 0x5522AA, 60, 30);
        layer->addChild(spare);

        masked = std::make_shared<Sprite>();
        masked->setX(180);
        masked->setY(20);
        // This disc is child 0 of the masked sprite, which masked_child_moved reaches through
        // getChildAt(0).
        masked->addChild(disc(30, 0x3366FF, 30, 30));
        masked->addChild(box(50, 20, 0xFFAA00, 20, 40));
        layer->addChild(masked);
        mask = box(50, 45, 0, 185, 25); // beside what it clips, in the layer
        layer->addChild(mask);
        masked->setMask(mask);

        holder = std::make_shared<Sprite>();
        holder->setX(230);
        holder->setY(120);
        holder->addChild(disc(26, 0x22CCCC, 20, 20));
        innerMask = box(30, 30, 0, 5, 5);
        holder->addChild(innerMask);
        // Here the mask is a child of what it clips, so it moves along when the holder moves.
        holder->setMask(innerMask);
        stage->addChild(holder);

        glowing = std::make_shared<Sprite>();
        glowing->graphics().beginFill(0x884400);
        glowing->graphics().drawRoundRect(0, 0, 40, 26, 8, 8);
        glowing->graphics().endFill();
        glowing->setX(40);
        glowing->setY(120);
        // The glow reaches outside the sprite's own shape, so a redraw has to cover more than the
        // shape's bounds.
        glowing->setFilters({GlowFilter{0xCC0066, 1, 6, 6, 3, 2}});
        glowChild = std::make_shared<Sprite>();
        glowChild->graphics().beginFill(0xFFFFFF);
        glowChild->graphics().drawCircle(0, 0, 6);
        glowChild->graphics().endFill();
        glowChild->setX(30);
        glowChild->setY(10);
        glowing->addChild(glowChild);
        stage->addChild(glowing);

        text = std::make_shared<TextField>();
        TextFormat f;
        // The kept picture and the reference draw the same field, so the comparison does not
        // depend on which typeface this name leads to.
        f.font = "Arial";
        f.size = 15;
        f.bold = true;
        f.color = 0x202060;
        text->setDefaultTextFormat(f);
        text->setAutoSize(AutoSize::Left);
        text->setText("Glam points 120");
        text->setX(110);
        text->setY(150);
        stage->addChild(text);

        auto pixels = std::make_shared<BitmapData>(16, 12, true, 0);
        // Red grows with x up to 15 * 15 = 225 and blue with y up to 11 * 20 = 220, so no two
        // pixels are alike and a shifted or stale one shows.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) pixels->setPixel32(x, y, 0xFF000000u | std::uint32_t(x * 15 << 16) | std::uint32_t(y * 20));
        picture = std::make_shared<Bitmap>(pixels, true);
        picture->setX(20);
        picture->setY(170);
        picture->setScaleX(1.5);
        stage->addChild(picture);

        auto tl = std::make_shared<Timeline>();
        // Each frame places one object with a key of its own, so going from the first frame to the
        // second swaps the square for a disc at another position.
        tl->frames.resize(2);
        FramePlacement a;
        a.key = "a";
        a.create = [] { return box(18, 18, 0x008800); };
        a.matrix = Matrix::translation(0, 0);
        tl->frames[0].children.push_back(a);
        FramePlacement b;
        b.key = "b";
        b.create = [] { return disc(9, 0x880000, 9, 9); };
        b.matrix = Matrix::translation(6, 4);
        tl->frames[1].children.push_back(b);
        clip = std::make_shared<MovieClip>(tl);
        // Held on its first frame, so that the clip changes only when a test tells it to.
        clip->stop();
        clip->setX(280);
        clip->setY(60);
        stage->addChild(clip);
    }
};

// The stage drawn whole by a renderer of its own.
std::shared_ptr<BitmapData> fullRedraw(const Stage& stage) {
    auto bmp = std::make_shared<BitmapData>(stage.stageWidth(), stage.stageHeight(), false, 0xFF000000u);
    cairo_t* cr = cairo_create(bmp->surface());
    // A new renderer has no filter pixels kept from earlier frames, so a stale one in the view
    // under test cannot slip into the reference as well.
    Renderer r;
    r.renderStage(cr, stage);
    cairo_destroy(cr);
    // cairo may hold back drawing, so the surface is flushed before its pixels are read directly
    // through getPixel32.
    cairo_surface_flush(bmp->surface());
    return bmp;
}

// Differing pixels, with the first one for the message.
long differing(const BitmapData& a, const BitmapData& b, std::string* first) {
    // The order in the condition below matters: n++ runs for each differing pixel, whether or not
    // the caller passed a string, and only the first one gets as far as writing its position. The
    // loops follow the size of a, so b should have the same size.
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.getPixel32(x, y) != b.getPixel32(x, y) && n++ == 0 && first)
                *first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return n;
}

// One row of the table, applied to a new Scene between its first and second update. The name
// becomes part of the test's name, where googletest takes letters, digits and underscores, and
// part of the file names of the pictures written on failure.
struct Change {
    const char* name;
    std::function<void(Scene&)> apply;
    bool partial = true; // the change is small: no full redraw expected
};

// googletest finds this by argument type, so it must stay in the namespace of Change; it prints
// the name instead of the raw bytes of the struct.
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class PartialRedraw : public ::testing::TestWithParam<Change> {};

TEST_P(PartialRedraw, EqualsAFullRedraw) {
    const Change& c = GetParam();
    Scene s;
    StageRenderer view;
    // The first update has no earlier picture to build on and draws everything. Comparing it right
    // away makes sure that a difference found later comes from the change.
    view.update(*s.stage);
    ASSERT_EQ(view.fullRedraws(), 1u);
    ASSERT_EQ(differing(*view.frame(), *fullRedraw(*s.stage), nullptr), 0);

    c.apply(s);
    const ChangeRegion& region = view.update(*s.stage);
    EXPECT_FALSE(region.empty()) << c.name << ": the change marked nothing";
    if (c.partial) {
        EXPECT_FALSE(region.full()) << c.name;
        EXPECT_EQ(view.partialRedraws(), 1u) << c.name;
        // A quarter of 320 x 240 is 19200 pixels; a small change has to stay below that.
        EXPECT_LT(region.area(), 0.25 * kW * kH) << c.name;
    }
    std::string first;
    auto reference = fullRedraw(*s.stage);
    long n = differing(*view.frame(), *reference, &first);
    EXPECT_EQ(n, 0) << c.name << ": " << n << " pixels differ, the first at " << first;
    // The check above lets the test go on after a failure, so both pictures are written to the
    // working directory for a look at them.
    if (n) {
        view.frame()->writePNG(std::string("partial_") + c.name + ".png");
        reference->writePNG(std::string("full_") + c.name + ".png");
    }
}

// Each entry starts from a Scene that was drawn once. The two marked false touch much of the
// stage, the background or the layer with most shapes in it, so they skip the checks on region
// size and redraw counts; the pixel comparison still applies to them.
const Change kChanges[] = {
    {"move", [](Scene& s) { s.plain->setX(s.plain->x() + 7.3); }},
    {"alpha", [](Scene& s) { s.plain->setAlpha(0.4); }},
    {"hide", [](Scene& s) { s.spare->setVisible(false); }},
    {"show_again", [](Scene& s) {
         // The scratch renderer takes in the hiding, while the view is still at the picture from
         // before it. When the view updates, the object looks as it did in its last picture, and
         // the test still expects a marked region: one renderer's update must not use up what
         // another has yet to see.
         s.spare->setVisible(false);
         StageRenderer scratch; // the change of the frame before, seen by another picture
         scratch.update(*s.stage);
         s.spare->setVisible(true);
     }},
    {"child_added", [](Scene& s) { s.layer->addChild(disc(10, 0x0000AA, 90, 80)); }},
    {"child_removed", [](Scene& s) { s.layer->removeChild(s.spare); }},
    {"child_moved_to_another_parent", [](Scene& s) { s.holder->addChild(s.spare); }},
    {"restacked", [](Scene& s) { s.layer->setChildIndex(s.plain, s.layer->numChildren() - 1); }},
    {"frame_change", [](Scene& s) { s.clip->gotoAndStop(2); }},
    {"frame_change_with_a_child_added_by_code", [](Scene& s) {
         // The extra disc goes in at index 0, below the child the timeline placed, and is there
         // when the frame changes.
         s.clip->addChildAt(disc(6, 0xAA00AA, 4, 4), 0);
         s.clip->gotoAndStop(2);
     }},
    {"text_change", [](Scene& s) { s.text->setText("Glam points 4500!"); }},
    {"text_focus", [](Scene& s) {
         // The wording stays the same, so the region has to be marked by the change of type,
         // selection or focus.
         s.text->setType(TextFieldType::Input);
         s.text->setSelection(2, 6);
         s.stage->setFocus(s.text);
     }},
    {"mask_moved", [](Scene& s) { s.mask->setX(s.mask->x() + 12); }},
    {"inner_mask_resized", [](Scene& s) { s.innerMask->setScaleX(1.6); }},
    {"masked_child_moved", [](Scene& s) { s.masked->getChildAt(0)->setY(5); }},
    {"filter_added", [](Scene& s) { s.plain->setFilters({DropShadowFilter{5, 45, 0x000000, 1, 5, 5, 2}}); }},
    {"filter_removed", [](Scene& s) { s.glowing->setFilters({}); }},
    {"inside_a_filter", [](Scene& s) { s.glowChild->setX(12); }},
    {"moved_over_a_filter", [](Scene& s) { s.spare->setX(45), s.spare->setY(118); s.layer->setChildIndex(s.spare, 0); }},
    {"rotated_moved", [](Scene& s) { s.turned->setY(s.turned->y() + 9.6); }},
    {"rotated_turned", [](Scene& s) { s.turned->setRotation(-60); }},
    {"graphics_redrawn", [](Scene& s) {
         // The old 14x14 square has to be wiped and the new circle drawn; centred at (20, 20) with
         // radius 16 it covers 4..36 on both axes, well past the old bounds.
         s.spare->graphics().clear();
         s.spare->graphics().beginFill(0xFF00FF);
         s.spare->graphics().drawCircle(20, 20, 16);
     }},
    {"bitmap_pixels", [](Scene& s) { s.picture->bitmapData()->fillRect({2, 2, 6, 6}, 0xFFFFFF00u); }},
    {"stage_colour", [](Scene& s) { s.stage->setColor(0x102030); }, false},
    {"container_moved", [](Scene& s) { s.layer->setX(-3.5); }, false},
    {"several_at_once", [](Scene& s) {
         // Four changes far apart on the stage, which together must still stay under the quarter
         // allowed for a partial redraw.
         s.plain->setX(60);
         s.holder->setY(100);
         s.clip->gotoAndStop(2);
         s.text->setText("x");
     }},
};

// The suffix of each test is the name from the table, so names must not repeat.
INSTANTIATE_TEST_SUITE_P(Changes, PartialRedraw, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

TEST(PartialRedrawFrames, AFrameWithNoChangeDrawsNothing) {
    Scene s;
    StageRenderer view;
    view.update(*s.stage);
    // A pixel nothing would draw: kept as long as nothing is drawn.
    view.frame()->setPixel32(0, 0, 0xFF123456u);
    // The odd coloured pixel was put straight into the kept frame. A redraw reaching (0, 0) would
    // paint the stage colour over it, which the last pixel check would notice even if the counters
    // did not.
    EXPECT_TRUE(view.update(*s.stage).empty());
    // Setting values to what they are already is no change either.
    s.plain->setX(s.plain->x());
    s.text->setBorder(false);
    s.stage->setColor(0xF0E8D8);
    EXPECT_FALSE(s.stage->hasChanges());
    EXPECT_TRUE(view.update(*s.stage).empty());
    EXPECT_EQ(view.frame()->getPixel32(0, 0), 0xFF123456u);
    EXPECT_EQ(view.fullRedraws(), 1u);
    EXPECT_EQ(view.partialRedraws(), 0u);
}

TEST(PartialRedrawFrames, FilteredSubtreesAreDrawnFromTheirKeptPixelsUntilTheyChange) {
    Scene s;
    StageRenderer view;
    view.update(*s.stage);
    // Counted from here, because the first draw of the scene has already filtered the glowing
    // sprite.
    const auto misses = view.renderer().filterCacheMisses();
    // Something passing over the glowing sprite: the sprite's pixels are kept.
    auto spark = disc(5, 0xFFFF00, 30, 125);
    s.stage->addChild(spark);
    // The spark stops at x 30, 39, 48 and 57, moving from beside the sprite, whose left edge is at
    // 40, to over it. The sprite has to be painted again under it, and the counters below show
    // that this reuses the filtered pixels.
    for (int i = 0; i < 4; ++i) {
        spark->setX(30 + i * 9);
        view.update(*s.stage);
        ASSERT_EQ(differing(*view.frame(), *fullRedraw(*s.stage), nullptr), 0) << "step " << i;
    }
    EXPECT_EQ(view.renderer().filterCacheMisses(), misses);
    EXPECT_GE(view.renderer().filterCacheHits(), 4u);
    // A change inside it, or a move of it, is drawn afresh.
    s.glowChild->graphics().beginFill(0x00FF00);
    s.glowChild->graphics().drawRect(-3, -3, 6, 6);
    view.update(*s.stage);
    // One change inside the sprite costs exactly one new filtering, however many frames were drawn
    // before.
    EXPECT_EQ(view.renderer().filterCacheMisses(), misses + 1);
    EXPECT_EQ(differing(*view.frame(), *fullRedraw(*s.stage), nullptr), 0);
    // Half a pixel puts the sprite's edges between pixels, where the kept picture would no longer
    // match a full redraw.
    s.glowing->setX(s.glowing->x() + 0.5);
    view.update(*s.stage);
    EXPECT_EQ(view.renderer().filterCacheMisses(), misses + 2);
    EXPECT_EQ(differing(*view.frame(), *fullRedraw(*s.stage), nullptr), 0);
}

TEST(PartialRedrawFrames, AMaskCarriedByItsParentRedrawsWhatItClipsElsewhere) {
    Scene s;
    auto clipped = std::make_shared<Sprite>();
    clipped->addChild(box(60, 40, 0x00AA88, 0, 0));
    clipped->setX(100);
    clipped->setY(90);
    s.stage->addChild(clipped);
    auto carrier = std::make_shared<Sprite>();
    auto round = std::make_shared<Shape>();
    round->graphics().beginFill(0);
    round->graphics().drawCircle(0, 0, 30);
    round->setX(20);
    carrier->addChild(round);
    carrier->setX(110);
    carrier->setY(100);
    s.stage->addChild(carrier);
    // The mask sits under another parent than the sprite it clips. At first its centre is at 110 +
    // 20 = 130 on the stage, inside the sprite's x range 100..160.
    clipped->setMask(round);
    StageRenderer view;
    view.update(*s.stage);
    // Neither the sprite nor the mask has a property changed here, only the mask's parent, so the
    // marking has to go from the carrier down to the mask and across to the sprite it clips.
    carrier->setX(125); // the clipped sprite's bounds stay those of its content
    EXPECT_FALSE(view.update(*s.stage).full());
    EXPECT_EQ(differing(*view.frame(), *fullRedraw(*s.stage), nullptr), 0);
}

TEST(PartialRedrawFrames, PixelsChangedUnderABitmapFillAreDrawnAgain) {
    Scene s;
    auto tile = std::make_shared<BitmapData>(4, 4, false, 0xFF204060u);
    auto tiled = std::make_shared<Shape>();
    tiled->graphics().beginBitmapFill(tile);
    tiled->graphics().drawRect(0, 0, 24, 24);
    tiled->setX(150);
    tiled->setY(100);
    s.stage->addChild(tiled);
    StageRenderer view;
    view.update(*s.stage);
    // No display object is touched; the shape must learn from the bitmap that its fill now looks
    // different.
    tile->setPixel32(1, 1, 0xFFFFFFFFu);
    EXPECT_FALSE(view.update(*s.stage).empty());
    EXPECT_EQ(differing(*view.frame(), *fullRedraw(*s.stage), nullptr), 0);
    // A cleared drawing no longer follows the bitmap.
    tiled->graphics().clear();
    // Takes in the clearing itself, so that the next update shows the effect of the pixel change
    // alone.
    view.update(*s.stage);
    tile->setPixel32(2, 2, 0xFF000000u);
    EXPECT_TRUE(view.update(*s.stage).empty());
}

TEST(PartialRedrawFrames, MasksClippingEachOthersAncestorsMarkOnceAndDraw) {
    // o sits under m2 and is clipped by m; x sits under m and is clipped by m2.
    Scene s;
    auto m2 = std::make_shared<Sprite>(), m = std::make_shared<Sprite>();
    auto o = box(20, 20, 0x0000FF, 10, 10), x = box(20, 20, 0xFF0000, 15, 15);
    m2->addChild(o);
    m->addChild(x);
    s.stage->addChild(m2);
    s.stage->addChild(m);
    // With both masks set, a change under m marks o and a change under m2 marks x. As each of them
    // sits under the other's mask, the marking would go round without end if it did not stop at
    // objects already marked.
    o->setMask(m);
    x->setMask(m2);
    StageRenderer view;
    view.update(*s.stage);
    x->setX(18); // marks m's owner o, whose ancestor m2 marks its owner x, under m...
    o->setY(12);
    EXPECT_TRUE(s.stage->hasChanges());
    view.update(*s.stage);
    EXPECT_EQ(differing(*view.frame(), *fullRedraw(*s.stage), nullptr), 0);
    // The four hold each other through children and masks: let go.
    o->setMask(nullptr);
}

TEST(PartialRedrawFrames, ChangesOffTheStageCostNothingUntilTheObjectArrives) {
    Scene s;
    StageRenderer view;
    view.update(*s.stage);
    auto loose = std::make_shared<Sprite>();
    loose->addChild(box(10, 10, 0x00FF00, 5, 5));
    loose->setX(140);
    loose->setY(90);
    // Building and moving a tree that hangs nowhere must not mark the stage.
    EXPECT_FALSE(s.stage->hasChanges());
    EXPECT_TRUE(view.update(*s.stage).empty());
    s.stage->addChild(loose);
    const ChangeRegion& region = view.update(*s.stage);
    // The new box is 10x10, so the limit of 20 x 20 allows at most about 5 pixels of margin on
    // each side.
    ASSERT_FALSE(region.empty());
    // Only around the newcomer.
    EXPECT_LE(region.area(), 20.0 * 20.0);
    EXPECT_EQ(differing(*view.frame(), *fullRedraw(*s.stage), nullptr), 0);
}

TEST(PartialRedrawFrames, ManySmallChangesStayFewRectanglesAndBigOnesRedrawAll) {
    Scene s;
    StageRenderer view;
    view.update(*s.stage);
    // Thirty 3x3 boxes spread over x 10 to 291 and five rows 37 pixels apart. However the region
    // joins them to keep to kMaxRects, the pixel comparison shows that none was left out.
    for (int i = 0; i < 30; ++i) s.layer->addChild(box(3, 3, 0x000000, 10 + i * 9.7, 10 + (i % 5) * 37));
    const ChangeRegion& region = view.update(*s.stage);
    EXPECT_LE(region.rects().size(), ChangeRegion::kMaxRects);
    EXPECT_EQ(differing(*view.frame(), *fullRedraw(*s.stage), nullptr), 0);
    // 256 x 192 is 64 percent of the stage, too much for a partial redraw to be expected.
    s.stage->addChild(box(kW * 0.8, kH * 0.8, 0x777777, 5, 5));
    view.update(*s.stage);
    // The first update and this one; the thirty boxes before did not cause a full redraw.
    EXPECT_EQ(view.fullRedraws(), 2u);
}

} // namespace
