/*
 * Converts both ways between the clip's y and the thumb's y. draw_scroller sizes and places the
 * thumb from the clip, at creation and on each TARGET_CHANGED; a drag goes the other way, from the
 * thumb to the clip, through onPress, onMove and onRelease. Both directions measure the mask and
 * content anew through heights(), while the track length and the clip's start position stay as
 * init found them.
 */
#include "game/ui/LightScroller.h"

#include "rt/display/InputEvents.h"
#include "rt/display/Stage.h"
#include "game/util/Tracer.h"

#include <algorithm>

namespace game {

namespace {

// The clip's height in its parent's space as its content makes it: a mask
// clips what is drawn of the clip, not how long the list is.
double contentHeight(const rt::DisplayObject& clip) {
    // Children are measured in the clip's own space and mapped through its matrix at the end, so a
    // clip scaled to half height with 400 of content counts as 200.
    rt::Rectangle r = clip.contentBounds();
    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&clip))
        for (const auto& child : c->children())
            if (child) r = r.united(child->getBounds(&clip));
    return clip.matrix().mapRect(r).height;
}

} // namespace

std::shared_ptr<LightScroller> LightScroller::create(const std::shared_ptr<rt::DisplayObject>& clip,
                                                     const std::shared_ptr<rt::EventDispatcher>& dispatcher) {
    auto bar = std::make_shared<LightScroller>();
    // init needs shared_from_this, which works only once a shared_ptr owns the bar, so it can't
    // run in the constructor.
    bar->init(clip, dispatcher);
    return bar;
}

void LightScroller::init(const std::shared_ptr<rt::DisplayObject>& clip,
                         const std::shared_ptr<rt::EventDispatcher>& dispatcher) {
    setName("scroller");
    clip_ = clip;
    if (clip) {
        clipStartY_ = clip->y();
        if (auto mask = clip->mask()) h_ = mask->height();
        else Tracer::out("LightScroller : the clip has no mask; nothing to scroll");
    }
    auto self = std::static_pointer_cast<LightScroller>(shared_from_this());
    std::weak_ptr<LightScroller> weak = self;
    if (dispatcher) dispatcher->addEventListener(TARGET_CHANGED, weak, &LightScroller::onTargetChanged);

    track_ = std::make_shared<rt::Shape>();
    track_->setName("track");
    track_->graphics().lineStyle(1, COLOR, 1, true);
    track_->graphics().moveTo(0, 0);
    track_->graphics().lineTo(0, h_);
    addChild(track_);

    thumb_ = std::make_shared<rt::Sprite>();
    thumb_->setName("thumb");
    thumb_->graphics().beginFill(COLOR, 1);
    // Drawn as long as the whole track; draw_scroller shortens it through scaleY, and thumbHeight
    // reads the length back from that scale.
    thumb_->graphics().drawRect(-SCROLLER_WIDTH / 2, 0, SCROLLER_WIDTH, h_);
    thumb_->graphics().endFill();
    thumb_->setButtonMode(true);
    thumb_->setUseHandCursor(true);
    thumb_->addEventListener(rt::MouseEvent::MOUSE_DOWN, weak, &LightScroller::onPress);
    addChild(thumb_);
    draw_scroller();
}

double LightScroller::thumbHeight() const { return h_ * thumb_->scaleY(); }

bool LightScroller::heights(double& mask, double& content) const {
    auto clip = clip_.lock();
    auto m = clip ? clip->mask() : nullptr;
    if (!m) return false;
    mask = m->height();
    content = contentHeight(*clip);
    return true;
}

void LightScroller::onTargetChanged(rt::Event&) { draw_scroller(); }

void LightScroller::draw_scroller() {
    double m = 0, c = 0;
    // Past this test c - m and h_ are above zero, so the divisions below are sound.
    if (!heights(m, c) || !(h_ > 0) || m >= c) {
        setVisible(false);
        return;
    }
    setVisible(true);
    // With a track and mask of 200 and content of 500 the thumb is 80 long and can travel 120; a
    // clip moved up by 150 of its 300 puts it at 60.
    double thumbH = h_ * m / c;
    thumb_->setScaleY(thumbH / h_);
    double travel = h_ - thumbH;
    double offset = clipStartY_ - clip_.lock()->y();
    thumb_->setY(std::clamp(travel * offset / (c - m), 0.0, travel));
}

void LightScroller::onPress(rt::MouseEvent&) {
    auto* stage = this->stage();
    if (!stage) return;
    // Read in the bar's space, not the thumb's, so the thumb's own movement doesn't disturb the
    // reading.
    startY_ = mouseY();
    scrollerStartY_ = thumb_->y();
    auto s = std::static_pointer_cast<rt::DisplayObject>(stage->shared_from_this());
    stage_ = s;
    std::weak_ptr<LightScroller> weak = std::static_pointer_cast<LightScroller>(shared_from_this());
    // Listening on the stage keeps the drag going when the pointer leaves the narrow thumb.
    s->addEventListener(rt::MouseEvent::MOUSE_MOVE, weak, &LightScroller::onMove);
    s->addEventListener(rt::MouseEvent::MOUSE_UP, weak, &LightScroller::onRelease);
    dragging_ = true;
}

void LightScroller::onMove(rt::MouseEvent&) {
    double m = 0, c = 0;
    auto clip = clip_.lock();
    if (!clip || !heights(m, c) || m >= c) return;
    double thumbH = thumbHeight();
    double travel = h_ - thumbH;
    if (!(travel > 0)) return;
    // Worked out from the press position, not the last move, so clamping at an end loses nothing.
    // In the example above, a thumb pressed at 60 and dragged 30 down goes to 90, and the clip to
    // 225 above its start.
    double t = std::clamp(scrollerStartY_ + (mouseY() - startY_), 0.0, travel);
    thumb_->setY(t);
    clip->setY(clipStartY_ - (c - m) * t / travel);
    rt::Event scrolled(SCROLLED);
    dispatchEvent(scrolled);
    if (auto* stage = this->stage()) stage->updateAfterEvent();
}

void LightScroller::onRelease(rt::MouseEvent&) { stopDrag(); }

void LightScroller::stopDrag() {
    dragging_ = false;
    // Uses the stage remembered at the press, as the bar itself may have left the stage since.
    if (auto s = stage_.lock()) {
        s->removeEventListener(rt::MouseEvent::MOUSE_MOVE, this, &LightScroller::onMove);
        s->removeEventListener(rt::MouseEvent::MOUSE_UP, this, &LightScroller::onRelease);
    }
    stage_.reset();
}

} // namespace game
