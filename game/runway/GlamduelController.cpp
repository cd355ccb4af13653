/*
 * Runs a duel from request to verdict. get_glamduel asks DataManager for a pair, glamduel_loaded
 * checks it, fills both sides and opens judging, and choose closes judging again and sends the
 * verdict. glamduel_judged then fetches the next pair, except after a first win, when it shows a
 * popup instead. While is_dummy is set, first_look stands on the right against a fetched opponent,
 * and the verdict leads to no further fetch. Replies act only while Runway's mode is GLAMDUEL, so
 * the mode must be set before a duel is requested.
 */
#include "game/runway/GlamduelController.h"

#include "game/data/DataManager.h"
#include "game/data/GlamduelPair.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/runway/Runway.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

#include <memory>

namespace game {

namespace {

std::unique_ptr<GlamduelController>& slot() {
    static std::unique_ptr<GlamduelController> instance;
    return instance;
}

void preloader(bool shown) {
    auto view = MainViewController::getInstance();
    if (!view) return;
    if (shown) view->show_preloader();
    else view->hide_preloader();
}

void alert(const std::string& text) { Neighbours::call(Neighbours::get().alert, "the alert popup", text); }

void shoppingTip(bool won) {
    Neighbours::call(Neighbours::get().glamduelShoppingTip, "the glamduel shopping tip", won);
}

} // namespace

GlamduelController& GlamduelController::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<GlamduelController>();
    return *s;
}

void GlamduelController::resetForTests() { slot().reset(); }

bool GlamduelController::onShow() { return Runway::getInstance()->mode == Runway::GLAMDUEL; }

bool GlamduelController::isOwn(const LookPtr& look) { return look && look->user_id == DataManager::user_id; }

// Sets up the practice duel for the next get_glamduel. is_dummy then stays on until destroy, which
// also lets go of first_look.
void GlamduelController::just_entered_first_look(const LookPtr& look) {
    is_dummy = true;
    first_look = look;
}

// --- the panel ---

void GlamduelController::init_ui(const std::shared_ptr<rt::MovieClip>& panel) {
    ui = panel;
    // Back to 0 so that the next request can ask for the player's fresh look again; get_glamduel
    // includes it only at counter 0.
    counter = 0;
    preloader(true);
    if (!ui) return;
    for (bool left : {true, false}) {
        auto button = ui->getChildByName(left ? "left_look_btn" : "right_look_btn");
        std::weak_ptr<int> alive = visit_;
        Util::simpleButton(button, [alive, left] {
            if (alive.lock()) getInstance().choose(left);
        });
    }
    setJudging(false);
}

void GlamduelController::show_ui() {
    setJudging(false);
    auto user = UserData::getInstance();
    if (ui) {
        ui->setVisible(true);
        for (const char* side : {"left_avatar_ui", "right_avatar_ui"}) {
            if (auto icon = ui->getChildByPath(std::string(side) + ".team_icon")) icon->setVisible(false);
            if (auto name = ui->child<rt::TextField>(std::string(side) + ".name_txt")) name->setText("");
        }
        if (auto tip = ui->getChildByName("glamduel_choose_tip"))
            tip->setVisible(!user->first_glamduel_won && user->last_avatar_id > 0);
    }
    // Cleared on the first showing whether or not the player is new, so the visit is tracked and
    // the intro popup opened at most once per controller.
    if (first_glamduel) {
        first_glamduel = false;
        if (user->new_to_glamduel) {
            Tracker::track(Tracker::VISIT, Tracker::GLAMDUEL);
            Pop_Up::getInstance()->display_popup(Pop_Up::GLAMDUEL_INTRO);
        }
    }
}

void GlamduelController::hide_ui() {
    setJudging(false);
    if (ui) ui->setVisible(false);
}

// The one switch for a choice: it keeps judging_, which choose tests, in step with the mouse on
// both buttons and both side panels. Without a panel the flag still changes.
void GlamduelController::setJudging(bool on) {
    judging_ = on;
    if (!ui) return;
    for (const char* name : {"left_look_btn", "right_look_btn", "left_avatar_ui", "right_avatar_ui"}) {
        auto control = ui->getChildByName(name);
        if (!control) continue;
        control->setMouseEnabled(on);
        // Switching off sends clips of several frames back to frame 1, so that none stays in the
        // frame it had when the choice closed.
        if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(control); clip && !on && clip->totalFrames() > 1)
            clip->gotoAndStop(1);
    }
}

