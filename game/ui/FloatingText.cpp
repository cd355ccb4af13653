/*
 * Builds a styled text label and starts two tweens on it that run side by side, one for the rise
 * and one for the fade. Both are already under way when create returns, and the end of the fade
 * takes the label off its parent.
 */
#include "game/ui/FloatingText.h"

#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/Filters.h"
#include "rt/tween/Tweener.h"

namespace game {

std::shared_ptr<FloatingText> FloatingText::create(const std::string& text, double x, double y) {
    auto t = std::make_shared<FloatingText>();
    rt::TextFormat f;
    f.font = "frankfurter";
    f.size = 18;
    f.color = 0xFFFFFF;
    t->setDefaultTextFormat(f);
    t->setEmbedFonts(true);
    t->setAutoSize(rt::AutoSize::Left);
    t->setSelectable(false);
    t->setMouseEnabled(false);
    t->setText(text);
    // The size is known only once the format, auto-size and text are set, so the centring follows
    // them. A label 80 wide asked for at x = 200 starts at 160.
    t->setX(x - t->width() / 2);
    t->setY(y - t->height() / 2);
    rt::GlowFilter glow;
    glow.color = 0xCC0066;
    glow.alpha = 1;
    glow.blurX = glow.blurY = 2;
    glow.strength = 3;
    glow.quality = 3;
    rt::DropShadowFilter shadow;
    shadow.distance = 5;
    shadow.angle = 45;
    shadow.alpha = 1;
    shadow.blurX = shadow.blurY = 5;
    shadow.strength = 2;
    t->setFilters({glow, shadow});
    auto& tw = rt::Tweener::instance();
    tw.addTween(t, {{{rt::TweenProperty::Y, t->y() - 40}}, OUT_TIME, 0, "linear", {}});
    // The callback holds the label weakly so that it does not itself keep it alive. The parent is
    // tested because the label may never have been added, or may have been removed earlier.
    std::weak_ptr<FloatingText> weak = t;
    // The exponential ease keeps the label almost opaque for much of the rise and fades it mainly
    // towards the end.
    tw.addTween(t, {{{rt::TweenProperty::Alpha, 0}}, OUT_TIME, 0, "easeInExpo", [weak] {
                        auto s = weak.lock();
                        if (s && s->parent()) s->parent()->removeChild(s.get());
                    }});
    return t;
}

} // namespace game
