/*
 * Draws small object trees into bitmaps and checks the pixels that come out: placement, alpha,
 * masks, bitmaps, the stage background and filters. The usual path is to build shapes with rect,
 * hang them under a container with rootWith, draw that with snapshot into an empty transparent
 * buffer, and compare the bounds of the visible pixels and a few sample colours. BitmapData::draw
 * ignores the transform of the object it is given, so objects whose own position, alpha or filters
 * matter go below a root. Shapes lie on whole pixels where exact values are expected, while half
 * covered colours get a tolerance of 1.
 */
#include "rt/display/BitmapData.h"
#include "rt/display/Bitmap.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/render/Renderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace rt;

namespace {

// x and y are drawn into the shape; its own position stays 0, so rotation and scale set later act
// about the local origin and not about the rectangle's corner.
std::shared_ptr<Shape> rect(double x, double y, double w, double h, std::uint32_t rgb, double fillAlpha = 1) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb, fillAlpha);
    s->graphics().drawRect(x, y, w, h);
    s->graphics().endFill();
    return s;
}

// A root container to draw: BitmapData::draw leaves the root's own transform out.
std::shared_ptr<Sprite> rootWith(std::initializer_list<DisplayObjectPtr> kids) {
    auto root = std::make_shared<Sprite>();
    for (auto& k : kids) root->addChild(k);
    return root;
}

// The buffer starts fully transparent, so visibleBounds afterwards gives the extent of what was
// drawn and nothing else. m places the root in the bitmap.
std::shared_ptr<BitmapData> snapshot(const DisplayObject& root, int w, int h, const Matrix& m = {}) {
    auto bmp = std::make_shared<BitmapData>(w, h, true, 0);
    bmp->draw(root, m);
    return bmp;
}

// Compares the doubles exactly, which works because bounds of visible pixels are whole numbers,
// and names the side that is off.
void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

// shift is 24 for alpha, 16 for red, 8 for green and 0 for blue.
int channel(std::uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

} // namespace

TEST(RendererPixels, RectangleOnWholePixelsHasExactColoursAndEdges) {
    auto child = rect(2, 3, 4, 5, 0x336699);
    // The position adds to the offset drawn inside the shape: 2 + 10 = 12 and 3 + 20 = 23.
    child->setX(10);
    child->setY(20);
    auto root = rootWith({child});
    auto bmp = snapshot(*root, 40, 40);
    // The child covers x 12..15 and y 23..27.
    EXPECT_EQ(bmp->getPixel32(12, 23), 0xFF336699u);
    EXPECT_EQ(bmp->getPixel32(15, 27), 0xFF336699u);
    // One step outside each of the four sides there must be nothing at all, not even a faint pixel
    // from antialiasing.
    EXPECT_EQ(bmp->getPixel32(11, 23), 0u);
    EXPECT_EQ(bmp->getPixel32(16, 23), 0u);
    EXPECT_EQ(bmp->getPixel32(12, 22), 0u);
    EXPECT_EQ(bmp->getPixel32(12, 28), 0u);
    expectRect(bmp->visibleBounds(), 12, 23, 4, 5);
}

TEST(RendererPixels, DrawLeavesOutTheSourcesOwnTransformButAppliesTheMatrix) {
    auto s = rect(0, 0, 4, 4, 0xFF0000);
    // Here the shape itself is the object drawn, without a root around it. If its own transform
    // counted, it would be 12 pixels wide, further right and mostly transparent.
    s->setX(30);
    s->setScaleX(3);
    s->setAlpha(0.2);
    // Only the matrix given places it: at (5, 6), unscaled and opaque.
    auto bmp = snapshot(*s, 40, 40, Matrix::translation(5, 6));
    expectRect(bmp->visibleBounds(), 5, 6, 4, 4);
    EXPECT_EQ(bmp->getPixel32(5, 6), 0xFFFF0000u);
}

