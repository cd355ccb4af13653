// The runway figure's zoom: five steps, one a frame, in or out. The start
// (x, y and scales) is taken only while the figure is at rest, and only the
// sign of its horizontal scale turns the steps, so a mirrored figure zooms
// mirrored and a zoom reversed half-way retraces exactly the steps it made.
// Each step places the figure from the start, so no rounding builds up.
#include "game/avatar/AvatarController.h"

#include "rt/display/MovieClip.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

rt::ListenerId zoomId(const AvatarController* f) { return rt::ListenerId::keyed(f, "zoom"); }

} // namespace

void AvatarController::set_avatar_zoom(bool zoom_in, const std::shared_ptr<rt::MovieClip>& button) {
    if (!avatar_mc_) {
        Tracer::out("AvatarController > set_avatar_zoom : the figure has no clip yet");
        return;
    }
    // A button locked by a zoom still running is handed back first.
    if (auto old = zoom_btn.lock(); old && old != button) unlock_zoom_button();
    zoom_btn = button;
    bZoomComplete = false;
    if (button && button->mouseEnabled()) {
        zoom_btn_children_ = button->mouseChildren();
        button->setUseHandCursor(false);
        button->setMouseEnabled(false);
        button->setMouseChildren(false);
    }
    bool atRest = zoom_done_ == 0 && zoom_count == 0;
    zoom_count = ZOOM_STEPS - zoom_count;
    if (zoom_in) {
        if (atRest) {
            start_x_ = avatar_mc_->x();
            start_y_ = avatar_mc_->y();
            start_scale_x_ = avatar_mc_->scaleX();
            start_scale_y_ = avatar_mc_->scaleY();
            start_sign_ = start_scale_x_ < 0 ? -1 : 1;
        }
        zoomed_in = true;
        if (button) button->gotoAndStop(2);
        xy_scale = ZOOM_SCALE_STEP;
        xpos = ZOOM_X_STEP;
        ypos = ZOOM_Y_STEP;
    } else {
        zoomed_in = false;
        if (button) button->gotoAndStop(1);
        xy_scale = -ZOOM_SCALE_STEP;
        xpos = -ZOOM_X_STEP;
        ypos = -ZOOM_Y_STEP;
    }
    if (auto running = zoom_clip_.lock(); running && running != avatar_mc_) running->removeEventListener(rt::Event::ENTER_FRAME, zoomId(this));
    zoom_clip_ = avatar_mc_;
    std::weak_ptr<AvatarController> self = weak_from_this();
    std::weak_ptr<rt::MovieClip> clip = avatar_mc_;
    avatar_mc_->addEventListener(rt::Event::ENTER_FRAME, zoomId(this), [self, clip](rt::Event&) {
        if (auto s = self.lock()) s->zoom_step(clip);
    });
}

void AvatarController::zoom_step(const std::weak_ptr<rt::MovieClip>& weak) {
    auto clip = weak.lock();
    if (!clip) return;
    if (zoom_count > 0) {
        zoom_done_ += xy_scale > 0 ? 1 : -1;
        --zoom_count;
        place_zoomed(*clip);
    }
    if (zoom_count > 0) return;
    bZoomComplete = true;
    stop_zoom();
    dispatchEvent(ZOOM_COMPLETE);
    // A listener may have started the next zoom, which keeps the button.
    if (!zoom_clip_.lock()) unlock_zoom_button();
}

void AvatarController::place_zoomed(rt::MovieClip& clip) const {
    double k = zoom_done_;
    clip.setScaleX(start_scale_x_ + start_sign_ * ZOOM_SCALE_STEP * k);
    clip.setScaleY(start_scale_y_ + ZOOM_SCALE_STEP * k);
    clip.setX(start_x_ + start_sign_ * ZOOM_X_STEP * k);
    clip.setY(start_y_ + ZOOM_Y_STEP * k);
}

void AvatarController::stop_zoom() {
    if (auto clip = zoom_clip_.lock()) clip->removeEventListener(rt::Event::ENTER_FRAME, zoomId(this));
    zoom_clip_.reset();
}

void AvatarController::unlock_zoom_button() {
    auto button = zoom_btn.lock();
    if (!button) return;
    button->setButtonMode(true);
    button->setUseHandCursor(true);
    button->setMouseEnabled(true);
    button->setMouseChildren(zoom_btn_children_);
}

void AvatarController::reset_zoom() {
    stop_zoom();
    if (auto button = zoom_btn.lock()) {
        unlock_zoom_button();
        button->gotoAndStop(1);
    }
    // A zoom that has moved the figure, finished or not, puts it back.
    if (zoom_done_ != 0) {
        auto clip = avatar_mc_;
        if (clip) {
            clip->setX(start_x_);
            clip->setY(start_y_);
            clip->setScaleX(start_scale_x_);
            clip->setScaleY(start_scale_y_);
        }
    }
    zoomed_in = false;
    zoom_count = 0;
    zoom_done_ = 0;
}

} // namespace game
