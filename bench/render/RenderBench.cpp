// A stage of 500 display objects (masked containers inside masked
// containers, shapes, 50 text fields, 10 bitmaps), every one moved or
// changed on every frame, drawn through rt::Renderer; beside it the same
// scene kept in plain structs and drawn with Cairo calls directly. The two
// must give the same pixels, and the renderer's frame may cost at most 1.5
// times the direct one. Then the same tree on a stage kept by a
// StageRenderer, which draws only what changed: a frame where 5 of the 500
// objects move may cost at most 0.2 times the full frame, one where nothing
// changed at most 0.02 times, and the partly drawn picture must equal a full
// redraw. Exits non-zero otherwise.
#include "rt/core/RuntimeContext.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/render/FontRegistry.h"
#include "rt/render/Renderer.h"
#include "rt/render/StageRenderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace rt;

namespace {

// These counts add up to the 500 objects: a group has two containers, two masks and 2 times 9
// shapes, which is 22, so 20 groups give 440, and 50 texts and 10 pictures make up the rest.
constexpr int kWidth = 1104, kHeight = 690;
constexpr int kGroups = 20, kShapesPerLevel = 9, kTexts = 50, kBitmaps = 10, kChangingTexts = 10;
// The distance of a cubic curve's control points from its ends, as a share of the radius, that
// makes the curve follow a quarter circle. The pixel check depends on it, since a slightly
// different curve changes edge pixels.
constexpr double kKappa = 0.5522847498307936;

// Rect, Circle, RoundRect and Stroke must stay next to each other in this order: addShapes picks
// one of them by adding 0 to 3 to Rect.
enum class Kind { Container, Mask, Rect, Circle, RoundRect, Stroke, Text, Picture };

// What both sides draw: one entry per display object.
struct Node {
    Kind kind = Kind::Rect;
    // The state of the current frame, written by animate. Scale is the exception: it is set once
    // by buildScene and never animated.
    double x = 0, y = 0, rotation = 0, sx = 1, sy = 1;
    // Where the node rests and how many degrees it turns per frame. animate derives the current
    // state from these and leaves them as they are.
    double baseX = 0, baseY = 0, baseRotation = 0, spin = 0;
    double w = 10, h = 10, r = 4, thickness = 0;
    std::uint32_t color = 0;
    // Index into Scene::nodes, or -1 for a node directly under the root. A parent is added before
    // its children, so its index is the lower one.
    int parent = -1;
    int mask = -1;            // the mask node of a container
    std::vector<int> children; // drawing order, masks left out
    // Text
    std::string font;
    double size = 12;
    std::string text;
    int textSerial = -1; // >= 0: changes every frame
    // Picture
    int bitmap = -1;
    bool smooth = false;
};

// Nodes refer to one another by index, and both sides keep arrays that run parallel to nodes, so
// nodes must not be reordered or removed once built.
struct Scene {
    std::vector<Node> nodes;
    std::vector<int> roots;
    std::vector<std::shared_ptr<BitmapData>> bitmaps;
};

// The remainder keeps the number below the next field's thousand, so no two fields show the same
// text in a frame: field 3 at frame 1000 reads "Score 3003".
std::string changingText(int serial, int frame) { return "Score " + std::to_string(serial * 1000 + frame % 997); }

// The fixed seed gives the same scene on every run of a build. The random draws are taken in code
// order, so an extra draw anywhere changes all the values after it.
Scene buildScene() {
    std::mt19937 rng(20240611);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto colour = [&] { return std::uint32_t(rng() & 0xFFFFFF); };
    Scene s;
    // Alpha runs from 128 to 222 across each picture, so blending is exercised too. Red and green
    // reach 235 and blue 225, so no channel spills into its neighbour.
    for (int b = 0; b < kBitmaps; ++b) {
        auto bmp = std::make_shared<BitmapData>(48, 48, true, 0);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                bmp->setPixel32(x, y, (std::uint32_t(128 + x * 2) << 24) | (std::uint32_t(x * 5) << 16) |
                                          (std::uint32_t(y * 5) << 8) | std::uint32_t(b * 25));
        s.bitmaps.push_back(bmp);
    }
    // Appends a node and returns its index. Callers keep the index, not a reference, because
    // push_back may move the whole vector. A mask gets its parent but is left out of the children,
    // so the direct side does not draw it as an object.
    auto add = [&](Node n, int parent) {
        n.parent = parent;
        s.nodes.push_back(n);
        int id = int(s.nodes.size()) - 1;
        if (parent < 0) s.roots.push_back(id);
        else if (n.kind != Kind::Mask) s.nodes[std::size_t(parent)].children.push_back(id);
        return id;
    };
    auto addShapes = [&](int parent, double cw, double ch) {
        for (int i = 0; i < kShapesPerLevel; ++i) {
            Node n;
            // Nine shapes in rotation give three rects and two each of circle, round rect and
            // stroke at every level.
            n.kind = Kind(int(Kind::Rect) + i % 4);
            n.baseX = uni(-10, cw);
            n.baseY = uni(-10, ch);
            n.baseRotation = uni(-170, 170);
            n.spin = uni(-2, 2);
            n.sx = uni(0.6, 1.6);
            n.sy = uni(0.6, 1.6);
            n.w = uni(8, 50);
            n.h = uni(8, 50);
            n.r = uni(2, 8);
            n.thickness = uni(1, 4);
            n.color = colour();
            add(n, parent);
        }
    };
    int texts = 0, pictures = 0;
    const char* fonts[] = {"Arial", "Times New Roman", "Courier New", "frankfurter", "gill_sans_light"};
    for (int g = 0; g < kGroups; ++g) {
        Node top;
        top.kind = Kind::Container;
        // The groups form a grid of five columns and four rows, the last one at 890, 520.
        // StageSide finds its movers by these column positions, so its formula has to change along
        // with this one.
        top.baseX = 10 + (g % 5) * 220;
        top.baseY = 10 + (g / 5) * 170;
        top.spin = uni(-0.2, 0.2);
        int topId = add(top, -1);
        Node mask;
        mask.kind = Kind::Mask;
        mask.w = 200;
        mask.h = 155;
        mask.baseX = 2;
        mask.baseY = 2;
        mask.spin = 0;
        // Since C++17 the right side of an assignment is evaluated first, so the reference into
        // nodes is taken after add has grown the vector.
        s.nodes[std::size_t(topId)].mask = add(mask, topId);
        addShapes(topId, 200, 150);
        Node nested;
        nested.kind = Kind::Container;
        nested.baseX = 40;
        nested.baseY = 30;
        nested.spin = uni(-1, 1);
        nested.sx = 0.9;
        nested.sy = 0.9;
        int nestedId = add(nested, topId);
        Node nmask;
        nmask.kind = Kind::Mask;
        nmask.w = 120;
        nmask.h = 90;
        nmask.baseX = 0;
        nmask.baseY = 0;
        s.nodes[std::size_t(nestedId)].mask = add(nmask, nestedId);
        addShapes(nestedId, 120, 90);
        // Three texts a group use up the 50 in the seventeenth group, which gets two. Odd-numbered
        // texts go into the nested container and even ones into the top one, so both depths of
        // masking cut text.
        for (int t = 0; t < 3 && texts < kTexts; ++t, ++texts) {
            Node n;
            n.kind = Kind::Text;
            n.baseX = uni(0, 120);
            n.baseY = 20 + t * 40 + uni(0, 10);
            n.font = fonts[texts % 5];
            n.size = 12 + (texts % 4) * 4;
            n.color = colour();
            // The first ten texts change on every frame. Their string is left empty here and
            // filled in by animate.
            if (texts < kChangingTexts) n.textSerial = texts;
            else n.text = "Label " + std::to_string(texts) + " glam";
            add(n, texts % 2 ? nestedId : topId);
        }
        // Every second group takes one picture, which places all ten by group 18. Smooth and
        // unsmoothed pictures alternate, so both filters are compared.
        if (g % 2 == 0 && pictures < kBitmaps) {
            Node n;
            n.kind = Kind::Picture;
            n.bitmap = pictures;
            n.smooth = pictures % 2 == 0;
            n.baseX = uni(100, 150);
            n.baseY = uni(60, 100);
            n.sx = n.sy = uni(0.8, 1.5);
            n.spin = uni(-1, 1);
            ++pictures;
            add(n, topId);
        }
    }
    // Top up the text fields to 50 on the last groups.
    for (int g = 0; texts < kTexts; ++g, ++texts) {
        Node n;
        n.kind = Kind::Text;
        n.baseX = uni(0, 100);
        n.baseY = uni(100, 140);
        n.font = fonts[texts % 5];
        n.size = 14;
        n.color = colour();
        n.text = "Extra " + std::to_string(texts);
        add(n, s.roots[std::size_t(g % kGroups)]);
    }
    return s;
}

// Brings an angle into the range above -180 up to and including 180: 190 becomes -170, and -180
// becomes 180. fmod keeps the sign of its input, hence a correction on either side.
double normalised(double deg) {
    double r = std::fmod(deg, 360.0);
    if (r > 180) r -= 360;
    else if (r <= -180) r += 360;
    return r;
}

// Every node moves (and some texts change) on every frame.
void animate(Scene& s, int frame) {
    for (std::size_t i = 0; i < s.nodes.size(); ++i) {
        Node& n = s.nodes[i];
        // Everything is computed from the frame number and the resting values, never from the
        // previous frame. Any frame can therefore be asked for in any order, as samePixels does,
        // and frame 0 brings the scene back to its start. Adding the index puts neighbours at
        // different points of their circle of radius 6.
        double ph = frame * 0.05 + double(i);
        // A mask keeps its place inside its container and moves only along with it.
        n.x = n.baseX + (n.kind == Kind::Mask ? 0 : 6 * std::sin(ph));
        n.y = n.baseY + (n.kind == Kind::Mask ? 0 : 6 * std::cos(ph));
        n.rotation = normalised(n.baseRotation + n.spin * frame);
        if (n.textSerial >= 0) n.text = changingText(n.textSerial, frame);
    }
}

// ---- The display tree side ---------------------------------------------------

struct TreeSide {
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    std::vector<DisplayObjectPtr> objects; // by node
    // Parallel to objects, and null for nodes that are not text. It spares update a cast on each
    // frame.
    std::vector<std::shared_ptr<TextField>> texts;
    Renderer renderer;

