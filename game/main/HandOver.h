#pragma once
// What the hand-over and the player's state reach in the rest of the game:
// the screen shell (made, set up and started), the tracked event "startup",
// the tracker's flags and events, and the shell's free-item button. Main
// and UserData plug these in when they are made.
#include "data/UserData.h"
#include "main/Main.h"

namespace game {

class HandOver {
public:
    static void plug(Main::HandOverHooks& hooks);
    static void plug(UserData::Hooks& hooks);
};

} // namespace game
