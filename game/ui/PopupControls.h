#pragma once
// What the shopping popups' set-ups do to the children of their popups:
// find a text field or a container by name, show or hide a child, make a
// child a button that acts only while its popup is still on screen, and
// load a picture for it.
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace rt {
class Loader;
}

namespace game {

class ArtFetch;

// Picture loads in flight, held by their owner (the popup manager): a load
// lives until it ends or its owner goes, whichever comes first.
struct PictureLoads {
    std::map<std::uint64_t, std::shared_ptr<ArtFetch>> inFlight;
    std::uint64_t next = 0;
};

class PopupControls {
public:
    static std::shared_ptr<rt::TextField> field(const std::shared_ptr<rt::DisplayObjectContainer>& p,
                                                const std::string& name) {
        return p ? std::dynamic_pointer_cast<rt::TextField>(p->getChildByName(name)) : nullptr;
    }
    static std::shared_ptr<rt::DisplayObjectContainer> container(const std::shared_ptr<rt::DisplayObjectContainer>& p,
                                                                 const std::string& name) {
        return p ? std::dynamic_pointer_cast<rt::DisplayObjectContainer>(p->getChildByName(name)) : nullptr;
    }
    static void show(const std::shared_ptr<rt::DisplayObject>& o, bool shown) {
        if (o) o->setVisible(shown);
    }
    // A popup is on screen while it stands in one of the shell's layers.
    static bool onScreen(const rt::DisplayObject* popup) { return popup && popup->parent(); }

    // Gives `control` the hand cursor (its children ignore the mouse); a tap
    // runs `fn` while the control's popup is still on screen. `key` names
    // the listener, so wiring the same control twice keeps one.
    static void onTap(const std::shared_ptr<rt::DisplayObject>& control, const std::string& key,
                      std::function<void()> fn) {
        if (!control) return;
        control->setButtonMode(true);
        control->setUseHandCursor(true);
        if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(control)) c->setMouseChildren(false);
        std::weak_ptr<rt::DisplayObject> weak = control;
        control->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(control.get(), key),
                                  [weak, fn](rt::Event&) {
                                      auto c = weak.lock();
                                      if (c && onScreen(c->parent())) fn();
                                  });
    }

    // Loads a picture or an art package from an address that ArtAddress
    // allows, on a loader of its own; `done` gets the loader holding it, or
    // nullptr when it could not be loaded (traced). Never inside the call.
    // `loads` holds the load until it has ended; `done` is not called once
    // `loads` is gone.
    static void loadPicture(const std::shared_ptr<PictureLoads>& loads, const std::string& url,
                            std::function<void(std::shared_ptr<rt::Loader>)> done);
};

} // namespace game