    // Works in two passes, because a container's mask has a higher index than the container: all
    // objects must exist before any can be linked. Children are added in node order, which is also
    // the order of Node::children, so both sides stack them alike.
    explicit TreeSide(const Scene& s) {
        objects.resize(s.nodes.size());
        texts.resize(s.nodes.size());
        for (std::size_t i = 0; i < s.nodes.size(); ++i) {
            const Node& n = s.nodes[i];
            DisplayObjectPtr o;
            switch (n.kind) {
            case Kind::Container: o = std::make_shared<Sprite>(); break;
            case Kind::Mask:
            case Kind::Rect:
            case Kind::Circle:
            case Kind::RoundRect:
            case Kind::Stroke: {
                auto sh = std::make_shared<Shape>();
                Graphics& g = sh->graphics();
                if (n.kind == Kind::Mask) {
                    // Only the area of the fill matters for a mask; its colour is not seen.
                    g.beginFill(0);
                    g.drawRect(0, 0, n.w, n.h);
                } else if (n.kind == Kind::Rect) {
                    g.beginFill(n.color);
                    g.drawRect(0, 0, n.w, n.h);
                } else if (n.kind == Kind::Circle) {
                    g.beginFill(n.color);
                    g.drawCircle(0, 0, n.w / 2);
                } else if (n.kind == Kind::RoundRect) {
                    g.beginFill(n.color);
                    // drawRoundRect takes the full width and height of the corner ellipse, while
                    // Node::r is a radius as the direct side uses it, hence the doubling.
                    g.drawRoundRect(0, 0, n.w, n.h, n.r * 2, n.r * 2);
                } else {
                    g.lineStyle(n.thickness, n.color);
                    g.moveTo(0, 0);
                    g.lineTo(n.w, n.h / 2);
                    g.lineTo(0, n.h);
                }
                g.endFill();
                o = sh;
                break;
            }
            case Kind::Text: {
                auto tf = std::make_shared<TextField>();
                TextFormat f;
                f.font = n.font;
                f.size = n.size;
                f.color = n.color;
                tf->setDefaultTextFormat(f);
                tf->setAutoSize(AutoSize::Left);
                // A changing node may still have an empty string in the scene if animate has not
                // run yet, so its first text is made here.
                tf->setText(n.textSerial >= 0 ? changingText(n.textSerial, 0) : n.text);
                texts[i] = tf;
                o = tf;
                break;
            }
            case Kind::Picture: o = std::make_shared<Bitmap>(s.bitmaps[std::size_t(n.bitmap)], n.smooth); break;
            }
            o->setScaleX(n.sx);
            o->setScaleY(n.sy);
            objects[i] = o;
        }
        for (std::size_t i = 0; i < s.nodes.size(); ++i) {
            const Node& n = s.nodes[i];
            auto parent = n.parent < 0 ? std::static_pointer_cast<DisplayObjectContainer>(root)
                                       : std::static_pointer_cast<DisplayObjectContainer>(objects[std::size_t(n.parent)]);
            parent->addChild(objects[i]);
            // The mask is also a child of the container it cuts, so it follows that container's
            // position and rotation.
            if (n.mask >= 0) objects[i]->setMask(objects[std::size_t(n.mask)]);
        }
    }

