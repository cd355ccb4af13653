// One move of a scaling gesture on the boutique floor of 300 placed decor
// views (bench/floor/FloorScene.h), the room at the play field's place on a
// 1104 x 690 stage. A chair near the middle is framed by the transform box,
// the scale cursor is on its bottom-right handle and the handle is pressed.
// BM_GestureMove: the stage gets one pointer move (the box scales the view,
// measures its visible pixels and redraws itself, and asks for the stage to
// be shown at once), then the stage is drawn as the window draws it right
// after such a move (a StageRenderer: only the changed region).
// BM_GestureDirect: the same steps done by hand: the scale worked out from
// the pointer, one visible-pixel measure of the chair's drawing (drawn into
// a transparent picture and scanned), the box's shapes (the hairline frame,
// the four handles, the delete button, the cursor) placed as the box places
// them, and the changed rectangle of the stage drawn again with Cairo: the
// stage's colour, every piece that touches it, whole, into a scratch
// picture, its rows copied into the frame. The pointer goes back and forth
// between 1.2 and 1.4 times the handle's place, so the scale changes at
// every move. Both roads must give the same frame (the cursor's drop shadow,
// which the direct road leaves out, aside). Same loop, same run; seven
// interleaved rounds of each, compared by their medians; fails above 1.2.
#include "bench/common/InterleavedMedians.h"
#include "bench/floor/FloorScene.h"

#include "game/main/MainViewController.h"
#include "game/user_boutique/TransformBox.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/BitmapData.h"
#include "rt/display/Stage.h"
#include "rt/render/StageRenderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using floorbench::Placed;
using floorbench::World;

constexpr int kStageW = 1104, kStageH = 690;
constexpr double kFieldX = 150;
const std::string kGameAssets = std::string(SV_BINARY_DIR) + "/art/game_assets_4_13.svart";
constexpr double kKappa = 0.5522847498307936;

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    Box united(const Box& o) const {
        double l = std::min(x, o.x), t = std::min(y, o.y);
        return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
    }
    bool touches(const Box& o) const { return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom(); }
    // Out to whole pixels, and one more, as the display measures what it drew.
    Box roundedOut() const {
        double l = std::floor(x) - 1, t = std::floor(y) - 1;
        return {l, t, std::ceil(right()) + 1 - l, std::ceil(bottom()) + 1 - t};
    }
};

// A shape's drawing as the display compiles it: fills and lines in drawing
// order, a line drawn while a fill is open coming after that fill.
struct Seg {
    enum Kind { Move, Line, Cubic, Close } kind;
    double p[6];
};
struct Item {
    bool fill = true;
    double r = 0, g = 0, b = 0, a = 1, thickness = 0;
    std::vector<Seg> path;
};

