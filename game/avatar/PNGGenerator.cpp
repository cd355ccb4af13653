#include "game/avatar/PNGGenerator.h"

#include "game/avatar/AvatarController.h"
#include "rt/display/BitmapData.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

// The figure moved into a container of its own, unmasked, at scale 1 and
// at the frame's corner; everything it changed is put back when it ends
// (also when the drawing throws).
class Borrowed {
public:
    explicit Borrowed(const std::shared_ptr<rt::DisplayObject>& figure)
        : figure_(figure), mask_(figure->mask()), parent_(figure->parentPtr()),
          index_(parent_ ? parent_->getChildIndex(figure.get()) : -1), scaleX_(figure->scaleX()),
          scaleY_(figure->scaleY()), x_(figure->x()), y_(figure->y()) {
        figure->setMask(nullptr);
        figure->setScaleX(1);
        figure->setScaleY(1);
        // The art is laid out for a 200 by 400 frame whose corner is the origin.
        figure->setX((PNGGenerator::LOOK_PNG_WIDTH - 200) / 2.0);
        figure->setY((PNGGenerator::LOOK_PNG_HEIGHT - 400) / 2.0);
        holder_->addChild(figure);
    }
    ~Borrowed() {
        holder_->removeChild(figure_.get());
        figure_->setScaleX(scaleX_);
        figure_->setScaleY(scaleY_);
        figure_->setX(x_);
        figure_->setY(y_);
        if (parent_) parent_->addChildAt(figure_, index_);
        figure_->setMask(mask_);
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    const rt::Sprite& holder() const { return *holder_; }

private:
    std::shared_ptr<rt::Sprite> holder_ = std::make_shared<rt::Sprite>();
    std::shared_ptr<rt::DisplayObject> figure_;
    std::shared_ptr<rt::DisplayObject> mask_;
    std::shared_ptr<rt::DisplayObjectContainer> parent_;
    int index_;
    double scaleX_, scaleY_, x_, y_;
};

} // namespace

std::shared_ptr<rt::BitmapData> PNGGenerator::generate_look_bitmap(const std::shared_ptr<AvatarController>& controller) {
    std::shared_ptr<rt::DisplayObject> figure = controller ? controller->get_avatar_mc() : nullptr;
    if (!figure) {
        Tracer::out("PNGGenerator > generate_look_bitmap : no figure to draw", false);
        return nullptr;
    }
    auto picture = std::make_shared<rt::BitmapData>(LOOK_PNG_WIDTH, LOOK_PNG_HEIGHT, true, 0u);
    Borrowed borrowed(figure);
    picture->draw(borrowed.holder());
    return picture;
}

std::vector<std::uint8_t> PNGGenerator::generate_look_png(const std::shared_ptr<AvatarController>& controller) {
    auto picture = generate_look_bitmap(controller);
    if (!picture) return {};
    return picture->encodePNG();
}

} // namespace game
