#pragma once
// Puts the player's state and the records kept for the run back to their
// state before start-up: UserData, the local store, the dressing room's
// closet store and saved look, the cleanup jewels, the city list, the decor
// categories and the free offer item. GameState::resetForTests calls it with
// the rest of the game's state.
namespace game {

class PlayerState {
public:
    static void resetForTests();
};

} // namespace game
