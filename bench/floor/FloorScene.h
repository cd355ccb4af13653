/*
 * Builds one repeatable floor twice over and draws it by two roads, so that the pictures can be
 * compared pixel by pixel. The World constructor loads the articles, then makes for a piece both a
 * view, hung in a layer sprite under room, and a Placed record in direct. drawTree sends room
 * through the renderer, while drawDirect walks direct and paints the articles' fills itself;
 * differences runs both. The constructor can stop early, so ready has to be checked before the
 * scene is used.
 */
#pragma once
// The boutique floor the floor benchmarks draw: 300 placed decor views of
// the server's generated decor (a wall, a floor covering, and rugs,
// mirrors, lights, chairs, tables, plants and accents at mixed places and
// scales, a third of them mirrored) in the room's six decor layers, and the
// same pieces as plain records that Cairo draws directly: each piece's
// place, scale and centring as a matrix, each fill its path and colour.
#include "game/data/Decor.h"
#include "game/data/DecorCategories.h"
#include "game/data/UserDecor.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/Settings.h"
#include "game/user_boutique/DecorViewController.h"
#include "rt/art/ArtPackage.h"
#include "rt/core/Loop.h"
#include "rt/display/Sprite.h"
#include "rt/render/Renderer.h"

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

namespace floorbench {


inline constexpr int kW = 804, kH = 555;
inline constexpr int kPieces = 300;
inline const std::string kDecorFolder = std::string(SV_BINARY_DIR) + "/server/data/swf/decor/";
// Control distance of a cubic quarter ellipse.
inline constexpr double kKappa = 0.5522847498307936;

// One fill of a package's drawing: its colour and its outlines.
struct Fill {
    double r = 0, g = 0, b = 0, a = 1;
    // Kept as parsed: outline reads the kind and the numbers again at every paint.
    std::vector<nlohmann::json> shapes;
};

// An article: its package, its drawing and the drawing's box.
struct Article {
    std::string file, category;
    std::shared_ptr<const rt::ArtPackage> package;
    std::vector<Fill> fills;
    // In the drawing's own coordinates, before placing and scale; left and top need not be 0.
    double left = 0, top = 0, right = 0, bottom = 0;
};

// One piece as the direct road draws it.
struct Placed {
    // Points into World::articles, so that vector must not grow or move once records exist.
    const Article* article = nullptr;
    double x = 0, y = 0, sx = 1, sy = 1;
    double artX = 0, artY = 0; // the drawing's offset inside its holder
    const game::DecorViewController* view = nullptr; // the view that shows it
};

// Reads the same file twice, as a package for the views and as plain JSON for the direct road.
// Fills are appended in painting order, so the article must come in with none. On false it may be
// left partly filled.
inline bool readArticle(Article& a) {
    std::string why;
    a.package = rt::ArtPackage::fromFile(kDecorFolder + a.file + ".svart", &why);
    if (!a.package) {
        std::fprintf(stderr, "%s: %s\n", a.file.c_str(), why.c_str());
        return false;
    }
    std::ifstream in(kDecorFolder + a.file + ".svart");
    auto pkg = nlohmann::json::parse(in, nullptr, false);
    if (pkg.is_discarded()) return false;
    bool first = true;
    auto grow = [&](double l, double t, double r, double b) {
        // The first shape sets the box outright. Starting from the zeros in Article would pull the
        // origin in: a lone shape from 10 to 20 would get left 0 instead of 10.
        if (first) a.left = l, a.top = t, a.right = r, a.bottom = b;
        a.left = std::min(a.left, l), a.top = std::min(a.top, t);
        a.right = std::max(a.right, r), a.bottom = std::max(a.bottom, b);
        first = false;
    };
    for (const auto& op : pkg["symbols"]["art"]["graphics"]) {
        std::string kind = op["op"];
        if (kind == "beginFill") {
            Fill f;
            // The character before the hex digits is dropped. "#336699" gives r = 51 / 255 = 0.2,
            // g = 102 / 255 = 0.4 and b = 153 / 255 = 0.6.
            auto v = std::stoul(op["color"].get<std::string>().substr(1), nullptr, 16);
            f.r = ((v >> 16) & 255) / 255.0, f.g = ((v >> 8) & 255) / 255.0, f.b = (v & 255) / 255.0;
            f.a = op.value("alpha", 1.0);
            a.fills.push_back(f);
        } else if (kind == "endFill") {
            continue;
        } else if (!a.fills.empty()) {
            // A shape belongs to the latest beginFill; shapes before the first one are dropped.
            a.fills.back().shapes.push_back(op);
            if (kind == "circle") {
                double x = op["x"], y = op["y"], r = op["radius"];
                grow(x - r, y - r, x + r, y + r);
            } else {
                double x = op["x"], y = op["y"], w = op["width"], h = op["height"];
                grow(x, y, x + w, y + h);
            }
        }
    }
    return !a.fills.empty();
}

// The outline of one shape, as the display's drawing builds it.
inline void outline(cairo_t* cr, const nlohmann::json& op) {
    // Adds to the current path without clearing or filling it, so that paintFill can gather
    // several shapes into one fill.
    std::string kind = op["op"];
    // Four cubic quarters from the rightmost point round. Control points lie kKappa times the
    // radius from the quarter's ends, about 5.52 for a radius of 10. The opening move starts a new
    // subpath, so no line joins this shape to the one before.
    auto ellipse = [cr](double cx, double cy, double rx, double ry) {
        double kx = kKappa * rx, ky = kKappa * ry;
        cairo_move_to(cr, cx + rx, cy);
        cairo_curve_to(cr, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
        cairo_curve_to(cr, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
        cairo_curve_to(cr, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
        cairo_curve_to(cr, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
        cairo_close_path(cr);
    };
    if (kind == "circle") {
        double r = op["radius"];
        ellipse(op["x"], op["y"], r, r);
        return;
    }
    double x = op["x"], y = op["y"], w = op["width"], h = op["height"];
    if (kind == "rect") {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
        cairo_line_to(cr, x + w, y + h);
        cairo_line_to(cr, x, y + h);
        cairo_close_path(cr);
    } else if (kind == "ellipse") {
        // The op gives the surrounding box, the lambda wants centre and radii: x 10 and w 40
        // become centre 30 and radius 20.
        ellipse(x + w / 2, y + h / 2, w / 2, h / 2);
    } else if (kind == "roundRect") {
        // The op holds the corner's full width and height, hence the halving. The cap at half the
        // side keeps opposite corners from crossing: w 40 with ellipseWidth 100 gives min(50, 20)
        // = 20, and the straight top edge shrinks to a point.
        double rx = std::min(std::fabs(double(op["ellipseWidth"])) / 2, w / 2);
        double ry = std::min(std::fabs(double(op["ellipseHeight"])) / 2, h / 2);
        // Here r and b are the right and bottom edges.
        double kx = kKappa * rx, ky = kKappa * ry, r = x + w, b = y + h;
        cairo_move_to(cr, x + rx, y);
        cairo_line_to(cr, r - rx, y);
        cairo_curve_to(cr, r - rx + kx, y, r, y + ry - ky, r, y + ry);
        cairo_line_to(cr, r, b - ry);
        cairo_curve_to(cr, r, b - ry + ky, r - rx + kx, b, r - rx, b);
        cairo_line_to(cr, x + rx, b);
        cairo_curve_to(cr, x + rx - kx, b, x, b - ry + ky, x, b - ry);
        cairo_line_to(cr, x, y + ry);
        cairo_curve_to(cr, x, y + ry - ky, x + rx - kx, y, x + rx, y);
        cairo_close_path(cr);
    }
}

// One fill of a drawing: its outlines filled with its colour.
inline void paintFill(cairo_t* cr, const Fill& f) {
    cairo_set_source_rgba(cr, f.r, f.g, f.b, f.a);
    // Cairo's save and restore do not cover the path, so a leftover one would be filled along with
    // this fill.
    cairo_new_path(cr);
    for (const auto& shape : f.shapes) outline(cr, shape);
    // The rule works across the whole path: where two shapes of one fill overlap, the area stays
    // unpainted. Filling the shapes one at a time would lose such holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
}

// The new step acts on coordinates before the steps already on cr, so callers go from the
// outermost to the innermost.
inline void transform(cairo_t* cr, double a, double d, double tx, double ty) {
    cairo_matrix_t m{a, 0, 0, d, tx, ty};
    cairo_transform(cr, &m);
}

struct World {
    std::shared_ptr<rt::ManualClock> clock = std::make_shared<rt::ManualClock>(1'767'604'023'045.0);
    // Members are initialised in declaration order, so clock has to stand above loop.
    rt::Loop loop{clock};
    std::vector<Article> articles;
    std::shared_ptr<rt::Sprite> room = std::make_shared<rt::Sprite>();
    std::map<std::string, std::shared_ptr<rt::Sprite>> layers;
    // In order of making, unlike direct, which goes by layer; Placed::view links the two.
    std::vector<std::shared_ptr<game::DecorViewController>> views;
    // In drawing order (layer by layer).
    std::vector<Placed> direct;
    cairo_surface_t* treeSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_surface_t* directSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    rt::Renderer renderer;
    bool ready = false;

    World() {
        game::GameState::resetForTests();
        game::Settings s;
        s.resourceHost = "res.bench";
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        game::Constants::process_paths("/swf/decor/");
        game::Main::getInstance()->current_section = "my_boutique";
        const std::pair<const char*, const char*> kinds[] = {
            {"rug", "rugs"},     {"mirror", "mirrors"}, {"light", "lights"},   {"seat", "seating"},
            {"table", "tables"}, {"plant", "plants"},   {"accent", "accents"}, {"perfume", "accents"}};
        // These two must come first: pieces 0 and 1 take them by index, and the random choice
        // starts at index 2. With seven stems of 8 files and 4 perfumes there are 62 articles.
        articles.push_back({"wall02", game::DecorCategories::WALLS, {}, {}, 0, 0, 0, 0});
        articles.push_back({"floor04", game::DecorCategories::FLOORS, {}, {}, 0, 0, 0, 0});
        for (const auto& [stem, category] : kinds)
            for (int n = 1; n <= (std::string(stem) == "perfume" ? 4 : 8); ++n) {
                char file[32];
                std::snprintf(file, sizeof file, "%s%02d", stem, n);
                articles.push_back({file, category, {}, {}, 0, 0, 0, 0});
            }
        for (auto& a : articles)
            if (!readArticle(a)) return;
        // The room's decor layers, bottom to top.
        for (const char* name : {"wallContainer", "floorContainer", "rugContainer", "mirrorContainer",
                                 "decorContainer", "lightsContainer"}) {
            auto layer = std::make_shared<rt::Sprite>();
            layer->setName(name);
            // Later children lie over earlier ones, so this order must match the list that fills
            // direct below.
            room->addChild(layer);
            layers[name] = layer;
        }
        std::map<std::string, std::vector<Placed>> byLayer;
        // A fixed seed gives the same floor on every run. The number and order of the draws are
        // part of it: one more or one fewer changes all pieces after it.
        std::uint32_t seed = 12345;
        auto next = [&seed](std::uint32_t range) {
            // Unsigned arithmetic wraps at 32 bits. The low bits of such a generator repeat
            // quickly, so the lowest 8 are dropped. The first step gives 3554416254, which becomes
            // 13884438 after the shift.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        for (int i = 0; i < kPieces; ++i) {
            const Article& a = i == 0 ? articles[0] : i == 1 ? articles[1] : articles[2 + next(articles.size() - 2)];
            auto article = std::make_shared<game::Decor>();
            article->id = 100 + i;
            article->category = a.category;
            article->setFile(a.file);
            auto piece = article->newInstance();
            piece->id = 1000 + i;
            piece->floor = 1;
            bool wallFloor = i < 2;
            // x runs from 20 to 779 and y from 60 to 539.
            piece->x_pos = wallFloor ? 0 : 20 + next(760);
            piece->y_pos = wallFloor ? 0 : 60 + next(480);
            // From 0.4 to 2.5 in steps of 0.1. Drawn for the wall and the floor covering too,
            // though they use scale 1: the very first draw, 13884438 % 22 = 18, makes a size of
            // 2.2 that is not used.
            double size = 0.4 + 0.1 * next(22);
            piece->scale = wallFloor ? 1 : (i % 3 == 0 ? -size : size);
            piece->z_pos = i;
            auto v = game::DecorViewController::create(piece);
            v->assetLoaded(a.package->instantiate("asset"), article->swf);
            if (!v->getAsset()) return;
            // Seating, tables, plants and accents have no layer of their own and share
            // decorContainer.
            std::string name = a.category == game::DecorCategories::WALLS    ? "wallContainer"
                               : a.category == game::DecorCategories::FLOORS ? "floorContainer"
                               : a.category == "rugs"                        ? "rugContainer"
                               : a.category == "mirrors"                     ? "mirrorContainer"
                               : a.category == "lights"                      ? "lightsContainer"
                                                                             : "decorContainer";
            layers[name]->addChild(v);
            views.push_back(v);
            // The direct road works the place out itself: the drawing's box
            // centred on the origin, the holder at the piece's scale (walls
            // and floor coverings stretched, from the origin).
            Placed p;
            p.article = &a;
            p.view = v.get();
            p.x = piece->x_pos;
            p.y = piece->y_pos;
            if (wallFloor) {
                // These must equal the stretch the views apply, or the two pictures part. artX and
                // artY stay 0.
                p.sx = 1.15, p.sy = 1.25;
            } else {
                // The sign of the scale mirrors sideways only: -1.5 gives sx -1.5 and sy 1.5.
                p.sx = piece->scale, p.sy = std::fabs(piece->scale);
                // A drawing from 10 to 50 gets artX = -20 - 10 = -30 and so spans -20 to 20. Being
                // centred, it keeps its place when mirrored.
                p.artX = -(a.right - a.left) / 2 - a.left;
                p.artY = -(a.bottom - a.top) / 2 - a.top;
            }
            byLayer[name].push_back(p);
        }
        // A rug made after a light must still be painted before it, as on the tree. Within a layer
        // the order of making is kept.
        for (const char* name : {"wallContainer", "floorContainer", "rugContainer", "mirrorContainer",
                                 "decorContainer", "lightsContainer"})
            for (const auto& p : byLayer[name]) direct.push_back(p);
        ready = true;
    }
    ~World() {
        cairo_surface_destroy(treeSurface);
        cairo_surface_destroy(directSurface);
        views.clear();
        room.reset();
        game::GameState::resetForTests();
    }

    static void clear(cairo_t* cr) {
        cairo_save(cr);
        // This operator turns the old picture transparent. The restore puts the former operator
        // back; without it the fills that follow would erase instead of paint.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    void drawTree() {
        cairo_t* cr = cairo_create(treeSurface);
        clear(cr);
        renderer.render(cr, *room);
        cairo_destroy(cr);
        // Cairo asks for a flush before the pixel data is read directly, as differences does.
        cairo_surface_flush(treeSurface);
    }

    void drawDirect() {
        cairo_t* cr = cairo_create(directSurface);
        clear(cr);
        for (const auto& p : direct) {
            cairo_save(cr);
            // Together the three steps send a drawing's x to p.x + p.sx * (x + p.artX). With p.x
            // 100, p.sx -2 and p.artX -30, the point 10 lands at 100 - 2 * -20 = 140.
            transform(cr, 1, 1, p.x, p.y);
            transform(cr, p.sx, p.sy, 0, 0);
            transform(cr, 1, 1, p.artX, p.artY);
            for (const auto& f : p.article->fills) paintFill(cr, f);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(directSurface);
    }

    // Pixels that differ between the two pictures.
    long differences() {
        drawTree();
        drawDirect();
        long n = 0;
        // Both surfaces have the same format and width, so one stride serves for both. A pixel
        // counts once however many of its 4 bytes differ.
        const int stride = cairo_image_surface_get_stride(treeSurface);
        const unsigned char* a = cairo_image_surface_get_data(treeSurface);
        const unsigned char* b = cairo_image_surface_get_data(directSurface);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                n += std::memcmp(a + y * stride + x * 4, b + y * stride + x * 4, 4) != 0;
        return n;
    }
};

} // namespace floorbench
