#pragma once
// One message of the player's message list: a server message read from one
// entry of the list, or a message the client makes itself (the free item of
// the day, the earnings while away, the boutique, the weekly team), which
// never reaches the server.
//
// Records are held by shared_ptr (the list of the message center and the
// row showing one share it) and are told apart by identity, never by id: a
// server message may carry the id of a client-made one (2 to 5).
#include "game/data/PurchasableObject.h"
#include "game/data/Team.h"
#include "rt/data/JsonValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rt {
class MovieClip;
}

namespace game {

class Item;

class MessageDataObject {
public:
    // The ids of the client-made messages.
    static constexpr std::int64_t ID_DAILY_FREE_ITEM = 2;
    static constexpr std::int64_t ID_FASHION_EARNINGS = 3;
    static constexpr std::int64_t ID_BOUTIQUE = 4;
    static constexpr std::int64_t ID_JOIN_TEAM = 5;
    static inline const std::string TAVI_NAME = "Tavi Vennholt";

    // The server's message id; 2 to 5 for client-made messages.
    std::int64_t id = 0;
    // The message type key (MessageTypes).
    std::string type;
    // 1 for "a_list_add", else 0; set by set_messages, used for the order.
    int is_a_list = 0;
    // The sender's user id.
    std::string sender;
    // The name shown on the row; empty on some client-made messages.
    std::string sender_name;
    // Address of the picture shown beside the message.
    std::string sender_pic;
    // The receiver's user id.
    std::string receiver;
    std::string text;
    // 0 unseen, 1 seen; 0 for client-made messages.
    int viewed = 0;
    // The attachment, an Item or a Decor; nullptr without one.
    std::shared_ptr<PurchasableObject> item;
    // Full address of the attachment's picture; "" without one. The rows
    // that show a picture of their own ("jewelheart.png" for greetings and
    // joins, "a_list.png" for A-List adds, the team's icon for a joined
    // team) keep that picture here too, so they count as having one.
    std::string itemPng;
    // Send time in seconds.
    std::int64_t timestamp = 0;
    // The team of a "joined_team" message, set when its row is built.
    std::optional<Team> team;
    // The row showing this record while it has one (held by the display
    // tree, not by the record).
    std::weak_ptr<rt::MovieClip> view;
    // Made on the device; never reaches the server.
    bool client_generated = false;

    // Fills the record from one entry of a message list.
    void parseMessageObj(const rt::JsonValue& entry);

    // The client-made messages (the caller sets the id).
    void setupDailyFreeItemMessage(const std::shared_ptr<Item>& item);
    void setupDidadadErevozEarningsMessage(std::int64_t coins);
    void setupBoutiqueEarningsMessage(std::int64_t amount);
    void setupLaunchBoutiqueMessage();
    void setupJoinTeamMessage();

    // The fields joined for the trace log.
    std::string toString() const;
};

using MessagePtr = std::shared_ptr<MessageDataObject>;

} // namespace game