std::vector<Item> compileShape(const nlohmann::json& ops) {
    std::vector<Item> out, pendingLines;
    Item fill, line;
    bool fillOn = false, fillOpen = false, lineOn = false, lineOpen = false;
    double penX = 0, penY = 0, startX = 0, startY = 0;
    auto colour = [](Item& it, const nlohmann::json& op) {
        auto v = std::stoul(op["color"].get<std::string>().substr(1), nullptr, 16);
        it.r = ((v >> 16) & 255) / 255.0, it.g = ((v >> 8) & 255) / 255.0, it.b = (v & 255) / 255.0;
        it.a = op.value("alpha", 1.0);
    };
    auto closeFill = [&] {
        if (!fillOpen) return;
        if (penX != startX || penY != startY) fill.path.push_back({Seg::Line, {startX, startY}});
        fill.path.push_back({Seg::Close, {}});
        fillOpen = false;
    };
    auto flushLine = [&] {
        if (lineOn && line.path.size() > 1) (fillOn ? pendingLines : out).push_back(line);
        line.path.clear();
        lineOpen = false;
    };
    auto endFill = [&] {
        if (!fillOn) return;
        closeFill();
        flushLine();
        if (fill.path.size() > 1) out.push_back(fill);
        fill = Item{};
        fillOn = false;
        for (auto& l : pendingLines) out.push_back(l);
        pendingLines.clear();
    };
    auto segment = [&](Seg s) {
        if (fillOn) {
            if (!fillOpen) fill.path.push_back({Seg::Move, {penX, penY}}), startX = penX, startY = penY, fillOpen = true;
            fill.path.push_back(s);
        }
        if (lineOn) {
            if (!lineOpen) line.path.push_back({Seg::Move, {penX, penY}}), lineOpen = true;
            line.path.push_back(s);
        }
        penX = s.kind == Seg::Cubic ? s.p[4] : s.p[0];
        penY = s.kind == Seg::Cubic ? s.p[5] : s.p[1];
    };
    auto closed = [&](double sx, double sy, const std::vector<Seg>& segs) {
        closeFill();
        lineOpen = false;
        for (Item* it : {fillOn ? &fill : nullptr, lineOn ? &line : nullptr}) {
            if (!it) continue;
            it->path.push_back({Seg::Move, {sx, sy}});
            it->path.insert(it->path.end(), segs.begin(), segs.end());
            it->path.push_back({Seg::Close, {}});
        }
        penX = sx, penY = sy;
    };
    auto ellipse = [&](double cx, double cy, double rx, double ry) {
        double kx = kKappa * rx, ky = kKappa * ry;
        closed(cx + rx, cy,
               {{Seg::Cubic, {cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry}},
                {Seg::Cubic, {cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy}},
                {Seg::Cubic, {cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry}},
                {Seg::Cubic, {cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy}}});
    };
    for (const auto& op : ops) {
        const std::string kind = op["op"];
        if (kind == "beginFill") {
            endFill();
            flushLine();
            fillOn = true;
            fill = Item{};
            colour(fill, op);
            fillOpen = lineOpen = false;
        } else if (kind == "endFill") {
            endFill();
        } else if (kind == "lineStyle" || kind == "lineStyleNone") {
            flushLine();
            lineOn = kind == "lineStyle";
            line = Item{};
            line.fill = false;
            if (lineOn) colour(line, op), line.thickness = op["thickness"];
        } else if (kind == "moveTo") {
            closeFill();
            lineOpen = false;
            penX = op["x"], penY = op["y"];
        } else if (kind == "lineTo") {
            segment({Seg::Line, {op["x"], op["y"]}});
        } else if (kind == "curveTo") {
            double qx = op["cx"], qy = op["cy"], x = op["x"], y = op["y"];
            segment({Seg::Cubic, {penX + 2.0 / 3 * (qx - penX), penY + 2.0 / 3 * (qy - penY), x + 2.0 / 3 * (qx - x),
                                  y + 2.0 / 3 * (qy - y), x, y}});
        } else if (kind == "rect") {
            double x = op["x"], y = op["y"], w = op["width"], h = op["height"];
            closed(x, y, {{Seg::Line, {x + w, y}}, {Seg::Line, {x + w, y + h}}, {Seg::Line, {x, y + h}}});
        } else if (kind == "circle") {
            double r = op["radius"];
            ellipse(op["x"], op["y"], r, r);
        } else if (kind == "ellipse") {
            double x = op["x"], y = op["y"], w = op["width"], h = op["height"];
            ellipse(x + w / 2, y + h / 2, w / 2, h / 2);
        }
    }
    endFill();
    flushLine();
    return out;
}

void buildPath(cairo_t* cr, const std::vector<Seg>& path) {
    cairo_new_path(cr);
    for (const auto& s : path) switch (s.kind) {
        case Seg::Move: cairo_move_to(cr, s.p[0], s.p[1]); break;
        case Seg::Line: cairo_line_to(cr, s.p[0], s.p[1]); break;
        case Seg::Cubic: cairo_curve_to(cr, s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5]); break;
        case Seg::Close: cairo_close_path(cr); break;
        }
}