    // Copies the scene's current state into the tree, so animate has to run first. Scale and the
    // fixed texts were set in the constructor and are not touched again.
    void update(const Scene& s) {
        for (std::size_t i = 0; i < s.nodes.size(); ++i) {
            const Node& n = s.nodes[i];
            DisplayObject& o = *objects[i];
            o.setX(n.x);
            o.setY(n.y);
            o.setRotation(n.rotation);
            if (n.textSerial >= 0) texts[i]->setText(n.text);
        }
    }

    void draw(cairo_t* cr) {
        cairo_save(cr);
        // The surface keeps its pixels between frames, so it is painted white first. Without this
        // the last positions would show through.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_restore(cr);
        renderer.renderContents(cr, *root);
    }
};

// ---- The same tree on a stage that draws only what changed ---------------------

struct StageSide {
    TreeSide tree;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(kWidth, kHeight);
    StageRenderer view;
    std::vector<std::size_t> movers; // five shapes spread over the stage

    // Takes over the whole tree and puts it on a white stage, the same background the other sides
    // paint. It then picks one mover for each column: the first rect or circle lying directly in a
    // top container at that column. Groups come in order, so the five are found in groups 0 to 4,
    // along the top row.
    explicit StageSide(const Scene& s) : tree(s) {
        stage->setColor(0xFFFFFF);
        stage->addChild(tree.root);
        for (std::size_t i = 0; i < s.nodes.size() && movers.size() < 5; ++i) {
            const Node& n = s.nodes[i];
            // The parent must itself have no parent, which rules out shapes in the nested
            // containers.
            const bool topShape = n.parent >= 0 && s.nodes[std::size_t(n.parent)].parent < 0 &&
                                  (n.kind == Kind::Rect || n.kind == Kind::Circle);
            if (topShape && (s.nodes[std::size_t(n.parent)].baseX == 10 + (int(movers.size()) % 5) * 220))
                movers.push_back(i);
        }
    }

