/*
 * Keeps one bitmap the size of the stage and brings it up to date on each call, redrawing just the
 * changed region unless the bitmap is new or the region is large. The returned region tells the
 * caller what changed, and is empty when nothing was drawn.
 */
#include "render/StageRenderer.h"

#include "display/BitmapData.h"
#include "display/ChangeCollector.h"
#include "display/Stage.h"

#include <cairo.h>

namespace rt {

StageRenderer::StageRenderer() = default;
StageRenderer::~StageRenderer() = default;

const ChangeRegion& StageRenderer::update(Stage& stage) {
    const int w = stage.stageWidth(), h = stage.stageHeight();
    if (!frame_ || frame_->width() != w || frame_->height() != h) {
        frame_ = BitmapData::create(w, h, false, 0xFF000000u);
        redrawAll_ = true;
    }
    ChangeCollector::collect(stage, region_);
    // redrawAll_ stays set on this exit, so the first frame that can be made is drawn whole.
    if (!frame_) {
        region_.clear();
        return region_;
    }
    if (redrawAll_ || region_.area() > kFullShare * double(w) * double(h)) region_.setFull();
    redrawAll_ = false;
    if (region_.empty()) return region_;
    cairo_t* cr = cairo_create(frame_->surface());
    if (region_.full()) {
        renderer_.renderStage(cr, stage);
        ++fullRedraws_;
    } else {
        renderer_.renderStageRegion(cr, stage, region_);
        ++partialRedraws_;
    }
    cairo_destroy(cr);
    cairo_surface_flush(frame_->surface());
    return region_;
}

} // namespace rt
