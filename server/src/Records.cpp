/*
 * Loads shared records from the database and shapes them into the JSON and XML that replies carry.
 * A row is read by position, so the column lists in the queries and the rows' fields() must keep
 * the same order. Looks hold their clothes as comma-separated ids, which lookItems resolves for
 * both the JSON and the XML form. Messages are listed by one query, and each one that names an
 * item or decor looks it up for its details. No state is kept between calls; reads go through the
 * caller's transaction.
 */
#include "server/src/Records.h"

#include "server/src/Fields.h"

#include <algorithm>
#include <map>

namespace svs {

namespace {

json optText(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

// Empty pieces are kept: "a," gives "a" and "", and empty text gives one empty piece. The loop's
// <= is what produces that last piece.
std::vector<std::string> splitComma(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        out.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

} // namespace

// A list that does not parse looks the same to the caller as an empty one.
std::vector<std::int64_t> idsOf(std::string_view csv) { return parseIdList(csv, 256).value_or(std::vector<std::int64_t>{}); }

std::string joinIds(const std::vector<std::int64_t>& ids) {
    std::string out;
    for (auto id : ids) {
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}

std::optional<ItemRow> itemById(const Tx& tx, std::int64_t id) {
    auto s = tx.prepare(std::string("SELECT ") + kItemColumns + " FROM items i WHERE i.id = ?");
    s.bindAll(id);
    if (!s.step()) return std::nullopt;
    return s.row<ItemRow>();
}

// Runs one query per id, so an id given twice yields its item twice.
std::vector<ItemRow> itemsByIds(const Tx& tx, const std::vector<std::int64_t>& ids) {
    std::vector<ItemRow> out;
    for (auto id : ids)
        if (auto item = itemById(tx, id)) out.push_back(std::move(*item));
    return out;
}

// Compares whole pieces, so "1" is not found in "12,3". Spaces are not trimmed: "a, b" does not
// contain "b".
bool hasRestriction(const ItemRow& item, std::string_view code) {
    if (!item.restrictions) return false;
    for (const auto& piece : splitComma(*item.restrictions))
        if (piece == code) return true;
    return false;
}

// Absent restrictions are sent as null, not left out. The png name is not part of this form.
json itemObject(const ItemRow& i) {
    return {{"id", i.id},           {"title", i.title}, {"category", i.category},       {"swf", i.swf},
            {"closet_category", i.closetCategory},      {"price", i.price},             {"level", i.level},
            {"description", i.description},             {"restrictions", optText(i.restrictions)}};
}

// Carries much the same data as itemObject under other key names, so a new item field may have to
// be added to both.
json closetItem(const ItemRow& i) {
    return {{"Item_ID", i.id},         {"Item_Name", i.title},
            {"Item_Desc", i.description}, {"dressuplook_swf", i.swf},
            {"Cat_Name", i.category},  {"Closet_category_ID", i.closetCategory},
            {"cost", i.price},         {"level", i.level}};
}

void catalogItemXml(Xml& x, const ItemRow& i) {
    x.open("ITEM")
        .leaf("ID", i.id)
        .leaf("TITLE", i.title)
        .leaf("SWF", i.swf)
        .leaf("CLOSET_CATEGORY_ID", i.closetCategory)
        .leaf("NAME", i.category)
        .leaf("PRICE", i.price)
        .leaf("LEVEL", i.level)
        .leaf("DESC", i.description)
        .close();
}

void runwayItemXml(Xml& x, const ItemRow& i) {
    std::string upper = i.category;
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    x.open("item")
        .attr("id", i.id)
        .leaf("swf", i.swf)
        .leaf("category", upper)
        .leaf("closet_category_id", i.closetCategory)
        .leaf("title", i.title)
        .leaf("description", i.description)
        .leaf("price", i.price)
        .leaf("level", i.level)
        .close();
}

// The category is an inner join, so decor whose category row is missing is not found; a missing
// subcategory only leaves its name empty.
std::optional<DecorRow> decorById(const Tx& tx, std::int64_t id) {
    auto s = tx.prepare(std::string("SELECT ") + kDecorColumns + " FROM " + kDecorFrom + " WHERE d.id = ?");
    s.bindAll(id);
    if (!s.step()) return std::nullopt;
    return s.row<DecorRow>();
}

// Some values have a fixed wire type: available is the string "1" or "0", and decor without a
// subcategory sends null for its name but the number 0 for its id.
json decorObject(const DecorRow& d) {
    return {{"decorId", d.id},
            {"filename", d.filename},
            {"name", d.name},
            {"categoryName", d.category},
            {"subcategoryName", optText(d.subcategory)},
            {"available", d.available ? "1" : "0"},
            {"restrictions", optText(d.restrictions)},
            {"cost_fcash", d.cost},
            {"level", d.level},
            {"description", d.description},
            {"decor_category_id", d.categoryId},
            {"decor_subcategory_id", d.subcategoryId ? json(*d.subcategoryId) : json(0)}};
}

// The two lists are parsed separately, so a bad one drops only its own items. Ids without an item
// are skipped, and the result can be shorter than the lists.
std::vector<ItemRow> lookItems(const Tx& tx, const LookRow& look) {
    auto ids = idsOf(look.items);
    auto pets = idsOf(look.petItems);
    ids.insert(ids.end(), pets.begin(), pets.end());
    return itemsByIds(tx, ids);
}

json lookObject(const Tx& tx, const LookRow& look) {
    json items = json::array();
    for (const auto& item : lookItems(tx, look)) {
        json o = itemObject(item);
        // The closet category goes out twice, here and as the closet_category that itemObject has
        // already set.
        o["Closet_category_ID"] = item.closetCategory;
        items.push_back(std::move(o));
    }
    return {{"Avatar_ID", look.id},
            {"user_ID", look.userKey},
            {"name", look.name},
            {"team_id", look.team.value_or(0)},
            {"items", std::move(items)},
            {"styles", look.styles},
            {"colors", look.colors},
            {"skintone", look.skintone},
            {"eyeshade", look.eyeshade},
            {"eyebrows", look.eyebrows},
            {"blush", look.blush},
            {"activeBoutique", look.activeBoutique ? 1 : 0}};
}

// Writes the owner and votes as attributes, then one item element per piece worn, then six SWF
// elements for the styles, colours and face. The AVATAR element stays open until the last line so
// that these nest inside it.
void lookXml(Xml& x, const Tx& tx, const LookRow& look, const std::string& profileBase) {
    x.open("AVATAR")
        .attr("ID", look.id)
        .attr("UID", look.userKey)
        .attr("NAME", look.name)
        .attr("VOTES", look.votes)
        .attr("DAY", look.dayVotes)
        .attr("WEEK", look.votes)
        .attr("URL", look.url.empty() ? profileBase + look.userKey : look.url)
        .attr("TEAM", look.team ? std::to_string(*look.team) : std::string())
        .attr("ACTIVE_BOUTIQUE", look.activeBoutique ? "1" : "0");
    for (const auto& item : lookItems(tx, look)) runwayItemXml(x, item);
    // Opens and closes one element per call, so an empty value still produces its element.
    auto swf = [&](const char* name, const std::string& value) { x.open("SWF").attr("NAME", name).text(value).close(); };
    swf("STYLES", look.styles);
    swf("COLORS", look.colors);
    swf("SKINTONE", std::to_string(look.skintone));
    swf("EYESHADE", std::to_string(look.eyeshade));
    swf("EYEBROWS", std::to_string(look.eyebrows));
    swf("BLUSH", std::to_string(look.blush));
    x.close();
}

std::string pictureUrl(std::string_view stored, std::string_view resourceRoot) {
    if (stored.empty()) return std::string(resourceRoot) + "images/no_photo.png";
    if (stored.rfind("http://", 0) == 0 || stored.rfind("https://", 0) == 0) return std::string(stored);
    return std::string(resourceRoot) + "images/" + std::string(stored);
}

std::string profileUrl(const PlayerCard& card, std::string_view profileBase) {
    return card.url.empty() ? std::string(profileBase) + card.userKey : card.url;
}

json messageObject(const Tx& tx, const MessageRow& m, std::string_view resourceRoot) {
    json o = {{"id", m.id},
              {"type", m.type},
              {"text", m.text},
              {"timestamp", m.timestamp},
              {"viewed", m.viewed ? 1 : 0},
              {"receiver_id", m.receiverKey},
              {"sender_id", m.senderKey.value_or("")},
              {"senderName", m.senderName.value_or("Stylvane")},
              {"senderPic", pictureUrl(m.senderPic.value_or(""), resourceRoot)}};
    // An item takes precedence over decor. If the item's row is gone, the five detail fields are
    // left out and the decor is not tried; the message itself is still returned.
    if (auto itemId = m.itemId) {
        if (auto item = itemById(tx, *itemId)) {
            o["Item_ID"] = item->id;
            o["Item_Name"] = item->title;
            o["Item_Desc"] = item->description;
            o["cost"] = item->price;
            o["itemPng"] = item->png;
        }
    } else if (auto decorId = m.decorId) {
        if (auto decor = decorById(tx, *decorId)) {
            o["Item_ID"] = decor->id;
            o["Item_Name"] = decor->name;
            o["Item_Desc"] = decor->description;
            o["cost"] = decor->cost;
            // Decor has no picture column of its own, so the name is derived: "lamp" gives
            // "lamp.png".
            o["itemPng"] = decor->filename + ".png";
        }
    }
    return o;
}

// Returns at most 200 messages, so older ones beyond that are left out. Among equal timestamps the
// higher id comes first, which keeps the order stable. Item and decor lookups run while this
// statement is still being stepped.
json messageList(const Tx& tx, std::int64_t receiver, std::string_view resourceRoot) {
    json inbox = json::array();
    auto s = tx.prepare(std::string(kMessageSelect) +
                        "WHERE m.receiver_id = ? AND m.deleted = 0 ORDER BY m.timestamp DESC, m.id DESC LIMIT 200");
    s.bindAll(receiver);
    while (s.step()) inbox.push_back(messageObject(tx, s.row<MessageRow>(), resourceRoot));
    return {{"inbox", std::move(inbox)}};
}

} // namespace svs
