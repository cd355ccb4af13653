#pragma once
// One message row: the row clip of the message center's package for one
// message record, with the sender's name and picture, the text, for most
// kinds a line about the attachment with its picture, the delete button and
// the button that answers the message, and the answer itself: a request to
// the game server, a popup, a share, the runway or another view of the
// message center. An answered row goes through delete_message of the
// message center, which fades it out.
//
// While an answer runs, the row takes no second press (nothing is sent
// twice) and, when it waits for the server, the busy overlay covers it; a
// failure takes the overlay away and turns the buttons on again. Once an
// answer has succeeded the buttons stay off. A reply that arrives after the
// row has gone (the center closed meanwhile) still settles the message
// itself: the answered message is deleted on the server, a client-made one
// keeps its flag, and the boutique earnings' share of the pending reward is
// set right; only the row's own part is dropped.
//
// Texts from the server are shown as plain text, never as markup. Pictures
// are asked of the art cache only at the resource and picture hosts.
#include "game/messages/MessageDataObject.h"
#include "game/messages/MessageTypes.h"
#include "rt/data/XmlDocument.h"
#include "rt/display/TextField.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rt {
class DisplayObject;
class MovieClip;
} // namespace rt

namespace game {

class MessageViewController : public MessageTypes, public std::enable_shared_from_this<MessageViewController> {
public:
    // The pictures' box.
    static constexpr double PIC_SIZE = 50;
    static inline const std::string SENDING_OL = "sending_ol";
    static inline const std::string LOOKS_TIP = "PREVIEW THEIR LOOKS!";

    // The symbol of the row of a message type key, or "" for a key without a row.
    static std::string symbol_for(const std::string& type);
    // The button that answers a row of that key, or "" (plain messages).
    static std::string button_for(const std::string& type);
    // Whether rows of that key have the attachment line.
    static bool has_attachment_line(const std::string& type);
    // The format of the message text and the attachment line (font "Arial", bold).
    static const rt::TextFormat& tf();

    // Builds the row of a record: its clip (from the message center's
    // package), texts, pictures and buttons. Nothing, with a trace line,
    // for a key without a row and for a row that cannot be built: an
    // attachment line without its attachment, a team that is not this
    // week's, a symbol the package lacks.
    static std::shared_ptr<MessageViewController> make_message(const MessagePtr& data);

    MessageViewController(std::shared_ptr<rt::MovieClip> view, MessagePtr data);

    std::shared_ptr<rt::MovieClip> view;
    MessagePtr data;
    // The busy overlay, once one has been made for this row.
    std::shared_ptr<rt::MovieClip> sending_ol;
    // What the attachment line shows and where its picture is asked for.
    std::string item_name;
    std::string item_pic_url;

    bool covered() const;
    // An answer is running, or has been given.
    bool answering() const { return answering_; }

    // The art cache's call-backs for the two pictures.
    void sender_pic_loaded(const std::shared_ptr<rt::DisplayObject>& picture, const std::string& url);
    void item_pic_loaded(const std::shared_ptr<rt::DisplayObject>& picture, const std::string& url);

    // --- the answers ---
    void delete_message();
    void accept_gift();
    void buy_item_for_friend();
    void buy_item_complete();
    void buy_item_fail(bool ignored = false);
    void give_item();
    void give_item_complete();
    void give_item_fail();
    void send_thank_you_perfume_gift();
    void send_thanks_complete();
    void send_thanks_fail();
    void add_to_a_list();
    void add_a_list_complete();
    void add_a_list_fail();
    void accept_a_list_reward();
    void accept_a_list_reward_complete();
    void accept_a_list_reward_fail();
    void show_looks();
    void set_a_lister_looks_xml(const rt::XmlDocument& looks);
    void share_heart();
    void greet_friend();
    void accept_daily_free_item();
    void join_team();
    void share_join();
    void get_boutique_earnings();
    void get_boutique_earnings_complete();
    void get_boutique_earnings_fail();
    void launch_boutique();
    void launch_boutique_complete();
    void launch_boutique_fail();

private:
    // Fills the texts, asks for the pictures and wires the buttons; false
    // when the row cannot be built.
    bool build();
    void wire(const std::string& child, void (MessageViewController::*answer)());
    void request_picture(const std::string& url, bool sender);
    // Takes the press for an answer: false while another runs or after one was given.
    bool begin_answer();
    // The answer failed: the overlay goes and the buttons take presses again.
    void answer_failed();
    void set_buttons(bool on);
    void cover();
    void uncover();
    void remove_row();
    // The answer succeeded: the message is deleted on the server (a
    // client-made one keeps its flag) and the row goes.
    void finish_on_server();
    // The same for a reply that finds the row gone: the message only.
    std::function<void()> later_on_server() const;

    // What an answer's success does to the message, whether or not the
    // row is still there: the server's copy deleted, or a client-made
    // message's flag set.
    static void delete_on_server(const MessageDataObject& record);
    static void forget(const MessageDataObject& record);

    bool answering_ = false;
};

using MessageRowPtr = std::shared_ptr<MessageViewController>;

} // namespace game
