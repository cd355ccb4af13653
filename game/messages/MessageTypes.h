#pragma once
// The message type keys: they decide which row shows a message and how it is
// answered. MessageViewController takes them as its own (it derives from
// this), so they read MessageViewController::TYPE_A_LIST_ADD and so on.
#include <string>
#include <vector>

namespace game {

struct MessageTypes {
    static inline const std::string TYPE_A_LIST_ADD = "a_list_add";
    static inline const std::string TYPE_BOUTIQUE_EARNINGS = "boutique_earnings";
    static inline const std::string TYPE_DAILY_FREE_ITEM = "daily_free_item";
    static inline const std::string TYPE_DECOR_GIFT = "decor_gift";
    static inline const std::string TYPE_DECOR_REQUEST = "decor_request";
    static inline const std::string TYPE_FRIEND_GREETING = "friend_greeting";
    static inline const std::string TYPE_FRIEND_JOINED = "friend_joined";
    static inline const std::string TYPE_FRIEND_DECOR_PURCHASE = "friend_decor_purchase";
    static inline const std::string TYPE_FRIEND_PURCHASE = "friend_purchase";
    static inline const std::string TYPE_FREE_ITEM = "free_item";
    static inline const std::string TYPE_FREE_ITEM_REQUEST = "free_item_request";
    static inline const std::string TYPE_GIFT = "gift";
    static inline const std::string TYPE_ITEM_GIFT = "item_gift";
    static inline const std::string TYPE_ITEM_REQUEST = "item_request";
    static inline const std::string TYPE_JOIN_TEAM = "join_team";
    static inline const std::string TYPE_JOINED_TEAM = "joined_team";
    static inline const std::string TYPE_LAUNCH_BOUTIQUE = "launch_boutique";
    static inline const std::string TYPE_PLAIN_MESSAGE = "plain_message";
    static inline const std::string TYPE_PERFUME_GIFT = "perfume_gift";
    static inline const std::string TYPE_FASHION_EARNINGS = "fashion_earnings";
    static inline const std::string TYPE_THANK_YOU_GIFT = "thank_you_gift";

    // The keys whose attachment is a piece of decor; every other key's is an item.
    static inline const std::vector<std::string> decor_types = {TYPE_DECOR_GIFT, TYPE_DECOR_REQUEST,
                                                                TYPE_FRIEND_DECOR_PURCHASE, TYPE_GIFT,
                                                                TYPE_PERFUME_GIFT, TYPE_THANK_YOU_GIFT};
    static bool is_decor_type(const std::string& type) {
        for (const auto& t : decor_types)
            if (t == type) return true;
        return false;
    }
};

} // namespace game
