/*
 * Walks a display tree and paints it through Cairo. The entry points set up bitmap smoothing and
 * culling; each object then passes from drawObject (skip tests and matrix) to drawWithEffects
 * (choice of route) to drawBody, which paints the content and calls drawObject for the children.
 * Opaque unfiltered objects go straight to the target, under a path clip if their mask allows one;
 * the rest go through a Cairo group or through drawFiltered, which caches its pixels. cull_,
 * noCull_ and depth_ are shared by the whole recursion, so each change to them is undone before
 * returning.
 */
#include "rt/render/Renderer.h"

#include "rt/display/Bitmap.h"
#include "rt/display/ChangeRegion.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/render/ImageLimits.h"

#include <cairo.h>

#include <cmath>

namespace rt {

namespace {

// Masks within masks, and masks that draw what they mask, stop here.
constexpr int kMaxMaskDepth = 32;

// Both types list their six numbers in the same order, so x' = a*x + c*y + tx and y' = b*x + d*y +
// ty hold on either side.
cairo_matrix_t toCairo(const Matrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return c;
}

// Null for any other kind of object, which sends a mask of that kind to the pixel route in
// applyMaskToGroup.
const Graphics* graphicsOf(const DisplayObject& o) {
    if (auto* s = dynamic_cast<const Shape*>(&o)) return &s->graphics();
    if (auto* s = dynamic_cast<const Sprite*>(&o)) return &s->graphics();
    return nullptr;
}

// A NaN in the first value marks a style that draws no line, so it does not spoil a fill-only
// outline.
bool isNoLine(const Graphics::Command& c) { return c.op == Graphics::Op::LineStyle && std::isnan(c.v[0]); }

// The outline of a graphics made of one fill and no lines, as a path; false
// when it is anything else.
bool appendFillPath(cairo_t* cr, const Graphics& g) {
    // Counts fills because clipToMaskPath clips by the even-odd rule: two fills joined in one path
    // would cut out the area they share.
    int fills = 0;
    bool inFill = false;
    // The last point reached, in the graphics' own space. Quadratic curves are computed from it,
    // and a segment with no current point starts there.
    double cx = 0, cy = 0;
    for (const auto& c : g.commands()) {
        switch (c.op) {
        case Graphics::Op::BeginFill:
        case Graphics::Op::BeginBitmapFill:
            if (++fills > 1) return false;
            inFill = true;
            break;
        case Graphics::Op::EndFill:
            inFill = false;
            break;
        case Graphics::Op::LineStyle:
            if (!isNoLine(c)) return false;
            break;
        case Graphics::Op::MoveTo:
            if (!inFill) return false;
            cairo_move_to(cr, c.v[0], c.v[1]);
            cx = c.v[0];
            cy = c.v[1];
            break;
        case Graphics::Op::LineTo:
            if (!inFill) return false;
            // Without a current point Cairo treats a line as a plain move, which would lose the
            // segment's start.
            if (!cairo_has_current_point(cr)) cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, c.v[0], c.v[1]);
            cx = c.v[0];
            cy = c.v[1];
            break;
        case Graphics::Op::CurveTo: {
            if (!inFill) return false;
            if (!cairo_has_current_point(cr)) cairo_move_to(cr, cx, cy);
            double qx = c.v[0], qy = c.v[1], x = c.v[2], y = c.v[3];
            // Cairo has only cubic curves, so each control point is set two thirds of the way from
            // an end point to the quadratic's control point. From (0,0) by (30,60) to (60,0) the
            // cubic controls are (20,40) and (40,40).
            cairo_curve_to(cr, cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy), x + 2.0 / 3 * (qx - x),
                           y + 2.0 / 3 * (qy - y), x, y);
            cx = x;
            cy = y;
            break;
        }
        case Graphics::Op::CubicTo:
            if (!inFill) return false;
            if (!cairo_has_current_point(cr)) cairo_move_to(cr, cx, cy);
            cairo_curve_to(cr, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]);
            cx = c.v[4];
            cy = c.v[5];
            break;
        case Graphics::Op::Rect: {
            // Absolute corners, as Graphics draws it (cairo_rectangle goes by
            // relative steps, which land elsewhere by rounding when turned).
            if (!inFill) return false;
            double x = c.v[0], y = c.v[1], w = c.v[2], h = c.v[3];
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + w, y);
            cairo_line_to(cr, x + w, y + h);
            cairo_line_to(cr, x, y + h);
            cairo_close_path(cr);
            break;
        }
        case Graphics::Op::Ellipse: {
            if (!inFill) return false;
            // Four cubic quarters, as Graphics draws it, so clip and fill agree.
            constexpr double k = 0.5522847498307936;
            // The values are a bounding box, turned here into radii and a centre: x 0, y 0, width
            // 100, height 50 gives radii 50 and 25 around (50,25).
            double rx = c.v[2] / 2, ry = c.v[3] / 2, ex = c.v[0] + rx, ey = c.v[1] + ry;
            double kx = k * rx, ky = k * ry;
            cairo_new_sub_path(cr);
            cairo_move_to(cr, ex + rx, ey);
            cairo_curve_to(cr, ex + rx, ey + ky, ex + kx, ey + ry, ex, ey + ry);
            cairo_curve_to(cr, ex - kx, ey + ry, ex - rx, ey + ky, ex - rx, ey);
            cairo_curve_to(cr, ex - rx, ey - ky, ex - kx, ey - ry, ex, ey - ry);
            cairo_curve_to(cr, ex + kx, ey - ry, ex + rx, ey - ky, ex + rx, ey);
            cairo_close_path(cr);
            break;
        }
        case Graphics::Op::RoundRect:
            // Rare in masks; the group path draws it exactly.
            return false;
        }
    }
    // Zero fills also gives false. On false, part of the path may already have been added, so the
    // caller has to clear it.
    return fills == 1;
}

} // namespace