void paintItems(cairo_t* cr, const std::vector<Item>& items) {
    for (const auto& it : items) {
        cairo_set_source_rgba(cr, it.r, it.g, it.b, it.a);
        buildPath(cr, it.path);
        if (it.fill) {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
            continue;
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        if (it.thickness <= 0) {
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_restore(cr);
        } else {
            cairo_set_line_width(cr, it.thickness);
            cairo_stroke(cr);
        }
    }
}

// The whole scene, built once: the floor, the stage, the box on the chair.
struct Scene {
    World world;
    std::shared_ptr<game::Main> main;
    std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(kStageW, kStageH);
    std::shared_ptr<rt::Sprite> field = std::make_shared<rt::Sprite>();
    std::shared_ptr<rt::Sprite> transformLayer = std::make_shared<rt::Sprite>();
    std::shared_ptr<game::DecorViewController> chair;
    std::shared_ptr<game::TransformBox> box;
    rt::StageRenderer renderer;
    std::size_t chairIndex = 0; // in world.direct
    double handleX = 0, handleY = 0;
    std::vector<Item> handleArt, deleteArt, cursorArt;
    bool ready = false;

    Scene() {
        if (!world.ready) return;
        main = game::Main::getInstance();
        auto shell = game::MainViewController::create(main);
        std::string why;
        auto assets = rt::ArtPackage::fromFile(kGameAssets, &why);
        if (!assets) {
            std::fprintf(stderr, "%s: %s\n", kGameAssets.c_str(), why.c_str());
            return;
        }
        shell->game_assets_loaded(assets);
        std::ifstream in(kGameAssets);
        auto pkg = nlohmann::json::parse(in, nullptr, false);
        if (pkg.is_discarded()) return;
        handleArt = compileShape(pkg["symbols"]["handle_art"]["graphics"]);
        deleteArt = compileShape(pkg["symbols"]["delete_art"]["graphics"]);
        cursorArt = compileShape(pkg["symbols"]["scale_cursor_art"]["graphics"]);
        // The chair nearest the middle of the field.
        double best = 1e18;
        for (std::size_t i = 0; i < world.direct.size(); ++i) {
            const auto& p = world.direct[i];
            if (p.article->category != "seating") continue;
            double d = std::hypot(p.x - 402, p.y - 260);
            if (d < best) best = d, chairIndex = i;
        }
        for (const auto& v : world.views)
            if (v.get() == world.direct[chairIndex].view) chair = v;
        if (!chair) return;
        field->setX(kFieldX);
        field->addChild(world.room);
        world.room->addChild(transformLayer);
        stage->addChild(field);
        box = game::TransformBox::create(chair, world.layers["decorContainer"]);
        transformLayer->addChild(box);
        box->init();
        if (!box->hasFrame() || !box->deleteBtn) return;
        handleX = box->handle(3)->x();
        handleY = box->handle(3)->y();
        auto at = box->localToGlobal({handleX, handleY});
        stage->pointerMove(at.x, at.y);
        stage->pointerDown(at.x, at.y);
        if (!box->isScaling || !box->scaleCursor) return;
        renderer.update(*stage);
        ready = true;
    }
    // The stage point at `f` times the pressed handle's place.
    rt::Point pointer(double f) const { return box->localToGlobal({handleX * f, handleY * f}); }

    void move(double f) {
        auto p = pointer(f);
        stage->pointerMove(p.x, p.y);
        if (stage->takeDrawRequest()) renderer.update(*stage);
    }
};

// The same gesture done by hand, from the same records and drawings.
struct Direct {
    const Scene& scene;
    std::vector<Placed> pieces;
    double record = 1;       // the chair's record scale
    double startX, startY;   // the pressed handle, in the box's coordinates
    double originX, originY; // the box's origin on the stage
    double pointerX = 0, pointerY = 0;
    Box frame;               // in the box's coordinates
    Box drawn;               // what the chair, the box and the cursor covered
    cairo_surface_t* frameSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kStageW, kStageH);
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kStageW, kStageH);

    explicit Direct(const Scene& s)
        : scene(s), pieces(s.world.direct), startX(s.handleX), startY(s.handleY) {
        const Placed& c = pieces[scene.chairIndex];
        record = c.sx;
        originX = kFieldX + c.x;
        originY = c.y;
        auto p = scene.pointer(1);
        pointerX = p.x, pointerY = p.y;
        for (const auto& piece : pieces) pieceBoxes.push_back(&boxesOf(*piece.article));
        measure();
        drawn = covered();
        redraw({0, 0, double(kStageW), double(kStageH)});
    }
    ~Direct() {
        cairo_surface_destroy(frameSurface);
        cairo_surface_destroy(scratch);
    }

    // The chair's drawing in its holder's coordinates, measured by its pixels.
    void measure() {
        const Placed& c = pieces[scene.chairIndex];
        const auto& a = *c.article;
        double bw = a.right - a.left, bh = a.bottom - a.top;
        int w = int(std::floor(bw + 0.5)), h = int(std::floor(bh + 0.5));
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        cairo_translate(cr, -a.left, -a.top);
        for (const auto& f : a.fills) floorbench::paintFill(cr, f);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        const unsigned char* px = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        int minX = w, minY = h, maxX = -1, maxY = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px[y * stride + x * 4 + 3]) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        cairo_surface_destroy(s);
        // Visible pixels from the holder's corner (-bw/2, -bh/2), at the holder's scale.
        double hx = minX - bw / 2, hy = minY - bh / 2, hr = maxX + 1 - bw / 2, hb = maxY + 1 - bh / 2;
        frame = {hx * c.sx, hy * c.sy, (hr - hx) * c.sx, (hb - hy) * c.sy};
    }
    // The delete button's spot in the box's coordinates, as the box places it.
    void buttonSpot(double& bx, double& by) const {
        const Placed& c = pieces[scene.chairIndex];
        double minX = -c.x + 7.5, maxX = minX + 804 - 15, minY = -c.y + 7.5, maxY = minY + 555 - 45;
        double l = frame.x, t = frame.y, r = frame.right(), b = frame.bottom();
        bx = (l + r) / 2, by = b;
        if (b <= maxY) by = b;
        else if (t >= minY) by = t;
        else if (l >= minX) bx = l, by = (t + b) / 2;
        else if (r <= maxX) bx = r, by = (t + b) / 2;
        bx = std::clamp(bx, minX, maxX), by = std::clamp(by, minY, maxY);
    }
    // A box of the drawing's coordinates on the stage, for piece p.
    static Box onStage(const Placed& p, double l, double t, double r, double b) {
        double x1 = p.x + p.sx * (l + p.artX), x2 = p.x + p.sx * (r + p.artX);
        double y1 = p.y + p.sy * (t + p.artY), y2 = p.y + p.sy * (b + p.artY);
        return Box{kFieldX + std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1)}.roundedOut();
    }
    static Box rectOf(const Placed& p) {
        return onStage(p, p.article->left, p.article->top, p.article->right, p.article->bottom);
    }
    // Each fill's box in its drawing's coordinates, by article.
    std::map<const floorbench::Article*, std::vector<Box>> fillBoxes;
    std::vector<const std::vector<Box>*> pieceBoxes;
    const std::vector<Box>& boxesOf(const floorbench::Article& a) {
        auto& boxes = fillBoxes[&a];
        if (boxes.size() == a.fills.size()) return boxes;
        for (const auto& f : a.fills) {
            Box b;
            bool first = true;
            for (const auto& op : f.shapes) {
                Box s;
                if (op["op"] == "circle") {
                    double r = op["radius"];
                    s = {double(op["x"]) - r, double(op["y"]) - r, 2 * r, 2 * r};
                } else {
                    s = {op["x"], op["y"], op["width"], op["height"]};
                }
                b = first ? s : b.united(s);
                first = false;
            }
            boxes.push_back(b);
        }
        return boxes;
    }
    // On the stage: the chair, the box with its handles and button, the cursor.
    Box covered() const {
        Box f{originX + std::min(frame.x, frame.right()) - 6, originY + std::min(frame.y, frame.bottom()) - 6,
              std::fabs(frame.w) + 12, std::fabs(frame.h) + 12};
        double bx, by;
        buttonSpot(bx, by);
        Box button{originX + bx - 13, originY + by - 13, 26, 28};
        Box cursor{pointerX - 14, pointerY - 14, 28, 28};
        return rectOf(pieces[scene.chairIndex]).united(f.roundedOut()).united(button.roundedOut()).united(
            cursor.roundedOut());
    }

    void move(double f) {
        auto p = scene.pointer(f);
        pointerX = p.x, pointerY = p.y;
        double mx = p.x - originX, my = p.y - originY;
        double s = (mx > 0) == (my > 0) ? 1 : -1, r = std::fabs(startX / startY), w, h;
        if (std::fabs(mx / r) < std::fabs(my)) w = mx, h = s * mx / r;
        else w = s * my * r, h = my;
        double fx = w / startX, fy = std::fabs(h / startY);
        double size = std::clamp(std::fabs(record * fx), 0.1, 10.0);
        Placed& c = pieces[scene.chairIndex];
        c.sx = (record * fx < 0 ? -1 : 1) * size;
        c.sy = std::clamp(std::fabs(record * fy), 0.1, 10.0);
        measure();
        Box now = covered();
        Box region = drawn.united(now);
        drawn = now;
        redraw(region);
    }

    void redraw(const Box& region) {
        cairo_t* cr = cairo_create(scratch);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, region.x, region.y, region.w, region.h);
        cairo_fill(cr);
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            const Placed& p = pieces[n];
            if (!rectOf(p).touches(region)) continue;
            cairo_save(cr);
            floorbench::transform(cr, 1, 1, kFieldX + p.x, p.y);
            floorbench::transform(cr, p.sx, p.sy, 0, 0);
            floorbench::transform(cr, 1, 1, p.artX, p.artY);
            const auto& boxes = *pieceBoxes[n];
            for (std::size_t i = 0; i < p.article->fills.size(); ++i) {
                // Fills that miss the region are left out.
                const Box& fb = boxes[i];
                if (onStage(p, fb.x, fb.y, fb.right(), fb.bottom()).touches(region))
                    floorbench::paintFill(cr, p.article->fills[i]);
            }
            cairo_restore(cr);
        }
        // The box: its hairline, its handles on the frame's corners, its button.
        cairo_save(cr);
        cairo_translate(cr, originX, originY);
        Item line;
        line.fill = false;
        line.r = line.g = line.b = 0x33 / 255.0;
        double l = std::min(frame.x, frame.right()), t = std::min(frame.y, frame.bottom());
        double w = std::fabs(frame.w), h = std::fabs(frame.h);
        line.path = {{Seg::Move, {l, t}}, {Seg::Line, {l + w, t}}, {Seg::Line, {l + w, t + h}},
                     {Seg::Line, {l, t + h}}, {Seg::Close, {}}};
        paintItems(cr, {line});
        for (auto [hx, hy] : {std::pair{frame.x, frame.y}, std::pair{frame.right(), frame.y},
                              std::pair{frame.x, frame.bottom()}, std::pair{frame.right(), frame.bottom()}}) {
            cairo_save(cr);
            cairo_translate(cr, hx, hy);
            paintItems(cr, scene.handleArt);
            cairo_restore(cr);
        }
        double bx, by;
        buttonSpot(bx, by);
        cairo_translate(cr, bx, by);
        paintItems(cr, scene.deleteArt);
        cairo_restore(cr);
        // The cursor, mirrored on the other diagonal.
        double vx = pointerX - originX, vy = pointerY - originY;
        cairo_save(cr);
        cairo_translate(cr, pointerX, pointerY);
        cairo_scale(cr, vx * vy < 0 ? -1 : 1, 1);
        paintItems(cr, scene.cursorArt);
        cairo_restore(cr);
        cairo_destroy(cr);
        cairo_surface_flush(scratch);
        cairo_surface_flush(frameSurface);
        const int stride = cairo_image_surface_get_stride(frameSurface);
        const unsigned char* from = cairo_image_surface_get_data(scratch);
        unsigned char* to = cairo_image_surface_get_data(frameSurface);
        int x0 = std::max(0, int(region.x)), x1 = std::min(kStageW, int(region.right()));
        int y0 = std::max(0, int(region.y)), y1 = std::min(kStageH, int(region.bottom()));
        for (int y = y0; y < y1; ++y)
            std::memcpy(to + std::size_t(y) * stride + x0 * 4, from + std::size_t(y) * stride + x0 * 4,
                        std::size_t(x1 - x0) * 4);
        cairo_surface_mark_dirty(frameSurface);
    }
};

