#pragma once
// The on-screen node of one thing standing on a boutique floor: it stands
// at the record's position (room coordinates; a record without a position
// leaves it at 0, 0) and shows the thing's art in an art holder, its child,
// centred on the view's origin.
//
// This build shows placed things; selecting, dragging and scaling them
// come with the room editor's own work.
#include "game/data/TransformableObject.h"
#include "rt/display/Sprite.h"

#include <memory>

namespace game {

class UserBoutiqueObjectViewController : public rt::Sprite {
public:
    // The record is the thing's own (it belongs to the boutique layout,
    // which outlives the view).
    explicit UserBoutiqueObjectViewController(std::shared_ptr<TransformableObject> record);

    // The art holder; nullptr until the art has arrived.
    std::shared_ptr<rt::Sprite> getAsset() const { return asset; }
    double getRatio() const { return ratio; }

protected:
    // A new holder with the art centred on its origin, at the record's
    // scale (horizontal: signed, vertical: its size), added to the view.
    void centre_in_holder(const std::shared_ptr<rt::DisplayObject>& art);

    std::shared_ptr<TransformableObject> _data;
    std::shared_ptr<rt::Sprite> asset;
    double artWidth = 0, artHeight = 0, ratio = 0;
    double scale_min = 0, scale_max = 0;
};

} // namespace game