// One cache entry: the filtered pixels and everything they depend on. `pixels` holds one surface
// reference that no destructor releases, so whoever erases an entry must also destroy the surface
// and take bytes() off filteredBytes_.
struct Renderer::Filtered {
    std::weak_ptr<const DisplayObject> owner; // an address reused by a new object is not a hit
    std::uint64_t serial = 0;
    Matrix ctm;
    int ox = 0, oy = 0, w = 0, h = 0;
    bool smooth = false;
    std::uint64_t lastUse = 0;
    cairo_surface_t* pixels = nullptr;
    std::size_t bytes() const { return std::size_t(w) * std::size_t(h) * 4; }
};

// The constructor and destructor are defined after Filtered, which the header only declares,
// because the map needs the whole type.
Renderer::Renderer() = default;

Renderer::~Renderer() {
    for (auto& [o, f] : filtered_) cairo_surface_destroy(f.pixels);
}

// The returned surface still belongs to the cache; a caller that keeps it past later cache changes
// takes its own reference. A mismatch in any part of the key drops the entry, so an object has at
// most one entry, and none after a miss.
cairo_surface_t* Renderer::cachedFilter(const DisplayObject& o, const Matrix& ctm, int ox, int oy, int w, int h,
                                        bool smooth) {
    auto it = filtered_.find(&o);
    if (it == filtered_.end()) return nullptr;
    Filtered& f = it->second;
    const bool same = !f.owner.expired() && f.owner.lock().get() == &o && f.serial == o.renderSerialInternal() &&
                      f.ctm == ctm && f.ox == ox && f.oy == oy && f.w == w && f.h == h && f.smooth == smooth;
    if (!same) {
        filteredBytes_ -= f.bytes();
        cairo_surface_destroy(f.pixels);
        filtered_.erase(it);
        return nullptr;
    }
    f.lastUse = ++uses_;
    return f.pixels;
}

