/*
 * Draws a shared pixel buffer as a display object and registers as its viewer, so that changed
 * pixels mark this object changed too. The buffer keeps plain pointers to its viewers, so each
 * addViewer here must be matched by a removeViewer before the buffer is let go. A missing or
 * disposed buffer has empty bounds, takes no hits and draws nothing.
 */
#include "rt/display/Bitmap.h"

#include <cairo.h>

namespace rt {

namespace {
const cairo_user_data_key_t kForceSmoothingKey = {};
int kForcedMarker = 1; // the address marks the flag; never written
} // namespace

Bitmap::Bitmap(std::shared_ptr<BitmapData> data, bool smoothing) : data_(std::move(data)), smoothing_(smoothing) {
    if (data_) data_->addViewer(this);
}

Bitmap::~Bitmap() {
    if (data_) data_->removeViewer(this);
}

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> d) {
    if (d == data_) return;
    if (data_) data_->removeViewer(this);
    data_ = std::move(d);
    if (data_) data_->addViewer(this);
    markChanged();
}

void Bitmap::forceSmoothing(cairo_t* cr, bool on) {
    if (!cr) return;
    // Cairo finds the entry by the key's address, and storing null removes it. The marker is
    // static, so no destroy function is given.
    cairo_set_user_data(cr, &kForceSmoothingKey, on ? &kForcedMarker : nullptr, nullptr);
}

bool Bitmap::smoothingForced(cairo_t* cr) {
    return cr && cairo_get_user_data(cr, &kForceSmoothingKey) != nullptr;
}

Rectangle Bitmap::contentBounds() const {
    if (!data_ || data_->disposed()) return {};
    return data_->rect();
}

bool Bitmap::hitTestContent(Point local) const {
    if (!data_ || data_->disposed()) return false;
    return data_->rect().contains(local.x, local.y);
}

void Bitmap::drawContent(cairo_t* cr) const {
    if (!data_ || data_->disposed() || !cr) return;
    cairo_save(cr);
    cairo_set_source_surface(cr, data_->surface(), 0, 0);
    bool smooth = smoothing_ || smoothingForced(cr);
    cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace rt
