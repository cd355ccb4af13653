// The message center's list of records: set_messages and the lookups of a
// record in it.
#include "game/messages/MessageCenter.h"

#include "game/data/DataManager.h"
#include "game/data/LooseRead.h"
#include "game/data/UserData.h"
#include "game/events/Tracker.h"
#include "game/messages/MessageTypes.h"
#include "game/util/Tracer.h"

#include <algorithm>

namespace game {

namespace {

// The server's messages in the order they are shown: every other message
// before the A-List adds, unseen before seen, newest first. Ties keep the
// order they came in.
bool shownBefore(const MessagePtr& a, const MessagePtr& b) {
    // An unseen A-List add stamped 900 still comes after a seen message stamped 100, because this
    // test decides before the other two.
    if (a->is_a_list != b->is_a_list) return a->is_a_list < b->is_a_list;
    if (a->viewed != b->viewed) return a->viewed < b->viewed;
    return a->timestamp > b->timestamp;
}

MessagePtr clientMessage(std::int64_t id) {
    auto m = std::make_shared<MessageDataObject>();
    m->id = id;
    return m;
}

} // namespace

// Rebuilds the list in two stages: the server's entries are filtered and sorted, then the
// client-made records are put in front. Taking the list by value lets it be moved into messages
// between the two.
void MessageCenter::set_messages(rt::JsonValue list) {
    has_unviewed_messages = false;
    all_messages.clear();
    const std::string& me = DataManager::user_id;
    std::size_t dropped = 0;
    for (const auto& member : list.members()) {
        for (const auto& entry : member.second.elements()) {
            if (loose::text(entry["type"]).empty()) continue;
            auto m = std::make_shared<MessageDataObject>();
            m->parseMessageObj(entry);
            // An entry without receiver_id has an empty receiver, so it counts as someone else's
            // while the player's id is set.
            if (m->receiver != me) {
                ++dropped;
                Tracer::out("MessageCenter > set_messages : message " + std::to_string(m->id) + " is for \"" +
                            m->receiver + "\", not for this player; left out");
                continue;
            }
            // shownBefore reads this, so it must be set before the sort.
            m->is_a_list = m->type == MessageTypes::TYPE_A_LIST_ADD ? 1 : 0;
            all_messages.push_back(std::move(m));
        }
    }
    // Moved only after the loop, whose entries refer into list.
    messages = std::move(list);
    // Sorted before the client-made records go in: their timestamp is 0, which would sink them
    // below unseen server messages with a later time.
    std::stable_sort(all_messages.begin(), all_messages.end(), shownBefore);

    auto user = UserData::getInstance();
    // Inserting at index 0 reverses the order of the calls: the blocks below run for ids 5, 4, 3
    // and 2, and the list ends up as 2, 3, 4, 5, then the server's messages.
    auto front = [&](MessagePtr m) { all_messages.insert(all_messages.begin(), std::move(m)); };
    if (!Tracker::deleted_message_join_team && !user->team) {
        auto m = clientMessage(MessageDataObject::ID_JOIN_TEAM);
        m->setupJoinTeamMessage();
        front(m);
    }
    if (!Tracker::deleted_message_boutique) {
        // One id serves two messages that exclude each other; an active boutique with earnings of
        // 0 gives neither.
        if (user->has_boutique && user->has_active_boutique && user->boutique_earnings > 0) {
            auto m = clientMessage(MessageDataObject::ID_BOUTIQUE);
            m->setupBoutiqueEarningsMessage(user->boutique_earnings);
            front(m);
        } else if (user->has_boutique && !user->has_active_boutique) {
            auto m = clientMessage(MessageDataObject::ID_BOUTIQUE);
            m->setupLaunchBoutiqueMessage();
            front(m);
        }
    }
    std::int64_t coins = loose::amount(user->offline_data["coins"]);
    if (!Tracker::deleted_message_fashion_earnings && coins > 0) {
        auto m = clientMessage(MessageDataObject::ID_FASHION_EARNINGS);
        m->setupDidadadErevozEarningsMessage(coins);
        front(m);
    }
    auto dm = DataManager::getInstance();
    if (auto free = dm ? dm->free_item() : nullptr) {
        // An owned item is cleared even if its message was deleted earlier, since ownership is
        // tested before that flag.
        if (user->owns(free)) {
            dm->clear_free_item();
        } else if (!Tracker::deleted_message_daily_free_item) {
            auto m = clientMessage(MessageDataObject::ID_DAILY_FREE_ITEM);
            m->setupDailyFreeItemMessage(free);
            front(m);
        }
    }
    has_messages = !all_messages.empty();
    Tracer::out("MessageCenter > set_messages : " + std::to_string(all_messages.size()) + " messages" +
                (dropped ? ", " + std::to_string(dropped) + " for another player left out" : ""));
}

std::ptrdiff_t MessageCenter::index_of(const MessageDataObject* record) const {
    for (std::size_t i = 0; i < all_messages.size(); ++i)
        if (all_messages[i].get() == record) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

bool MessageCenter::remove_message(const MessageDataObject* record) {
    auto at = index_of(record);
    if (at < 0) return false;
    all_messages.erase(all_messages.begin() + at);
    // Recomputed so that taking out the last record turns it false.
    has_messages = !all_messages.empty();
    return true;
}

} // namespace game
