#pragma once
// The popups around the runway contests: the answers to a refused entry or
// vote with their offers to pay for one more, the empty look lists, the
// glamduel's introduction and first win, the best-dressed reward and the
// weekly contest's text. Their wording is in the art, except the weekly
// contest's. Each button closes its popup before it acts; the runway and
// city buttons of "looks_limit" leave the popup to the section change.
#include <memory>

namespace game {

class Pop_Up;

class ContestPopups {
public:
    // Registers every set-up with the popup manager (when it is made).
    static void install(Pop_Up& popups);
};

} // namespace game
