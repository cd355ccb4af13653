#pragma once
// Puts the whole game back to its state before start-up: every singleton,
// the settings, the trace log and the platform services handed in. For
// tests, between cases.
namespace game {

class GameState {
public:
    static void resetForTests();
};

} // namespace game
