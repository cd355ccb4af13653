/*
 * Builds a badge around the "plus_one" art and plays its short animation when it reaches the
 * stage. The ADDED_TO_STAGE listener set in create() calls onStage(), which starts two tweens side
 * by side, and the end of the fade takes the badge off its parent.
 */
#include "game/ui/PlusOne.h"

#include "rt/core/Event.h"
#include "rt/display/DisplayObjectContainer.h"
#include "game/main/MainViewController.h"
#include "game/sound/SoundEffectManager.h"
#include "rt/tween/Tweener.h"

namespace game {

std::shared_ptr<PlusOne> PlusOne::create() {
    auto badge = std::make_shared<PlusOne>();
    if (auto view = MainViewController::getInstance())
        if (auto art = view->get_game_asset("plus_one")) badge->addChild(art);
    std::weak_ptr<PlusOne> weak = badge;
    // The badge stores this listener itself, so a shared pointer in it would keep the badge alive
    // for good.
    badge->addEventListener(rt::Event::ADDED_TO_STAGE, rt::ListenerId::keyed(badge.get(), "plus_one"), [weak](rt::Event&) {
        if (auto b = weak.lock()) b->onStage();
    });
    return badge;
}

void PlusOne::onStage() {
    // The animation runs once, even if the badge is put on a stage again.
    removeEventListener(rt::Event::ADDED_TO_STAGE, rt::ListenerId::keyed(this, "plus_one"));
    auto self = std::static_pointer_cast<PlusOne>(shared_from_this());
    auto& tw = rt::Tweener::instance();
    tw.addTween(self, {{{rt::TweenProperty::Y, y() - 20}}, OUT_TIME, 0, "linear", {}});
    std::weak_ptr<PlusOne> weak = self;
    tw.addTween(self, {{{rt::TweenProperty::Alpha, 0}}, OUT_TIME, 0, "easeInExpo", [weak] {
                           auto b = weak.lock();
                           if (b && b->parent()) b->parent()->removeChild(b.get());
                       }});
    SoundEffectManager::getInstance().play_coin_drop();
}

} // namespace game
