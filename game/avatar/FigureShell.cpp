/*
 * Passes requests for the avatar's art to a replaceable cache function, and fades display objects
 * in through the tweener. The cache sits in a single slot that is empty until set_cache fills it.
 */
#include "avatar/FigureShell.h"

#include "display/DisplayObject.h"
#include "main/Constants.h"
#include "tween/Tweener.h"
#include "util/Tracer.h"

namespace game {

namespace {

FigureShell::Cache& cacheSlot() {
    static FigureShell::Cache cache;
    return cache;
}

} // namespace

std::string FigureShell::avatar_url() { return Constants::SERVER_SWF + Constants::AVATAR_SWF; }

void FigureShell::request_avatar(Delivered delivered, Failed failed) {
    std::string url = avatar_url();
    if (!cacheSlot()) {
        Tracer::out("FigureShell > request_avatar : no art cache for " + url);
        // With no cache, failed runs before request_avatar returns, so a caller must be ready for
        // it by then.
        if (failed) failed(url);
        return;
    }
    cacheSlot()(url, std::move(delivered), std::move(failed));
}

void FigureShell::set_cache(Cache cache) { cacheSlot() = std::move(cache); }

void FigureShell::fadeIn(const std::shared_ptr<rt::DisplayObject>& object) {
    if (!object) return;
    auto& tweens = rt::Tweener::instance();
    // A fade still running would go on changing alpha against the new one.
    tweens.removeTweens(object.get());
    // Only a hidden object starts from 0; a visible one at alpha 0.4 goes from 0.4 to 1, without a
    // jump.
    if (!object->visible()) {
        object->setAlpha(0);
        object->setVisible(true);
    }
    rt::TweenSpec spec;
    spec.to = {{rt::TweenProperty::Alpha, 1}};
    spec.time = 0.3;
    tweens.addTween(object, std::move(spec));
}

void FigureShell::remove_tooltip(const std::shared_ptr<rt::DisplayObject>& object) {
    // Tooltips are attached by the shell's utilities; a figure's layers
    // carry none until those are plugged in.
    (void)object;
}

void FigureShell::resetForTests() { cacheSlot() = nullptr; }

} // namespace game