    // Five objects move a little, nothing else changes.
    void moveFive(const Scene& s, int frame) {
        for (std::size_t k = 0; k < movers.size(); ++k) {
            const Node& n = s.nodes[movers[k]];
            DisplayObject& o = *tree.objects[movers[k]];
            // Sets positions on the objects only and leaves the scene as it is, so the next
            // TreeSide::update overrides them. At 0.3 radians a frame on a radius of 6, a step is
            // about 1.8 units.
            o.setX(n.baseX + 6 * std::sin(frame * 0.3 + double(k)));
            o.setY(n.baseY + 6 * std::cos(frame * 0.3 + double(k)));
        }
    }
};

// ---- The direct side -----------------------------------------------------------

struct DirectSide {
    // Held by reference, so whatever animate writes is seen at the next draw without an update
    // step. The scene has to outlive this object.
    const Scene& scene;
    // Fonts resolved once, as a program drawing by hand would.
    struct FontUse {
        ScaledFontRef font;
        double ascent = 0;
    };
    // Parallel to the nodes; the entries of nodes that are not text stay empty.
    std::vector<FontUse> fonts;
    // Kept between calls so that its memory is reused; drawNode clears it for each text.
    std::vector<cairo_glyph_t> glyphs;

    explicit DirectSide(const Scene& s) : scene(s), fonts(s.nodes.size()) {
        for (std::size_t i = 0; i < s.nodes.size(); ++i)
            if (s.nodes[i].kind == Kind::Text) {
                auto f = FontRegistry::instance().scaledFont(s.nodes[i].font, false, false, s.nodes[i].size);
                fonts[i] = {f, FontRegistry::instance().metrics(f).ascent};
            }
    }

    // Scales first, then rotates, then moves. With sx = 2 and a rotation of 90 degrees, the point
    // 1, 0 lands at 0, 2 from the node's position, which is clockwise on screen because y points
    // down.
    static void transform(cairo_t* cr, const Node& n) {
        double rad = n.rotation * M_PI / 180.0, cs = std::cos(rad), sn = std::sin(rad);
        // The cosine of 90 degrees comes out near 6e-17, not 0. Snapping it keeps right-angled
        // edges exactly on the axes.
        if (std::fabs(cs) < 1e-12) cs = 0;
        if (std::fabs(sn) < 1e-12) sn = 0;
        cairo_matrix_t m;
        cairo_matrix_init(&m, n.sx * cs, n.sx * sn, -n.sy * sn, n.sy * cs, n.x, n.y);
        cairo_transform(cr, &m);
    }

    static void rectPath(cairo_t* cr, double x, double y, double w, double h) {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
        cairo_line_to(cr, x + w, y + h);
        cairo_line_to(cr, x, y + h);
        cairo_close_path(cr);
    }

