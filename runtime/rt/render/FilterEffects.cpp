/*
 * Filters premultiplied pixels in place. apply() picks the filter: a blur splits the picture into
 * four planes, blurs each and joins them again, while glow and drop shadow share applyShadow(),
 * which blurs a copy of the alpha and composites it in colour with the object. Both paths use
 * blurPlane(), which repeats a running-sum box over rows and columns. The planes and the scratch
 * line are members reused between calls, so one object must not serve two threads at once.
 * padding() uses the same radii and pass counts to tell how much margin the caller needs.
 */
#include "rt/render/FilterEffects.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// Half the blur width, rounded: 5 gives 3, and a blur under 1 gives 0, which means no blur on that
// axis. The cap of 64 bounds both the margin and the window.
int radiusOf(double blur) {
    if (!std::isfinite(blur) || blur <= 0) return 0;
    return std::min(64, int(std::lround(blur / 2)));
}

int passesOf(int quality) { return std::clamp(quality, 2, 3); }

// Scales all four channels by f/255 with rounding, which keeps a premultiplied pixel
// premultiplied. For c = 200 and f = 128, (25600 + 127) / 255 is 100.
std::uint32_t scaleWord(std::uint32_t p, std::uint32_t f) {
    if (f >= 255) return p;
    if (f == 0) return 0;
    auto s = [f](std::uint32_t c) { return (c * f + 127) / 255; };
    return (s(p >> 24) << 24) | (s((p >> 16) & 0xFF) << 16) | (s((p >> 8) & 0xFF) << 8) | s(p & 0xFF);
}

// Each channel saturates at 255, so a sum cannot carry into its neighbour.
std::uint32_t addWords(std::uint32_t a, std::uint32_t b) {
    auto ch = [&](int sh) { return std::min<std::uint32_t>(255, ((a >> sh) & 0xFF) + ((b >> sh) & 0xFF)) << sh; };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

// One pass over a line of `n` samples `step` apart, window 2r+1, outside = edge.
void boxLine(std::uint8_t* line, int n, int step, int r, std::uint8_t edge, std::uint32_t* tmp) {
    // Copied first because the results overwrite the line while the window still needs the
    // original samples.
    for (int i = 0; i < n; ++i) tmp[i] = line[std::size_t(i) * step];
    const std::uint32_t win = 2 * r + 1;
    std::uint32_t sum = 0;
    for (int i = -r; i <= r; ++i) sum += (i < 0 || i >= n) ? edge : tmp[i];
    for (int i = 0; i < n; ++i) {
        // The half window added before dividing rounds to nearest. With r = 1 and edge 0, the
        // samples 0, 90, 0 each see a sum of 90 and become 30, 30, 30. Sliding the sum costs one
        // subtraction and one addition per sample, whatever the radius.
        line[std::size_t(i) * step] = std::uint8_t((sum + win / 2) / win);
        int out = i - r, in = i + r + 1;
        sum -= (out < 0 || out >= n) ? edge : tmp[out];
        sum += (in < 0 || in >= n) ? edge : tmp[in];
    }
}

} // namespace

int FilterEffects::padding(const Filter& f) {
    return std::visit(
        [](const auto& x) -> int {
            using T = std::decay_t<decltype(x)>;
            // Each pass can spread the shape by one radius, so they add up: blur 8 at quality 1 is
            // radius 4 times 2 passes, plus 1 below, giving 9. A shadow distance of 4 raises that
            // to 13; the angle is left out, so the margin holds for every direction.
            int r = std::max(radiusOf(x.blurX), radiusOf(x.blurY)) * passesOf(x.quality);
            if constexpr (std::is_same_v<T, DropShadowFilter>) {
                double d = std::isfinite(x.distance) ? std::min(std::fabs(x.distance), 1000.0) : 0;
                r += int(std::ceil(d));
            }
            return r + 1;
        },
        f);
}

int FilterEffects::padding(const FilterList& list) {
    int p = 0;
    // Summed, because a later filter can spread what an earlier one has already drawn outside the
    // shape.
    for (const auto& f : list) p += padding(f);
    return p;
}

void FilterEffects::blurPlane(std::uint8_t* plane, int w, int h, int rx, int ry, int passes,
                              std::vector<std::uint32_t>& scratch) {
    // Sized for the longer side, as the same buffer holds both rows and columns.
    scratch.resize(std::size_t(std::max(w, h)));
    for (int p = 0; p < passes; ++p) {
        if (rx > 0)
            for (int y = 0; y < h; ++y) boxLine(plane + std::size_t(y) * w, w, 1, rx, 0, scratch.data());
        if (ry > 0)
            for (int x = 0; x < w; ++x) boxLine(plane + x, h, w, ry, 0, scratch.data());
    }
}

