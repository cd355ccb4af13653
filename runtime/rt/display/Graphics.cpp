/*
 * Records vector drawing commands and turns them into shapes that can be drawn, measured and
 * hit-tested with Cairo. The public calls build a Command and hand it to push, which drops bad
 * numbers, discards the compiled form and marks the owner as changed. The next bounds, hitTest or
 * draw calls compiled(), where Compiler replays the commands into fill and line items in drawing
 * order. While an owner is set, it is registered as a viewer of each bitmap in the commands, so
 * every path that replaces the commands must call leaveBitmaps first.
 */
#include "rt/display/Graphics.h"

#include "rt/display/BitmapData.h"
#include "rt/display/ChangeRegion.h"
#include "rt/display/DisplayObject.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

namespace {

// Control distance of a cubic quarter ellipse.
constexpr double kKappa = 0.5522847498307936;

// One step of a path. Close carries no points and leads back to the last Move.
struct Seg {
    enum Kind { Move, Line, Cubic, Close } kind;
    Point p[3]; // Move/Line: p[0]; Cubic: two controls then the end
};

bool finite(std::initializer_list<double> vs) {
    for (double v : vs)
        if (!std::isfinite(v)) return false;
    return true;
}

// Splits 0xRRGGBB into Cairo's 0..1 channels: 0xFF8000 gives 1, about 0.502 and 0.
void setRgba(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

// Replaces the context's current path. The points pass through the transform in force now, which
// draw relies on for hairlines.
void buildPath(cairo_t* cr, const std::vector<Seg>& path) {
    cairo_new_path(cr);
    for (auto& s : path) {
        switch (s.kind) {
        case Seg::Move: cairo_move_to(cr, s.p[0].x, s.p[0].y); break;
        case Seg::Line: cairo_line_to(cr, s.p[0].x, s.p[0].y); break;
        case Seg::Cubic: cairo_curve_to(cr, s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y); break;
        case Seg::Close: cairo_close_path(cr); break;
        }
    }
}

// Exact bounds of a path: cubic extrema come from the roots of the derivative.
class Bounder {
public:
    void add(Point p) {
        l_ = std::min(l_, p.x);
        t_ = std::min(t_, p.y);
        r_ = std::max(r_, p.x);
        b_ = std::max(b_, p.y);
        any_ = true;
    }
    // Adds the end point and the turning points in between. The start point p0 is not added, so
    // the caller must have done that already.
    void addCubic(Point p0, Point p1, Point p2, Point p3) {
        add(p3);
        for (int axis = 0; axis < 2; ++axis) {
            auto pick = [axis](Point p) { return axis == 0 ? p.x : p.y; };
            double a = pick(p1) - pick(p0), b = pick(p2) - pick(p1), c = pick(p3) - pick(p2);
            // A, B and C are the coefficients of the derivative divided by 3, which leaves its
            // roots as they are. For x values 0, 4, 4, 0 they are 0, -8 and 4, so the root is t =
            // 0.5 and x reaches 3 there, not 4.
            double A = a - 2 * b + c, B = 2 * (b - a), C = a;
            double roots[2];
            int n = 0;
            // With A near zero the derivative is a straight line, and the quadratic formula would
            // divide by almost nothing.
            if (std::fabs(A) < 1e-12) {
                if (std::fabs(B) > 1e-12) roots[n++] = -C / B;
            } else {
                double disc = B * B - 4 * A * C;
                // A negative discriminant means that the curve never turns back on this axis, so
                // its ends are enough.
                if (disc >= 0) {
                    double sq = std::sqrt(disc);
                    roots[n++] = (-B + sq) / (2 * A);
                    roots[n++] = (-B - sq) / (2 * A);
                }
            }
            for (int i = 0; i < n; ++i) {
                double t = roots[i];
                // Roots outside the open range lie beyond the drawn piece; the ends themselves are
                // covered already.
                if (t <= 0 || t >= 1) continue;
                double u = 1 - t;
                // The whole point is added, not just one axis. It lies on the curve, so the other
                // axis cannot grow too far.
                add({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                     u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
            }
        }
    }
    bool any() const { return any_; }
    Rectangle rect(double grow) const {
        // Without any point the sides are still infinite, so an empty rectangle is returned.
        if (!any_) return {};
        return {l_ - grow, t_ - grow, r_ - l_ + 2 * grow, b_ - t_ + 2 * grow};
    }

private:
    // The sides start inside out, so the first point sets all four.
    double l_ = std::numeric_limits<double>::infinity(), t_ = l_;
    double r_ = -std::numeric_limits<double>::infinity(), b_ = r_;
    bool any_ = false;
};

Rectangle pathBounds(const std::vector<Seg>& path, double grow) {
    Bounder bd;
    Point cur, start;
    // A Move counts only once something is drawn from it. A stray moveTo(500, 500) followed by
    // another moveTo does not stretch the bounds.
    bool pending = false;
    for (auto& s : path) {
        switch (s.kind) {
        case Seg::Move:
            cur = start = s.p[0];
            pending = true;
            break;
        case Seg::Line:
            if (pending) bd.add(cur), pending = false;
            bd.add(s.p[0]);
            cur = s.p[0];
            break;
        case Seg::Cubic:
            if (pending) bd.add(cur), pending = false;
            bd.addCubic(cur, s.p[0], s.p[1], s.p[2]);
            cur = s.p[2];
            break;
        // Closing returns to a point that is already in the bounds, so only the current point
        // changes.
        case Seg::Close: cur = start; break;
        }
    }
    return bd.rect(grow);
}

// A path of nothing but Move and Close steps leaves no mark, and Compiler makes no item of it.
bool hasDrawing(const std::vector<Seg>& path) {
    return std::any_of(path.begin(), path.end(), [](const Seg& s) { return s.kind == Seg::Line || s.kind == Seg::Cubic; });
}

} // namespace

// The result of compiling, shared by drawing, bounds and hit tests. Items stand in drawing order,
// bottom first.
struct Graphics::Compiled {
    // A fill or a line, as the fill flag says; the bitmap fields serve only fills, and thickness
    // and noCaps only lines.
    struct Item {
        bool fill = true;
        std::uint32_t color = 0;
        double alpha = 1;
        // Bitmap fill
        std::shared_ptr<BitmapData> bitmap;
        Matrix bitmapMatrix;
        bool repeat = true, smooth = false;
        // Line
        double thickness = 0;
        bool noCaps = false;
        std::vector<Seg> path;
        Rectangle bounds;
    };
    std::vector<Item> items;
    Rectangle bounds;
    // Union of the item bounds, with room for a one pixel hairline.
    Rectangle hitBounds;
};

namespace {

// Replays the commands into fill and line items in drawing order.
class Compiler {
public:
    using Item = Graphics::Compiled::Item;

    explicit Compiler(Graphics::Compiled& out) : out_(out) {}

    void run(const std::vector<Graphics::Command>& cmds) {
        for (auto& c : cmds) apply(c);
        // A fill left open at the end is finished as if endFill had been called. That also
        // releases its waiting lines, and flushLine then adds a line drawn outside any fill.
        endFill();
        flushLine();
    }

private:
    void apply(const Graphics::Command& c) {
        using Op = Graphics::Op;
        const double* v = c.v;
        switch (c.op) {
        case Op::BeginFill:
        case Op::BeginBitmapFill: {
            // A new fill ends the one before it, and the line is cut here too, so that what was
            // drawn earlier stays below the new fill.
            endFill();
            flushLine();
            fillOn_ = true;
            fill_ = Item{};
            fill_.fill = true;
            fill_.color = c.color;
            fill_.alpha = c.alpha;
            if (c.op == Op::BeginBitmapFill) {
                fill_.bitmap = c.bitmap;
                fill_.bitmapMatrix = c.matrix;
                fill_.repeat = c.flag;
                fill_.smooth = v[0] != 0;
                fill_.alpha = 1;
            }
            fillOpen_ = false;
            lineOpen_ = false;
            break;
        }
        case Op::EndFill: endFill(); break;
        case Op::LineStyle:
            // The line so far must go out under its old style before line_ is replaced.
            flushLine();
            // NaN is the sign for no line, as lineStyleNone sends it.
            lineOn_ = !std::isnan(v[0]);
            line_ = Item{};
            line_.fill = false;
            line_.thickness = lineOn_ ? std::clamp(v[0], 0.0, 255.0) : 0;
            line_.color = c.color;
            line_.alpha = c.alpha;
            line_.noCaps = c.flag;
            break;
        case Op::MoveTo:
            // Moving the pen closes the fill's outline but not the line's, which simply goes on
            // elsewhere as a separate stroke.
            closeFillOutline();
            lineOpen_ = false;
            pen_ = {v[0], v[1]};
            break;
        case Op::LineTo: segment({Seg::Line, {{v[0], v[1]}}}); break;
        case Op::CurveTo: {
            // The quadratic as a cubic: controls two thirds of the way to the quadratic's control.
            Point p0 = pen_, q{v[0], v[1]}, p{v[2], v[3]};
            // For a start at (0, 0), control (3, 3) and end (6, 0) the cubic's controls are (2, 2)
            // and (4, 2), and the curve is exactly the same.
            Point c1{p0.x + 2.0 / 3.0 * (q.x - p0.x), p0.y + 2.0 / 3.0 * (q.y - p0.y)};
            Point c2{p.x + 2.0 / 3.0 * (q.x - p.x), p.y + 2.0 / 3.0 * (q.y - p.y)};
            segment({Seg::Cubic, {c1, c2, p}});
            break;
        }
        case Op::CubicTo: segment({Seg::Cubic, {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}}}); break;
        case Op::Rect: rect(v[0], v[1], v[2], v[3]); break;
        case Op::RoundRect: roundRect(v[0], v[1], v[2], v[3], v[4], v[5]); break;
        // The command holds the surrounding box: 0, 0, 100, 50 becomes centre (50, 25) with radii
        // 50 and 25.
        case Op::Ellipse: ellipse(v[0] + v[2] / 2, v[1] + v[3] / 2, v[2] / 2, v[3] / 2); break;
        }
    }

    // Feeds the same step to the fill and the line. Each opens its path with a Move to the pen
    // only when something is really drawn, so the two can start at different points.
    void segment(const Seg& s) {
        if (fillOn_) {
            if (!fillOpen_) {
                fill_.path.push_back({Seg::Move, {pen_}});
                fillStart_ = pen_;
                fillOpen_ = true;
            }
            fill_.path.push_back(s);
        }
        if (lineOn_) {
            if (!lineOpen_) {
                line_.path.push_back({Seg::Move, {pen_}});
                lineOpen_ = true;
            }
            line_.path.push_back(s);
        }
        // The pen moves last, since both Moves above need the old position.
        pen_ = s.kind == Seg::Cubic ? s.p[2] : s.p[0];
    }

    // A closed outline (rectangle, ellipse...) starting at `start`.
    void closedShape(Point start, const std::vector<Seg>& segs) {
        closeFillOutline();
        lineOpen_ = false;
        for (auto* item : {fillOn_ ? &fill_ : nullptr, lineOn_ ? &line_ : nullptr}) {
            if (!item) continue;
            item->path.push_back({Seg::Move, {start}});
            item->path.insert(item->path.end(), segs.begin(), segs.end());
            item->path.push_back({Seg::Close, {}});
        }
        // Drawing goes on from the shape's starting point, and the next segment opens a path of
        // its own there.
        pen_ = start;
    }

    void rect(double x, double y, double w, double h) {
        closedShape({x, y}, {{Seg::Line, {{x + w, y}}}, {Seg::Line, {{x + w, y + h}}}, {Seg::Line, {{x, y + h}}}});
    }

    void roundRect(double x, double y, double w, double h, double ew, double eh) {
        if (std::isnan(eh)) eh = ew;
        // A negative size is turned into the same box measured from its other corner, which the
        // corner arithmetic needs.
        if (w < 0) x += w, w = -w;
        if (h < 0) y += h, h = -h;
        // The corner sizes are full ellipse widths and heights, so they are halved and kept within
        // half the box: an ellipse width of 30 gives radius 15 in a box 100 wide, but 10 in one 20
        // wide.
        double rx = std::min(std::fabs(ew) / 2, w / 2), ry = std::min(std::fabs(eh) / 2, h / 2);
        // Without a radius on both axes no corner can be rounded.
        if (!(rx > 0) || !(ry > 0)) return rect(x, y, w, h);
        double kx = kKappa * rx, ky = kKappa * ry, r = x + w, b = y + h;
        closedShape({x + rx, y}, {
            {Seg::Line, {{r - rx, y}}},
            {Seg::Cubic, {{r - rx + kx, y}, {r, y + ry - ky}, {r, y + ry}}},
            {Seg::Line, {{r, b - ry}}},
            {Seg::Cubic, {{r, b - ry + ky}, {r - rx + kx, b}, {r - rx, b}}},
            {Seg::Line, {{x + rx, b}}},
            {Seg::Cubic, {{x + rx - kx, b}, {x, b - ry + ky}, {x, b - ry}}},
            {Seg::Line, {{x, y + ry}}},
            {Seg::Cubic, {{x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y}}},
        });
    }

    // Four quarter curves, starting at the rightmost point and running clockwise on the screen.
    void ellipse(double cx, double cy, double rx, double ry) {
        double kx = kKappa * rx, ky = kKappa * ry;
        closedShape({cx + rx, cy}, {
            {Seg::Cubic, {{cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry}}},
            {Seg::Cubic, {{cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy}}},
            {Seg::Cubic, {{cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry}}},
            {Seg::Cubic, {{cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy}}},
        });
    }

    void closeFillOutline() {
        if (!fillOpen_) return;
        // The closing edge goes to the fill alone. A line drawn along the same points stays open
        // unless the commands draw that last edge.
        if (!(pen_ == fillStart_)) fill_.path.push_back({Seg::Line, {fillStart_}});
        fill_.path.push_back({Seg::Close, {}});
        fillOpen_ = false;
    }

    // Lines drawn while a fill is open wait for it, to be drawn over it.
    void flushLine() {
        if (lineOn_ && hasDrawing(line_.path)) {
            // A copy, because the style in line_ stays in force for the segments that follow.
            Item done = line_;
            // Half the thickness is exact room, as draw uses round joins, which reach no further
            // than that from the path.
            done.bounds = pathBounds(done.path, done.thickness / 2);
            (fillOn_ ? pendingLines_ : out_.items).push_back(std::move(done));
        }
        line_.path.clear();
        lineOpen_ = false;
    }

    void endFill() {
        if (!fillOn_) return;
        closeFillOutline();
        // Must run while fillOn_ is still true, so that the last line joins the waiting ones and
        // lands above the fill.
        flushLine();
        if (hasDrawing(fill_.path)) {
            fill_.bounds = pathBounds(fill_.path, 0);
            out_.items.push_back(std::move(fill_));
        }
        fill_ = Item{};
        fillOn_ = false;
        // The fill is in the list by now, so the lines drawn during it come out on top of it, in
        // their own order.
        for (auto& l : pendingLines_) out_.items.push_back(std::move(l));
        pendingLines_.clear();
    }

    Graphics::Compiled& out_;
    Point pen_;
    bool fillOn_ = false, fillOpen_ = false;
    Point fillStart_;
    Item fill_;
    bool lineOn_ = false, lineOpen_ = false;
    Item line_;
    std::vector<Item> pendingLines_;
};

} // namespace

Graphics::~Graphics() { leaveBitmaps(); }

// Copies the drawing but not the owner: this object keeps its own and registers it with the
// bitmaps it takes over.
Graphics& Graphics::operator=(const Graphics& o) {
    if (this == &o) return *this;
    // Has to come before the commands are replaced, as they are the only record of which bitmaps
    // were joined.
    leaveBitmaps();
    commands_ = o.commands_;
    // The compiled form can be shared because later edits drop the pointer and do not alter what
    // it points to.
    compiled_ = o.compiled_;
    if (owner_)
        for (auto& c : commands_)
            if (c.bitmap) c.bitmap->addViewer(owner_);
    changed();
    return *this;
}

void Graphics::leaveBitmaps() {
    if (!owner_) return;
    for (auto& c : commands_)
        if (c.bitmap) c.bitmap->removeViewer(owner_);
}

void Graphics::changed() {
    if (owner_) owner_->markChanged();
}

// One non-finite number drops the whole command, as it would spoil the bounds and the Cairo path.
// Only a line style may carry NaN, its sign for no line.
void Graphics::push(Command c) {
    for (double v : c.v)
        if (!std::isfinite(v) && !(c.op == Op::LineStyle && std::isnan(v))) return;
    compiled_.reset();
    if (c.bitmap && owner_) c.bitmap->addViewer(owner_);
    commands_.push_back(std::move(c));
    changed();
}

// Compiles on first use and keeps the result. Do not hold the reference across push, clear or an
// assignment, which let go of it.
const Graphics::Compiled& Graphics::compiled() const {
    if (!compiled_) {
        auto c = std::make_shared<Compiled>();
        Compiler(*c).run(commands_);
        for (auto& item : c->items) {
            c->bounds = c->bounds.united(item.bounds);
            Rectangle grown = item.bounds;
            if (!item.fill) {
                // Widens thin lines to the one unit that hitTest strokes at least: thickness 0
                // gets 0.5 on each side, 0.4 gets 0.3, and 1 or more gets nothing. A flat hairline
                // would otherwise have an empty box, which united() ignores.
                double extra = std::max(0.0, 0.5 - item.thickness / 2);
                grown = {grown.x - extra, grown.y - extra, grown.width + 2 * extra, grown.height + 2 * extra};
            }
            c->hitBounds = c->hitBounds.united(grown);
        }
        compiled_ = std::move(c);
    }
    return *compiled_;
}

void Graphics::clear() {
    // Clearing an empty drawing leaves no change mark, so it causes no redraw.
    if (commands_.empty()) return;
    leaveBitmaps();
    commands_.clear();
    compiled_.reset();
    changed();
}

void Graphics::beginFill(std::uint32_t rgb, double alpha) {
    Command c{Op::BeginFill};
    c.color = rgb & 0xFFFFFF;
    // An unusable alpha means opaque here; it does not drop the command.
    c.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    push(std::move(c));
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bmp, const Matrix& m, bool repeat, bool smooth) {
    // push looks only at the numbers in v, so the matrix has to be checked here.
    if (!finite({m.a, m.b, m.c, m.d, m.tx, m.ty})) return;
    Command c{Op::BeginBitmapFill};
    c.bitmap = std::move(bmp);
    c.matrix = m;
    c.flag = repeat;
    c.v[0] = smooth ? 1 : 0;
    push(std::move(c));
}

void Graphics::endFill() { push(Command{Op::EndFill}); }

void Graphics::lineStyle(double thickness, std::uint32_t rgb, double alpha, bool noCaps) {
    // Infinity is refused here, while NaN is let through to switch the line off.
    if (std::isinf(thickness)) return;
    Command c{Op::LineStyle};
    c.v[0] = thickness;
    c.color = rgb & 0xFFFFFF;
    c.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    c.flag = noCaps;
    push(std::move(c));
}

void Graphics::lineStyleNone() { lineStyle(std::numeric_limits<double>::quiet_NaN()); }

void Graphics::moveTo(double x, double y) {
    Command c{Op::MoveTo};
    c.v[0] = x, c.v[1] = y;
    push(std::move(c));
}

void Graphics::lineTo(double x, double y) {
    Command c{Op::LineTo};
    c.v[0] = x, c.v[1] = y;
    push(std::move(c));
}

void Graphics::curveTo(double cx, double cy, double x, double y) {
    Command c{Op::CurveTo};
    c.v[0] = cx, c.v[1] = cy, c.v[2] = x, c.v[3] = y;
    push(std::move(c));
}

void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    Command c{Op::CubicTo};
    c.v[0] = c1x, c.v[1] = c1y, c.v[2] = c2x, c.v[3] = c2y, c.v[4] = x, c.v[5] = y;
    push(std::move(c));
}

void Graphics::drawRect(double x, double y, double w, double h) {
    Command c{Op::Rect};
    c.v[0] = x, c.v[1] = y, c.v[2] = w, c.v[3] = h;
    push(std::move(c));
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH) {
    // A missing corner height (NaN) means round corners.
    if (std::isnan(ellipseH)) ellipseH = ellipseW;
    Command c{Op::RoundRect};
    c.v[0] = x, c.v[1] = y, c.v[2] = w, c.v[3] = h, c.v[4] = ellipseW, c.v[5] = ellipseH;
    push(std::move(c));
}

void Graphics::drawCircle(double x, double y, double r) {
    // Written so that a NaN radius is turned away along with zero and negative ones.
    if (!(r > 0)) return;
    drawEllipse(x - r, y - r, 2 * r, 2 * r);
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
    Command c{Op::Ellipse};
    c.v[0] = x, c.v[1] = y, c.v[2] = w, c.v[3] = h;
    push(std::move(c));
}

Rectangle Graphics::bounds() const { return compiled().bounds; }

// Tests the shapes themselves, the topmost item first. Colour and alpha play no part, so a fill
// with alpha 0 still takes hits.
bool Graphics::hitTest(Point local) const {
    const Compiled& c = compiled();
    if (c.items.empty()) return false;
    const Rectangle& hb = c.hitBounds;
    // A cheap way out before any Cairo object is made. Points right on the edge go on to the exact
    // test.
    if (local.x < hb.left() || local.x > hb.right() || local.y < hb.top() || local.y > hb.bottom()) return false;
    // Cairo needs some surface to make a context, but its in-fill and in-stroke tests ignore the
    // surface's size, so one pixel will do.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    bool hit = false;
    for (auto it = c.items.rbegin(); it != c.items.rend() && !hit; ++it) {
        buildPath(cr, it->path);
        if (it->fill) {
            // The same rule as in draw, so that a hole made by a shape inside another shape of one
            // fill lets the pointer through.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            hit = cairo_in_fill(cr, local.x, local.y);
        } else {
            // A hairline takes one unit, like the pixel it draws at scale 1.
            cairo_set_line_width(cr, std::max(it->thickness, 1.0));
            cairo_set_line_cap(cr, it->noCaps ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            hit = cairo_in_stroke(cr, local.x, local.y);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return hit;
}

void Graphics::draw(cairo_t* cr) const {
    if (!cr) return;
    const Compiled& c = compiled();
    if (c.items.empty()) return;
    // Null when no culling applies to this context, and then every item is considered.
    const ChangeRegion* cull = ChangeRegion::culling(cr);
    cairo_save(cr);
    for (auto& item : c.items) {
        if (cull && !cull->touchedFrom(cr, item.bounds)) continue;
        if (item.fill) {
            if (item.bitmap) {
                if (item.bitmap->disposed()) continue;
                // A flat matrix squeezes the picture to nothing; handing Cairo
                // its inverse would put the whole context into an error state.
                double det = item.bitmapMatrix.determinant();
                if (!std::isfinite(det) || std::fabs(det) < 1e-12) continue;
                cairo_pattern_t* pat = cairo_pattern_create_for_surface(item.bitmap->surface());
                // Cairo wants the way from drawing space to the pattern, while bitmapMatrix places
                // the bitmap in the drawing, so the inverse is passed.
                Matrix inv = item.bitmapMatrix.inverted();
                cairo_matrix_t pm{inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty};
                cairo_pattern_set_matrix(pat, &pm);
                cairo_pattern_set_extend(pat, item.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
                cairo_pattern_set_filter(pat, item.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
                cairo_set_source(cr, pat);
                // The context holds its own reference to the source, so this one can be given up
                // before the fill.
                cairo_pattern_destroy(pat);
            } else {
                if (item.alpha <= 0) continue;
                setRgba(cr, item.color, item.alpha);
            }
            buildPath(cr, item.path);
            // Overlapping outlines within one fill cancel out: a rectangle drawn inside another
            // leaves a hole.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
        } else {
            if (item.alpha <= 0) continue;
            setRgba(cr, item.color, item.alpha);
            buildPath(cr, item.path);
            cairo_set_line_cap(cr, item.noCaps ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            if (item.thickness <= 0) {
                // A hairline is one device pixel whatever the scale.
                cairo_save(cr);
                // The path was laid down under the real transform, so resetting the matrix now
                // changes only the width of the stroke, not its place.
                cairo_identity_matrix(cr);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                cairo_restore(cr);
            } else {
                cairo_set_line_width(cr, item.thickness);
                cairo_stroke(cr);
            }
        }
    }
    // Cairo's saved state does not include the path, so restoring would not clear it for the
    // caller.
    cairo_new_path(cr);
    cairo_restore(cr);
}

} // namespace rt