Scene* theScene = nullptr;
Direct* theDirect = nullptr;

void BM_GestureMove(benchmark::State& state) {
    int k = 0;
    for (auto _ : state) {
        theScene->move(++k % 2 ? 1.2 : 1.4);
        benchmark::DoNotOptimize(theScene->renderer.frame()->surface());
    }
}
BENCHMARK(BM_GestureMove)->Unit(benchmark::kMicrosecond);

void BM_GestureDirect(benchmark::State& state) {
    int k = 0;
    for (auto _ : state) {
        theDirect->move(++k % 2 ? 1.2 : 1.4);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(theDirect->frameSurface));
    }
}
BENCHMARK(BM_GestureDirect)->Unit(benchmark::kMicrosecond);

// Pixels that differ between the two frames, the cursor's square aside.
long differences(Scene& scene, Direct& direct) {
    cairo_surface_t* a = scene.renderer.frame()->surface();
    cairo_surface_t* b = direct.frameSurface;
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    long n = 0;
    for (int y = 0; y < kStageH; ++y)
        for (int x = 0; x < kStageW; ++x) {
            if (std::fabs(x - direct.pointerX) < 22 && std::fabs(y - direct.pointerY) < 22) continue;
            n += std::memcmp(pa + y * sa + x * 4, pb + y * sb + x * 4, 3) != 0;
        }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    rt::RuntimeContext runtime;
    auto scene = std::make_unique<Scene>();
    if (!scene->ready) {
        std::printf("the floor, the game assets or the box on the chair could not be set up\n");
        return 1;
    }
    auto direct = std::make_unique<Direct>(*scene);
    // Both roads through the same moves, then the same frame.
    for (double f : {1.1, 1.3, 0.8, 1.2, 1.4, 1.2}) {
        scene->move(f);
        direct->move(f);
    }
    long diff = differences(*scene, *direct);
    if (diff != 0 || scene->renderer.partialRedraws() == 0) {
        std::printf("the two roads do not give the same frame: %ld pixels differ (%llu partial redraws)\n", diff,
                    static_cast<unsigned long long>(scene->renderer.partialRedraws()));
        cairo_surface_write_to_png(scene->renderer.frame()->surface(), "/tmp/bench_gesture_views.png");
        cairo_surface_write_to_png(direct->frameSurface, "/tmp/bench_gesture_direct.png");
        std::printf("written: /tmp/bench_gesture_views.png, /tmp/bench_gesture_direct.png\n");
        return 1;
    }
    std::printf("a chair of %d views scaled from its corner: the same %d x %d frame on both roads\n",
                floorbench::kPieces, kStageW, kStageH);
    theScene = scene.get();
    theDirect = direct.get();
    svbench::MedianCollector collector;
    svbench::runInterleaved(argc, argv, collector);
    int rc = svbench::compare(collector, "BM_GestureMove", "BM_GestureDirect", 1.2, " (one gesture move)");
    theScene = nullptr;
    theDirect = nullptr;
    return rc;
}
