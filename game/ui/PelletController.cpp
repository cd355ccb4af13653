/*
 * Takes one pellet clip through its pop-out, its wait and its flight off, using tweens and one
 * timer. create sets the clip and then calls start, whose upward tween ends in bounceDown while
 * the timer leads to expire. blink_out is called from outside and ends in removePellet. Each step
 * locks the weak clip first and does nothing once the clip is gone.
 */
#include "game/ui/PelletController.h"

#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/MovieClip.h"
#include "rt/tween/Tweener.h"
#include "game/util/GameTimer.h"
#include "game/util/Util.h"

namespace game {

using rt::TweenProperty;

std::shared_ptr<PelletController> PelletController::create(const std::shared_ptr<rt::MovieClip>& clip, int ticks) {
    auto c = std::make_shared<PelletController>();
    c->pellet = clip;
    c->start(ticks);
    return c;
}

void PelletController::start(int ticks) {
    auto p = pellet.lock();
    if (!p) return;
    auto& tw = rt::Tweener::instance();
    p->setScaleX(0.2);
    p->setScaleY(0.2);
    tw.addTween(p, {{{TweenProperty::ScaleX, 1}, {TweenProperty::ScaleY, 1}}, OUT_TIME, 0, "easeOutExpo", {}});
    double drift = Util::random_between(-50, 50);
    tw.addTween(p, {{{TweenProperty::X, p->x() + drift}}, OUT_TIME, 0, "easeOutSine", {}});
    std::weak_ptr<PelletController> self = shared_from_this();
    tw.addTween(p, {{{TweenProperty::Y, p->y() - 25}}, OUT_TIME / 3, 0, "easeOutExpo", [self] {
                        if (auto s = self.lock()) s->bounceDown();
                    }});
    GameTimer::getInstance().registerForSingleEvent(ticks, [self] {
        if (auto s = self.lock()) s->expire();
    });
}

void PelletController::bounceDown() {
    auto p = pellet.lock();
    if (!p) return;
    // Counted from the top of the hop: a pellet dropped at y 400 has risen to 375, and adding 25
    // to 50 rests it between 400 and 425.
    double b = Util::random_between(0, 25);
    rt::Tweener::instance().addTween(p, {{{TweenProperty::Y, p->y() + 25 + b}}, 2 * OUT_TIME / 3, 0, "easeOutBounce", {}});
}

void PelletController::expire() {
    auto p = pellet.lock();
    // A tap does not set expired, so the timer can still get here during the flight off;
    // PelletFactory::collect has removed its listener by then.
    if (!p || !p->parent() || expired) return;
    expired = true;
    p->dispatchEvent(EXPIRE);
}

void PelletController::blink_out(double x, double y) {
    auto p = pellet.lock();
    if (!p) return;
    auto& tw = rt::Tweener::instance();
    std::weak_ptr<PelletController> self = shared_from_this();
    // The pellet clip owns this controller: the completion holds the clip only weakly.
    tw.addTween(p, {{{TweenProperty::Alpha, 0.3}}, OUT_TIME, 0, "easeOutBounce", [self] {
                        if (auto s = self.lock()) s->removePellet();
                    }});
    // The clip arrives after three quarters of OUT_TIME and finishes shrinking and fading at the
    // target before it is removed.
    tw.addTween(p, {{{TweenProperty::X, x}, {TweenProperty::Y, y}}, 0.75 * OUT_TIME, 0, "easeInSine", {}});
    tw.addTween(p, {{{TweenProperty::ScaleX, 0.2}, {TweenProperty::ScaleY, 0.2}}, OUT_TIME, 0, "easeInSine", {}});
}

void PelletController::removePellet() {
    auto p = pellet.lock();
    if (p && p->parent()) p->parent()->removeChild(p.get());
}

} // namespace game