void GlamduelController::showSide(const LookPtr& look, bool left) {
    if (!look) return;
    // Tracked before the panel is looked at, so a look without items is reported even when there
    // is nothing to draw it on.
    if (look->items.empty())
        Tracker::track("avatar_id_" + std::to_string(look->id), "no_item_avatar");
    if (!ui) return;
    auto side = ui->child<rt::DisplayObjectContainer>(left ? "left_avatar_ui" : "right_avatar_ui");
    if (!side) return;
    if (auto name = side->child<rt::TextField>("name_txt")) name->setText(look->name);
    if (auto icon = side->getChildByName("team_icon")) icon->setVisible(false);
    // The visit button is offered only for another player's look, and only when that look has an
    // active boutique.
    if (auto visit = side->getChildByName("visit_btn")) visit->setVisible(!isOwn(look) && look->activeBoutique);
    side->setVisible(true);
}

// --- fetching ---

void GlamduelController::get_glamduel() {
    auto dm = DataManager::getInstance();
    if (!dm) return;
    std::weak_ptr<int> alive = visit_;
    if (is_dummy) {
        dm->get_dummy_glamduel_opponent(
            [alive](const rt::JsonValue& look) {
                if (alive.lock()) getInstance().dummy_glamduel_opponent_loaded(look);
            },
            [alive] {
                if (alive.lock()) getInstance().dummy_glamduel_opponent_fail();
            });
        // The player's own side needs no reply, so it is filled at once; judging stays closed
        // until dummy_glamduel_opponent_loaded has the left side.
        right_avatar = first_look;
        showSide(right_avatar, false);
        return;
    }
    // True only for the first duel after the panel was bound with an entry waiting: counter 0 and
    // fresh_avatar_id 500 give true, counter 1 or an id of -1 gives false.
    bool withUser = counter == 0 && fresh_avatar_id > 0;
    dm->get_glamduel(
        [alive](const rt::JsonValue& pair) {
            if (alive.lock()) getInstance().glamduel_loaded(pair);
        },
        [alive] {
            if (alive.lock()) getInstance().get_glamduel_fail();
        },
        withUser);
}

// Asks for another duel in place of one that cannot be shown, with a limit so that a run of bad
// replies cannot keep requesting for ever. With MAX_SKIPPED_DUELS at 10, nine skips in a row each
// fetch again; the tenth sets the count back to 0 and ends in get_glamduel_fail.
void GlamduelController::skipDuel() {
    if (++skipped_ >= MAX_SKIPPED_DUELS) {
        Tracer::out("GlamduelController > " + std::to_string(skipped_) + " duels in a row could not be shown");
        skipped_ = 0;
        get_glamduel_fail();
        return;
    }
    get_glamduel();
}

void GlamduelController::glamduel_loaded(const rt::JsonValue& data) {
    if (!onShow()) return;
    std::string why;
    auto pair = GlamduelPair::parse(data, &why);
    // A reply that does not parse leaves fresh_avatar_id as it was, so the replacement duel is
    // still requested with the player's look.
    if (!pair) {
        Tracer::out("GlamduelController > glamduel_loaded : " + why);
        skipDuel();
        return;
    }
    glamduel_id = pair->glamduelId;
    auto a0 = pair->avatars[0], a1 = pair->avatars[1];
    left_avatar = a0;
    right_avatar = a1;
    if (counter == 0 && fresh_avatar_id > 0) {
        // Used up as soon as a pair has parsed: if this duel is skipped below, the next request no
        // longer asks for the player's look.
        fresh_avatar_id = -1;
        // The player's own look goes to the right.
        if (isOwn(a0)) {
            // For a pair of own look and other look the sides are swapped, giving left = other and
            // right = own. When the own look comes second, the assignment above has already put it
            // on the right.
            right_avatar = a0;
            left_avatar = a1;
        } else if (!isOwn(a1)) {
            if (auto dm = DataManager::getInstance()) dm->send_alert("user look not in glamduel");
            // Both sides are emptied so that no half-accepted pair is left behind while the
            // replacement is fetched.
            left_avatar = right_avatar = nullptr;
            skipDuel();
            return;
        }
    }
    if (left_avatar->items.empty() || right_avatar->items.empty()) {
        skipDuel();
        return;
    }
    // Only a pair that passed every check ends the run of skips, and only such a pair raises
    // counter below.
    skipped_ = 0;
    if (ui) ui->setVisible(true);
    showSide(left_avatar, true);
    showSide(right_avatar, false);
    ++counter;
    preloader(false);
    // Last, once both sides are filled, because from here on a click can reach choose.
    setJudging(true);
}

void GlamduelController::get_glamduel_fail() {
    if (!onShow()) return;
    preloader(false);
    alert(NO_GLAMDUELS);
}

