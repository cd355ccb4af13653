#pragma once
// The record of one shop mannequin: its outfit, its ten style values, and
// where and how large item shops draw it. The style comes either from a
// shop description (an object whose values may be numbers or texts holding
// them) or from a `Styles` record.
#include "game/data/Item.h"
#include "rt/data/JsonValue.h"
#include "game/data/Styles.h"
#include "rt/display/Geom.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace game {

class BoutiqueModelDataObject {
public:
    using StyleObject = std::variant<StylesPtr, rt::JsonValue>;

    double scale = 1.5;
    std::vector<ItemPtr> items;
    StyleObject style = std::make_shared<Styles>();
    rt::Point position{378, 40};

    // Replaces `items` with one item per object of the list, in order.
    void parseItemData(const rt::JsonValue& list);

    // One of the ten style values (hair, eyes, lips, hair_color, eye_color,
    // lip_color, skin, eye_shade, eyebrows, blush) as a whole number; a
    // value that is missing or not a number reads 0.
    static std::int64_t style_value(const StyleObject& style, const std::string& key);
};

} // namespace game
