/*
 * Places a view by its record and works out the scale its art shows. A scale is a signed number
 * whose sign means mirrored, and its size passes through constrain_scale before it reaches the
 * holder. adjustAssetScale changes the holder without writing the record, while centre_in_holder
 * builds a new holder at the record's scale.
 */
#include "game/user_boutique/UserBoutiqueObjectViewController.h"

#include "rt/tween/Tweener.h"

#include <algorithm>
#include <cmath>

namespace game {

UserBoutiqueObjectViewController::UserBoutiqueObjectViewController(std::shared_ptr<TransformableObject> record)
    : _data(std::move(record)) {
    // Not-a-number positions are ignored by the display: the view stays at 0, 0.
    if (_data) {
        setX(_data->x_pos);
        setY(_data->y_pos);
    }
}

UserBoutiqueObjectViewController::~UserBoutiqueObjectViewController() = default;

rt::Point UserBoutiqueObjectViewController::getOrigin() const { return localToGlobal({0, 0}); }

double UserBoutiqueObjectViewController::constrain_scale(double v) const {
    // Not a number: the size the art was made at, within the limits.
    if (std::isnan(v)) v = 1;
    // std::clamp needs an upper limit that is not below the lower one; the max keeps this true
    // when scale_max is under scale_min.
    return std::clamp(v, scale_min, std::max(scale_min, scale_max));
}

double UserBoutiqueObjectViewController::shownScale() const {
    double s = _data ? _data->scale : 1;
    if (!std::isfinite(s)) s = 1;
    double size = constrain_scale(std::fabs(s));
    // With limits 0.5 and 5, -0.2 gives -0.5. Zero, even negative zero, counts as unmirrored and
    // gives 0.5.
    return std::signbit(s) && s != 0 ? -size : size;
}

void UserBoutiqueObjectViewController::adjustAssetScale(double fx, double fy) {
    if (!asset || !_data) return;
    // The factors apply to the record's scale, not the shown one, so repeated calls do not add up:
    // record 2 with factors -0.5 and 0.5 shows -1 by 1.
    double s = std::isfinite(_data->scale) ? _data->scale : 1;
    double p = s * fx;
    double q = std::fabs(s * fy);
    if (!std::isfinite(p) || !std::isfinite(q)) return;
    // An exact 0 (a pointer on the centre line) keeps the side the record faces.
    bool mirrored = p == 0 ? s < 0 : p < 0;
    double size = constrain_scale(std::fabs(p));
    asset->setScaleX(mirrored ? -size : size);
    asset->setScaleY(constrain_scale(q));
}

void UserBoutiqueObjectViewController::reset_data() {
    if (!_data) return;
    _data->scale = 1;
    _data->x_pos = _data->y_pos = _data->z_pos = 0;
}

void UserBoutiqueObjectViewController::destroy() {
    nextRequest();
    destroyed_ = true;
    auto& tweens = rt::Tweener::instance();
    tweens.removeTweens(this);
    if (asset) tweens.removeTweens(asset.get());
}

void UserBoutiqueObjectViewController::setHolder(const std::shared_ptr<rt::Sprite>& holder) {
    if (asset) {
        rt::Tweener::instance().removeTweens(asset.get());
        removeChild(asset.get());
    }
    asset = holder;
    if (holder) addChild(holder);
}

void UserBoutiqueObjectViewController::centre_in_holder(const std::shared_ptr<rt::DisplayObject>& art) {
    auto holder = std::make_shared<rt::Sprite>();
    holder->setName("asset");
    holder->addChild(art);
    auto bounds = art->getBounds(holder.get());
    // Brings the middle of the bounds, not the art's origin, to 0: art at x 0 with bounds from -10
    // and width 60 gets x -20 and spans -30 to 30.
    art->setX(-bounds.width / 2 + (art->x() - bounds.x));
    art->setY(-bounds.height / 2 + (art->y() - bounds.y));
    double s = shownScale();
    holder->setScaleX(s);
    holder->setScaleY(std::fabs(s));
    setHolder(holder);
}

} // namespace game
