/*
 * Runs a dress-up figure inside a view and moves that view between its spots. init_avatar listens,
 * starts the figure and asks for its clip; set_avatar_mc centres the clip in a holder and
 * announces it. Placements set the holder's scale and the view's position at once through place,
 * zooms tween the same values through zoomTo, and both first stop tweens still running.
 * to_default_position, reset and setScale write the record, but only setScale sends it to the
 * server.
 */
#include "game/user_boutique/UserBoutiqueModelViewController.h"

#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "game/util/Tracer.h"
#include "rt/core/Event.h"
#include "rt/display/MovieClip.h"
#include "rt/tween/Tweener.h"

#include <cmath>

namespace game {

// The figure keeps its requester weakly: the view holds this one and lets
// it go on destroy or a new init_avatar, so a clip asked for earlier
// reaches nobody.
class UserBoutiqueModelViewController::ClipRequester : public AvatarRequester {
public:
    explicit ClipRequester(std::weak_ptr<UserBoutiqueModelViewController> view) : view_(std::move(view)) {}
    void set_avatar_mc(const std::shared_ptr<rt::MovieClip>& clip) override {
        if (auto v = view_.lock()) v->set_avatar_mc(clip);
    }

private:
    std::weak_ptr<UserBoutiqueModelViewController> view_;
};

std::shared_ptr<UserBoutiqueModelViewController> UserBoutiqueModelViewController::create(
    const UserBoutiqueModelPtr& model) {
    return std::make_shared<UserBoutiqueModelViewController>(model);
}

UserBoutiqueModelViewController::UserBoutiqueModelViewController(const UserBoutiqueModelPtr& model)
    : UserBoutiqueObjectViewController(model), avatar_controller(AvatarController::create()), model_(model) {
    scale_min = MIN_SCALE;
    scale_max = MAX_SCALE;
    setName("model_" + std::to_string(model ? model->id : 0));
}

// model_ and the base's _data must name the same record: the base reads the scale from _data while
// this class writes through model_. The view itself does not move; revert_position shows the new
// record's place and scale.
void UserBoutiqueModelViewController::setData(const UserBoutiqueModelPtr& model) {
    model_ = model;
    _data = model;
}

void UserBoutiqueModelViewController::init_avatar(int mode, bool initialDressup) {
    nextRequest();
    avatar_controller->mode = mode;
    initial_dressup = initialDressup;
    std::weak_ptr<UserBoutiqueModelViewController> weak =
        std::static_pointer_cast<UserBoutiqueModelViewController>(shared_from_this());
    // Listening comes before init, so a batch that loads at once is not missed.
    avatar_controller->addEventListener(AvatarController::ITEMS_LOADED, weak,
                                        &UserBoutiqueModelViewController::onItemsLoaded);
    avatar_controller->init();
    requester_ = std::make_shared<ClipRequester>(weak);
    avatar_controller->get_avatar_mc_for(requester_);
}

void UserBoutiqueModelViewController::set_avatar_mc(const std::shared_ptr<rt::MovieClip>& clip) {
    if (!clip) return;
    clip->setAlpha(0);
    artWidth = clip->width();
    artHeight = clip->height();
    // Measured before the holder scales the clip: 60 by 150 gives 0.4. A clip without height gives
    // 0 instead of a division by zero.
    ratio = artHeight > 0 ? artWidth / artHeight : 0;
    centre_in_holder(clip);
    if (model_) avatar_controller->set_styles(model_->style_obj);
    // Sent last, so a listener finds the clip in its holder and the styles already passed on.
    rt::Event ready(AVATAR_READY);
    dispatchEvent(ready);
}

std::shared_ptr<rt::MovieClip> UserBoutiqueModelViewController::get_avatar_mc() const {
    if (!asset || asset->numChildren() == 0) return nullptr;
    return std::dynamic_pointer_cast<rt::MovieClip>(asset->getChildAt(0));
}

void UserBoutiqueModelViewController::onItemsLoaded(rt::Event&) {
    // Without the flag the listener stays on. With it, the first batch is handled and the listener
    // goes, so later batches are not made inert here.
    if (!initial_dressup) return;
    initial_dressup = false;
    avatar_controller->removeEventListener(AvatarController::ITEMS_LOADED, this,
                                           &UserBoutiqueModelViewController::onItemsLoaded);
    avatar_controller->remove_model_interactivity();
}

void UserBoutiqueModelViewController::place(double holderScaleX, double holderScaleY, double x, double y) {
    // A zoom still running would carry the view away from its new place.
    auto& tweens = rt::Tweener::instance();
    tweens.removeTweens(this);
    if (asset) {
        tweens.removeTweens(asset.get());
        asset->setScaleX(holderScaleX);
        asset->setScaleY(holderScaleY);
    }
    setX(x);
    setY(y);
}

void UserBoutiqueModelViewController::to_dressup_position() {
    place(1, 1, DRESSING_ROOM_X, DRESSING_ROOM_Y);
    bDRESS_Container = true;
    avatar_controller->DressupAvatar();
}

void UserBoutiqueModelViewController::to_dressup_position_ReDerezira() {
    place(1, 1, OVERLAY_X, OVERLAY_Y);
    bDECORE_Container = true;
    avatar_controller->ReDereziraAvatar();
}

void UserBoutiqueModelViewController::to_default_position() {
    place(1, 1, DRESSUP_X, DRESSUP_Y);
    if (!model_) return;
    model_->scale = 1;
    model_->x_pos = DRESSUP_X;
    model_->y_pos = DRESSUP_Y;
}

void UserBoutiqueModelViewController::revert_position() {
    // The sign goes only to the horizontal scale: a record at -2 shows as -2 by 2, mirrored but
    // upright. One at 7 is held to 5 while the record keeps its 7.
    double s = shownScale();
    // A record without a position leaves the view where it stands.
    place(s, std::fabs(s), model_ ? model_->x_pos : x(), model_ ? model_->y_pos : y());
}

void UserBoutiqueModelViewController::reset() {
    to_default_position();
    avatar_controller->remove_all();
    if (model_) {
        model_->items = DressingRoom::get_default_clothing();
        avatar_controller->dress_with_items(model_->items, false);
    }
}

bool UserBoutiqueModelViewController::zoomed_in() const { return asset && asset->scaleX() > 1; }

// Stopping both tweens first lets a zoom take over from one still running. Scale and position
// share their time and easing, so they stay in step. Both axes get the same positive scale, so a
// mirrored figure loses its mirroring when zoomed.
void UserBoutiqueModelViewController::zoomTo(double scale, double x, double y) {
    if (!asset) {
        Tracer::out("UserBoutiqueModelViewController > zoom : the figure has not arrived");
        return;
    }
    auto& tweens = rt::Tweener::instance();
    tweens.removeTweens(asset.get());
    tweens.removeTweens(this);
    tweens.addTween(asset, {{{rt::TweenProperty::ScaleX, scale}, {rt::TweenProperty::ScaleY, scale}},
                            ZOOM_TIME, 0, ZOOM_EASING, nullptr, nullptr, nullptr});
    tweens.addTween(shared_from_this(), {{{rt::TweenProperty::X, x}, {rt::TweenProperty::Y, y}},
                                         ZOOM_TIME, 0, ZOOM_EASING, nullptr, nullptr, nullptr});
}

// The holder grows about its centre, so the view moves down as it grows. From the default spot, a
// point 175 above the centre stays at y 90: 265 - 175 before, 790 - 4 * 175 after.
void UserBoutiqueModelViewController::zoom_in() {
    if (asset && asset->scaleX() == FLOOR_ZOOM) return;
    if (bDRESS_Container) zoomTo(DRESSING_ROOM_ZOOM, DRESSING_ROOM_ZOOM_X, DRESSING_ROOM_ZOOM_Y);
    else if (bDECORE_Container) zoomTo(OVERLAY_ZOOM, OVERLAY_ZOOM_X, OVERLAY_ZOOM_Y);
    else zoomTo(FLOOR_ZOOM, FLOOR_ZOOM_X, FLOOR_ZOOM_Y);
}

// Ends at scale 1 on the spot's own place, not at the record's; revert_position does that.
void UserBoutiqueModelViewController::zoom_out() {
    if (asset && asset->scaleX() == 1) return;
    if (bDRESS_Container) zoomTo(1, DRESSING_ROOM_X, DRESSING_ROOM_Y);
    else if (bDECORE_Container) zoomTo(1, OVERLAY_X, OVERLAY_Y);
    else zoomTo(1, DRESSUP_X, DRESSUP_Y);
}

void UserBoutiqueModelViewController::setScale() {
    if (!asset || !model_) return;
    // Whatever the holder shows is stored, a zoom included, so call this with the figure zoomed
    // out. The sign is kept: -1.5 comes back from shownScale as -1.5, still mirrored.
    model_->scale = asset->scaleX();
    if (auto server = DataManager::getInstance()) server->update_my_boutique_model(model_);
    else Tracer::out("UserBoutiqueModelViewController > setScale : no server client; model " +
                     std::to_string(model_->id));
}

void UserBoutiqueModelViewController::destroy() {
    UserBoutiqueObjectViewController::destroy();
    avatar_controller->removeEventListener(AvatarController::ITEMS_LOADED, this,
                                           &UserBoutiqueModelViewController::onItemsLoaded);
    requester_.reset();
    bDRESS_Container = bDECORE_Container = false;
}

} // namespace game
