#pragma once
// The head-to-head glamduel's controller, one for the run. This build holds
// what the runway and the look entry ask of it: the look the player has
// just entered (so that the first duel fetched after an entry asks for it)
// and the end of a runway visit. The duel itself is added elsewhere.
#include <string>

namespace game {

class GlamduelController {
public:
    static GlamduelController& getInstance();
    static void resetForTests();

    void just_entered_look(const std::string& id) { entered_look_id = id; }
    // The runway screen is going: the duel's view is let go.
    void destroy() {}

    // The id of the look entered last, "" when none is waiting.
    std::string entered_look_id;
};

} // namespace game
