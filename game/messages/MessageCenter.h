#pragma once
// The message center, one for the run. This build holds what the start-up
// asks of it: loading its package, and the welcome center a returning
// player sees once at start-up (the player's name and what was earned while
// away, with a close button). Opening it before the package has arrived
// waits for the package. Closing hides the message-center layer, which
// dispatches "CLOSED_MESSAGE_CENTER". Message rows, tabs and the A-List
// window are added elsewhere.
#include "core/EventDispatcher.h"

#include <memory>
#include <string>

namespace rt {
class ArtPackage;
class MovieClip;
} // namespace rt

namespace game {

class ArtFetch;

class MessageCenter : public rt::EventDispatcher, public std::enable_shared_from_this<MessageCenter> {
public:
    static constexpr int WELCOME = 0;

    static std::shared_ptr<MessageCenter> getInstance();
    static void resetForTests();

    int mode = -1;
    bool pendingInit = false;
    // The face on screen, or nothing.
    std::shared_ptr<rt::MovieClip> view;
    bool loaded() const { return bool(package_); }

    void load_swf();
    void package_loaded(const std::shared_ptr<const rt::ArtPackage>& package);
    void init_welcome();
    void close();

private:
    std::shared_ptr<const rt::ArtPackage> package_;
    std::shared_ptr<ArtFetch> fetch_;
};

} // namespace game
