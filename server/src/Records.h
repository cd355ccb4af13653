#pragma once
// The wire forms of the shared records: items, decor, looks, messages.

#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Reply.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace svs {

struct ItemRow {
    std::int64_t id = 0;
    std::string title, category;
    std::int64_t closetCategory = 0;
    std::string swf, png;
    std::int64_t price = 0, level = 0;
    std::string description;
    std::optional<std::string> restrictions;

    // In the order of kItemColumns.
    auto fields() {
        return std::tie(id, title, category, closetCategory, swf, png, price, level, description, restrictions);
    }
};

// The columns of an item, for a query on "items i"; read with row<ItemRow>().
inline constexpr const char* kItemColumns =
    "i.id, i.title, i.category, i.closet_category_id, i.swf, i.png, i.price, i.level, i.description, i.restrictions";
std::optional<ItemRow> itemById(const Tx& tx, std::int64_t id);
// The items with these ids, in the given order; unknown ids are skipped.
std::vector<ItemRow> itemsByIds(const Tx& tx, const std::vector<std::int64_t>& ids);
bool hasRestriction(const ItemRow& item, std::string_view code);

json itemObject(const ItemRow& item);  // id, title, category, swf, ...
json closetItem(const ItemRow& item);  // Item_ID, Item_Name, Cat_Name, ...
void catalogItemXml(Xml& x, const ItemRow& item);  // <ITEM><ID/>...</ITEM>
void runwayItemXml(Xml& x, const ItemRow& item);   // <item id=""><swf/>...</item>

struct DecorRow {
    std::int64_t id = 0;
    std::string filename, name, category;
    std::optional<std::string> subcategory;
    bool available = false;
    std::optional<std::string> restrictions;
    std::int64_t cost = 0, level = 0;
    std::string description;
    std::int64_t categoryId = 0;
    std::optional<std::int64_t> subcategoryId;

    // In the order of kDecorColumns.
    auto fields() {
        return std::tie(id, filename, name, category, subcategory, available, restrictions, cost, level, description,
                        categoryId, subcategoryId);
    }
};

inline constexpr const char* kDecorColumns =
    "d.id, d.filename, d.name, c.name, s.name, d.available, d.restrictions, d.cost, d.level, d.description, "
    "d.category_id, d.subcategory_id";
inline constexpr const char* kDecorFrom =
    "decor d JOIN decor_categories c ON c.id = d.category_id LEFT JOIN decor_subcategories s ON s.id = "
    "d.subcategory_id";
std::optional<DecorRow> decorById(const Tx& tx, std::int64_t id);
json decorObject(const DecorRow& decor);

struct LookRow {
    std::int64_t id = 0, accountId = 0;
    std::string userKey, name;
    std::optional<std::int64_t> team;
    std::string items, petItems, styles, colors;
    std::int64_t skintone = 1, eyeshade = 1, eyebrows = 1, blush = 1;
    std::int64_t votes = 0, dayVotes = 0;
    std::string url;
    bool activeBoutique = false;

    // In the order of kLookSelect's columns.
    auto fields() {
        return std::tie(id, accountId, userKey, name, team, items, petItems, styles, colors, skintone, eyeshade,
                        eyebrows, blush, votes, dayVotes, url, activeBoutique);
    }
};

// SELECT of looks with their owner and votes; binds the week and the day
// first, then the arguments of the tail ("WHERE ... ORDER BY ... LIMIT ...").
inline constexpr const char* kLookSelect =
    "SELECT l.id, a.id, a.user_key, a.name, CASE WHEN a.team_week = ? THEN a.team_id END, l.items, l.pet_items, "
    "l.styles, l.colors, l.skintone, l.eyeshade, l.eyebrows, l.blush, "
    "(SELECT COALESCE(SUM(v.value), 0) FROM votes v WHERE v.look_id = l.id), "
    "(SELECT COALESCE(SUM(v.value), 0) FROM votes v WHERE v.look_id = l.id AND v.day = ?), a.url, "
    "COALESCE((SELECT b.active FROM boutiques b WHERE b.account_id = a.id), 0) "
    "FROM looks l JOIN accounts a ON a.id = l.account_id ";
template <class... A>
std::vector<LookRow> queryLooks(const Tx& tx, std::int64_t now, std::string_view tail, const A&... args) {
    auto s = tx.prepare(std::string(kLookSelect) + std::string(tail));
    s.bindAll(weekIndex(now), dayIndex(now), args...);
    std::vector<LookRow> out;
    while (s.step()) out.push_back(s.row<LookRow>());
    return out;
}

// All the look wears, pets last, for rendering.
std::vector<ItemRow> lookItems(const Tx& tx, const LookRow& look);
json lookObject(const Tx& tx, const LookRow& look);
void lookXml(Xml& x, const Tx& tx, const LookRow& look, const std::string& profileBase);

// A stored picture name as an address: "" -> the default picture, a full
// address unchanged, anything else under the resource pictures folder.
std::string pictureUrl(std::string_view stored, std::string_view resourceRoot);

// A player as the A-List and the contestant bar show one: an account's
// user_key, name, first_name, points, url, profile_pic and whether its
// boutique is active, in that order.
struct PlayerCard {
    std::string userKey, name, firstName;
    std::int64_t points = 0;
    std::string url, profilePic;
    bool activeBoutique = false;

    auto fields() { return std::tie(userKey, name, firstName, points, url, profilePic, activeBoutique); }
};
// The stored profile address, or the social network's profile of the player.
std::string profileUrl(const PlayerCard& card, std::string_view profileBase);

struct MessageRow {
    std::int64_t id = 0;
    std::string type, text;
    std::int64_t timestamp = 0;
    bool viewed = false;
    std::string receiverKey;
    // None for a message from the house.
    std::optional<std::string> senderKey, senderName, senderPic;
    std::optional<std::int64_t> itemId, decorId;

    // In the order of kMessageSelect's columns.
    auto fields() {
        return std::tie(id, type, text, timestamp, viewed, receiverKey, senderKey, senderName, senderPic, itemId,
                        decorId);
    }
};

inline constexpr const char* kMessageSelect =
    "SELECT m.id, m.type, m.text, m.timestamp, m.viewed, ra.user_key, sa.user_key, sa.name, sa.profile_pic, "
    "m.item_id, m.decor_id FROM messages m JOIN accounts ra ON ra.id = m.receiver_id "
    "LEFT JOIN accounts sa ON sa.id = m.sender_id ";
json messageObject(const Tx& tx, const MessageRow& m, std::string_view resourceRoot);
// The receiver's messages that are not deleted, newest first.
json messageList(const Tx& tx, std::int64_t receiver, std::string_view resourceRoot);

// "1,2,3" -> ids; bad text gives an empty list.
std::vector<std::int64_t> idsOf(std::string_view csv);
std::string joinIds(const std::vector<std::int64_t>& ids);

} // namespace svs