// Expects cachedFilter to have just missed for `o`: the assignment at the end would otherwise
// overwrite an entry without releasing its surface or its byte count.
void Renderer::keepFilter(const DisplayObject& o, const Matrix& ctm, int ox, int oy, int w, int h, bool smooth,
                          cairo_surface_t* pixels) {
    auto owner = o.weak_from_this();
    if (owner.expired()) return; // not held by a shared_ptr: nothing tells a new object from it
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
    // One picture may take at most a quarter of the budget, 12 MiB, so that it cannot push out
    // nearly everything else. At 4 bytes a pixel, 2048 x 1536 is just kept.
    if (bytes > kFilterCacheBytes / 4) return;
    // Room: drop what is gone, then the least recently drawn.
    for (auto it = filtered_.begin(); it != filtered_.end();) {
        if (it->second.owner.expired()) {
            filteredBytes_ -= it->second.bytes();
            cairo_surface_destroy(it->second.pixels);
            it = filtered_.erase(it);
        } else {
            ++it;
        }
    }
    // With 46 MiB held and 4 MiB coming, entries go until 44 MiB or less remain. The smallest
    // lastUse is the oldest, since uses_ only counts up.
    while (filteredBytes_ + bytes > kFilterCacheBytes && !filtered_.empty()) {
        auto oldest = filtered_.begin();
        for (auto it = filtered_.begin(); it != filtered_.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        filteredBytes_ -= oldest->second.bytes();
        cairo_surface_destroy(oldest->second.pixels);
        filtered_.erase(oldest);
    }
    Filtered f;
    f.owner = owner;
    f.serial = o.renderSerialInternal();
    f.ctm = ctm;
    f.ox = ox, f.oy = oy, f.w = w, f.h = h;
    f.smooth = smooth;
    f.lastUse = ++uses_;
    // The cache takes its own reference, so the caller still releases the one it holds.
    f.pixels = cairo_surface_reference(pixels);
    filteredBytes_ += bytes;
    filtered_[&o] = std::move(f);
}

// Cairo puts a context into a lasting error state when given a matrix it cannot invert, and
// nothing more would be drawn. A scale of 1e-7 both ways has determinant 1e-14 and is refused.
bool Renderer::drawable(const Matrix& m) {
    double det = m.determinant();
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty) && std::isfinite(det) && std::fabs(det) > 1e-12;
}

void Renderer::render(cairo_t* cr, const DisplayObject& obj) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
    // Smoothing is tied to the context, so it is switched off afterwards only if the caller had
    // not already forced it.
    bool hadSmoothing = Bitmap::smoothingForced(cr);
    if (forceSmoothing_) Bitmap::forceSmoothing(cr, true);
    drawObject(cr, obj, Mode::Normal);
    if (forceSmoothing_ && !hadSmoothing) Bitmap::forceSmoothing(cr, false);
}

void Renderer::renderContents(cairo_t* cr, const DisplayObject& obj) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
    bool hadSmoothing = Bitmap::smoothingForced(cr);
    if (forceSmoothing_) Bitmap::forceSmoothing(cr, true);
    // Keeps whatever drawContent changes in the context state from reaching the caller.
    cairo_save(cr);
    drawBody(cr, obj, Mode::Normal);
    cairo_restore(cr);
    if (forceSmoothing_ && !hadSmoothing) Bitmap::forceSmoothing(cr, false);
}

void Renderer::renderStage(cairo_t* cr, const Stage& stage) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
    std::uint32_t c = stage.color();
    cairo_save(cr);
    // SOURCE replaces the old pixels instead of blending with them. A colour of 0x3366CC becomes
    // 0.2, 0.4, 0.8.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
    renderContents(cr, stage);
}

void Renderer::renderStageRegion(cairo_t* cr, const Stage& stage, const ChangeRegion& region) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || region.empty()) return;
    std::uint32_t c = stage.color();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    cairo_new_path(cr);
    for (const auto& r : region.rects()) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
    cairo_restore(cr);
    // No clip: a clip edge changes how Cairo rasterises the shapes it cuts,
    // and the pixels must be those of a full redraw.
    const ChangeRegion* saved = cull_;
    // Both culling settings are put back after the drawing, since the region belongs to the caller
    // and must not be referred to once this returns.
    const ChangeRegion* savedPieces = ChangeRegion::culling(cr);
    if (!region.full()) {
        cull_ = &region;
        // Pieces of a drawing (the fills and lines of a Graphics) are culled too.
        ChangeRegion::setCulling(cr, &region);
    }
    renderContents(cr, stage);
    ChangeRegion::setCulling(cr, savedPieces);
    cull_ = saved;
}

// The save and restore here also undo the clips that drawWithEffects and its helpers leave behind,
// so a mask or bounds clip never reaches the next sibling.
void Renderer::drawObject(cairo_t* cr, const DisplayObject& o, Mode mode) {
    if (!o.visible() || o.isMask()) return;
    // Written as a negated test so that a NaN alpha is skipped too. In Mask mode alpha is ignored.
    if (mode == Mode::Normal && !(o.alpha() > 0)) return;
    // An object without valid measured bounds is drawn rather than skipped. A skip drops the
    // children as well, so the bounds have to cover the whole subtree.
    if (cull_ && !noCull_ && mode == Mode::Normal && o.drawnValidInternal() &&
        !cull_->intersects(o.drawnBoundsInternal()))
        return;
    const Matrix m = o.matrix();
    if (!drawable(m)) return;
    cairo_save(cr);
    cairo_matrix_t cm = toCairo(m);
    cairo_transform(cr, &cm);
    drawWithEffects(cr, o, mode);
    cairo_restore(cr);
}

