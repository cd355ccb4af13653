/*
 * Fills the item list from JSON and reads style values by key from either form of the style
 * record.
 */
#include "game/boutique/BoutiqueModelDataObject.h"

namespace game {

void BoutiqueModelDataObject::parseItemData(const rt::JsonValue& list) {
    items.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto item = std::make_shared<Item>();
        item->parseServerJSON(list[i]);
        items.push_back(std::move(item));
    }
}

std::int64_t BoutiqueModelDataObject::style_value(const StyleObject& style, const std::string& key) {
    // The variant holds one of two types, so when this test fails the std::get below finds a
    // StylesPtr.
    if (const auto* object = std::get_if<rt::JsonValue>(&style)) return (*object)[key].asInt();
    const StylesPtr& s = std::get<StylesPtr>(style);
    // A null record reads 0 for every key, as an unknown key does at the end.
    if (!s) return 0;
    if (key == "hair") return s->hair;
    if (key == "eyes") return s->eyes;
    if (key == "lips") return s->lips;
    if (key == "hair_color") return s->hair_color();
    if (key == "eye_color") return s->eye_color;
    if (key == "lip_color") return s->lip_color;
    if (key == "skin") return s->skin();
    if (key == "eye_shade") return s->eye_shade;
    if (key == "eyebrows") return s->eyebrows();
    if (key == "blush") return s->blush;
    return 0;
}

} // namespace game
