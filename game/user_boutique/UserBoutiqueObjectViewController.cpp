#include "game/user_boutique/UserBoutiqueObjectViewController.h"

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

void UserBoutiqueObjectViewController::centre_in_holder(const std::shared_ptr<rt::DisplayObject>& art) {
    auto holder = std::make_shared<rt::Sprite>();
    holder->setName("asset");
    holder->addChild(art);
    auto bounds = art->getBounds(holder.get());
    art->setX(-bounds.width / 2 + (art->x() - bounds.x));
    art->setY(-bounds.height / 2 + (art->y() - bounds.y));
    double s = _data && std::isfinite(_data->scale) ? _data->scale : 1;
    holder->setScaleX(s);
    holder->setScaleY(std::fabs(s));
    if (asset) removeChild(asset.get());
    asset = holder;
    addChild(holder);
}

} // namespace game
