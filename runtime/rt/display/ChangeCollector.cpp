#include "rt/display/ChangeCollector.h"

#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/Stage.h"
#include "rt/render/FilterEffects.h"

#include <cmath>
#include <vector>

namespace rt {

namespace {

// Antialiased edges and hairlines reach into the pixel beyond the exact shape.
constexpr double kEdge = 1;
// Mask owners found while measuring are brought up to date in further passes.
constexpr int kMaxPasses = 4;

bool finiteMatrix(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty) && std::fabs(m.determinant()) > 1e-12;
}

// Content through `m`, rounded out; a line without width (a hairline) still counts.
Rectangle deviceRect(const Matrix& m, const Rectangle& r) {
    if (!(r.width >= 0) || !(r.height >= 0) || (r.width == 0 && r.height == 0)) return {};
    // A line without width still counts: give it a sliver so it maps.
    const Rectangle d = m.mapRect({r.x, r.y, std::max(r.width, 1e-9), std::max(r.height, 1e-9)});
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.right()) || !std::isfinite(d.bottom()))
        return {};
    const double l = std::floor(d.x) - kEdge, t = std::floor(d.y) - kEdge;
    const double rr = std::ceil(d.right()) + kEdge, b = std::ceil(d.bottom()) + kEdge;
    return {l, t, rr - l, b - t};
}

Rectangle grown(const Rectangle& r, double by) {
    if (r.isEmpty()) return r;
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// Where the mask of `o` lets drawing through, in stage space (as the renderer places it).
Rectangle maskArea(const DisplayObject& o, const Matrix& m) {
    const DisplayObject* mask = o.mask().get();
    if (mask->isContainer() && static_cast<const DisplayObjectContainer*>(mask)->contains(&o))
        return {Rectangle{-1e9, -1e9, 2e9, 2e9}}; // the renderer ignores such a mask
    Matrix rel = mask->parent() == &o ? mask->matrix()
                                      : o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
    if (!finiteMatrix(rel)) return {};
    return grown(mask->boundsThrough(m * rel), kEdge);
}

// Mask owners met while measuring, to check that they were brought up to date.
thread_local std::vector<std::weak_ptr<DisplayObject>>* maskOwnersSeen = nullptr;

void clearMarks(DisplayObject& o) {
    o.clearChangeFlagsInternal();
    if (!o.isContainer()) return;
    for (auto& c : static_cast<DisplayObjectContainer&>(o).children())
        if (c->changeFlagsInternal()) clearMarks(*c);
}

} // namespace

Rectangle ChangeCollector::compose(DisplayObject& o, const Matrix& m) {
    if (!o.visible() || o.isMask() || !finiteMatrix(m)) return {};
    Rectangle r = deviceRect(m, o.drawnContentBounds());
    if (o.isContainer())
        for (auto& c : static_cast<DisplayObjectContainer&>(o).children())
            if (!c->isMask() && c->drawnValidInternal()) r = r.united(c->drawnBoundsInternal());
    if (o.mask()) r = r.intersected(maskArea(o, m));
    if (!o.filters().empty()) r = grown(r, FilterEffects::padding(o.filters()) + 2);
    return r;
}

Rectangle ChangeCollector::measure(DisplayObject& o, const Matrix& m) {
    o.clearChangeFlagsInternal();
    if (o.isMask() && maskOwnersSeen) maskOwnersSeen->push_back(o.maskOwner()->weak_from_this());
    if (!o.visible() || o.isMask() || !finiteMatrix(m)) {
        // Nothing of it is drawn; its subtree is measured again once it shows.
        clearMarks(o);
        o.setDrawnBoundsInternal({}, true);
        return {};
    }
    if (o.isContainer())
        for (auto& c : static_cast<DisplayObjectContainer&>(o).children()) measure(*c, m * c->matrix());
    Rectangle r = compose(o, m);
    o.setDrawnBoundsInternal(r, true);
    return r;
}

void ChangeCollector::visit(DisplayObject& o, const Matrix& m, ChangeRegion& region) {
    const std::uint8_t flags = o.changeFlagsInternal();
    const bool hadBounds = o.drawnValidInternal();
    const Rectangle old = o.drawnBoundsInternal();
    if (flags & DisplayObject::kMoved) {
        if (hadBounds) region.add(old);
        region.add(measure(o, m));
        return;
    }
    o.clearChangeFlagsInternal();
    if ((flags & DisplayObject::kChildChanged) && o.isContainer() && o.visible() && !o.isMask()) {
        auto& kids = static_cast<DisplayObjectContainer&>(o).children();
        for (std::size_t i = 0; i < kids.size(); ++i)
            if (kids[i]->changeFlagsInternal()) visit(*kids[i], m * kids[i]->matrix(), region);
    } else if (!o.visible() || o.isMask()) {
        clearMarks(o);
    }
    Rectangle now = compose(o, m);
    o.setDrawnBoundsInternal(now, true);
    if (flags & DisplayObject::kContentChanged) {
        if (hadBounds) region.add(old);
        region.add(now);
    }
}

bool ChangeCollector::collect(Stage& stage, ChangeRegion& region) {
    region.reset(stage.stageWidth(), stage.stageHeight());
    for (const auto& r : stage.takeChangedAreasInternal()) region.add(r);
    std::vector<std::weak_ptr<DisplayObject>> owners;
    auto* saved = maskOwnersSeen;
    maskOwnersSeen = &owners;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const std::uint8_t flags = stage.changeFlagsInternal();
        if (!flags) break;
        if (flags & (DisplayObject::kMoved | DisplayObject::kContentChanged)) {
            region.setFull();
            measure(stage, Matrix{});
        } else {
            stage.clearChangeFlagsInternal();
            auto& kids = stage.children();
            for (std::size_t i = 0; i < kids.size(); ++i)
                if (kids[i]->changeFlagsInternal()) visit(*kids[i], kids[i]->matrix(), region);
            stage.setDrawnBoundsInternal({0, 0, double(stage.stageWidth()), double(stage.stageHeight())}, true);
        }
        // A mask moved with its subtree changes what its owner shows, wherever
        // the owner is: the owner is drawn again in the next pass (no more
        // area when it moved along, as it mostly does).
        for (auto& w : owners) {
            auto owner = w.lock();
            if (owner && owner->stage() == &stage && !region.full()) owner->markChanged();
        }
        owners.clear();
    }
    maskOwnersSeen = saved;
    stage.clearChangeFlagsInternal();
    return !region.empty();
}

} // namespace rt
