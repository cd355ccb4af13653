/*
 * Collects mini-level rewards in two running totals and empties them into pellets. set_reward adds
 * to the totals and either pays at once or, with a popup open, registers a single listener for
 * CLOSED_POPUP; checkPending then pays from that event.
 */
#include "game/ui/MiniLevelController.h"

#include "rt/core/EventDispatcher.h"
#include "game/main/Constants.h"
#include "game/main/MainViewController.h"
#include "game/sound/SoundEffectManager.h"
#include "game/ui/PelletFactory.h"
#include "game/util/Tracer.h"

namespace game {

namespace {
std::shared_ptr<MiniLevelController>& slot() {
    static std::shared_ptr<MiniLevelController> instance;
    return instance;
}
const char* const kWaitKey = "mini_level_wait";
} // namespace

std::shared_ptr<MiniLevelController> MiniLevelController::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_shared<MiniLevelController>();
    return s;
}

void MiniLevelController::resetForTests() { slot().reset(); }

void MiniLevelController::set_reward(std::int64_t m, std::int64_t points) {
    // Negative amounts count as zero, so a total never shrinks here.
    mini_level_ups += std::max<std::int64_t>(0, m);
    points_gain += std::max<std::int64_t>(0, points);
    Tracer::out("MiniLevelController > set_reward : " + std::to_string(m) + " mini levels, " + std::to_string(points) +
                    " points",
                false);
    auto view = MainViewController::getInstance();
    if (view && view->in_popup()) {
        // One listener serves all waiting rewards: 2 levels with 30 points, then 1 level with 20,
        // pay out as one pellet of 50 points and three cash pellets.
        if (!pending) {
            pending = true;
            std::weak_ptr<MiniLevelController> weak = shared_from_this();
            view->addEventListener(MainViewController::CLOSED_POPUP, rt::ListenerId::keyed(this, kWaitKey),
                                   [weak](rt::Event& e) {
                                       if (auto s = weak.lock()) s->checkPending(e);
                                   });
        }
        return;
    }
    show_pellets();
}

void MiniLevelController::checkPending(rt::Event&) {
    auto view = MainViewController::getInstance();
    // Another popup may be open by now; the listener then stays for the next close.
    if (pending && !(view && view->in_popup())) show_pellets();
}

void MiniLevelController::stopWaiting() {
    pending = false;
    if (auto view = MainViewController::getInstance())
        view->removeEventListener(MainViewController::CLOSED_POPUP, rt::ListenerId::keyed(this, kWaitKey));
}

void MiniLevelController::show_pellets() {
    // Doesn't look for a popup itself; set_reward and checkPending do that before calling.
    stopWaiting();
    if (points_gain > 0) {
        // The total is cleared before the pellet is made, so a reward arriving during that call
        // isn't wiped or paid twice.
        std::int64_t p = points_gain;
        points_gain = 0;
        PelletFactory::make_points_pellet(p);
    }
    while (mini_level_ups > 0) {
        --mini_level_ups;
        PelletFactory::make_cash_pellet(Constants::MINI_LEVEL_REWARD, 1);
    }
    SoundEffectManager::getInstance().play_sound("Chime.mp3", 0.75);
}

} // namespace game