    static void setColour(cairo_t* cr, std::uint32_t c) {
        cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1.0);
    }

    // Draws a node and, through recursion, everything below it. The save and restore around it let
    // the children inherit the transform and the clip, while the next sibling starts without them.
    void drawNode(cairo_t* cr, int id) {
        const Node& n = scene.nodes[std::size_t(id)];
        cairo_save(cr);
        transform(cr, n);
        switch (n.kind) {
        case Kind::Container:
            if (n.mask >= 0) {
                const Node& m = scene.nodes[std::size_t(n.mask)];
                cairo_matrix_t saved;
                cairo_get_matrix(cr, &saved);
                // The path is laid down in the mask's own coordinates. Cairo stores it in device
                // space, so it stays in place when the container's matrix is put back for the
                // children. cairo_clip intersects with the clip already set, so a nested container
                // is cut by both masks.
                transform(cr, m);
                cairo_new_path(cr);
                rectPath(cr, 0, 0, m.w, m.h);
                cairo_set_matrix(cr, &saved);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_clip(cr);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            }
            for (int c : n.children) drawNode(cr, c);
            break;
        // Masks take effect in their container's case, and add keeps them out of the drawing
        // order.
        case Kind::Mask: break;
        case Kind::Rect:
            setColour(cr, n.color);
            cairo_new_path(cr);
            rectPath(cr, 0, 0, n.w, n.h);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
            break;
        case Kind::Circle: {
            setColour(cr, n.color);
            // Four curves, one per quarter, start at the rightmost point. The width alone gives
            // the radius, so the height of a circle node has no effect.
            double r = n.w / 2, k = kKappa * r;
            cairo_new_path(cr);
            cairo_move_to(cr, r, 0);
            cairo_curve_to(cr, r, k, k, r, 0, r);
            cairo_curve_to(cr, -k, r, -r, k, -r, 0);
            cairo_curve_to(cr, -r, -k, -k, -r, 0, -r);
            cairo_curve_to(cr, k, -r, r, -k, r, 0);
            cairo_close_path(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
            break;
        }
        case Kind::RoundRect: {
            setColour(cr, n.color);
            // Each radius is held to half its side, or the corners would overlap: a width of 8
            // with a radius of 8 is drawn with 4.
            double x = 0, y = 0, w = n.w, h = n.h, rx = std::min(n.r, w / 2), ry = std::min(n.r, h / 2);
            // Here r and b are the right and bottom edges, not a radius and a blue value.
            double kx = kKappa * rx, ky = kKappa * ry, r = x + w, b = y + h;
            cairo_new_path(cr);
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
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
            break;
        }
        case Kind::Stroke:
            setColour(cr, n.color);
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, n.w, n.h / 2);
            cairo_line_to(cr, 0, n.h);
            // Ends and corners are round to match the lines that lineStyle draws on the tree side.
            // The width is measured under the node's matrix, so uneven scaling makes the line
            // uneven too.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_width(cr, n.thickness);
            cairo_stroke(cr);
            break;
        case Kind::Text: {
            const FontUse& f = fonts[std::size_t(id)];
            cairo_glyph_t* gl = nullptr;
            int count = 0;
            // The text starts 2 units in from the left and top, the gutter a text field leaves
            // around its text. Cairo places glyphs by their baseline, so the ascent is added to y.
            cairo_scaled_font_text_to_glyphs(f.font.get(), 2, 2 + f.ascent, n.text.data(), int(n.text.size()), &gl,
                                             &count, nullptr, nullptr, nullptr);
            // Spaces draw nothing; leave them out as the renderer does.
            glyphs.clear();
            // Pairs glyph k with byte k of the string. This holds because the scene's texts are
            // plain ASCII, one byte and one glyph per character; other text would need the cluster
            // data.
            for (int k = 0; k < count; ++k)
                if (n.text[std::size_t(k)] != ' ') glyphs.push_back(gl[k]);
            // Cairo allocated the array, so Cairo has to free it. The glyphs needed below were
            // copied before this.
            cairo_glyph_free(gl);
            setColour(cr, n.color);
            cairo_set_scaled_font(cr, f.font.get());
            cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
            break;
        }
        case Kind::Picture: {
            const auto& bmp = scene.bitmaps[std::size_t(n.bitmap)];
            cairo_set_source_surface(cr, bmp->surface(), 0, 0);
            // Filter and extend belong to the pattern that cairo_set_source_surface has just made,
            // so they have to be set again after each such call.
            cairo_pattern_set_filter(cairo_get_source(cr), n.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
            cairo_rectangle(cr, 0, 0, bmp->width(), bmp->height());
            cairo_fill(cr);
            break;
        }
        }
        cairo_restore(cr);
    }

    void draw(cairo_t* cr) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_restore(cr);
        for (int r : scene.roots) drawNode(cr, r);
    }
};

