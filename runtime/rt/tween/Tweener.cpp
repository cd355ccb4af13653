/*
 * Moves properties of display objects towards target values as the loop's clock runs. addTween
 * hooks the engine to the current loop and queues a tween; the loop's frame handler then calls
 * update, which reads the start values, writes the eased ones and runs the call-backs. Call-backs
 * may add or remove tweens in the middle of an update, so removal sets a flag on the shared Tween
 * as well as taking it off the list, and update tests that flag.
 */
#include "rt/tween/Tweener.h"

#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/DisplayObject.h"

#include <algorithm>

namespace rt {

Tweener& Tweener::instance() { return RuntimeContext::current("Tweener::instance()").tweener(); }

Tweener::~Tweener() {
    reset();
    Loop* loop = Loop::currentOrNull();
    // The handler is taken off only if the loop it was added to is still the current one;
    // otherwise the expired alive_ token makes it do nothing.
    if (handler_ && loop && loop == loop_ && loop->serial() == loopSerial_) loop->removeFrameHandler(handler_);
}

double Tweener::get(const DisplayObject& o, TweenProperty p) {
    switch (p) {
    case TweenProperty::X: return o.x();
    case TweenProperty::Y: return o.y();
    case TweenProperty::Alpha: return o.alpha();
    case TweenProperty::ScaleX: return o.scaleX();
    case TweenProperty::ScaleY: return o.scaleY();
    case TweenProperty::Width: return o.width();
    case TweenProperty::Height: return o.height();
    case TweenProperty::Rotation: return o.rotation();
    }
    return 0;
}

void Tweener::set(DisplayObject& o, TweenProperty p, double v) {
    switch (p) {
    case TweenProperty::X: o.setX(v); break;
    case TweenProperty::Y: o.setY(v); break;
    case TweenProperty::Alpha: o.setAlpha(v); break;
    case TweenProperty::ScaleX: o.setScaleX(v); break;
    case TweenProperty::ScaleY: o.setScaleY(v); break;
    case TweenProperty::Width: o.setWidth(v); break;
    case TweenProperty::Height: o.setHeight(v); break;
    case TweenProperty::Rotation: o.setRotation(v); break;
    }
}

void Tweener::ensureAttached() {
    Loop* loop = Loop::currentOrNull();
    // A new loop can be given the address of an old one, so the serial number is compared as well
    // as the pointer.
    if (loop && loop == loop_ && loop->serial() == loopSerial_ && handler_) return;
    // A new loop (a new run or test case): tweens of the old one are gone with it.
    tweens_.clear();
    loop_ = loop;
    loopSerial_ = loop ? loop->serial() : 0;
    std::weak_ptr<int> alive = alive_;
    handler_ = loop ? loop->addFrameHandler(100,
                                            [this, alive] {
                                                if (!alive.expired()) update();
                                            })
                    : 0;
}

void Tweener::addTween(const std::shared_ptr<DisplayObject>& target, TweenSpec desc) {
    if (!target) return;
    ensureAttached();
    if (!loop_) return;
    // Take over the properties from older tweens of this object.
    std::vector<TweenProperty> props;
    for (auto& [p, v] : desc.to) props.push_back(p);
    removeTweens(target.get(), props);

    auto t = std::make_shared<Tween>();
    t->target = target;
    // The address is compared but never followed, so tweens can still be found for an object whose
    // weak reference no longer locks.
    t->key = target.get();
    for (auto& [p, v] : desc.to) t->channels.push_back({p, 0, v, true});
    // Seconds become milliseconds here. At clock 1000 a delay of 0.5 and a time of 2 give start
    // 1500 and duration 2000, so clock 2000 is progress 0.25.
    t->start = loop_->now() + std::max(0.0, desc.delay) * 1000.0;
    t->duration = std::max(0.0, desc.time) * 1000.0;
    t->easing = easingByName(desc.transition);
    if (!t->easing) t->easing = ease::outExpo;
    t->onComplete = std::move(desc.onComplete);
    t->onStart = std::move(desc.onStart);
    t->onUpdate = std::move(desc.onUpdate);
    tweens_.push_back(std::move(t));
}

void Tweener::removeTweens(const DisplayObject* target) {
    std::erase_if(tweens_, [&](const std::shared_ptr<Tween>& t) {
        if (t->key != target) return false;
        t->removed = true;
        return true;
    });
}

void Tweener::removeTweens(const DisplayObject* target, const std::vector<TweenProperty>& props) {
    for (auto& t : tweens_) {
        if (t->key != target || t->removed) continue;
        for (auto& c : t->channels)
            if (std::find(props.begin(), props.end(), c.prop) != props.end()) c.active = false;
        // A tween that has lost its last property ends without onComplete; with one left it goes
        // on and keeps its call-backs.
        if (std::none_of(t->channels.begin(), t->channels.end(), [](const Channel& c) { return c.active; }))
            t->removed = true;
    }
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return t->removed; });
}

bool Tweener::isTweening(const DisplayObject* target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const std::shared_ptr<Tween>& t) { return t->key == target && !t->removed; });
}

void Tweener::reset() {
    // Call-backs freed here may end objects whose destructors remove their tweens.
    auto gone = std::move(tweens_);
    tweens_.clear();
    for (auto& t : gone) t->removed = true;
}

void Tweener::update() {
    Loop* loop = Loop::currentOrNull();
    if (!loop || loop != loop_ || loop->serial() != loopSerial_) return;
    double now = loop_->now();
    // The copy keeps the loop below valid when a call-back changes tweens_, and keeps each Tween
    // alive. Tweens added meanwhile get their first step in a later update.
    auto snapshot = tweens_;
    for (auto& t : snapshot) {
        if (t->removed) continue;
        auto obj = t->target.lock();
        if (!obj) {
            t->removed = true;
            continue;
        }
        if (now < t->start) continue;
        if (!t->started) {
            t->started = true;
            // Start values are read now, not in addTween, so changes made to the object during the
            // delay count.
            for (auto& c : t->channels) c.from = get(*obj, c.prop);
            if (t->onStart) t->onStart();
            // onStart may have removed this very tween.
            if (t->removed) continue;
        }
        // A zero duration finishes in its first step and avoids a division by zero.
        double p = t->duration <= 0 ? 1.0 : std::min(1.0, (now - t->start) / t->duration);
        bool done = p >= 1.0;
        double e = done ? 1.0 : t->easing(p);
        // The last step writes the target value itself, so no rounding error stays behind.
        for (auto& c : t->channels)
            if (c.active) set(*obj, c.prop, done ? c.to : c.from + (c.to - c.from) * e);
        if (t->onUpdate) t->onUpdate();
        if (done && !t->removed) {
            // Marked and emptied before the call, so onComplete sees this tween as ended and can
            // start another on the same object. If onUpdate removed the tween, onComplete is not
            // called.
            t->removed = true;
            auto cb = std::move(t->onComplete);
            if (cb) cb();
        }
    }
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return t->removed; });
}

} // namespace rt
