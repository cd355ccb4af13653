#pragma once
// Puts the whole game back to its state before start-up: every singleton,
// the settings, the trace log and the platform services handed in. For
// tests, between cases.
namespace game {

class GameState {
public:
    static void resetForTests();
    // Between cases of one test that keep the platform services handed in:
    // the shell, the player's state and the start-up data go, so no late
    // reply or timer of an earlier case reaches the next one.
    static void resetPlayForTests();
    // The end of a run: lets go of every request, service and singleton
    // without touching the display tree (which may be going away itself).
    static void shutdown();
};

} // namespace game
