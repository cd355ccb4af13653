/*
 * Keeps the area to redraw as whole-pixel rectangles clipped to the stage, of which no two overlap
 * or touch. Each added rectangle is rounded out, clipped, then merged with whatever it meets, and
 * past the limit the cheapest pairs are joined. Once full, further additions are ignored until a
 * clear or reset. A region can also be attached to a cairo context, so that drawing code can find
 * it and test local shapes against it.
 */
#include "rt/display/ChangeRegion.h"

#include <cairo.h>

#include <cmath>
#include <limits>

namespace rt {

namespace {

// Only the address matters: cairo finds the attached region by it.
const cairo_user_data_key_t kCullingKey = {};

double areaOf(const Rectangle& r) { return r.isEmpty() ? 0 : r.width * r.height; }

// Touching or overlapping (a shared edge merges as well).
bool meets(const Rectangle& a, const Rectangle& b) {
    return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

} // namespace

ChangeRegion::ChangeRegion(int width, int height) { reset(width, height); }

void ChangeRegion::reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    clear();
}

void ChangeRegion::clear() {
    full_ = false;
    rects_.clear();
}

void ChangeRegion::setFull() {
    full_ = true;
    rects_.assign(1, Rectangle{0, 0, double(width_), double(height_)});
}

void ChangeRegion::add(const Rectangle& r) {
    if (full_ || r.isEmpty()) return;
    // An extent that cannot be measured could lie anywhere, so the whole stage is redrawn.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) {
        setFull();
        return;
    }
    double l = std::floor(r.x), t = std::floor(r.y), rr = std::ceil(r.right()), b = std::ceil(r.bottom());
    Rectangle clipped = Rectangle{l, t, rr - l, b - t}.intersected({0, 0, double(width_), double(height_)});
    if (clipped.isEmpty()) return;
    mergeInto(clipped);
}

void ChangeRegion::mergeInto(Rectangle r) {
    // Fold in every rectangle it meets, again while the union grows into more.
    for (bool again = true; again;) {
        // The scan restarts because a union can reach rectangles already passed over. With x 0-4,
        // y 12-16 and x 6-10, y 8-14 stored, adding x 0-10, y 0-8 meets only the second, but their
        // union reaches y 14 and takes in the first.
        again = false;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            if (!meets(rects_[i], r)) continue;
            r = r.united(rects_[i]);
            rects_.erase(rects_.begin() + std::ptrdiff_t(i));
            again = true;
            break;
        }
    }
    rects_.push_back(r);
    while (rects_.size() > kMaxRects) {
        // Too many: join the two whose union wastes the least.
        std::size_t bi = 0, bj = 1;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < rects_.size(); ++i)
            for (std::size_t j = i + 1; j < rects_.size(); ++j) {
                double waste = areaOf(rects_[i].united(rects_[j])) - areaOf(rects_[i]) - areaOf(rects_[j]);
                if (waste < best) best = waste, bi = i, bj = j;
            }
        Rectangle u = rects_[bi].united(rects_[bj]);
        // bj is above bi, so erasing it first leaves bi valid.
        rects_.erase(rects_.begin() + std::ptrdiff_t(bj));
        rects_.erase(rects_.begin() + std::ptrdiff_t(bi));
        // Two rectangles went and at most one comes back, so the recursion ends.
        mergeInto(u);
    }
}

Rectangle ChangeRegion::bounds() const {
    Rectangle b;
    for (const auto& r : rects_) b = b.united(r);
    return b;
}

double ChangeRegion::area() const {
    double a = 0;
    // Stored rectangles never overlap, so no pixel counts twice.
    for (const auto& r : rects_) a += areaOf(r);
    return a;
}

bool ChangeRegion::intersects(const Rectangle& r) const {
    if (full_) return !r.isEmpty();
    for (const auto& q : rects_)
        if (!q.intersected(r).isEmpty()) return true;
    return false;
}

bool ChangeRegion::touchedFrom(cairo_t* cr, const Rectangle& r) const {
    if (full_) return true;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const Matrix ctm{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    // A hairline or an edge reaches the pixel beyond the exact shape.
    const Rectangle d = ctm.mapRect({r.x, r.y, std::max(r.width, 1e-9), std::max(r.height, 1e-9)});
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.right()) || !std::isfinite(d.bottom()))
        return true;
    // A span from 2.3 to 5.6 becomes 1 to 7: start 2 - 1, length 6 - 2 + 2.
    return intersects({std::floor(d.x) - 1, std::floor(d.y) - 1, std::ceil(d.right()) - std::floor(d.x) + 2,
                       std::ceil(d.bottom()) - std::floor(d.y) + 2});
}

void ChangeRegion::setCulling(cairo_t* cr, const ChangeRegion* region) {
    // No destroy callback is given, so the context does not own the region, which must outlive its
    // use there.
    if (cr) cairo_set_user_data(cr, &kCullingKey, const_cast<ChangeRegion*>(region), nullptr);
}

const ChangeRegion* ChangeRegion::culling(cairo_t* cr) {
    return cr ? static_cast<const ChangeRegion*>(cairo_get_user_data(cr, &kCullingKey)) : nullptr;
}

} // namespace rt
