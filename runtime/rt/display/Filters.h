/*
 * Plain parameter records for three effects, which a display object keeps in a FilterList. Each
 * entry is a std::variant, so code reading the list has to select by type.
 */
#pragma once
// Bitmap filters drawn approximately: glow, drop shadow and blur.
#include <cstdint>
#include <variant>
#include <vector>

namespace rt {

// As the first alternative, this is what a default-constructed Filter holds.
struct GlowFilter {
    std::uint32_t color = 0xFF0000;
    double alpha = 1;
    double blurX = 6, blurY = 6;
    double strength = 2;
    int quality = 1;
    bool inner = false;
    bool knockout = false;
};

struct DropShadowFilter {
    double distance = 4;
    double angle = 45; // degrees
    std::uint32_t color = 0x000000;
    double alpha = 1;
    double blurX = 4, blurY = 4;
    double strength = 1;
    int quality = 1;
    bool inner = false;
    bool knockout = false;
    bool hideObject = false;
};

struct BlurFilter {
    double blurX = 4, blurY = 4;
    int quality = 1;
};

using Filter = std::variant<GlowFilter, DropShadowFilter, BlurFilter>;
using FilterList = std::vector<Filter>;

} // namespace rt