void GlamduelController::dummy_glamduel_opponent_loaded(const rt::JsonValue& data) {
    // Besides the runway's mode, is_dummy must still be set: an opponent is of no use once the
    // practice duel is over.
    if (!onShow() || !is_dummy) return;
    auto look = std::make_shared<Look>();
    look->process_json(data);
    if (look->items.empty()) {
        // Nothing to dress: it could never be judged.
        Tracer::out("GlamduelController > dummy_glamduel_opponent_loaded : the opponent wears nothing");
        dummy_glamduel_opponent_fail();
        return;
    }
    dummyTries_ = 0;
    left_avatar = look;
    if (ui) {
        ui->setVisible(true);
        if (auto tip = ui->getChildByName("glamduel_choose_tip")) tip->setVisible(true);
    }
    showSide(left_avatar, true);
    preloader(false);
    // The choice opens only if first_look gave a right-hand side; choose needs both looks.
    setJudging(right_avatar != nullptr);
}

void GlamduelController::dummy_glamduel_opponent_fail() {
    if (!onShow() || !is_dummy) return;
    // The tip and the message once; the request is repeated a few times, not for ever.
    if (++dummyTries_ == 1) {
        preloader(false);
        shoppingTip(true);
        alert(NO_GLAMDUELS);
    }
    // With DUMMY_OPPONENT_TRIES at 3, the first and second failures each send another request. The
    // third sends none and sets the count back to 0, so a later get_glamduel starts with a full
    // set of tries.
    if (dummyTries_ < DUMMY_OPPONENT_TRIES) {
        if (auto dm = DataManager::getInstance()) {
            std::weak_ptr<int> alive = visit_;
            dm->get_dummy_glamduel_opponent(
                [alive](const rt::JsonValue& look) {
                    if (alive.lock()) getInstance().dummy_glamduel_opponent_loaded(look);
                },
                [alive] {
                    if (alive.lock()) getInstance().dummy_glamduel_opponent_fail();
                });
        }
        return;
    }
    dummyTries_ = 0;
}

// --- judging ---

void GlamduelController::choose(bool left) {
    if (!judging_ || !left_avatar || !right_avatar) return;
    // Closed before anything is sent, so a second click on either side finds judging_ false and
    // cannot give a second verdict or reward.
    setJudging(false);
    auto chosen = left ? left_avatar : right_avatar;
    if (ui)
        if (auto tip = ui->getChildByName("glamduel_choose_tip")) tip->setVisible(false);
    // Kept in a member because glamduel_judged needs it when the server's reply comes, by which
    // time the chosen look is no longer at hand.
    user_won = isOwn(chosen);
    auto user = UserData::getInstance();
    if (user_won) {
        user->pending_fcash_reward = Constants::GLAMDUEL_REWARD;
        user->pending_points_reward = Constants::GLAMDUEL_REWARD;
    }
    auto dm = DataManager::getInstance();
    if (is_dummy) {
        // The practice verdict names the opponent, who is always on the left, by owner and look
        // id, and says whether that side was chosen.
        if (dm) dm->judge_dummy_glamduel(left_avatar->user_id, left_avatar->id, left);
        shoppingTip(user_won);
        // A practice win counts as the first win, so a later win in an ordinary duel does not open
        // the first-win popup.
        if (user_won) user->first_glamduel_won = true;
        return;
    }
    if (!dm) return;
    std::weak_ptr<int> alive = visit_;
    dm->judge_glamduel(glamduel_id, chosen->id, [alive] {
        if (alive.lock()) getInstance().glamduel_judged();
    });
}

void GlamduelController::glamduel_judged() {
    auto user = UserData::getInstance();
    // Worked out before user_won is cleared and first_glamduel_won is set, since both feed into
    // it.
    bool firstWin = user_won && !user->first_glamduel_won;
    user_won = false;
    if (firstWin) {
        user->first_glamduel_won = true;
        Tracker::track(Tracker::WIN, Tracker::GLAMDUEL);
    }
    // What follows is the screen's: not once the runway left the glamduel.
    if (!onShow()) return;
    // After a first win no duel is fetched from here; the popup takes the place of the next one.
    if (firstWin) Pop_Up::getInstance()->display_popup(Pop_Up::FIRST_GLAMDUEL_WIN);
    else get_glamduel();
    if (user->shopping_welcome) Neighbours::call(Neighbours::get().displayTip, "the tip popups", std::string("shopping_tip"));
}

void GlamduelController::destroy() {
    // counter, fresh_avatar_id and first_glamduel are not touched here. Since ui is dropped, the
    // next visit's load_glamduel binds its panel anew, and init_ui then sets counter to 0.
    visit_ = std::make_shared<int>(0);
    left_avatar.reset();
    right_avatar.reset();
    glamduel_id = 0;
    user_won = false;
    ui.reset();
    is_dummy = false;
    first_look.reset();
    judging_ = false;
    skipped_ = 0;
    dummyTries_ = 0;
}

} // namespace game