TEST(RendererPixels, HalfAlphaRedOverOpaqueWhite) {
    struct Case {
        std::string what;
        std::function<DisplayObjectPtr()> make;
    };
    // Three ways to reach the same half coverage, which must give the same picture.
    const std::vector<Case> cases = {
        {"object alpha", [] {
             auto s = rect(0, 0, 10, 10, 0xFF0000);
             s->setAlpha(0.5);
             return s;
         }},
        {"fill alpha", [] { return rect(0, 0, 10, 10, 0xFF0000, 0.5); }},
        {"alpha of a container", [] {
             auto c = rootWith({rect(0, 0, 10, 10, 0xFF0000)});
             c->setAlpha(0.5);
             return c;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapData bmp(10, 10, false, 0xFFFFFFFF);
        // The extra root is needed for the object's own alpha to count, as draw ignores that of
        // the object passed to it.
        auto root = rootWith({c.make()});
        bmp.draw(*root);
        // White (255) half covered by red: green and blue 255 * 0.5 = 127.5.
        std::uint32_t p = bmp.getPixel32(5, 5);
        EXPECT_EQ(p >> 24, 0xFFu);
        // Red is 255 in both colours, so mixing them leaves it exact; for green and blue the
        // tolerance accepts 127 and 128.
        EXPECT_EQ(channel(p, 16), 255);
        EXPECT_NEAR(channel(p, 8), 127.5, 1.0);
        EXPECT_NEAR(channel(p, 0), 127.5, 1.0);
    }
}

TEST(RendererPixels, QuarterTurnAndMirror) {
    struct Case {
        std::string what;
        std::function<void(DisplayObject&)> transform;
        Rectangle expected; // in the bitmap, drawn through translate(30, 30)
    };
    // Worked through for the mirrored and moved case: x 0..10 becomes -10..0, moving by 5 gives
    // -5..5, and the translation by 30 gives 25..35. Angles grow clockwise on screen because y
    // points down.
    const std::vector<Case> cases = {
        // A 10x20 rectangle turned 90 degrees about its origin covers x in [-20, 0), y in [0, 10).
        {"rotation 90", [](DisplayObject& o) { o.setRotation(90); }, {10, 30, 20, 10}},
        {"rotation -90", [](DisplayObject& o) { o.setRotation(-90); }, {30, 20, 20, 10}},
        {"rotation 180", [](DisplayObject& o) { o.setRotation(180); }, {20, 10, 10, 20}},
        // scaleX -1 mirrors about the origin: x in [-10, 0).
        {"mirrored", [](DisplayObject& o) { o.setScaleX(-1); }, {20, 30, 10, 20}},
        {"mirrored and moved", [](DisplayObject& o) { o.setScaleX(-1); o.setX(5); }, {25, 30, 10, 20}},
        {"scaled twice", [](DisplayObject& o) { o.setScaleX(2); o.setScaleY(0.5); }, {30, 30, 20, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto child = rect(0, 0, 10, 20, 0x00FF00);
        c.transform(*child);
        auto root = rootWith({child});
        // Turned and mirrored shapes reach into negative coordinates; the translation brings them
        // back into the bitmap.
        auto bmp = snapshot(*root, 60, 60, Matrix::translation(30, 30));
        Rectangle b = bmp->visibleBounds();
        expectRect(b, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        // The sine and cosine of a quarter turn are not exact in floating point. Whole bounds and
        // a fully opaque corner show that this leaves no blended fringe along the edges.
        EXPECT_EQ(bmp->getPixel32(int(b.x), int(b.y)), 0xFF00FF00u);
    }
}

TEST(RendererPixels, NestedTransformsCompose) {
    auto leaf = rect(0, 0, 2, 2, 0x0000FF);
    leaf->setX(3);
    auto mid = rootWith({leaf});
    // A container's scale applies to its children's positions but not to its own. Moving first and
    // scaling after would put the leaf at x 26..30 instead.
    mid->setScaleX(2);
    mid->setScaleY(2);
    mid->setX(10);
    auto root = rootWith({mid});
    // leaf spans local x 3..5 -> mid scale 2 -> 6..10 -> +10 -> 16..20; y 0..4.
    expectRect(snapshot(*root, 40, 40)->visibleBounds(), 16, 0, 4, 4);
}

TEST(RendererPixels, InvisibleAndTransparentSubtreesDrawNothing) {
    struct Case {
        std::string what;
        std::function<std::shared_ptr<Sprite>()> make;
    };
    const std::vector<Case> cases = {
        {"empty container", [] { return rootWith({}); }},
        {"empty nested containers", [] { return rootWith({rootWith({rootWith({})})}); }},
        {"child at alpha 0", [] {
             auto s = rect(0, 0, 10, 10, 0xFF0000);
             s->setAlpha(0);
             return rootWith({s});
         }},
        {"fill at alpha 0", [] { return rootWith({rect(0, 0, 10, 10, 0xFF0000, 0)}); }},
        {"invisible child holding a visible one", [] {
             // The child itself stays visible; hiding its parent has to be enough.
             auto inner = rootWith({rect(0, 0, 10, 10, 0xFF0000)});
             inner->setVisible(false);
             return rootWith({inner});
         }},
        {"zero scale", [] {
             auto s = rect(0, 0, 10, 10, 0xFF0000);
             // A scale of 0 gives a matrix without an inverse. cairo puts a context handed such a
             // matrix into an error state, after which it draws nothing more.
             s->setScaleX(0);
             return rootWith({s});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = c.make();
        auto bmp = snapshot(*root, 20, 20);
        EXPECT_TRUE(bmp->visibleBounds().isEmpty());
        // An empty result must be exactly zero in all four fields, not just a rectangle without
        // area at some position.
        expectRect(bmp->visibleBounds(), 0, 0, 0, 0);
    }
}

TEST(RendererMasks, MaskClipsAndIsNotDrawnItself) {
    struct Case {
        std::string what;
        std::function<DisplayObjectPtr()> makeMask; // covers x 5..15, y 0..10 of the root
    };
    // The masks all cover the same area, so one set of expectations fits them. Their colour, fill
    // alpha and object alpha differ, and none of that may change how strongly they clip.
    const std::vector<Case> cases = {
        {"a plain rectangle", [] { return rect(5, 0, 10, 10, 0x0000FF); }},
        {"a moved rectangle", [] {
             auto m = rect(0, 0, 10, 10, 0x0000FF);
             m->setX(5);
             return m;
         }},
        {"a container of shapes", [] {
             auto m = rootWith({rect(5, 0, 5, 10, 0x0000FF), rect(10, 0, 5, 10, 0x0000FF)});
             return m;
         }},
        {"a half transparent fill", [] { return rect(5, 0, 10, 10, 0x0000FF, 0.5); }},
        {"an invisible rectangle", [] {
             auto m = rect(5, 0, 10, 10, 0x0000FF);
             // Drawn as an ordinary object this would leave no trace; as a mask it still clips by
             // its shape.
             m->setAlpha(0);
             return m;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto content = rect(0, 0, 20, 20, 0xFF0000);
        auto mask = c.makeMask();
        content->setMask(mask);
        // The mask is also a child of the root, above the content. Were it drawn, its blue would
        // cover the red pixels checked below.
        auto root = rootWith({content, mask});
        auto bmp = snapshot(*root, 30, 30);
        expectRect(bmp->visibleBounds(), 5, 0, 10, 10);
        EXPECT_EQ(bmp->getPixel32(5, 0), 0xFFFF0000u);
        EXPECT_EQ(bmp->getPixel32(14, 9), 0xFFFF0000u);
        EXPECT_EQ(bmp->getPixel32(4, 5), 0u);
        EXPECT_EQ(bmp->getPixel32(10, 15), 0u);
    }
}

TEST(RendererMasks, NestedMasksIntersect) {
    auto leaf = rect(0, 0, 40, 40, 0xFF0000);
    auto innerMask = rect(20, 0, 20, 40, 0);
    leaf->setMask(innerMask);
    auto inner = rootWith({leaf, innerMask});
    auto outerMask = rect(0, 0, 30, 40, 0);
    // The second mask clips the whole container, including what the first one already clips. If
    // one clip replaced the other, the visible part would be 20 or 30 pixels wide instead of 10.
    inner->setMask(outerMask);
    auto root = rootWith({inner, outerMask});
    // Inner keeps x 20..40, outer x 0..30: x 20..30 survives.
    expectRect(snapshot(*root, 50, 50)->visibleBounds(), 20, 0, 10, 40);
}

TEST(RendererMasks, MaskWithAlphaOnTheMaskedObject) {
    BitmapData bmp(20, 20, false, 0xFFFFFFFF);
    auto content = rect(0, 0, 20, 20, 0xFF0000);
    content->setAlpha(0.5);
    auto mask = rect(0, 0, 10, 20, 0);
    content->setMask(mask);
    auto root = rootWith({content, mask});
    bmp.draw(*root);
    // Inside the mask red at half alpha lies over white, which leaves green at 255 * 0.5 = 127.5;
    // outside it the white must be untouched.
    EXPECT_NEAR(channel(bmp.getPixel32(5, 5), 8), 127.5, 1.0);
    EXPECT_EQ(bmp.getPixel32(15, 5), 0xFFFFFFFFu);
}

TEST(RendererDraw, ClipLimitsTheDrawnPixels) {
    auto root = rootWith({rect(0, 0, 20, 20, 0xFF0000)});
    BitmapData bmp(20, 20, true, 0);
    // The square alone would fill the bitmap, so the bounds that remain are those of the clip
    // rectangle.
    bmp.draw(*root, {}, Rectangle{4, 6, 3, 2});
    expectRect(bmp.visibleBounds(), 4, 6, 3, 2);
}

TEST(RendererDraw, BitmapsDrawAtTheirPixels) {
    auto data = std::make_shared<BitmapData>(2, 2, true, 0);
    data->setPixel32(0, 0, 0xFFFF0000);
    data->setPixel32(1, 0, 0xFF00FF00);
    data->setPixel32(0, 1, 0xFF0000FF);
    data->setPixel32(1, 1, 0x80FFFFFF);
    // Placed at (3, 4) and doubled, source pixel (sx, sy) covers x from 3 + 2 * sx and y from 4 +
    // 2 * sy, two pixels each way. Source (1, 1) therefore ends at (6, 7), where its alpha is read
    // below.
    auto pic = std::make_shared<Bitmap>(data);
    pic->setX(3);
    pic->setY(4);
    pic->setScaleX(2);
    pic->setScaleY(2);
    auto root = rootWith({pic});
    auto bmp = snapshot(*root, 10, 10);
    expectRect(bmp->visibleBounds(), 3, 4, 4, 4);
    // Without smoothing each source pixel becomes a 2x2 block.
    EXPECT_EQ(bmp->getPixel32(3, 4), 0xFFFF0000u);
    EXPECT_EQ(bmp->getPixel32(4, 5), 0xFFFF0000u);
    EXPECT_EQ(bmp->getPixel32(5, 4), 0xFF00FF00u);
    EXPECT_EQ(bmp->getPixel32(3, 6), 0xFF0000FFu);
    EXPECT_EQ(bmp->getPixel32(6, 7) >> 24, 0x80u);
}

TEST(RendererDraw, StageIsPaintedInItsColourUnderItsChildren) {
    auto stage = std::make_shared<Stage>(8, 8);
    stage->setColor(0x102030);
    stage->addChild(rect(0, 0, 2, 2, 0xFFFFFF));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(s);
    Renderer r;
    r.renderStage(cr, *stage);
    cairo_destroy(cr);
    // The pixels are read straight from memory next, so pending drawing has to be written out
    // first.
    cairo_surface_flush(s);
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    // The stride is in bytes and may include padding, so rows are stepped by stride / 4 words and
    // not by the width. Pixel (5, 5) is at words * 5 + 5.
    const int words = cairo_image_surface_get_stride(s) / 4;
    EXPECT_EQ(px[0], 0xFFFFFFFFu);
    EXPECT_EQ(px[words * 5 + 5], 0xFF102030u);
    // px points into the surface's own memory, so the surface goes last.
    cairo_surface_destroy(s);
}

// ---- Filters ---------------------------------------------------------------

namespace {

// A 10x10 white square at (20, 20) in a 50x50 buffer, with `filters`.
std::shared_ptr<BitmapData> filtered(FilterList filters) {
    // The square covers pixels 20 to 29 on both axes, which leaves 20 pixels on every side for a
    // glow, blur or shadow to spread into.
    auto sq = rect(0, 0, 10, 10, 0xFFFFFF);
    sq->setX(20);
    sq->setY(20);
    sq->setFilters(std::move(filters));
    auto root = rootWith({sq});
    return snapshot(*root, 50, 50);
}

} // namespace

TEST(RendererFilters, GlowAndShadowReachOutsideTheShape) {
    GlowFilter glow;
    glow.color = 0xFF0000;
    glow.blurX = glow.blurY = 6;
    auto g = filtered({glow});
    // Just outside each side: red glow, more alpha nearer the shape.
    for (auto [x, y] : {std::pair{18, 25}, {31, 25}, {25, 18}, {25, 31}}) {
        std::uint32_t p = g->getPixel32(x, y);
        EXPECT_GT(p >> 24, 0u) << x << "," << y;
        // getPixel32 takes the alpha back out of the colour, so the red reads 255 however thin the
        // glow is at this point.
        EXPECT_EQ(channel(p, 16), 255) << x << "," << y;
        EXPECT_EQ(channel(p, 8), 0) << x << "," << y;
    }
    // x 19 touches the square and x 16 is three pixels further out, so the glow has to be weaker
    // there.
    EXPECT_GT(g->getPixel32(19, 25) >> 24, g->getPixel32(16, 25) >> 24);
    // The object itself is still drawn on top.
    EXPECT_EQ(g->getPixel32(25, 25), 0xFFFFFFFFu);
    EXPECT_EQ(g->getPixel32(2, 2), 0u);

    DropShadowFilter shadow;
    // Moved 6 pixels to the right, the shadow covers x 26..35 before blurring. x 33 is in it but
    // clear of the square, which ends at 29, and x 16 is out of reach.
    shadow.distance = 6;
    shadow.angle = 0; // to the right
    shadow.blurX = shadow.blurY = 2;
    auto s = filtered({shadow});
    EXPECT_GT(s->getPixel32(33, 25) >> 24, 0u);  // right of the square
    EXPECT_EQ(channel(s->getPixel32(33, 25), 16), 0); // black
    EXPECT_EQ(s->getPixel32(16, 25), 0u);         // nothing on the left
    EXPECT_EQ(s->getPixel32(25, 25), 0xFFFFFFFFu);
}

TEST(RendererFilters, KnockoutInnerAndHiddenObject) {
    GlowFilter knock;
    knock.color = 0x00FF00;
    // Knockout removes the object's own area from the result and keeps only the effect around it.
    knock.knockout = true;
    auto k = filtered({knock});
    EXPECT_EQ(k->getPixel32(25, 25) >> 24, 0u);   // the square is cut out
    EXPECT_GT(k->getPixel32(18, 25) >> 24, 0u);   // the glow stays

    GlowFilter inner;
    inner.color = 0x0000FF;
    inner.inner = true;
    auto i = filtered({inner});
    EXPECT_EQ(i->getPixel32(17, 25), 0u);          // nothing outside
    std::uint32_t edge = i->getPixel32(20, 25);    // blue tint at the inside edge
    // Blue laid over white lowers red and leaves blue at 255, so the tint shows in the red
    // channel.
    EXPECT_LT(channel(edge, 16), 255);
    EXPECT_EQ(channel(edge, 0), 255);

    DropShadowFilter hide;
    // Without distance or blur the shadow lies exactly under the square, and would stay hidden if
    // the square were still drawn.
    hide.distance = 0;
    hide.hideObject = true;
    hide.blurX = hide.blurY = 0;
    auto h = filtered({hide});
    // Only a black shadow where the white square was.
    EXPECT_EQ(h->getPixel32(25, 25), 0xFF000000u);
}

TEST(RendererFilters, BlurSoftensEdges) {
    BlurFilter blur;
    blur.blurX = blur.blurY = 8;
    auto b = filtered({blur});
    // Blurring carries alpha from inside the edge to outside it: x 18 gains some, x 20 loses some,
    // and the centre keeps more than the edge. Only these relations are tested, not exact
    // strengths.
    EXPECT_GT(b->getPixel32(18, 25) >> 24, 0u);
    EXPECT_LT(b->getPixel32(20, 25) >> 24, 255u);
    EXPECT_LT(b->getPixel32(20, 25) >> 24, b->getPixel32(25, 25) >> 24);
    Rectangle vb = b->visibleBounds();
    // The softened shape must spread past the sharp square, which spans 20 to 30, on both the left
    // and the right.
    EXPECT_LT(vb.x, 20);
    EXPECT_GT(vb.right(), 30);
}

TEST(RendererFilters, FilterOnATransparentObjectDrawsNothing) {
    auto sq = rect(0, 0, 10, 10, 0xFFFFFF);
    sq->setFilters({GlowFilter{}});
    // The glow has a colour of its own, but the object's alpha applies to it too, so nothing may
    // be left of it.
    sq->setAlpha(0);
    auto root = rootWith({sq});
    EXPECT_TRUE(snapshot(*root, 20, 20)->visibleBounds().isEmpty());
}

TEST(RendererMasks, MaskElsewhereInTheTreeIsPlacedByStagePositions) {
    auto content = rect(0, 0, 20, 20, 0xFF0000);
    auto holder = rootWith({content});
    holder->setX(10);
    holder->setY(5);
    holder->setScaleX(2); // content spans root x 10..50, y 5..25
    auto mask = rect(0, 0, 10, 10, 0);
    mask->setX(15);
    mask->setY(0);
    // The mask lies in the root and the content in a moved and stretched holder, so the mask's
    // outline must be placed by its own parents. Read in the holder's coordinates it would span x
    // 40..60 and y 5..15 instead of x 15..25 and y 0..10.
    content->setMask(mask);
    auto root = rootWith({holder, mask});
    // Root x 15..25 and y 5..10 are inside both.
    expectRect(snapshot(*root, 60, 40)->visibleBounds(), 15, 5, 10, 5);
}