struct Target {
    // Must stay declared before cr, which is created from it. The destructor releases them in the
    // opposite order.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    ~Target() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    const unsigned char* pixels() {
        // Cairo may still hold drawing back, so the surface is flushed before its memory is read.
        cairo_surface_flush(surface);
        return cairo_image_surface_get_data(surface);
    }
};

Scene& scene() {
    // Built on first use and then shared by the checks and all the benchmarks that draw it. It
    // keeps the frame of whoever animated it last, so each user sets the frame it needs before
    // drawing.
    static Scene s = buildScene();
    return s;
}

void BM_RendererFrame(benchmark::State& state) {
    Scene& s = scene();
    TreeSide tree(s);
    Target t;
    int frame = 0;
    for (auto _ : state) {
        animate(s, ++frame);
        tree.update(s);
        tree.draw(t.cr);
        // Inside the timed loop, so any drawing still pending is charged to the frame that caused
        // it. The direct benchmark does the same.
        cairo_surface_flush(t.surface);
    }
}

void BM_DirectCairoFrame(benchmark::State& state) {
    Scene& s = scene();
    DirectSide direct(s);
    Target t;
    int frame = 0;
    for (auto _ : state) {
        animate(s, ++frame);
        direct.draw(t.cr);
        cairo_surface_flush(t.surface);
    }
}

// Every object changes: the stage draws everything, marks and measures included.
void BM_StageEveryObjectChanged(benchmark::State& state) {
    Scene& s = scene();
    StageSide side(s);
    // The first picture of a stage is drawn before timing starts, so the loop measures changes
    // only.
    side.view.update(*side.stage);
    int frame = 0;
    for (auto _ : state) {
        animate(s, ++frame);
        side.tree.update(s);
        side.view.update(*side.stage);
    }
}

// The stage at frame 0, drawn once.
std::unique_ptr<StageSide> drawnStage(Scene& s) {
    // An earlier benchmark may have left the shared scene at any frame. Going back to 0 and
    // updating the tree before the first draw gives each caller the same start.
    animate(s, 0);
    auto side = std::make_unique<StageSide>(s);
    side->tree.update(s);
    side->view.update(*side->stage);
    return side;
}

void BM_StageFiveMoving(benchmark::State& state) {
    Scene& s = scene();
    auto owned = drawnStage(s);
    StageSide& side = *owned;
    int frame = 0;
    for (auto _ : state) {
        // animate is not called here, so the other 495 objects really do stand still.
        side.moveFive(s, ++frame);
        side.view.update(*side.stage);
    }
}

void BM_StageUnchanged(benchmark::State& state) {
    auto side = drawnStage(scene());
    for (auto _ : state) benchmark::DoNotOptimize(side->view.update(*side->stage).empty());
}

// Whether filtered or masked subtrees pay to keep as pixels: a stage of 24
// buttons, plain (arg 0), with the game's glow and drop shadow (arg 1) or
// masked by a shape drawn as coverage (arg 2), a spark crossing them; only
// the regions the spark touches are drawn.
void BM_StageSparkOverButtons(benchmark::State& state) {
    auto stage = std::make_shared<Stage>(kWidth, kHeight);
    for (int i = 0; i < 24; ++i) {
        auto b = std::make_shared<Sprite>();
        b->graphics().beginFill(0xE83E8C);
        b->graphics().drawRoundRect(0, 0, 160, 48, 12, 12);
        b->graphics().endFill();
        auto label = std::make_shared<TextField>();
        TextFormat f;
        f.font = "Arial";
        f.size = 18;
        f.bold = true;
        f.color = 0xFFFFFF;
        label->setDefaultTextFormat(f);
        label->setAutoSize(AutoSize::Left);
        label->setText("Button " + std::to_string(i));
        label->setX(20);
        label->setY(12);
        b->addChild(label);
        b->setX(40 + (i % 6) * 175);
        // Six columns 175 apart and four rows 150 apart hold the 24 buttons, the last one at 915,
        // 510.
        b->setY(60 + (i / 6) * 150);
        if (state.range(0) == 1) b->setFilters({GlowFilter{0xCC0066, 1, 2, 2, 3, 3}, DropShadowFilter{5, 45, 0, 1, 5, 5, 2}});
        if (state.range(0) == 2) {
            // Masked by a shape of two fills: drawn through a coverage group, the costly kind of mask.
            auto m = std::make_shared<Shape>();
            m->graphics().beginFill(0);
            m->graphics().drawRoundRect(2, 2, 156, 44, 16, 16);
            m->graphics().beginFill(0);
            m->graphics().drawCircle(80, 24, 10);
            m->graphics().endFill();
            b->addChild(m);
            b->setMask(m);
        }
        stage->addChild(b);
    }
    auto spark = std::make_shared<Shape>();
    spark->graphics().beginFill(0xFFFF00);
    spark->graphics().drawCircle(0, 0, 8);
    spark->graphics().endFill();
    // Added last, so it lies above the buttons and each of its steps uncovers what is below.
    stage->addChild(spark);
    StageRenderer view;
    view.update(*stage);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // Moves 7 a frame and wraps after 1040, so one crossing takes about 149 frames; the row
        // changes every 150. The y of 84 is the middle of the first row, 60 plus half the height
        // of 48.
        spark->setX(40 + (frame * 7) % 1040);
        spark->setY(84 + ((frame / 150) % 4) * 150);
        view.update(*stage);
    }
}

