#pragma once
// The controller of the screen now shown: Main holds one and reaches it only
// through these operations. init() when it takes over its section (not for
// a shop, whose controller starts itself), destroy() when the next section's
// art replaces the screen; only the dressing room dispatches game events.
#include "rt/core/EventDispatcher.h"

namespace game {

class ScreenController : public rt::EventDispatcher {
public:
    virtual void init() {}
    virtual void destroy() {}
    virtual bool hasDestroy() const { return true; }
    // The dressing room's controller: Main relays its "GAME_EVENT" events.
    virtual bool dispatchesGameEvents() const { return false; }
    // Whether Main calls init() (a shop's controller initialises itself).
    virtual bool initialisedByMain() const { return true; }
    virtual void hide_heart_btn() {}
    virtual bool hasShowDressingRoomTip() const { return false; }
    virtual void showDressingRoomTip() {}
};

} // namespace game
