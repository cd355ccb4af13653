// stylvane-server-art: writes the resource files the seed catalogue names:
// an art package per item and decor article (drawn from simple shapes by
// category), their pictures, the shop, look, team and player pictures, and
// short silent music files.
//
// Usage: stylvane-server-art <output folder>

#include "server/src/Catalog.h"

#include <nlohmann/json.hpp>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
namespace cat = svs::catalog;

struct Rgb {
    std::uint8_t r, g, b;
};

Rgb parseHex(const std::string& hex) {
    auto v = static_cast<std::uint32_t>(std::stoul(hex.substr(1), nullptr, 16));
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// The colour named by the first word of a title ("Ruby Ring"), else a hash
// of the name.
std::string colourOf(const std::string& title) {
    static const std::map<std::string, std::string> kShades = {
        {"Ruby", "#C0143C"},  {"Sapphire", "#2550C0"}, {"Ivory", "#EFE8D0"}, {"Onyx", "#353839"},
        {"Coral", "#FF7F50"}, {"Emerald", "#2E9E5B"},  {"Lilac", "#B58AC8"}, {"Golden", "#E8B020"}};
    auto word = title.substr(0, title.find(' '));
    if (auto it = kShades.find(word); it != kShades.end()) return it->second;
    std::uint32_t h = 2166136261u;
    for (char c : title) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", 64 + h % 160, 64 + (h >> 8) % 160, 64 + (h >> 16) % 160);
    return buf;
}

json fill(const std::string& colour, double alpha = 1) { return {{"op", "beginFill"}, {"color", colour}, {"alpha", alpha}}; }
json rect(double x, double y, double w, double h) { return {{"op", "rect"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}}; }
json ellipse(double x, double y, double w, double h) {
    return {{"op", "ellipse"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
}
json circle(double x, double y, double r) { return {{"op", "circle"}, {"x", x}, {"y", y}, {"radius", r}}; }
json polygon(std::vector<std::pair<double, double>> pts) {
    json out = json::array();
    out.push_back({{"op", "moveTo"}, {"x", pts[0].first}, {"y", pts[0].second}});
    for (std::size_t i = 1; i < pts.size(); ++i) out.push_back({{"op", "lineTo"}, {"x", pts[i].first}, {"y", pts[i].second}});
    out.push_back({{"op", "lineTo"}, {"x", pts[0].first}, {"y", pts[0].second}});
    return out;
}
json endFill() { return {{"op", "endFill"}}; }
json line(const std::string& colour, double thickness) {
    return {{"op", "lineStyle"}, {"thickness", thickness}, {"color", colour}, {"alpha", 1}};
}

void append(json& list, json more) {
    if (more.is_array())
        for (auto& m : more) list.push_back(std::move(m));
    else list.push_back(std::move(more));
}

// An item's drawing, in the figure's coordinates (200 by 400).
json itemGraphics(const std::string& category, const std::string& c) {
    json g = json::array({fill(c)});
    auto add = [&](json m) { append(g, std::move(m)); };
    if (category == "dress_long") add(polygon({{70, 120}, {130, 120}, {150, 360}, {50, 360}}));
    else if (category == "dress_short") add(polygon({{70, 120}, {130, 120}, {145, 250}, {55, 250}}));
    else if (category == "blouses") add(rect(68, 115, 64, 80));
    else if (category == "pants") { add(rect(70, 200, 28, 170)); add(rect(102, 200, 28, 170)); }
    else if (category == "skirts") add(polygon({{70, 195}, {130, 195}, {140, 260}, {60, 260}}));
    else if (category == "shorts") add(rect(68, 195, 64, 45));
    else if (category == "tights") { g[0]["alpha"] = 0.6; add(rect(74, 240, 20, 130)); add(rect(106, 240, 20, 130)); }
    else if (category == "shoes") { add(ellipse(66, 368, 32, 14)); add(ellipse(102, 368, 32, 14)); }
    else if (category == "jacket") add(rect(62, 112, 76, 120));
    else if (category == "coats") add(rect(62, 112, 76, 190));
    else if (category == "hat") { add(ellipse(58, 22, 84, 26)); add(rect(78, 0, 44, 30)); }
    else if (category == "wigs") add(ellipse(62, 18, 76, 92));
    else if (category == "purse") add(rect(140, 200, 36, 28));
    else if (category == "scarf") add(rect(78, 98, 44, 18));
    else if (category == "belts") add(rect(68, 190, 64, 8));
    else if (category == "gloves") { add(circle(55, 212, 9)); add(circle(145, 212, 9)); }
    else if (category == "tiaras") add(ellipse(80, 14, 40, 10));
    else if (category == "bracelet") { add(circle(52, 205, 6)); add(circle(148, 205, 6)); }
    else if (category == "ring") add(circle(147, 216, 3));
    else if (category == "necklaces") add(ellipse(84, 100, 32, 16));
    else if (category == "earrings") { add(circle(84, 76, 3)); add(circle(116, 76, 3)); }
    else if (category == "glasses") { add(circle(89, 62, 8)); add(circle(111, 62, 8)); }
    else if (category == "mask") add(ellipse(78, 52, 44, 18));
    else if (category == "bathing_suits") add(rect(70, 125, 60, 90));
    else if (category == "wing_coats") { g[0]["alpha"] = 0.7; add(ellipse(15, 100, 70, 150)); add(ellipse(115, 100, 70, 150)); }
    else if (category == "dogs" || category == "cats" || category == "exotics") {
        add(ellipse(132, 330, 52, 30));
        add(circle(186, 328, 13));
    } else if (category == "leashes") { g = json::array({line(c, 2), {{"op", "moveTo"}, {"x", 150}, {"y", 210}},
                                                           {{"op", "lineTo"}, {"x", 165}, {"y", 330}}}); return g; }
    else add(rect(40, 40, 120, 120)); // styles and photo backgrounds: a swatch
    g.push_back(endFill());
    return g;
}

// The colour made lighter (f above 1) or darker (f below 1).
std::string shade(const std::string& colour, double f) {
    Rgb c = parseHex(colour);
    auto mix = [f](std::uint8_t v) {
        double out = f >= 1 ? v + (255 - v) * (f - 1) : v * f;
        return static_cast<unsigned>(std::clamp(out, 0.0, 255.0) + 0.5);
    };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", mix(c.r), mix(c.g), mix(c.b));
    return buf;
}

// A decor article's drawing, from its own origin, by category id, in the
// article's colour with darker and lighter parts. Walls, floor coverings
// and tables begin with the article's own colour, which covers most of
// them. Each drawing keeps the box it has always had (a table 120 by 76, a
// chair 100 by 90), so places and sizes stored on a floor keep their look.
json decorGraphics(std::int64_t category, const std::string& c) {
    json g = json::array();
    // One fill per part: shapes of a fill that overlap would cut holes (even-odd).
    auto paint = [&](const std::string& colour, std::vector<json> shapes, double alpha = 1) {
        g.push_back(fill(colour, alpha));
        for (auto& m : shapes) append(g, std::move(m));
        g.push_back(endFill());
    };
    auto roundRect = [](double x, double y, double w, double h, double r) {
        return json{{"op", "roundRect"}, {"x", x}, {"y", y}, {"width", w}, {"height", h},
                    {"ellipseWidth", r}, {"ellipseHeight", r}};
    };
    const std::string dark = shade(c, 0.62), light = shade(c, 1.35);
    switch (category) {
    case 8: // walls: the paint, a dado rail and a skirting board along the floor
        paint(c, {rect(0, 0, 804, 330)});
        paint(light, {rect(0, 252, 804, 5)});
        paint(dark, {rect(0, 318, 804, 12)});
        break;
    case 1: paint(c, {rect(0, 330, 804, 225)}); break; // floors
    case 2: // rugs: a border, a field and a medallion
        paint(c, {ellipse(0, 0, 220, 80)});
        paint(light, {ellipse(14, 6, 192, 68)});
        paint(c, {ellipse(30, 13, 160, 54)});
        paint(dark, {ellipse(80, 28, 60, 24)});
        break;
    case 3: // mirrors: a frame, the glass and its shine
        paint(c, {ellipse(0, 0, 80, 160)});
        paint("#DCE7EE", {ellipse(8, 8, 64, 144)});
        paint("#FFFFFF", {ellipse(18, 22, 12, 56)}, 0.7);
        break;
    case 4: // lights: a shade on a pole standing on its foot
        paint(dark, {rect(26, 56, 8, 110)});
        paint(dark, {ellipse(8, 162, 44, 8)});
        paint(c, {circle(30, 30, 30)});
        paint("#FFF4C2", {ellipse(14, 40, 32, 14)});
        break;
    case 5: // seating: a chair in profile, its back on the left
        paint(dark, {roundRect(0, 0, 18, 90, 8), rect(88, 62, 10, 28)});
        paint(c, {roundRect(4, 6, 10, 34, 6), roundRect(12, 40, 88, 20, 10)});
        paint(light, {roundRect(18, 42, 76, 5, 4)});
        paint(dark, {rect(14, 58, 86, 5)});
        break;
    case 6: // tables: a top on two legs, open between them
        paint(c, {rect(0, 0, 120, 16)});
        paint(light, {rect(0, 0, 120, 3)});
        paint(dark, {rect(0, 13, 120, 3), rect(22, 16, 76, 4), rect(10, 16, 12, 60), rect(98, 16, 12, 60)});
        break;
    case 7: // plants: leaves over a pot
        paint(c, {circle(40, 30, 30)});
        paint(light, {circle(28, 22, 12)});
        paint(dark, {circle(54, 36, 11)});
        paint("#B0673A", {rect(25, 58, 30, 32)});
        paint(shade("#B0673A", 0.8), {rect(22, 55, 36, 7)});
        break;
    default: // accents, perfumes: a bottle with its cap and shine
        paint(c, {roundRect(10, 20, 30, 50, 10)});
        paint("#D9B24C", {rect(18, 5, 14, 15)});
        paint("#FFFFFF", {rect(16, 28, 5, 32)}, 0.55);
        break;
    }
    return g;
}

json package(const std::string& name, int width, int height, json graphics) {
    return {{"format", "svart"},
            {"version", 1},
            {"name", name},
            {"root", "asset"},
            {"stage", {{"width", width}, {"height", height}, {"frameRate", 24}, {"color", "#FFFFFF"}}},
            {"symbols",
             {{"asset", {{"type", "clip"}, {"frames", json::array({{{"children", json::array({{{"symbol", "art"}, {"name", "art"}}})}}})}}},
              {"art", {{"type", "shape"}, {"graphics", std::move(graphics)}}}}}};
}

// The leashed twin of a dog's art: the same dog, a leash from the figure's
// hand to its collar, and a tail that wags (a nested clip that plays).
json leashedDog(const std::string& name, const std::string& colour) {
    json dog = itemGraphics("dogs", colour);
    json leash = json::array({line("#4A3426", 2), {{"op", "moveTo"}, {"x", 150}, {"y", 214}},
                              {{"op", "curveTo"}, {"cx", 168}, {"cy", 280}, {"x", 184}, {"y", 318}}});
    auto tail = [&](double tipX, double tipY) {
        json g = json::array({line(colour, 4), {{"op", "moveTo"}, {"x", 134}, {"y", 338}},
                              {{"op", "lineTo"}, {"x", tipX}, {"y", tipY}}});
        return json{{"type", "shape"}, {"graphics", g}};
    };
    json frames = json::array();
    for (int i = 0; i < 3; ++i)
        frames.push_back({{"span", 4}, {"children", json::array({{{"symbol", "tail_" + std::to_string(i)}}})}});
    json asset = {{"type", "clip"},
                  {"frames", json::array({{{"children", json::array({{{"symbol", "tail"}, {"name", "tail"}},
                                                                       {{"symbol", "art"}, {"name", "art"}},
                                                                       {{"symbol", "leash"}, {"name", "leash"}}})}}})}};
    return {{"format", "svart"},
            {"version", 1},
            {"name", name},
            {"root", "asset"},
            {"stage", {{"width", 200}, {"height", 400}, {"frameRate", 24}, {"color", "#FFFFFF"}}},
            {"symbols",
             {{"asset", asset},
              {"art", {{"type", "shape"}, {"graphics", std::move(dog)}}},
              {"leash", {{"type", "shape"}, {"graphics", std::move(leash)}}},
              {"tail", {{"type", "clip"}, {"frames", std::move(frames)}}},
              {"tail_0", tail(118, 322)},
              {"tail_1", tail(116, 330)},
              {"tail_2", tail(118, 338)}}}};
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return s;
}

bool writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// A picture: a light background with a centred shape in the colour.
bool writePicture(const fs::path& path, int w, int h, const std::string& colour, bool round) {
    fs::create_directories(path.parent_path());
    Rgb c = parseHex(colour);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    double cx = w / 2.0, cy = h / 2.0, rx = w * 0.38, ry = h * 0.38;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            bool inside = round ? dx * dx + dy * dy <= 1 : std::abs(dx) <= 1 && std::abs(dy) <= 1;
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            if (inside) { p[0] = c.r; p[1] = c.g; p[2] = c.b; }
            else { p[0] = 0xF4; p[1] = 0xEE; p[2] = 0xF2; }
            p[3] = 0xFF;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.string().c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// About a second of MPEG-1 layer III silence: frames whose side information
// is all zero.
bool writeSilence(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::string frame(417, '\0');
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);
    frame[2] = static_cast<char>(0x90); // 128 kbit/s, 44.1 kHz
    frame[3] = static_cast<char>(0xC0); // mono
    std::string data;
    for (int i = 0; i < 40; ++i) data += frame;
    return writeText(path, data);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stylvane-server-art <output folder>\n");
        return 2;
    }
    fs::path out = argv[1];
    cat::Catalog c = cat::build();
    bool ok = true;
    int files = 0;
    auto count = [&](bool written) {
        ok = ok && written;
        ++files;
    };
    fs::path items = out / "swf" / "boutique_items", decor = out / "swf" / "decor", images = out / "images";
    for (const auto& item : c.items) {
        std::string colour = colourOf(item.title);
        std::string stem = item.swf.substr(0, item.swf.size() - std::string(cat::kArtExtension).size());
        count(writeText(items / item.swf, package(stem, 200, 400, itemGraphics(item.category, colour)).dump()));
        // Figures wear a dog on its leash: every "dog_" file has a "dogleash_" twin.
        if (auto at = item.swf.find("dog_"); at != std::string::npos) {
            std::string twin = item.swf.substr(0, at) + "dogleash_" + item.swf.substr(at + 4);
            std::string twinStem = twin.substr(0, twin.size() - std::string(cat::kArtExtension).size());
            count(writeText(items / twin, leashedDog(twinStem, colour).dump()));
        }
        count(writePicture(images / "product_png" / item.png, 100, 100, colour, item.category == "ring"));
        if (item.freeOffer) count(writePicture(images / "free_offer_items" / item.png, 200, 400, colour, false));
    }
    // The placeholder dress of the dressing room.
    count(writeText(items / "dressing_room_default" / (std::string("dressingroom_dress") + cat::kArtExtension),
                    package("dressingroom_dress", 200, 400, itemGraphics("dress_short", "#DDDDDD")).dump()));
    for (const auto& d : c.decor) {
        std::string colour = colourOf(d.name), file = lower(d.filename);
        count(writeText(decor / (file + cat::kArtExtension), package(file, 804, 555, decorGraphics(d.categoryId, colour)).dump()));
        count(writePicture(images / "decor" / (file + ".png"), 100, 100, colour, d.categoryId == 2));
    }
    for (const auto& look : c.looks) count(writePicture(images / "Looks" / look.png, 200, 400, colourOf(look.png), false));
    for (const auto& picture : c.otherPictures) {
        bool small = picture.find("icons/") != std::string::npos || picture.find("players/") != std::string::npos ||
                     picture == "no_photo.png";
        bool shop = picture.rfind("boutiques/", 0) == 0 && picture.find("thumbs/") == std::string::npos;
        int w = shop ? 804 : small ? 50 : 200, h = shop ? 555 : small ? 50 : 150;
        count(writePicture(images / picture, w, h, colourOf(picture), small));
    }
    for (const auto& music : c.music) count(writeSilence(out / "music" / music));
    if (!ok) {
        std::fprintf(stderr, "stylvane-server-art: could not write every file into %s\n", out.string().c_str());
        return 1;
    }
    std::printf("stylvane-server-art: %d files in %s\n", files, out.string().c_str());
    return 0;
}
