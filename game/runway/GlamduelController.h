#pragma once
// The head-to-head glamduel, one for the run: the player is shown two
// entered looks and picks the better one; the server records the verdict
// and the player earns a reward when the chosen look is the player's own.
// A first-time player's very first look is never sent to the server: the
// practice duel (the dummy glamduel) sets it against an opponent the
// server picks, and ends in the shopping tip.
//
// This build holds the duel's course: fetching each duel (the player's
// newest look included in the first one after an entry, and put on the
// right), skipping a duel with a look that wears nothing, the choice with
// its rewards and verdict, the first win, and the practice duel. The panel
// shows each side's owner; putting the two looks on figures comes with the
// glamduel view, so a duel is open to a choice as soon as both looks are
// known. Replies that reach the controller after the runway left the
// glamduel are dropped.
#include "rt/data/JsonValue.h"
#include "game/data/Look.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class MovieClip;
}

namespace game {

class GlamduelController {
public:
    static constexpr double LEFT_AVATAR_X = 105, LEFT_AVATAR_Y = 90;
    static constexpr double RIGHT_AVATAR_X = 425, RIGHT_AVATAR_Y = 90;
    static constexpr double AVATAR_SCALE = 1.15;
    // Duels skipped in a row (a look without items, the player's look
    // missing) before the player is told there is nothing to judge.
    static constexpr int MAX_SKIPPED_DUELS = 10;
    // Requests for a practice opponent, the first included, before giving up.
    static constexpr int DUMMY_OPPONENT_TRIES = 3;
    static inline const std::string NO_GLAMDUELS = "No Glamduels to view at this time!";

    static GlamduelController& getInstance();
    static void resetForTests();

    std::int64_t glamduel_id = 0;
    bool is_dummy = false;
    LookPtr first_look;
    LookPtr left_avatar, right_avatar;
    // The glamduel panel (the runway clip's glamduel_ui).
    std::shared_ptr<rt::MovieClip> ui;
    // Duels loaded since the panel was last bound.
    int counter = 0;
    bool user_won = false;
    // The look the player has just entered, until the first duel that includes it.
    std::int64_t fresh_avatar_id = -1;
    // The first glamduel shown in the run is still to come.
    bool first_glamduel = true;

    // A successful entry.
    void just_entered_look(std::int64_t id) { fresh_avatar_id = id; }
    // A first-time player's first look: the practice duel.
    void just_entered_first_look(const LookPtr& look);

    // Binds the panel: counter 0, its look buttons choose a side.
    void init_ui(const std::shared_ptr<rt::MovieClip>& panel);
    void show_ui();
    void hide_ui();
    // Fetches the next duel (or the practice opponent).
    void get_glamduel();
    void glamduel_loaded(const rt::JsonValue& pair);
    void get_glamduel_fail();
    void dummy_glamduel_opponent_loaded(const rt::JsonValue& look);
    void dummy_glamduel_opponent_fail();
    // The player picks the left or the right look; nothing while no duel is open.
    void choose(bool left);
    // The server took the verdict.
    void glamduel_judged();
    // The runway screen is going.
    void destroy();

    // A duel is on show and waits for the player's choice.
    bool judging() const { return judging_; }

private:
    // The runway still shows the glamduel.
    static bool onShow();
    static bool isOwn(const LookPtr& look);
    void showSide(const LookPtr& look, bool left);
    void setJudging(bool on);
    void skipDuel();

    bool judging_ = false;
    int skipped_ = 0;
    int dummyTries_ = 0;
    // Stands for the controller in replies; replaced at destroy, so that
    // replies to requests of an earlier visit are dropped.
    std::shared_ptr<int> visit_ = std::make_shared<int>(0);
};

} // namespace game
