#pragma once
// An article the model wears or uses: clothing, accessories, hair and
// make-up styles, pets and leashes, photo backgrounds. One empty record is
// filled by the one parser that fits its source; every parser turns the art
// file name into the address of the item's art package under
// SERVER_BOUTIQUE_ITEMS.
//
// Values are read loosely: whole numbers from numbers or numeric texts
// (anything else is 0), texts from strings or numbers (anything else is
// ""). A key that is missing leaves its field at the default; in particular
// a missing art file name leaves `swf` empty rather than pointing at the
// bare art folder.
#include "rt/data/JsonValue.h"
#include "game/data/PurchasableObject.h"
#include "rt/data/XmlElement.h"

#include <memory>
#include <string>

namespace game {

class Item : public PurchasableObject {
public:
    // Always lower-cased.
    std::string category;
    std::int64_t closet_category = 0;
    // Not filled by any parser.
    std::string closet_category_name;
    // The free offer item's model picture.
    std::string model_png_url;
    // The product picture.
    std::string png;

    // An item object (JSON): id, title, category, swf, closet_category,
    // price, level, description, restrictions.
    void parseServerJSON(const rt::JsonValue& o);
    // One ITEM element of a catalog item list.
    void parseServerXML(const rt::XmlElement& x);
    // A closet item (Item_ID, Item_Name, dressuplook_swf, Cat_Name,
    // Closet_category_ID). False, and nothing filled, without a Cat_Name.
    bool parseServerItem(const rt::JsonValue& o);
    // One item element of a look list: attribute id, children swf, category,
    // closet_category_id, title, description, price, level.
    void parseRunwayXML(const rt::XmlElement& x);
    // The free offer item: id, title, dressuplook_swf, Cat_Name,
    // Closet_category_ID, png.
    void parseFreeItem(const rt::JsonValue& o);
    // A message's gift: Item_ID, Item_Name, cost, Item_Desc.
    void parseMessageItem(const rt::JsonValue& o);
    // One entry of a boutique model's items (closet item keys).
    static std::shared_ptr<Item> parseUserBoutiqueModelItem(const rt::JsonValue& o);
    // Completes a gift from the gift acceptance reply.
    void addAcceptGiftParams(const rt::JsonValue& o);

    // The fields joined by " : ", for the trace log.
    std::string toString() const;

    // SERVER_BOUTIQUE_ITEMS + file; with keepFull a value holding "http" is
    // used as it is. An empty file gives "".
    static std::string artUrl(const std::string& file, bool keepFull);
};

using ItemPtr = std::shared_ptr<Item>;

} // namespace game