// A null or empty picture is left alone. A glow is a shadow with no offset that never hides the
// object by itself.
void FilterEffects::apply(const Filter& f, std::uint32_t* px, int w, int h, int stride) {
    if (!px || w <= 0 || h <= 0) return;
    if (auto* b = std::get_if<BlurFilter>(&f)) {
        applyBlur(*b, px, w, h, stride);
    } else if (auto* g = std::get_if<GlowFilter>(&f)) {
        applyShadow(g->color, g->alpha, g->blurX, g->blurY, g->strength, g->quality, g->inner, g->knockout, false, 0,
                    0, px, w, h, stride);
    } else if (auto* s = std::get_if<DropShadowFilter>(&f)) {
        // The limit of 1000 matches the one in padding(), so the shadow stays within the margin
        // computed there. The angle is in degrees: distance 4 at 45 degrees gives 2.83 on each
        // axis, rounded to an offset of (3, 3).
        double d = std::isfinite(s->distance) ? std::clamp(s->distance, -1000.0, 1000.0) : 0;
        double a = (std::isfinite(s->angle) ? s->angle : 0) * M_PI / 180.0;
        int dx = int(std::lround(d * std::cos(a))), dy = int(std::lround(d * std::sin(a)));
        applyShadow(s->color, s->alpha, s->blurX, s->blurY, s->strength, s->quality, s->inner, s->knockout,
                    s->hideObject, dx, dy, px, w, h, stride);
    }
}

void FilterEffects::applyBlur(const BlurFilter& f, std::uint32_t* px, int w, int h, int stride) {
    int rx = radiusOf(f.blurX), ry = radiusOf(f.blurY), passes = passesOf(f.quality);
    if (rx == 0 && ry == 0) return;
    const std::size_t n = std::size_t(w) * h;
    std::vector<std::uint8_t>* planes[4] = {&planeB_, &planeG_, &planeR_, &planeA_};
    for (int c = 0; c < 4; ++c) planes[c]->resize(n);
    // The stride is in bytes, but px is indexed in 32-bit words; rows may be longer than w.
    const int words = stride / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = px[std::size_t(y) * words + x];
            // Channel c sits at bit 8 * c, which is why the plane list runs blue, green, red,
            // alpha.
            for (int c = 0; c < 4; ++c) (*planes[c])[std::size_t(y) * w + x] = std::uint8_t(p >> (8 * c));
        }
    for (int c = 0; c < 4; ++c) blurPlane(planes[c]->data(), w, h, rx, ry, passes, scratch_);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t i = std::size_t(y) * w + x;
            std::uint32_t a = planeA_[i];
            // A premultiplied colour may not exceed its alpha. The planes were blurred separately,
            // so the limit is enforced again on joining.
            std::uint32_t r = std::min<std::uint32_t>(planeR_[i], a), g = std::min<std::uint32_t>(planeG_[i], a),
                          b = std::min<std::uint32_t>(planeB_[i], a);
            px[std::size_t(y) * words + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
}

void FilterEffects::applyShadow(std::uint32_t color, double alpha, double blurX, double blurY, double strength,
                                int quality, bool inner, bool knockout, bool hideObject, int dx, int dy,
                                std::uint32_t* px, int w, int h, int stride) {
    if (!std::isfinite(alpha)) alpha = 0;
    if (!std::isfinite(strength)) strength = 0;
    alpha = std::clamp(alpha, 0.0, 1.0);
    strength = std::clamp(strength, 0.0, 255.0);
    const std::size_t n = std::size_t(w) * h;
    const int words = stride / 4;
    planeA_.resize(n);
    // The (inverted, for inner) alpha, moved by the shadow's offset.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Reading from (x - dx, y - dy) moves the alpha by (+dx, +dy). Beyond the picture it
            // counts as 0, which becomes 255 for an inner shadow. The whole alpha is copied before
            // any pixel is changed.
            int sx = x - dx, sy = y - dy;
            std::uint8_t a = (sx < 0 || sy < 0 || sx >= w || sy >= h) ? 0 : std::uint8_t(px[std::size_t(sy) * words + sx] >> 24);
            planeA_[std::size_t(y) * w + x] = inner ? std::uint8_t(255 - a) : a;
        }
    blurPlane(planeA_.data(), w, h, radiusOf(blurX), radiusOf(blurY), passesOf(quality), scratch_);
    const std::uint32_t rgb = color & 0xFFFFFF;
    const std::uint32_t cr = (rgb >> 16) & 0xFF, cg = (rgb >> 8) & 0xFF, cb = rgb & 0xFF;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t& p = px[std::size_t(y) * words + x];
            const std::uint32_t objA = p >> 24;
            // Strength is applied before the cap and alpha after it: a blurred value of 100 with
            // strength 3 and alpha 0.5 is capped at 255, then becomes 128.
            double g = std::min(255.0, planeA_[std::size_t(y) * w + x] * strength) * alpha;
            std::uint32_t ga = std::uint32_t(std::lround(g));
            // Limits an inner shadow to the object's own shape.
            if (inner) ga = (ga * objA + 127) / 255;
            const std::uint32_t shadow = (ga << 24) | (((cr * ga + 127) / 255) << 16) | (((cg * ga + 127) / 255) << 8) |
                                         ((cb * ga + 127) / 255);
            if (inner) {
                // Otherwise the shadow is laid over the object, which shows through by 255 - ga.
                if (knockout || hideObject) p = shadow;
                else p = addWords(shadow, scaleWord(p, 255 - ga));
            } else {
                // Knockout keeps just the part of the shadow not covered by the object; hideObject
                // keeps the shadow whole. Otherwise the object lies over the shadow, so an opaque
                // pixel (objA 255) stays as it was.
                if (knockout) p = scaleWord(shadow, 255 - objA);
                else if (hideObject) p = shadow;
                else p = addWords(p, scaleWord(shadow, 255 - objA));
            }
        }
}

} // namespace rt
