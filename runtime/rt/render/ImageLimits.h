#pragma once
// Size limits for pixel buffers and decoded pictures: bad or hostile data
// must not make us allocate without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

constexpr int kMaxImageSide = 8192;
constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 24; // 16M pixels, 64 MB of ARGB

inline bool imageSizeAllowed(std::int64_t w, std::int64_t h) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

// A decoded picture in Cairo's native layout: one 32-bit word per pixel,
// premultiplied 0xAARRGGBB, rows packed (stride = width).
struct DecodedImage {
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::vector<std::uint32_t> pixels;
};

inline std::uint32_t premultiply(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    if (a == 0) return 0;
    auto m = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (m(r) << 16) | (m(g) << 8) | m(b);
}

// Premultiplied native word to unpremultiplied 0xAARRGGBB.
inline std::uint32_t unpremultiply(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto u = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (u((p >> 16) & 0xFF) << 16) | (u((p >> 8) & 0xFF) << 8) | u(p & 0xFF);
}

} // namespace rt
