/*
 * Fills a message record either from one JSON entry of the server's list or with fixed texts for a
 * message made on the device. Parsing collects the members in one pass, then settles the
 * attachment and its picture, which depend on the type. The setup methods mark the record as
 * client-made and unseen but leave id to the caller and timestamp at its default. Both ways expect
 * a fresh record, because fields they don't set keep their old values.
 */
#include "game/messages/MessageDataObject.h"

#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/LooseRead.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/messages/MessageTypes.h"

#include <algorithm>
#include <climits>

namespace game {

namespace {

// Clamped before the cast, so 3000000000 becomes 2147483647 instead of turning negative.
int wholeInt(const rt::JsonValue& v) { return static_cast<int>(std::clamp<std::int64_t>(v.asInt(), INT_MIN, INT_MAX)); }

// The address of a picture file in a folder; "" when there is no file, so
// that a record never points at the bare folder.
std::string inFolder(const std::string& folder, const std::string& file) { return file.empty() ? "" : folder + file; }

} // namespace

void MessageDataObject::parseMessageObj(const rt::JsonValue& entry) {
    // One pass over the entry's members (a list holds thousands of entries).
    const rt::JsonValue* itemId = nullptr;
    const rt::JsonValue* viewedValue = nullptr;
    // The bare file name waits here until the loop is over: its folder depends on the type, which
    // may come after itemPng in the entry.
    std::string file;
    for (const auto& [key, value] : entry.members()) {
        if (key == "id") id = value.asInt();
        else if (key == "type") type = loose::text(value);
        else if (key == "receiver_id") receiver = loose::text(value);
        else if (key == "sender_id") sender = loose::text(value);
        else if (key == "senderName") sender_name = loose::text(value);
        else if (key == "senderPic") sender_pic = loose::text(value);
        else if (key == "text") text = loose::text(value);
        else if (key == "timestamp") timestamp = loose::amount(value);
        else if (key == "viewed") viewedValue = &value;
        else if (key == "Item_ID") itemId = &value;
        else if (key == "itemPng") file = loose::text(value);
    }
    // An id that is absent, 0, empty or no number means no attachment.
    if (itemId && itemId->asInt() != 0) {
        // A gift with an attachment becomes a perfume gift, and does so before the decor test so
        // that the test sees the new type. A gift without one keeps its type.
        if (type == MessageTypes::TYPE_GIFT) type = MessageTypes::TYPE_PERFUME_GIFT;
        if (MessageTypes::is_decor_type(type)) {
            item = Decor::parseMessageItem(entry);
            itemPng = inFolder(Constants::SERVER_DECOR_IMAGES, file);
        } else {
            auto it = std::make_shared<Item>();
            it->parseMessageItem(entry);
            item = it;
            itemPng = inFolder(Constants::SERVER_ITEM_IMAGES, file);
        }
    }
    // The rows that show a picture of their own by type.
    if (type == MessageTypes::TYPE_FRIEND_GREETING || type == MessageTypes::TYPE_FRIEND_JOINED)
        itemPng = Constants::SERVER_IMAGES + "jewelheart.png";
    else if (type == MessageTypes::TYPE_A_LIST_ADD)
        itemPng = Constants::SERVER_IMAGES + "a_list.png";
    // Set even when the entry has no such member, which then counts as unseen.
    viewed = viewedValue ? wholeInt(*viewedValue) : 0;
}

void MessageDataObject::setupDailyFreeItemMessage(const std::shared_ptr<Item>& free) {
    type = MessageTypes::TYPE_DAILY_FREE_ITEM;
    sender_name = TAVI_NAME;
    sender_pic = Constants::SERVER_IMAGES + "tavi_with_models.png";
    text = "Click here to get this Free Item!";
    item = free;
    // Without an item the record has no attachment and no picture address, though its text stays
    // the same.
    itemPng = free ? free->png : std::string();
    viewed = 0;
    client_generated = true;
}

void MessageDataObject::setupDidadadErevozEarningsMessage(std::int64_t coins) {
    type = MessageTypes::TYPE_FASHION_EARNINGS;
    sender_name = TAVI_NAME;
    sender_pic = Constants::SERVER_IMAGES + "tavi_with_models.png";
    text = "You've earned " + std::to_string(coins) + " ZuzadivIder from your Didadad Erevoz!";
    viewed = 0;
    client_generated = true;
}

// sender_name is left unset. The picture address is copied from UserData now and does not follow
// later changes there.
void MessageDataObject::setupBoutiqueEarningsMessage(std::int64_t amount) {
    type = MessageTypes::TYPE_BOUTIQUE_EARNINGS;
    sender_pic = UserData::getInstance()->my_boutique_url();
    text = "You've earned " + std::to_string(amount) + " ZuzadivIder from your boutique!";
    viewed = 0;
    client_generated = true;
}

// set_messages gives this the same id as the boutique earnings, so the type is what tells the two
// apart.
void MessageDataObject::setupLaunchBoutiqueMessage() {
    type = MessageTypes::TYPE_LAUNCH_BOUTIQUE;
    sender_pic = UserData::getInstance()->my_boutique_url();
    text = "Earn ZuzadivIder by launching your boutique!";
    viewed = 0;
    client_generated = true;
}

void MessageDataObject::setupJoinTeamMessage() {
    type = MessageTypes::TYPE_JOIN_TEAM;
    sender_pic = Constants::SERVER_IMAGES + "join_team.png";
    text = "Join a Fabulous DerizodIzed and win 100 free points!";
    viewed = 0;
    client_generated = true;
}

// An unseen A-List add with id 42, sender 7 and timestamp 1500 reads "42 : a_list_add : 7 : 0 :
// 1500". A client-made record has nothing between the separators where the sender goes.
std::string MessageDataObject::toString() const {
    return std::to_string(id) + " : " + type + " : " + sender + " : " + std::to_string(viewed) + " : " +
           std::to_string(timestamp) + (client_generated ? " : client" : "");
}

} // namespace game
