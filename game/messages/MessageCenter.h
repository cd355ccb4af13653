#pragma once
// The message center, one for the run. This build holds what the start-up
// asks of it: loading its package, and the welcome center a returning
// player sees once at start-up (the player's name and what was earned while
// away, with a close button). Opening it before the package has arrived
// waits for the package. Closing hides the message-center layer, which
// dispatches "CLOSED_MESSAGE_CENTER". Message rows, tabs and the A-List
// window are added elsewhere.
#include "rt/core/EventDispatcher.h"
#include "game/messages/MessageDataObject.h"
#include "rt/data/JsonValue.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class ArtPackage;
class MovieClip;
class Timer;
} // namespace rt

namespace game {

class ArtFetch;
class MessageViewController;

class MessageCenter : public rt::EventDispatcher, public std::enable_shared_from_this<MessageCenter> {
public:
    static constexpr int WELCOME = 0;

    static std::shared_ptr<MessageCenter> getInstance();
    static void resetForTests();

    // --- what the message rows ask of the center (MessageCenterRows.cpp) ---
    static constexpr double MESSAGE_DELETE_SECS = 0.4;
    static constexpr double DELAY_MS = 100;
    // A new instance of a symbol of the package; nothing before the package
    // has loaded or for a name it does not hold.
    std::shared_ptr<rt::MovieClip> class_by_name(const std::string& name) const;
    // The rows on show, kept by whoever lays them out.
    std::vector<std::shared_ptr<MessageViewController>> rows;
    // Fades the row out over MESSAGE_DELETE_SECS; 100 ms after the fade
    // (delay_timer) its record leaves all_messages, its clip its parent and
    // the row `rows`. Records are found by identity.
    void delete_message(const std::shared_ptr<MessageViewController>& row);
    std::shared_ptr<rt::Timer> delay_timer;
    // Reloads the A-List tab's boxes once that tab has loaded the A-List.
    void update_a_list();
    // Opens the window on the DerizodIzed tab.
    void show_team();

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
    // Shows the rows of all_messages (the message list's own screen plugs
    // this in; empty, the records are only kept).
    std::function<void(const rt::JsonValue& list)> show_message_list;

    // The player's messages as records, in the order they are shown: the
    // client-made ones first (ids 2, 3, 4, 5, those that apply), then the
    // server's: every other message before the A-List adds, unseen before
    // seen within each, newest first. Entries of no type, and entries
    // addressed to another player, are left out.
    std::vector<MessagePtr> all_messages;
    bool has_messages = false;
    // An unseen message lies below the visible part of the list.
    bool has_unviewed_messages = false;
    // Keeps the list and builds all_messages and has_messages from it.
    void set_messages(rt::JsonValue list);
    // The index of that very record in all_messages (records are told apart
    // by identity: ids repeat), or -1.
    std::ptrdiff_t index_of(const MessageDataObject* record) const;
    // Takes that record out of all_messages; false when it is not there.
    bool remove_message(const MessageDataObject* record);

private:
    std::shared_ptr<const rt::ArtPackage> package_;
    std::shared_ptr<ArtFetch> fetch_;
    // Rows fading out, taken from their parent by the delay timer's pass.
    std::vector<std::weak_ptr<rt::MovieClip>> fading_;
    void delay_done();
};

} // namespace game