// Picks the cheapest route that gives the right pixels. Filters come first, then a mask as a path
// clip, then plain drawing, and last an offscreen group. In Mask mode filters are ignored and
// alpha counts as 1; past the depth limit the mask is ignored.
void Renderer::drawWithEffects(cairo_t* cr, const DisplayObject& o, Mode mode) {
    const bool masked = o.mask() && depth_ < kMaxMaskDepth;
    const bool filtered = mode == Mode::Normal && !o.filters().empty();
    const double alpha = mode == Mode::Normal ? std::min(1.0, o.alpha()) : 1.0;
    if (filtered) {
        drawFiltered(cr, o, mode, alpha, masked);
        return;
    }
    // Direct drawing needs full alpha: fading overlapping children one by one would let them show
    // through each other, so lower alpha goes to the group.
    if (masked && alpha >= 1 && clipToMaskPath(cr, o)) {
        drawBody(cr, o, mode);
        return;
    }
    if (!masked && alpha >= 1) {
        drawBody(cr, o, mode);
        return;
    }
    // Keep the offscreen group to the object's own pixels.
    clipToDeviceBounds(cr, o, 2);
    // The mask must be applied before the group is popped, as it works on the group's pixels; the
    // alpha then fades the finished result once.
    cairo_push_group(cr);
    drawBody(cr, o, mode);
    if (masked) applyMaskToGroup(cr, o);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

// Content goes down first, then the children in list order, so later children cover earlier ones.
void Renderer::drawBody(cairo_t* cr, const DisplayObject& o, Mode mode) {
    o.drawContent(cr);
    if (!o.isContainer()) return;
    const auto& kids = static_cast<const DisplayObjectContainer&>(o).children();
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (kids[i]) drawObject(cr, *kids[i], mode);
}

// Gives the matrix from the mask's space to the object's own space, which is the space the context
// is in when the mask is applied. With the object at (100,50) and the mask at (130,50) on the
// stage, it is a shift of (30,0).
bool Renderer::maskTransform(const DisplayObject& o, Matrix* out) const {
    const DisplayObject* mask = o.mask().get();
    if (!mask || mask == &o) return false;
    // A mask that holds the object would draw it again, without end.
    if (mask->isContainer() && static_cast<const DisplayObjectContainer*>(mask)->contains(&o)) return false;
    // A mask among the object's own children is placed by its own matrix;
    // anywhere else, through both objects' places on the stage.
    Matrix rel = mask->parent() == &o ? mask->matrix()
                                      : o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
    if (!drawable(rel)) return false;
    *out = rel;
    return true;
}

// True means the clip is set and the body can be drawn at once; false leaves matrix, path and clip
// usable for the group route.
bool Renderer::clipToMaskPath(cairo_t* cr, const DisplayObject& o) {
    const DisplayObject* mask = o.mask().get();
    if (!mask) return false;
    // Children, filters or a mask of its own cannot be expressed as one outline.
    if (mask->isContainer() && static_cast<const DisplayObjectContainer*>(mask)->numChildren() > 0) return false;
    if (!mask->filters().empty() || mask->mask()) return false;
    const Graphics* g = graphicsOf(*mask);
    if (!g) return false;
    Matrix rel;
    if (!maskTransform(o, &rel)) {
        // Nothing sensible to clip by: the object is not drawn.
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, 0, 0);
        cairo_clip(cr);
        return true;
    }
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_matrix_t cm = toCairo(rel);
    cairo_transform(cr, &cm);
    cairo_new_path(cr);
    bool simple = appendFillPath(cr, *g);
    // Cairo stores path points already transformed, so the matrix can go back before the clip
    // without moving the outline.
    cairo_set_matrix(cr, &saved);
    if (!simple) {
        cairo_new_path(cr);
        return false;
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    return true;
}

// Draws the mask into a second group on top of the object's group, then keeps the object only
// where the mask has coverage: alpha 0.8 under coverage 0.5 leaves 0.4. The context must be in the
// object's own space.
void Renderer::applyMaskToGroup(cairo_t* cr, const DisplayObject& o) {
    Matrix rel;
    cairo_push_group(cr);
    // Without a usable transform the coverage stays empty and wipes the object out, which matches
    // the empty clip in clipToMaskPath.
    if (maskTransform(o, &rel)) {
        cairo_matrix_t cm = toCairo(rel);
        cairo_transform(cr, &cm);
        ++depth_;
        ++noCull_;
        // Goes to drawBody directly because drawObject skips anything that serves as a mask.
        drawBody(cr, *o.mask(), Mode::Mask);
        --noCull_;
        --depth_;
    }
    cairo_pattern_t* coverage = cairo_pop_group(cr);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source(cr, coverage);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(coverage);
}

void Renderer::clipToDeviceBounds(cairo_t* cr, const DisplayObject& o, int pad) {
    Rectangle b = o.localBounds();
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    Matrix cur{ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0};
    Rectangle d = cur.mapRect(b);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    if (d.isEmpty() || !std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.width) ||
        !std::isfinite(d.height)) {
        cairo_rectangle(cr, 0, 0, 0, 0);
    } else {
        double l = std::floor(d.x) - pad, t = std::floor(d.y) - pad;
        double r = std::ceil(d.right()) + pad, btm = std::ceil(d.bottom()) + pad;
        cairo_rectangle(cr, l, t, r - l, btm - t);
    }
    cairo_clip(cr);
    cairo_set_matrix(cr, &ctm);
}