// main finds the results by the start of these names. After a renaming, its time would stay 0 and
// the comparison would be left out without a message.
BENCHMARK(BM_RendererFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DirectCairoFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StageEveryObjectChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StageFiveMoving)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StageUnchanged)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StageSparkOverButtons)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Both sides at a few frames: same pixels, byte for byte.
bool samePixels() {
    Scene& s = scene();
    TreeSide tree(s);
    DirectSide direct(s);
    Target a, b;
    bool ok = true;
    // Covers the start, one small step and two later frames with larger turns. Both sides read the
    // same animated scene, so a difference can come only from the drawing.
    for (int frame : {0, 1, 17, 250}) {
        animate(s, frame);
        tree.update(s);
        tree.draw(a.cr);
        direct.draw(b.cr);
        // One stride serves both pictures, since the two targets have the same size and format.
        const int stride = cairo_image_surface_get_stride(a.surface);
        const unsigned char* pa = a.pixels();
        const unsigned char* pb = b.pixels();
        long differing = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint32_t va, vb;
                std::memcpy(&va, pa + std::size_t(y) * stride + std::size_t(x) * 4, 4);
                std::memcpy(&vb, pb + std::size_t(y) * stride + std::size_t(x) * 4, 4);
                // The count goes up only for pixels that differ, and the place is noted when it
                // was still 0.
                if (va != vb && differing++ == 0) firstX = x, firstY = y;
                if (va != vb) {
                    // Opaque red is written over each differing pixel of the direct picture, so
                    // the saved image shows where the two part. The next frame starts by painting
                    // white, so the marks do not carry over.
                    std::uint32_t red = 0xFFFF0000u;
                    std::memcpy(const_cast<unsigned char*>(pb) + std::size_t(y) * stride + std::size_t(x) * 4, &red, 4);
                }
            }
        if (differing) {
            std::fprintf(stderr, "frame %d: %ld pixels differ (first at %d,%d)\n", frame, differing, firstX, firstY);
            ok = false;
            // A later frame that differs overwrites these files, so they show the last such frame.
            cairo_surface_write_to_png(a.surface, "bench_render_tree.png");
            cairo_surface_write_to_png(b.surface, "bench_render_direct.png");
        }
    }
    return ok;
}

// The stage's picture, drawn part by part, against a full redraw of the same stage.
bool partialMatchesFull() {
    Scene& s = scene();
    auto owned = drawnStage(s);
    StageSide& side = *owned;
    bool ok = true;
    for (int frame = 1; frame <= 12; ++frame) {
        side.moveFive(s, frame);
        // Once, in the middle, everything changes. The frames after it check that drawing in parts
        // still works after such a change.
        if (frame == 7) {
            animate(s, frame);
            side.tree.update(s);
        }
        side.view.update(*side.stage);
        // A new surface and a new renderer for every frame, so the reference cannot carry anything
        // over from an earlier one.
        Target ref;
        Renderer r;
        r.renderStage(ref.cr, *side.stage);
        const unsigned char* pa = cairo_image_surface_get_data(side.view.frame()->surface());
        const unsigned char* pb = ref.pixels();
        const int sa = cairo_image_surface_get_stride(side.view.frame()->surface());
        const int sb = cairo_image_surface_get_stride(ref.surface);
        long differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint32_t va, vb;
                std::memcpy(&va, pa + std::size_t(y) * sa + std::size_t(x) * 4, 4);
                std::memcpy(&vb, pb + std::size_t(y) * sb + std::size_t(x) * 4, 4);
                // Alpha is forced to full on both sides, so only colour counts. The first three
                // differences of a frame are printed; the rest are just counted.
                if ((va | 0xFF000000u) != (vb | 0xFF000000u) && differing++ < 3)
                    std::fprintf(stderr, "  at %d,%d: %08x, full redraw %08x\n", x, y, va, vb);
            }
        if (differing) {
            std::fprintf(stderr, "stage frame %d: %ld pixels differ from a full redraw\n", frame, differing);
            ok = false;
        }
    }
    std::printf("partial redraws %llu, full redraws %llu\n", (unsigned long long)side.view.partialRedraws(),
                (unsigned long long)side.view.fullRedraws());
    // Eleven of the twelve frames move only five objects. Without this check, a stage that redrew
    // everything each time would pass the pixel comparison.
    if (side.view.partialRedraws() < 10) {
        std::fprintf(stderr, "five moving objects were not drawn as a part of the stage\n");
        ok = false;
    }
    return ok;
}

