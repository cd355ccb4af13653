#include "rt/display/Graphics.h"

#include "rt/display/BitmapData.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace rt;

namespace {

// A transparent ARGB buffer the graphics are drawn into.
class Canvas {
public:
    Canvas(int w, int h) : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr_(cairo_create(surface_)) {}
    ~Canvas() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    cairo_t* cr() { return cr_; }
    // Premultiplied 0xAARRGGBB.
    std::uint32_t pixel(int x, int y) {
        cairo_surface_flush(surface_);
        auto* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<std::uint32_t*>(row)[x];
    }
    int alpha(int x, int y) { return int(pixel(x, y) >> 24); }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

} // namespace

TEST(GraphicsBounds, ShapesCurvesAndStrokes) {
    struct Case {
        std::string what;
        std::function<void(Graphics&)> draw;
        Rectangle expected;
    };
    const std::vector<Case> cases = {
        {"rectangle", [](Graphics& g) { g.beginFill(0xFF0000); g.drawRect(10, 20, 30, 40); }, {10, 20, 30, 40}},
        {"negative size rectangle", [](Graphics& g) { g.beginFill(0); g.drawRect(10, 10, -10, -5); }, {0, 5, 10, 5}},
        {"circle", [](Graphics& g) { g.beginFill(0); g.drawCircle(50, 50, 10); }, {40, 40, 20, 20}},
        {"ellipse", [](Graphics& g) { g.beginFill(0); g.drawEllipse(5, 5, 100, 50); }, {5, 5, 100, 50}},
        {"round rectangle", [](Graphics& g) { g.beginFill(0); g.drawRoundRect(0, 0, 80, 40, 20, 20); }, {0, 0, 80, 40}},
        // The stroke adds half its thickness on every side.
        {"stroked rectangle", [](Graphics& g) { g.lineStyle(4); g.drawRect(0, 0, 10, 10); }, {-2, -2, 14, 14}},
        // A quadratic's peak is halfway to its control point: 2 * 0.5 * 0.5 * 100.
        {"quadratic curve",
         [](Graphics& g) { g.beginFill(0); g.moveTo(0, 0); g.curveTo(50, 100, 100, 0); }, {0, 0, 100, 50}},
        // y(t) = 300 t (1 - t), highest at t = 0.5: 75.
        {"cubic curve",
         [](Graphics& g) { g.beginFill(0); g.moveTo(0, 0); g.cubicCurveTo(0, 100, 100, 100, 100, 0); }, {0, 0, 100, 75}},
        {"fill and thicker stroke",
         [](Graphics& g) { g.beginFill(0); g.drawRect(0, 0, 10, 10); g.endFill(); g.lineStyle(2); g.moveTo(0, 20); g.lineTo(30, 20); },
         {-1, 0, 32, 21}},
        // A lone moveTo marks nothing; non-finite numbers are ignored.
        {"moves and bad numbers",
         [](Graphics& g) {
             g.beginFill(0);
             g.moveTo(-500, -500);
             g.moveTo(0, 0);
             g.lineTo(std::numeric_limits<double>::quiet_NaN(), 3);
             g.lineTo(10, 0);
             g.lineTo(10, 10);
         },
         {0, 0, 10, 10}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Graphics g;
        c.draw(g);
        expectRect(g.bounds(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST(GraphicsBounds, ClearForgetsEverything) {
    Graphics g;
    g.beginFill(0);
    g.drawRect(0, 0, 10, 10);
    g.clear();
    EXPECT_TRUE(g.empty());
    EXPECT_TRUE(g.bounds().isEmpty());
    EXPECT_FALSE(g.hitTest({5, 5}));
    g.beginFill(0);
    g.drawRect(20, 20, 5, 5);
    expectRect(g.bounds(), 20, 20, 5, 5);
}

TEST(GraphicsHit, ByShapeNotByBox) {
    struct Probe {
        Point at;
        bool hit;
    };
    struct Case {
        std::string what;
        std::function<void(Graphics&)> draw;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        // Ellipse centre (55, 30), radii 50 and 25: (10, 10) gives 0.81 + 0.64 > 1.
        {"ellipse",
         [](Graphics& g) { g.beginFill(0x00FF00); g.drawEllipse(5, 5, 100, 50); },
         {{{10, 10}, false}, {{55, 30}, true}, {{100, 30}, true}, {{55, 7}, true}, {{100, 52}, false}}},
        // Corner radius 10: (1, 1) is 12.7 from the corner's centre (10, 10).
        {"round rectangle",
         [](Graphics& g) { g.beginFill(0); g.drawRoundRect(0, 0, 100, 50, 20, std::nan("")); },
         {{{1, 1}, false}, {{4, 4}, true}, {{50, 1}, true}, {{99, 49}, false}, {{99, 25}, true}}},
        // Two outlines in one fill: the inner one is a hole (even-odd).
        {"even-odd hole",
         [](Graphics& g) { g.beginFill(0); g.drawRect(0, 0, 100, 100); g.drawRect(25, 25, 50, 50); },
         {{{10, 10}, true}, {{50, 50}, false}, {{80, 80}, true}}},
        // An open outline is closed back to its start for the fill.
        {"open triangle",
         [](Graphics& g) { g.beginFill(0); g.moveTo(0, 0); g.lineTo(100, 0); g.lineTo(100, 100); g.endFill(); },
         {{{90, 10}, true}, {{10, 90}, false}}},
        {"transparent fill still counts",
         [](Graphics& g) { g.beginFill(0xFF0000, 0); g.drawRect(0, 0, 10, 10); },
         {{{5, 5}, true}, {{15, 5}, false}}},
        // A hairline is one unit wide for hits.
        {"hairline",
         [](Graphics& g) { g.lineStyle(0); g.moveTo(0, 10); g.lineTo(100, 10); },
         {{{50, 10.3}, true}, {{50, 12}, false}}},
        // Round caps reach 5 past the ends; without caps the line stops at them.
        {"round caps",
         [](Graphics& g) { g.lineStyle(10); g.moveTo(10, 50); g.lineTo(90, 50); },
         {{{7, 50}, true}, {{50, 54}, true}, {{50, 56}, false}}},
        {"no caps",
         [](Graphics& g) { g.lineStyle(10, 0, 1, true); g.moveTo(10, 50); g.lineTo(90, 50); },
         {{{7, 50}, false}, {{11, 50}, true}}},
        // A stroke-only rectangle is hit on its line, not inside.
        {"outline only",
         [](Graphics& g) { g.lineStyle(2); g.drawRect(0, 0, 50, 50); },
         {{{0.5, 25}, true}, {{25, 25}, false}}},
    };
    for (auto& c : cases) {
        Graphics g;
        c.draw(g);
        for (auto& p : c.probes) {
            SCOPED_TRACE(c.what + " at " + std::to_string(p.at.x) + "," + std::to_string(p.at.y));
            EXPECT_EQ(g.hitTest(p.at), p.hit);
        }
    }
}

TEST(GraphicsDraw, FillColourAlphaAndHoles) {
    Canvas canvas(120, 120);
    Graphics g;
    g.beginFill(0x0000FF, 0.5);
    g.drawRect(0, 0, 100, 100);
    g.drawRect(25, 25, 50, 50);
    g.endFill();
    g.beginFill(0xFF0000, 0); // draws nothing
    g.drawRect(100, 100, 20, 20);
    g.draw(canvas.cr());
    // Half-transparent blue, premultiplied: alpha 0x80 (or 0x7F), blue the same.
    std::uint32_t px = canvas.pixel(10, 10);
    EXPECT_NEAR(int(px >> 24), 128, 1);
    EXPECT_NEAR(int(px & 0xFF), 128, 1);
    EXPECT_EQ((px >> 8) & 0xFFFF, 0u);
    EXPECT_EQ(canvas.alpha(50, 50), 0);   // the hole
    EXPECT_EQ(canvas.alpha(110, 110), 0); // the invisible fill
}

TEST(GraphicsDraw, LinesOverTheirFill) {
    Canvas canvas(100, 100);
    Graphics g;
    g.beginFill(0xFF0000);
    g.lineStyle(4, 0x0000FF);
    g.drawRect(10, 10, 80, 80);
    g.endFill();
    g.draw(canvas.cr());
    // Inside the rectangle by one pixel, but still under the line's inner half.
    EXPECT_EQ(canvas.pixel(11, 50), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(50, 50), 0xFFFF0000u);
}

TEST(GraphicsDraw, HairlineStaysOnePixelWhenScaled) {
    Canvas canvas(100, 100);
    cairo_scale(canvas.cr(), 4, 4);
    Graphics hair;
    hair.lineStyle(0, 0x000000);
    hair.moveTo(0, 10.125); // device row 40.5
    hair.lineTo(20, 10.125);
    hair.draw(canvas.cr());
    EXPECT_EQ(canvas.alpha(40, 40), 255);
    EXPECT_EQ(canvas.alpha(40, 39), 0);
    EXPECT_EQ(canvas.alpha(40, 41), 0);

    Graphics thin; // thickness 1 scales with the drawing: four device rows
    thin.lineStyle(1, 0x000000);
    thin.moveTo(0, 20.125);
    thin.lineTo(20, 20.125);
    thin.draw(canvas.cr());
    EXPECT_EQ(canvas.alpha(40, 79), 255);
    EXPECT_EQ(canvas.alpha(40, 81), 255);
}

TEST(GraphicsDraw, BitmapFillRepeatsOrStretchesItsEdge) {
    // A 2 x 2 tile: red on the left column, blue on the right.
    auto tile = std::make_shared<BitmapData>(2, 2, false, 0xFFFF0000);
    tile->fillRect({1, 0, 1, 2}, 0xFF0000FF);
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "repeat" : "no repeat");
        Canvas canvas(8, 2);
        Graphics g;
        g.beginBitmapFill(tile, Matrix::translation(2, 0), repeat);
        g.drawRect(0, 0, 8, 2);
        g.draw(canvas.cr());
        EXPECT_EQ(canvas.pixel(2, 0), 0xFFFF0000u);
        EXPECT_EQ(canvas.pixel(3, 1), 0xFF0000FFu);
        // Past the tile: the pattern again, or its last column drawn on.
        EXPECT_EQ(canvas.pixel(4, 0), repeat ? 0xFFFF0000u : 0xFF0000FFu);
        EXPECT_EQ(canvas.pixel(0, 0), 0xFFFF0000u); // tile column 0 either way
        EXPECT_EQ(canvas.pixel(1, 0), repeat ? 0xFF0000FFu : 0xFFFF0000u);
        EXPECT_TRUE(g.hitTest({7, 1}));
    }
}

// A bitmap fill whose matrix cannot be inverted (a scale of 0, as a package
// may hold) draws nothing, and must leave the drawing context usable: what is
// drawn after it still shows.
TEST(GraphicsDraw, FlatBitmapFillMatrixLeavesLaterDrawingIntact) {
    auto tile = std::make_shared<BitmapData>(2, 2, false, 0xFFFF0000);
    for (Matrix flat : {Matrix{0, 0, 0, 0, 0, 0}, Matrix{1, 2, 2, 4, 0, 0}, Matrix::scaling(0, 1)}) {
        SCOPED_TRACE(flat.a + flat.b * 10 + flat.c * 100);
        Canvas canvas(4, 2);
        Graphics first;
        first.beginBitmapFill(tile, flat, true);
        first.drawRect(0, 0, 2, 2);
        first.draw(canvas.cr());
        Graphics second;
        second.beginFill(0x00FF00, 1);
        second.drawRect(2, 0, 2, 2);
        second.draw(canvas.cr());
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(canvas.alpha(0, 0), 0);
        EXPECT_EQ(canvas.pixel(3, 1), 0xFF00FF00u);
    }
}
