#pragma once
// Filters applied to an object drawn alone into premultiplied ARGB32 pixels:
// blur, glow and drop shadow (outer, inner, knockout), by box blurs of the
// alpha (or of every channel for blur). Approximate, but visibly so: the
// shape of the blur is a repeated box, not a Gaussian.
#include "rt/display/Filters.h"

#include <cstdint>
#include <vector>

namespace rt {

class FilterEffects {
public:
    // How far, in pixels, a filter may draw outside the object's shape.
    static int padding(const Filter& f);
    static int padding(const FilterList& list);
    // Replaces the pixels (width x height, `stride` bytes per row) with the
    // filtered picture.
    void apply(const Filter& f, std::uint32_t* pixels, int width, int height, int stride);

    // A box blur of one 8-bit plane (edges read as 0), `passes` times.
    static void blurPlane(std::uint8_t* plane, int width, int height, int rx, int ry, int passes,
                          std::vector<std::uint32_t>& scratch);

private:
    void applyBlur(const BlurFilter& f, std::uint32_t* px, int w, int h, int stride);
    void applyShadow(std::uint32_t color, double alpha, double blurX, double blurY, double strength, int quality,
                     bool inner, bool knockout, bool hideObject, int dx, int dy, std::uint32_t* px, int w, int h,
                     int stride);
    std::vector<std::uint8_t> planeA_, planeB_, planeG_, planeR_;
    std::vector<std::uint32_t> scratch_;
};

} // namespace rt