class Collector : public benchmark::ConsoleReporter {
public:
    // Notes the real time per iteration before passing the runs on to the console: 2 seconds over
    // 500 iterations are 4 ms. Aggregate rows are skipped, and so are runs without iterations,
    // which would divide by zero.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perFrameMs[r.benchmark_name()] = r.real_accumulated_time * 1000.0 / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // Keyed by the full name, to which the library adds settings such as the minimum time. That is
    // why main compares only the beginning.
    std::map<std::string, double> perFrameMs;
};

} // namespace

int main(int argc, char** argv) {
    // Comes first, because the scene and the stages below are built inside it.
    rt::RuntimeContext runtime;
    std::printf("checking that both sides draw the same pixels (%dx%d, %zu objects)...\n", kWidth, kHeight,
                scene().nodes.size());
    // Both picture checks come before the timing, since a ratio between different pictures would
    // mean nothing. Either one ends the program with 1.
    if (!samePixels()) {
        std::fprintf(stderr, "FAIL: the renderer's pixels differ from direct Cairo drawing\n");
        return 1;
    }
    std::printf("pixels match\n");
    if (!partialMatchesFull()) {
        std::fprintf(stderr, "FAIL: the stage drawn part by part differs from a full redraw\n");
        return 1;
    }
    std::printf("partly drawn stage matches a full redraw\n");
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    // Zero stands for a benchmark that did not run, for example because of a filter on the command
    // line. Comparisons that need it are then skipped and do not fail.
    double tree = 0, direct = 0, every = 0, five = 0, still = 0;
    for (auto& [name, ms] : collector.perFrameMs) {
        if (name.find("BM_RendererFrame") == 0) tree = ms;
        if (name.find("BM_DirectCairoFrame") == 0) direct = ms;
        if (name.find("BM_StageEveryObjectChanged") == 0) every = ms;
        if (name.find("BM_StageFiveMoving") == 0) five = ms;
        if (name.find("BM_StageUnchanged") == 0) still = ms;
    }
    // 2 reports the renderer's limit and 3 the limits of the stage. If both are broken the later 3
    // replaces the 2, though each failure has printed its own line.
    int status = 0;
    if (tree > 0 && direct > 0) {
        const double ratio = tree / direct;
        std::printf("renderer %.3f ms/frame, direct Cairo %.3f ms/frame, ratio %.2f (limit 1.50)\n", tree, direct,
                    ratio);
        if (ratio > 1.5) {
            std::fprintf(stderr, "FAIL: the renderer costs more than 1.5x direct drawing\n");
            status = 2;
        }
    }
    // Printed for information; no limit applies to this one.
    if (tree > 0 && every > 0)
        std::printf("stage, every object changed: %.3f ms/frame, %.2f x the full frame\n", every, every / tree);
    if (tree > 0 && five > 0) {
        std::printf("stage, 5 of 500 moving: %.3f ms/frame, %.3f x the full frame (limit 0.20)\n", five, five / tree);
        if (five / tree > 0.2) {
            std::fprintf(stderr, "FAIL: five moving objects cost more than 0.2x a full frame\n");
            status = 3;
        }
    }
    if (tree > 0 && still > 0) {
        // The time is so small that it is printed in microseconds, hence the factor of 1000; the
        // ratio still uses milliseconds on both sides.
        std::printf("stage, nothing changed: %.3f us/frame, %.6f x the full frame (limit 0.02)\n", still * 1000,
                    still / tree);
        if (still / tree > 0.02) {
            std::fprintf(stderr, "FAIL: an unchanged frame costs more than 0.02x a full frame\n");
            status = 3;
        }
    }
    return status;
}