// Draws the object unfiltered into an image covering only the device pixels that matter, runs the
// filters on it and paints it back with mask and alpha. The cached pixels hold neither mask nor
// alpha, so changes there are applied fresh on each draw.
void Renderer::drawFiltered(cairo_t* cr, const DisplayObject& o, Mode mode, double alpha, bool masked) {
    const int pad = FilterEffects::padding(o.filters()) + 2;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    Matrix cur{ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0};
    Rectangle d = cur.mapRect(o.localBounds());
    if (d.isEmpty() || !std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.width) ||
        !std::isfinite(d.height))
        return;
    double cx1, cy1, cx2, cy2;
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    cairo_set_matrix(cr, &ctm);
    Rectangle clip{cx1 - pad, cy1 - pad, (cx2 - cx1) + 2 * pad, (cy2 - cy1) + 2 * pad};
    // The clip is widened by the same padding, because pixels just outside it still feed the
    // filter inside. With pad 6, an object from 100 to 150 and a clip from 0 to 120 give 94 to
    // 126.
    Rectangle area = Rectangle{d.x - pad, d.y - pad, d.width + 2 * pad, d.height + 2 * pad}.intersected(clip);
    if (area.isEmpty()) return;
    const int ox = int(std::floor(area.x)), oy = int(std::floor(area.y));
    const int w = int(std::ceil(area.right())) - ox, h = int(std::ceil(area.bottom())) - oy;
    if (!imageSizeAllowed(w, h)) {
        drawBody(cr, o, mode);
        return;
    }
    const bool smooth = Bitmap::smoothingForced(cr);
    cairo_surface_t* off = cachedFilter(o, cur, ox, oy, w, h, smooth);
    if (off) {
        // Takes a reference so that the destroy at the end is right for both a hit and a new
        // surface.
        cairo_surface_reference(off);
        ++cacheHits_;
    } else {
        off = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(off) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(off);
            return;
        }
        cairo_t* oc = cairo_create(off);
        if (smooth) Bitmap::forceSmoothing(oc, true);
        // Image pixel (0,0) stands for device pixel (ox, oy): with ox 100 and oy 70, device point
        // (120,85) lands on (20,15).
        cairo_translate(oc, -ox, -oy);
        cairo_transform(oc, &ctm);
        // The filter reads around each pixel: everything near the region is drawn.
        ++noCull_;
        drawBody(oc, o, mode);
        --noCull_;
        cairo_destroy(oc);
        // Cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards
        // so that it sees the changes.
        cairo_surface_flush(off);
        auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(off));
        const int stride = cairo_image_surface_get_stride(off);
        // Filters run in list order, each on the result of the one before.
        for (const auto& f : o.filters()) effects_.apply(f, px, w, h, stride);
        cairo_surface_mark_dirty(off);
        ++cacheMisses_;
        keepFilter(o, cur, ox, oy, w, h, smooth, off);
    }

    cairo_save(cr);
    if (masked) {
        cairo_push_group(cr);
        // The image is already in device pixels, so it is painted under the identity matrix; the
        // object's matrix returns before the mask, whose transform is relative to it.
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, off, ox, oy);
        cairo_paint(cr);
        cairo_set_matrix(cr, &ctm);
        applyMaskToGroup(cr, o);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    } else {
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, off, ox, oy);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    cairo_surface_destroy(off);
}

} // namespace rt
