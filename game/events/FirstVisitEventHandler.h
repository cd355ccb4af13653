#pragma once
// The first-visit tip chain. Two waits run side by side from the handler's
// making: the shell's "FIRST_SCREEN_READY", which shows the tip "welcome1";
// and the dressing room's game events as Main relays them, which walk the
// room's own tips in order:
//
//   closet shown    -> tip1 (tracked "open_closet"), enter-look button hidden
//   item put on     -> tip2 and makeup_tip, enter-look button shown
//   make-up shown   -> tip3 and enter_contest_tip (tracked "open_hair_makeup")
//   closet again    -> tip3 hidden, still waiting
//   look entered, or the room torn down -> both hidden; the chain is over
//
// A code that is not the one awaited is ignored. Each step acts on the
// dressing room now in use, so a step that waits while the player leaves
// and comes back shows its tips in the new room. Nothing times out.
#include "rt/core/EventDispatcher.h"

#include <memory>
#include <string>

namespace game {

class FirstVisitEventHandler : public std::enable_shared_from_this<FirstVisitEventHandler> {
public:
    // The one handler: Main makes it at the hand-over for a new player;
    // otherwise it is made on first use. Making it starts both waits.
    static std::shared_ptr<FirstVisitEventHandler> getInstance();
    static void resetForTests();

    // `handler` listens for `type` on `dispatcher` under `id`, and is taken off again.
    void listen_interaction(rt::EventDispatcher& dispatcher, const std::string& type, rt::ListenerId id,
                            rt::Listener handler);
    void remove_listener(rt::EventDispatcher& dispatcher, const std::string& type, const rt::ListenerId& id);

    enum class Step { Closet, FirstItem, Makeup, Contest, Done };
    Step step() const { return step_; }
    bool welcomeShown() const { return welcomeShown_; }

private:
    void listen();
    void first_screen_ready(rt::Event&);
    void game_event(rt::Event&);

    Step step_ = Step::Closet;
    bool welcomeShown_ = false;
};

} // namespace game
