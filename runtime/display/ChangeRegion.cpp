/*
 * Rounds each added rectangle outward, clips it to the stage and folds it into a list in which no
 * two rectangles meet. A full region holds one stage-sized rectangle and ignores further adds
 * until clear or reset.
 */
#include "display/ChangeRegion.h"

#include <cmath>
#include <limits>

namespace rt {

namespace {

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
    // A rectangle without finite edges cannot be rounded or clipped, so the whole stage is redrawn
    // instead.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) {
        setFull();
        return;
    }
    // For x 1.2 and width 2.5 the edges 1.2 and 3.7 become 1 and 4, giving width 3.
    double l = std::floor(r.x), t = std::floor(r.y), rr = std::ceil(r.right()), b = std::ceil(r.bottom());
    Rectangle clipped = Rectangle{l, t, rr - l, b - t}.intersected({0, 0, double(width_), double(height_)});
    if (clipped.isEmpty()) return;
    mergeInto(clipped);
}

void ChangeRegion::mergeInto(Rectangle r) {
    // Fold in every rectangle it meets, again while the union grows into more.
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            if (!meets(rects_[i], r)) continue;
            r = r.united(rects_[i]);
            rects_.erase(rects_.begin() + std::ptrdiff_t(i));
            again = true;
            // The erase shifted the indexes and the grown r may meet rectangles already passed, so
            // the scan starts over.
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
                // Two 10 x 10 squares 10 apart in a row have a 30 x 10 union: 300 - 100 - 100
                // wastes 100.
                double waste = areaOf(rects_[i].united(rects_[j])) - areaOf(rects_[i]) - areaOf(rects_[j]);
                if (waste < best) best = waste, bi = i, bj = j;
            }
        Rectangle u = rects_[bi].united(rects_[bj]);
        // bj is greater than bi, so erasing it first leaves bi valid.
        rects_.erase(rects_.begin() + std::ptrdiff_t(bj));
        rects_.erase(rects_.begin() + std::ptrdiff_t(bi));
        // The union may now meet others, so it goes through the same folding.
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
    for (const auto& r : rects_) a += areaOf(r);
    return a;
}

bool ChangeRegion::intersects(const Rectangle& r) const {
    if (full_) return !r.isEmpty();
    for (const auto& q : rects_)
        if (!q.intersected(r).isEmpty()) return true;
    return false;
}

} // namespace rt
