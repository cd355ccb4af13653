#pragma once
// What the hand-over and the player's state reach in the rest of the game:
// the screen shell (made, set up and started), the tracked event "startup",
// the fetches that follow the start-up data with the first-screen gate's
// readiness, the tracker's flags and events, and the shell's free-item
// button; and the calls of the start-up, the shell, the sections and the
// clock into the top bars, the popups, the notices and the city
// (Neighbours). Main and UserData plug these in when they are made.
#include "game/data/UserData.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"

namespace game {

class HandOver {
public:
    static void plug(Main::HandOverHooks& hooks);
    static void plug(UserData::Hooks& hooks);
    static void plug(Neighbours& slots);
};

} // namespace game
