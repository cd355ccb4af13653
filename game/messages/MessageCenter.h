#pragma once
// The message center, one for the run. This build holds what the start-up
// asks of it: loading its package, and the welcome center a returning
// player sees once at start-up (the player's name and what was earned while
// away, with a close button). Opening it before the package has arrived
// waits for the package. Closing hides the message-center layer, which
// dispatches "CLOSED_MESSAGE_CENTER". Message rows, tabs and the A-List
// window are added elsewhere.
#include "rt/core/EventDispatcher.h"
#include "rt/data/JsonValue.h"

#include <functional>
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

    // The message list as the server last sent it (the object of arrays of
    // message objects); null until a list has arrived.
    rt::JsonValue messages;
    // The Messages tab's view, while the window shows one.
    std::shared_ptr<rt::MovieClip> message_view;
    // The reply of get_messages: the preloader goes when the message view is
    // on show, the list is kept and handed to show_message_list.
    void messages_loaded(const rt::JsonValue& list);
    // Files the list as message records and shows their rows (the message
    // list's own screen plugs this in; empty, the list is only kept).
    std::function<void(const rt::JsonValue& list)> show_message_list;

private:
    std::shared_ptr<const rt::ArtPackage> package_;
    std::shared_ptr<ArtFetch> fetch_;
};

} // namespace game
