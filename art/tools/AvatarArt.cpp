// sv-avatar-art: writes the avatar art package (avatar_3_22) that every
// dressed figure of the game is an instance of.
//
// The root symbol "asset" fills 200 by 400 at scale 1. It holds the 22 empty
// item layers and the seven style clips, whose frame N shows value N; the
// hair, eye and lip clips carry a colour clip of their own as child 0 on
// every frame, whose frame K shows colour K. Drawing order, bottom to top:
// wings, body (skin), make-up and face, underwear and shoes, clothes,
// accessories, hair, head items, then leash and pet. Every colour comes from
// the tables below, so a test can tell what is drawn where.
//
// The package is read back through the package reader before it is written.
//
// Usage: sv-avatar-art <out.svart>
#include "rt/art/ArtPackage.h"
#include "rt/core/RuntimeContext.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using json = nlohmann::json;
using Points = std::vector<std::pair<double, double>>;

// --- colour tables (index 0 is value 1) ---
const std::vector<std::string> kSkin = {"#FBE3D3", "#F6D2B8", "#EDC09D", "#E0AC84", "#C98E66",
                                        "#B0764F", "#8D5A3B", "#6E4530", "#4E3124"};
const std::vector<std::string> kHairColour = {"#2A1B14", "#5A3620", "#8B5A2B", "#B07A3F", "#D9B26A",
                                              "#F0DCA0", "#A0301E", "#C8C8C8", "#D0457A"};
const std::vector<std::string> kEyeColour = {"#5B3A1E", "#7A5230", "#3E6E9E", "#5C8FC7", "#2F7D5B", "#6FA86A",
                                             "#8A8F96", "#4B4F8F", "#9B6B3A", "#2D2D2D", "#7B5EA8", "#3FA7A7",
                                             "#A67B5B", "#566B3A", "#B04A7A", "#1E4F7A"};
const std::vector<std::string> kLipColour = {"#C2455E", "#D65A6F", "#B83A3A", "#E07A7A", "#A63D52",
                                             "#8E2C48", "#E38B9B", "#D94F8A", "#C7647A", "#9E3B3B",
                                             "#F09AA8", "#B55B7E", "#D63C3C", "#7E2A3A", "#E8A0A0",
                                             "#C96F6F", "#A8506A", "#DB7093", "#B22222", "#CD8C95"};
const std::vector<std::string> kBlush = {"#F4A6A6", "#F08C9C", "#E8A48C", "#F2B5C8", "#E58A8A", "#D98C9F"};
const char* const kBrow = "#3B2A20";
const char* const kUnderwear = "#EFE6EC";
const char* const kLash = "#2B1E1A";

std::string hex(int r, int g, int b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r & 255, g & 255, b & 255);
    return buf;
}

// A colour of a wheel of `n`, soft enough for make-up.
std::string wheel(int i, int n, double sat, double val) {
    double h = std::fmod(360.0 * i / n, 360.0), c = val * sat, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1));
    double m = val - c, r = 0, g = 0, b = 0;
    if (h < 60) r = c, g = x;
    else if (h < 120) r = x, g = c;
    else if (h < 180) g = c, b = x;
    else if (h < 240) g = x, b = c;
    else if (h < 300) r = x, b = c;
    else r = c, b = x;
    return hex(int((r + m) * 255), int((g + m) * 255), int((b + m) * 255));
}

std::string darker(const std::string& colour, double f) {
    unsigned v = unsigned(std::stoul(colour.substr(1), nullptr, 16));
    return hex(int(((v >> 16) & 255) * f), int(((v >> 8) & 255) * f), int((v & 255) * f));
}

