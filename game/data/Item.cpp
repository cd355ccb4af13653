/*
 * Maps the differing key names of several JSON and XML sources onto the same item fields.
 * Categories are lower-cased on the way in, and art names pass through artUrl, whose flag decides
 * whether a full address is accepted as it stands. Of the parsers, only parseServerItem can refuse
 * a record. A gift takes two steps: parseMessageItem gives it id, name, price and description, and
 * addAcceptGiftParams supplies category and art.
 */
#include "game/data/Item.h"

#include "game/data/LooseRead.h"
#include "game/main/Constants.h"

namespace game {

namespace {

// A closet item names its category; one without (absent, null, empty or
// not a text) cannot be filed anywhere.
bool hasCategoryName(const rt::JsonValue& o) {
    // A number counts as a name too: 7 passes as "7", while "" and null fail.
    const rt::JsonValue& cat = o["Cat_Name"];
    return (cat.isString() || cat.isNumber()) && !cat.asText().empty();
}

} // namespace

std::string Item::artUrl(const std::string& file, bool keepFull) {
    if (file.empty()) return {};
    // The test looks for "http" anywhere in the value. With keepFull false even a full address
    // gets the folder put in front, so that mode suits sources that send bare file names.
    if (keepFull && file.find("http") != std::string::npos) return file;
    return Constants::SERVER_BOUTIQUE_ITEMS + file;
}

void Item::parseServerJSON(const rt::JsonValue& o) {
    id = o["id"].asInt();
    name = loose::text(o["title"]);
    category = loose::lower(loose::text(o["category"]));
    swf = artUrl(loose::text(o["swf"]), true);
    closet_category = o["closet_category"].asInt();
    setPrice(o["price"].asInt());
    level = o["level"].asInt();
    description = loose::text(o["description"]);
    // The text "4,9" becomes two codes. A missing key stores no list at all, which stays distinct
    // from the empty list that an empty text gives.
    restrictions = loose::codes(o["restrictions"]);
}

void Item::parseServerXML(const rt::XmlElement& x) {
    id = loose::intOfText(x.childText("ID"));
    name = x.childText("TITLE");
    swf = artUrl(x.childText("SWF"), true);
    closet_category = loose::intOfText(x.childText("CLOSET_CATEGORY_ID"));
    category = loose::lower(x.childText("NAME"));
    setPrice(loose::intOfText(x.childText("PRICE")));
    level = loose::intOfText(x.childText("LEVEL"));
    description = x.childText("DESC");
}

bool Item::parseServerItem(const rt::JsonValue& o) {
    if (!hasCategoryName(o)) return false;
    id = o["Item_ID"].asInt();
    name = loose::text(o["Item_Name"]);
    swf = artUrl(loose::text(o["dressuplook_swf"]), false);
    category = loose::lower(loose::text(o["Cat_Name"]));
    closet_category = o["Closet_category_ID"].asInt();
    return true;
}

void Item::parseRunwayXML(const rt::XmlElement& x) {
    id = loose::intOfText(x.attributeOr("id"));
    swf = artUrl(x.childText("swf"), true);
    category = loose::lower(x.childText("category"));
    closet_category = loose::intOfText(x.childText("closet_category_id"));
    name = x.childText("title");
    description = x.childText("description");
    setPrice(loose::intOfText(x.childText("price")));
    level = loose::intOfText(x.childText("level"));
}

void Item::parseFreeItem(const rt::JsonValue& o) {
    id = o["id"].asInt();
    name = loose::text(o["title"]);
    swf = artUrl(loose::text(o["dressuplook_swf"]), false);
    category = loose::lower(loose::text(o["Cat_Name"]));
    closet_category = o["Closet_category_ID"].asInt();
    std::string picture = loose::text(o["png"]);
    // One file name yields two addresses in different folders; without this test a missing name
    // would leave both pointing at a bare folder.
    if (!picture.empty()) {
        model_png_url = Constants::SERVER_IMAGES + "free_offer_items/" + picture;
        png = Constants::SERVER_IMAGES + "product_png/" + picture;
    }
}

void Item::parseMessageItem(const rt::JsonValue& o) {
    id = o["Item_ID"].asInt();
    name = loose::text(o["Item_Name"]);
    setPrice(o["cost"].asInt());
    description = loose::text(o["Item_Desc"]);
}

std::shared_ptr<Item> Item::parseUserBoutiqueModelItem(const rt::JsonValue& o) {
    auto item = std::make_shared<Item>();
    item->category = loose::lower(loose::text(o["Cat_Name"]));
    item->swf = artUrl(loose::text(o["dressuplook_swf"]), false);
    item->id = o["Item_ID"].asInt();
    // Item_Name decides for the whole group: without it name, description, price and level keep
    // their defaults, even if the entry has a cost or level.
    if (o.has("Item_Name")) {
        item->name = loose::text(o["Item_Name"]);
        item->description = loose::text(o["Item_Desc"]);
        item->setPrice(o["cost"].asInt());
        item->level = o["level"].asInt();
    }
    return item;
}

void Item::addAcceptGiftParams(const rt::JsonValue& o) {
    // These assignments are unconditional: a reply lacking the keys resets category and swf to ""
    // and closet_category to 0, while id, name and price stay.
    category = loose::lower(loose::text(o["Cat_Name"]));
    swf = artUrl(loose::text(o["dressuplook_swf"]), false);
    closet_category = o["Closet_category_ID"].asInt();
}

std::string Item::toString() const {
    std::string codes;
    if (restrictions)
        for (std::size_t i = 0; i < restrictions->size(); ++i) codes += (i ? "," : "") + (*restrictions)[i];
    return std::to_string(id) + " : " + name + " : " + std::to_string(price) + " : " + swf + " : " +
           std::to_string(cost_fcash) + " : " + std::to_string(level) + " : " + description + " : " + codes + " : " +
           category + " : " + std::to_string(closet_category) + " : " + png;
}

} // namespace game
