/*
 * Keeps an opaque frame of the stage and redraws as little of it as it can. Each update collects
 * the changed region, then returns at once, redraws the whole frame, or draws into the scratch
 * picture and copies the region's rectangles over. The returned region is a member that the next
 * update overwrites.
 */
#include "rt/render/StageRenderer.h"

#include "rt/display/BitmapData.h"
#include "rt/display/ChangeCollector.h"
#include "rt/display/Stage.h"

#include <cairo.h>

#include <cstring>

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
    if (!frame_) {
        region_.clear();
        return region_;
    }
    // On an 800 x 600 stage the limit is 240000 pixels, so a 500 x 500 change redraws everything.
    if (redrawAll_ || region_.area() > kFullShare * double(w) * double(h)) region_.setFull();
    redrawAll_ = false;
    if (region_.empty()) return region_;
    if (region_.full()) {
        cairo_t* cr = cairo_create(frame_->surface());
        renderer_.renderStage(cr, stage);
        cairo_destroy(cr);
        cairo_surface_flush(frame_->surface());
        ++fullRedraws_;
        return region_;
    }
    // The region is drawn into a scratch picture of the same size (objects
    // whole, unclipped) and its rectangles copied into the frame.
    if (!scratch_ || scratch_->width() != w || scratch_->height() != h)
        scratch_ = BitmapData::create(w, h, false, 0xFF000000u);
    if (!scratch_) {
        // The flag sends the second call down the full redraw path, which needs no scratch
        // picture, so this recurses only once.
        redrawAll_ = true;
        return update(stage);
    }
    cairo_t* cr = cairo_create(scratch_->surface());
    renderer_.renderStageRegion(cr, stage, region_);
    cairo_destroy(cr);
    cairo_surface_flush(scratch_->surface());
    cairo_surface_flush(frame_->surface());
    // One stride serves both pictures, as they are created with the same size and format.
    const int stride = cairo_image_surface_get_stride(frame_->surface());
    const unsigned char* from = cairo_image_surface_get_data(scratch_->surface());
    unsigned char* to = cairo_image_surface_get_data(frame_->surface());
    for (const auto& r : region_.rects()) {
        // Four bytes a pixel: x 10 and width 20 copy 80 bytes from byte 40 of each row.
        const std::size_t x = std::size_t(r.x) * 4, bytes = std::size_t(r.width) * 4;
        for (int y = int(r.y); y < int(r.bottom()); ++y)
            std::memcpy(to + std::size_t(y) * stride + x, from + std::size_t(y) * stride + x, bytes);
    }
    cairo_surface_mark_dirty(frame_->surface());
    ++partialRedraws_;
    return region_;
}

} // namespace rt