// --- drawing commands ---
json fill(const std::string& c, double a = 1) { return {{"op", "beginFill"}, {"color", c}, {"alpha", a}}; }
json endFill() { return {{"op", "endFill"}}; }
json line(const std::string& c, double t, double a = 1) {
    return {{"op", "lineStyle"}, {"thickness", t}, {"color", c}, {"alpha", a}};
}
json noLine() { return {{"op", "lineStyleNone"}}; }
json ellipse(double x, double y, double w, double h) {
    return {{"op", "ellipse"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
}
json circle(double x, double y, double r) { return {{"op", "circle"}, {"x", x}, {"y", y}, {"radius", r}}; }
json rect(double x, double y, double w, double h) {
    return {{"op", "rect"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
}
json moveTo(double x, double y) { return {{"op", "moveTo"}, {"x", x}, {"y", y}}; }
json lineTo(double x, double y) { return {{"op", "lineTo"}, {"x", x}, {"y", y}}; }
json curveTo(double cx, double cy, double x, double y) {
    return {{"op", "curveTo"}, {"cx", cx}, {"cy", cy}, {"x", x}, {"y", y}};
}

void add(json& g, json more) {
    if (more.is_array())
        for (auto& m : more) g.push_back(std::move(m));
    else g.push_back(std::move(more));
}

json polygon(const Points& p) {
    json out = json::array({moveTo(p[0].first, p[0].second)});
    for (std::size_t i = 1; i < p.size(); ++i) out.push_back(lineTo(p[i].first, p[i].second));
    out.push_back(lineTo(p[0].first, p[0].second));
    return out;
}

Points mirror(const Points& p) {
    Points out;
    for (auto it = p.rbegin(); it != p.rend(); ++it) out.push_back({200 - it->first, it->second});
    return out;
}

// --- the package being built ---
struct Package {
    json symbols = json::object();

    void shape(const std::string& name, json graphics) { symbols[name] = {{"type", "shape"}, {"graphics", std::move(graphics)}}; }
    // A clip of frames, each frame a list of placements; it stops on frame 1.
    void clip(const std::string& name, const std::vector<json>& frames) {
        json list = json::array();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            json f = {{"children", frames[i]}};
            if (i == 0) f["actions"] = json::array({{{"do", "stop"}}});
            list.push_back(std::move(f));
        }
        symbols[name] = {{"type", "clip"}, {"frames", std::move(list)}};
    }
    void emptyClip(const std::string& name) { symbols[name] = {{"type", "clip"}}; }
};

json place(const std::string& symbol, const std::string& name = "", const std::string& key = "") {
    json p = {{"symbol", symbol}};
    if (!name.empty()) p["name"] = name;
    if (!key.empty()) p["key"] = key;
    return p;
}

// --- the body (skin clip, one frame per skin tone) ---
json bodyGraphics(const std::string& skin) {
    std::string edge = darker(skin, 0.82);
    json g = json::array({line(edge, 1)});
    // Each part is a fill of its own: overlapping parts of one fill would
    // cancel out under the even-odd rule.
    auto part = [&](json path) {
        g.push_back(fill(skin));
        add(g, std::move(path));
        g.push_back(endFill());
    };
    Points leftArm = {{66, 120}, {74, 130}, {64, 208}, {57, 220}, {45, 214}, {51, 206}, {56, 128}};
    Points leftLeg = {{71, 232}, {100, 232}, {97, 300}, {93, 366}, {80, 366}, {75, 300}};
    part(polygon(leftArm));
    part(polygon(mirror(leftArm)));
    part(polygon(leftLeg));
    part(polygon(mirror(leftLeg)));
    part(rect(91, 86, 18, 36)); // the neck
    // Torso and shoulders.
    part(polygon({{76, 114}, {124, 114}, {138, 124}, {132, 160}, {128, 200}, {134, 240}, {66, 240}, {72, 200},
                  {68, 160}, {62, 124}}));
    part(circle(71, 62, 5));
    part(circle(129, 62, 5));
    part(ellipse(72, 28, 56, 68)); // the head
    // The nose.
    add(g, json::array({line(edge, 1.2), moveTo(100, 62), curveTo(97, 72, 101, 74), noLine()}));
    // A plain slip, so that a bare figure is dressed decently.
    add(g, json::array({fill(kUnderwear), line(darker(kUnderwear, 0.85), 1)}));
    add(g, polygon({{78, 132}, {122, 132}, {127, 200}, {132, 238}, {68, 238}, {73, 200}}));
    g.push_back(endFill());
    add(g, json::array({line(darker(kUnderwear, 0.85), 1.5), moveTo(82, 132), lineTo(78, 118), moveTo(118, 132),
                        lineTo(122, 118), noLine()}));
    return g;
}

// --- hair: style N in colour K (frame 59: no hair) ---
json hairGraphics(int n, const std::string& colour) {
    json g = json::array();
    if (n == 59) return g;
    int length = (n - 1) % 5;         // 0 crop ... 4 waist
    int volume = ((n - 1) / 5) % 4;   // how far it stands out
    bool fringe = n % 3 == 0, bun = n % 7 == 0, parted = n % 2 == 0;
    double out = 4 + volume * 3, bottom = 72 + length * 34;
    g.push_back(line(darker(colour, 0.7), 1));
    auto part = [&](json path) {
        g.push_back(fill(colour));
        add(g, std::move(path));
        g.push_back(endFill());
    };
    if (length > 0) {
        // Side locks down to the length.
        part(polygon({{70 - out * 0.5, 52}, {76, 44}, {74, bottom - 10}, {66 - out, bottom}, {62 - out, 70}}));
        part(polygon({{200 - 62 + out, 70}, {200 - 66 + out, bottom}, {126, bottom - 10}, {124, 44},
                      {130 + out * 0.5, 52}}));
    }
    if (bun) part(circle(100, 14 - volume, 12 + volume));
    // The crown, over the top of the head.
    part(json::array({moveTo(70 - out * 0.5, 66), curveTo(68 - out, 14 - volume, 100, 18 - volume),
                      curveTo(132 + out, 14 - volume, 130 + out * 0.5, 66), curveTo(120, 38, 100, 34),
                      curveTo(80, 38, 70 - out * 0.5, 66)}));
    if (fringe) part(polygon({{76, 36}, {124, 36}, {120, 50}, {108, 44}, {96, 50}, {84, 44}, {78, 50}}));
    if (parted) add(g, json::array({line(darker(colour, 0.55), 1.2), moveTo(92, 22), lineTo(96, 36), noLine()}));
    return g;
}

// --- eyes: shape N with iris colour K ---
json eyeWhites(int n, const std::string& iris) {
    double w = 11 + (n % 4), h = 5 + (n % 3);
    json g = json::array({line("#6B5A55", 0.8), fill("#FFFFFF")});
    add(g, ellipse(88 - w / 2, 60 - h / 2, w, h));
    add(g, ellipse(112 - w / 2, 60 - h / 2, w, h));
    g.push_back(endFill());
    add(g, json::array({noLine(), fill(iris)}));
    add(g, circle(88, 60, h / 2 + 0.6));
    add(g, circle(112, 60, h / 2 + 0.6));
    g.push_back(endFill());
    add(g, json::array({fill("#140C0A")}));
    add(g, circle(88, 60, 1.3));
    add(g, circle(112, 60, 1.3));
    g.push_back(endFill());
    return g;
}

json lashes(int n) {
    double w = 11 + (n % 4), h = 5 + (n % 3), lift = (n % 5) * 0.5;
    json g = json::array({line(kLash, 1.3 + (n % 2) * 0.4)});
    for (double cx : {88.0, 112.0}) {
        double outer = cx < 100 ? cx - w / 2 - 1 : cx + w / 2 + 1, inner = cx < 100 ? cx + w / 2 : cx - w / 2;
        add(g, json::array({moveTo(inner, 60), curveTo(cx, 60 - h - lift, outer, 58 - lift)}));
    }
    g.push_back(noLine());
    return g;
}

// --- lips: shape N in colour K ---
json lipGraphics(int n, const std::string& colour) {
    double w = 13 + (n % 5) * 1.3, up = 2.5 + (n % 3) * 0.6, low = 3 + (n % 4) * 0.7;
    json g = json::array({line(darker(colour, 0.75), 0.8), fill(colour)});
    add(g, json::array({moveTo(100 - w / 2, 81), curveTo(96, 81 - up * 1.6, 100, 80 - up * 0.4),
                        curveTo(104, 81 - up * 1.6, 100 + w / 2, 81), curveTo(100, 81 + low * 2, 100 - w / 2, 81)}));
    g.push_back(endFill());
    return g;
}

json eyebrowGraphics(int n) {
    double arch = 2 + (n % 4), thick = 1.2 + (n % 3) * 0.6, lift = (n / 4) % 3;
    json g = json::array({line(kBrow, thick)});
    add(g, json::array({moveTo(80, 51 - lift), curveTo(86, 46 - arch - lift, 95, 50 - lift)}));
    add(g, json::array({moveTo(120, 51 - lift), curveTo(114, 46 - arch - lift, 105, 50 - lift)}));
    g.push_back(noLine());
    return g;
}

json eyeShadeGraphics(int n) {
    json g = json::array({fill(wheel(n - 1, 47, 0.45, 0.85), 0.55)});
    add(g, ellipse(79, 53, 18, 8));
    add(g, ellipse(103, 53, 18, 8));
    g.push_back(endFill());
    return g;
}

json blushGraphics(int n) {
    json g = json::array({fill(kBlush[std::size_t(n - 1)], 0.45)});
    add(g, ellipse(76, 68, 13, 8));
    add(g, ellipse(111, 68, 13, 8));
    g.push_back(endFill());
    return g;
}

// A style clip of `frames` frames made by `draw(N)`; each frame's children
// get their own keys, so every frame builds new objects.
void styleClip(Package& p, const std::string& name, int frames, const std::function<json(int)>& draw) {
    std::vector<json> list;
    for (int n = 1; n <= frames; ++n) {
        std::string shape = name + "_" + std::to_string(n);
        p.shape(shape, draw(n));
        list.push_back(json::array({place(shape, "", "f" + std::to_string(n))}));
    }
    p.clip(name, list);
}

// A style clip whose frame N holds, as child 0, a colour clip of `colours`
// frames drawing shape N in colour K, with `over(N)` (may be empty) above it.
void colouredStyleClip(Package& p, const std::string& name, int frames, const std::vector<std::string>& colours,
                       const std::function<json(int, const std::string&)>& draw,
                       const std::function<json(int)>& over) {
    std::vector<json> list;
    for (int n = 1; n <= frames; ++n) {
        std::string colourClip = name + "_colour_" + std::to_string(n);
        std::vector<json> colourFrames;
        for (std::size_t k = 0; k < colours.size(); ++k) {
            std::string shape = colourClip + "_" + std::to_string(k + 1);
            json g = draw(n, colours[k]);
            if (g.empty()) {
                colourFrames.push_back(json::array());
                continue;
            }
            p.shape(shape, std::move(g));
            colourFrames.push_back(json::array({place(shape, "", "c" + std::to_string(k + 1))}));
        }
        p.clip(colourClip, colourFrames);
        json children = json::array({place(colourClip, "colour_mc", "colour" + std::to_string(n))});
        if (over) {
            json extra = over(n);
            if (!extra.empty()) {
                std::string shape = name + "_over_" + std::to_string(n);
                p.shape(shape, std::move(extra));
                children.push_back(place(shape, "", "over" + std::to_string(n)));
            }
        }
        list.push_back(std::move(children));
    }
    p.clip(name, list);
}

json build() {
    Package p;
    const char* layers[] = {"dress_mc",    "jacket_mc",  "shoes_mc",      "bottom_mc",     "hat_mc",   "mask_mc",
                            "earring_mc",  "necklaces_mc", "scarves_mc",  "purse_mc",      "tops_mc",  "ring_mc",
                            "bracelet_mc", "tights_mc",  "belt1_mc",      "gloves_mc",     "bathing_suit_mc",
                            "tiara_mc",    "wing_coats_mc", "wigs_mc",    "leash_mc",      "pet_mc"};
    for (const char* l : layers) p.emptyClip(std::string("layer_") + l);

    styleClip(p, "skin", int(kSkin.size()), [](int n) { return bodyGraphics(kSkin[std::size_t(n - 1)]); });
    styleClip(p, "blush", 6, blushGraphics);
    styleClip(p, "eyeshades", 47, eyeShadeGraphics);
    styleClip(p, "eyebrows", 24, eyebrowGraphics);
    colouredStyleClip(p, "eyes", 21, kEyeColour, eyeWhites, lashes);
    colouredStyleClip(p, "lips", 29, kLipColour, lipGraphics, {});
    colouredStyleClip(p, "hair", 59, kHairColour, hairGraphics, {});

    // The drawing order of the figure.
    json children = json::array();
    auto layer = [&](const char* name) { children.push_back(place(std::string("layer_") + name, name)); };
    layer("wing_coats_mc");
    children.push_back(place("skin", "skin_mc"));
    children.push_back(place("blush", "blush_mc"));
    children.push_back(place("eyeshades", "eyeshades_mc"));
    children.push_back(place("eyes", "eyes_mc"));
    children.push_back(place("eyebrows", "eyebrow_mc"));
    children.push_back(place("lips", "lips_mc"));
    for (const char* l : {"tights_mc", "bathing_suit_mc", "shoes_mc", "bottom_mc", "tops_mc", "dress_mc", "belt1_mc",
                          "jacket_mc", "scarves_mc", "necklaces_mc", "gloves_mc", "bracelet_mc", "ring_mc", "purse_mc"})
        layer(l);
    children.push_back(place("hair", "hair_mc"));
    for (const char* l : {"earring_mc", "mask_mc", "wigs_mc", "hat_mc", "tiara_mc", "leash_mc", "pet_mc"}) layer(l);
    p.symbols["asset"] = {{"type", "clip"}, {"frames", json::array({{{"children", children}}})}};

    return {{"format", "svart"},
            {"version", 1},
            {"name", "avatar_3_22"},
            {"root", "asset"},
            {"stage", {{"width", 200}, {"height", 400}, {"frameRate", 24}, {"color", "#FFFFFF"}}},
            {"symbols", std::move(p.symbols)}};
}

} // namespace

int main(int argc, char** argv) {
    rt::RuntimeContext runtime; // the package is read back to check it
    if (argc != 2) {
        std::fprintf(stderr, "usage: sv-avatar-art <out.svart>\n");
        return 2;
    }
    std::string text = build().dump();
    std::string error;
    if (!rt::ArtPackage::parse(std::vector<std::uint8_t>(text.begin(), text.end()), "avatar_3_22", &error)) {
        std::fprintf(stderr, "sv-avatar-art: the package would be refused: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "sv-avatar-art: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
