/*
 * Builds a reward pellet, places it for the current screen and credits its amount when it is
 * collected. The two public makers share make, which ties the clip to a PelletController and
 * stores the amount in the clip's props. A tap and the controller's EXPIRE event both lead to
 * collect, which reads those props back, so the pellet itself carries all that its collection
 * needs.
 */
#include "game/ui/PelletFactory.h"

#include "rt/core/Loop.h"
#include "game/data/UserData.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/messages/MessageCenter.h"
#include "game/runway/Runway.h"
#include "game/sound/SoundEffectManager.h"
#include "game/ui/FloatingText.h"
#include "game/ui/PelletController.h"
#include "game/util/Tracer.h"

namespace game {

namespace {
const char* const kTapKey = "pellet_tap";
const char* const kExpireKey = "pellet_expire";
} // namespace

PelletFactory::Point PelletFactory::dropPoint() {
    auto view = MainViewController::getInstance();
    auto main = Main::getInstance();
    std::string section = main ? main->current_section : std::string();
    // The message center is tested first because it decides the point whatever section lies under
    // it.
    if (view && view->inMessageCenter()) {
        auto mc = MessageCenter::getInstance();
        return mc && mc->mode == MessageCenter::WELCOME ? Point{550, 100} : Point{380, 400};
    }
    // Every shop of this build is a plain one; themed shops drop where the city does.
    if (section == "boutique") return {650, 30};
    if (section == "city" || section == "dressing_room") return {380, 400};
    if (section == "runway") {
        auto runway = Runway::getInstance();
        // A runway in another mode falls through to the default point, as does a section not named
        // here.
        if (runway && runway->mode == Runway::GLAMDUEL) return {650, 30};
    }
    return {100, 400};
}

std::shared_ptr<rt::MovieClip> PelletFactory::make_cash_pellet(std::int64_t amount, double scale) {
    return make("pellet_fcash", true, amount, scale);
}

std::shared_ptr<rt::MovieClip> PelletFactory::make_points_pellet(std::int64_t points) {
    return make("pellet_xp", false, points, 1);
}

std::shared_ptr<rt::MovieClip> PelletFactory::make(const std::string& symbol, bool cash, std::int64_t amount,
                                                   double scale) {
    auto view = MainViewController::getInstance();
    auto art = view ? std::dynamic_pointer_cast<rt::MovieClip>(view->get_game_asset(symbol)) : nullptr;
    if (!art) {
        // Credited on the next turn, once the balance report that dropped it has ended.
        Tracer::out("PelletFactory > no " + symbol + " in the game assets; " + std::to_string(amount) + " credited at once");
        // The lambda copies the kind and the amount, since it may run after make has returned.
        auto credit = [cash, amount] {
            if (cash) UserData::getInstance()->add_cash(amount);
            else UserData::getInstance()->add_points(amount);
        };
        if (auto* loop = rt::Loop::currentOrNull()) loop->post(credit);
        else credit();
        return nullptr;
    }
    std::shared_ptr<rt::MovieClip> pellet = art;
    if (scale != 1) {
        // The controller tweens the scale of the clip it is given to 1, which would undo a scale
        // set on that clip. The wrapper takes that tween and the art keeps its own scale: with 1.5
        // the pellet is seen growing from 0.3 to 1.5.
        pellet = std::make_shared<rt::MovieClip>();
        art->setScaleX(scale);
        art->setScaleY(scale);
        pellet->addChild(art);
    }
    Point at = dropPoint();
    // The position must be set before the controller is created, because start works out its tween
    // targets from the clip's x and y.
    pellet->setX(at.x);
    pellet->setY(at.y);
    Tracer::out("PelletFactory > pellet at " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)), false);
    pellet->setButtonMode(true);
    pellet->setUseHandCursor(true);
    // The listeners live on the pellet itself, so a strong pointer in them would keep it alive for
    // good.
    std::weak_ptr<rt::MovieClip> weak = pellet;
    pellet->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(pellet.get(), kTapKey), [weak](rt::Event&) {
        if (auto p = weak.lock()) collect(p, true);
    });
    auto controller = PelletController::create(pellet, cash ? COINS_EXPIRE_TIME : POINTS_EXPIRE_TIME);
    // This prop holds the lasting strong reference to the controller; its tweens and timer hold it
    // weakly and would do nothing without it.
    pellet->props().set("controller", controller);
    pellet->addEventListener(PelletController::EXPIRE, rt::ListenerId::keyed(pellet.get(), kExpireKey),
                             [weak](rt::Event&) {
                                 if (auto p = weak.lock()) collect(p, false);
                             });
    pellet->props().set(cash ? "cash_gain" : "points_gain", amount);
    // view is not null here, since art could only have come from it.
    view->add_game_element(pellet);
    return pellet;
}

void PelletFactory::collect(const std::shared_ptr<rt::MovieClip>& pellet, bool tapped) {
    // Credited exactly once: the pellet stops listening before anything else.
    pellet->removeEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(pellet.get(), kTapKey));
    pellet->removeEventListener(PelletController::EXPIRE, rt::ListenerId::keyed(pellet.get(), kExpireKey));
    pellet->setButtonMode(false);
    // The kind is told by which prop is present, so make must set exactly one of the two. The
    // amount is read as the std::int64_t it was stored as.
    bool cash = pellet->props().has("cash_gain");
    std::int64_t amount = pellet->props().value<std::int64_t>(cash ? "cash_gain" : "points_gain");
    if (tapped) SoundEffectManager::getInstance().play_sound(cash ? "Coin.mp3" : "Chime.mp3", 0.75);
    auto user = UserData::getInstance();
    if (cash) user->add_cash(amount);
    else user->add_points(amount);
    // The text takes the pellet's position before blink_out starts to move it.
    if (auto view = MainViewController::getInstance())
        view->add_game_element(FloatingText::create("+" + std::to_string(amount) + (cash ? " ZuzadivIder" : " Points"),
                                                    pellet->x(), pellet->y()));
    if (auto* c = pellet->props().get<std::shared_ptr<PelletController>>("controller"))
        (*c)->blink_out(cash ? 460 : 325, -50);
}

} // namespace game
