#pragma once
// A thin vertical scroll bar for a clip seen through a mask: a one-pixel
// track as tall as the mask and a thumb the player drags. Dragging moves the
// clip under its mask, from its first position (its y when the bar was
// made, scrolled to the top) to its last (its bottom at the mask's bottom),
// and the bar dispatches SCROLLED after every step. The owner dispatches
// TARGET_CHANGED on itself after it changed the clip's content; the bar
// then redraws its thumb for the clip's present height and position, and
// hides itself while the content is no taller than the mask.
//
// The content's height is the clip's as its children and drawing make it,
// not the part its mask lets through.
//
// The bar holds the clip, its owner and the stage weakly: a bar whose list
// has gone does nothing.
#include "rt/display/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class EventDispatcher;
class MouseEvent;
} // namespace rt

namespace game {

class LightScroller : public rt::Sprite {
public:
    static inline const std::string TARGET_CHANGED = "targetChanged";
    static inline const std::string SCROLLED = "scrolled";
    static constexpr double SCROLLER_WIDTH = 10;
    static constexpr std::uint32_t COLOR = 0x333333;

    // `clip` must have its mask set. Listens to `dispatcher` for TARGET_CHANGED.
    static std::shared_ptr<LightScroller> create(const std::shared_ptr<rt::DisplayObject>& clip,
                                                 const std::shared_ptr<rt::EventDispatcher>& dispatcher);
    std::string className() const override { return "LightScroller"; }

    // The clip's y when the bar was made, and the track's length (the mask's
    // height then).
    double clipStartY() const { return clipStartY_; }
    double trackLength() const { return h_; }
    const std::shared_ptr<rt::Sprite>& thumb() const { return thumb_; }
    double thumbHeight() const;
    bool dragging() const { return dragging_; }

    // Draws the thumb for the clip's present content (what TARGET_CHANGED runs).
    void draw_scroller();

private:
    void init(const std::shared_ptr<rt::DisplayObject>& clip, const std::shared_ptr<rt::EventDispatcher>& dispatcher);
    void onTargetChanged(rt::Event&);
    void onPress(rt::MouseEvent&);
    void onMove(rt::MouseEvent&);
    void onRelease(rt::MouseEvent&);
    void stopDrag();
    // The mask's and the clip's present heights; false when either is gone.
    bool heights(double& mask, double& content) const;

    std::weak_ptr<rt::DisplayObject> clip_;
    std::weak_ptr<rt::DisplayObject> stage_;
    std::shared_ptr<rt::Shape> track_;
    std::shared_ptr<rt::Sprite> thumb_;
    double clipStartY_ = 0;
    double h_ = 0;
    double startY_ = 0, scrollerStartY_ = 0;
    bool dragging_ = false;
};

} // namespace game
