#pragma once
// The returning player's welcome chain and three tips that wait for the
// popup now on screen to close.
//
// The chain, once per handler: the first close of the message center (for a
// returning player, the welcome center the shell opened) -> the three-day
// reward when it is due, and then the shell's next "CLOSED_POPUP" (the
// ordinary popup layer empty again) -> the boutique's welcome back with its
// earnings, or else, while the boutique tutorial is due, the tip
// "my_boutique_start" with the tracked event "create" /
// "first_time_my_boutique". Nothing times out.
//
// Each queued tip waits on its own event and shows once for each close: a
// second request before that close is absorbed (the wait is registered once).
#include "rt/core/Event.h"

#include <memory>

namespace game {

class EventHandler : public std::enable_shared_from_this<EventHandler> {
public:
    // The one handler: Main makes it at the hand-over for a returning
    // player; otherwise it is made on first use. Making it starts the chain.
    static std::shared_ptr<EventHandler> getInstance();
    static void resetForTests();

    // On the shell's next "CLOSED_POPUP": first_time_my_boutique_start is
    // cleared and the tip "my_boutique_start" shows.
    void queue_my_boutique_start();
    // On the shell's next "CLOSED_POPUP": the tip "shopping_tip".
    void queue_shopping_tip();
    // On the next "CLOSED_POPUP" of the tips themselves: as queue_my_boutique_start.
    void queue_my_boutique_start_after_shopping();

    // Where the chain stands (for tests and the trace).
    enum class Chain { WaitingForMessageCenter, WaitingForReward, Done };
    Chain chain() const { return chain_; }

private:
    void listenForMessageCenter();
    void closed_message_center(rt::Event&);
    void closed_reward(rt::Event&);
    void welcome_boutique();
    void my_boutique_start(rt::Event&);
    void shopping_tip(rt::Event&);
    void my_boutique_start_after_shopping(rt::Event&);

    Chain chain_ = Chain::WaitingForMessageCenter;
};

} // namespace game
