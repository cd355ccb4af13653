#pragma once
// Draws display objects into a Cairo context: each object's matrix,
// visibility, alpha, mask and filters, then its content and children.
//
// Alpha below 1, a mask drawn in pixels or a filter makes an offscreen group;
// everything else draws straight into the target. A mask whose shape is one
// vector fill clips by path; any other mask multiplies the object by the
// mask's drawn coverage. A mask is drawn at full alpha and is never drawn
// as itself. A Renderer keeps scratch buffers between calls: keep one per
// target and reuse it each frame.
#include "rt/render/FilterEffects.h"

#include <cstdint>
#include <map>
#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace rt {

class ChangeRegion;
class DisplayObject;
class Stage;
struct Matrix;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // `obj` as a child of the context's current space: its own matrix,
    // visibility, alpha, mask and filters apply.
    void render(cairo_t* cr, const DisplayObject& obj);
    // `obj`'s content and children in the context's current space, without
    // its own matrix, visibility, alpha, filters or mask (children keep theirs).
    void renderContents(cairo_t* cr, const DisplayObject& obj);
    // The stage colour, opaque, then the stage's children.
    void renderStage(cairo_t* cr, const Stage& stage);
    // The part of renderStage that reaches `region` (stage pixels; the
    // context must be the stage's pixels at one unit a pixel): the stage colour
    // in the region, then only the objects whose last measured stage rectangle
    // (ChangeCollector) touches it, drawn whole. Inside the region the pixels
    // come out exactly as renderStage draws them; outside it they are left
    // half drawn, so draw into a scratch buffer and copy the region out.
    void renderStageRegion(cairo_t* cr, const Stage& stage, const ChangeRegion& region);

    // Smooths every bitmap, whatever its own smoothing says.
    void setForceSmoothing(bool on) { forceSmoothing_ = on; }

    // Whether a matrix can be drawn through (finite and invertible).
    static bool drawable(const Matrix& m);

    // Filtered subtrees are kept as their filtered pixels and drawn from them
    // again while nothing in the subtree changed and they are drawn at the
    // same place (at most kFilterCacheBytes of them; the least recently drawn
    // go first). Counts for tests and benchmarks.
    static constexpr std::size_t kFilterCacheBytes = 48u << 20;
    std::uint64_t filterCacheHits() const { return cacheHits_; }
    std::uint64_t filterCacheMisses() const { return cacheMisses_; }

private:
    enum class Mode { Normal, Mask };
    void drawObject(cairo_t* cr, const DisplayObject& o, Mode mode);
    void drawWithEffects(cairo_t* cr, const DisplayObject& o, Mode mode);
    void drawBody(cairo_t* cr, const DisplayObject& o, Mode mode);
    void drawFiltered(cairo_t* cr, const DisplayObject& o, Mode mode, double alpha, bool masked);
    // Applies `o`'s mask to what is in the current group (DEST_IN).
    void applyMaskToGroup(cairo_t* cr, const DisplayObject& o);
    // Clips to `o`'s mask when it is a single vector fill; false otherwise.
    bool clipToMaskPath(cairo_t* cr, const DisplayObject& o);
    bool maskTransform(const DisplayObject& o, Matrix* out) const;
    void clipToDeviceBounds(cairo_t* cr, const DisplayObject& o, int pad);

    FilterEffects effects_;
    bool forceSmoothing_ = false;
    int depth_ = 0;
    // Set while drawing a stage region straight into the stage's pixels;
    // culling stops inside offscreen buffers and masks.
    const ChangeRegion* cull_ = nullptr;
    int noCull_ = 0;

    struct Filtered;
    // The kept pixels of `o` drawn at (ox, oy, w, h) through `ctm`, or null.
    cairo_surface_t* cachedFilter(const DisplayObject& o, const Matrix& ctm, int ox, int oy, int w, int h, bool smooth);
    void keepFilter(const DisplayObject& o, const Matrix& ctm, int ox, int oy, int w, int h, bool smooth,
                    cairo_surface_t* pixels);
    std::map<const DisplayObject*, Filtered> filtered_;
    std::size_t filteredBytes_ = 0;
    std::uint64_t uses_ = 0;
    std::uint64_t cacheHits_ = 0, cacheMisses_ = 0;
};

} // namespace rt
