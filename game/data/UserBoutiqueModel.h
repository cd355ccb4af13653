#pragma once
// One dressed model of a boutique floor (the dressing room dresses one too):
// where it stands, what it wears, its pet and its ten style values.
//
// A new model stands at (175, 250), z 0, scale 1.25, placed, in the
// placeholder outfit with the default styles (lips 25, every other value 1).
#include "game/data/Item.h"
#include "rt/data/JsonValue.h"
#include "game/data/Styles.h"
#include "game/data/TransformableObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

class UserBoutiqueModel : public TransformableObject {
public:
    static constexpr double DEFAULT_X = 175, DEFAULT_Y = 250, DEFAULT_SCALE = 1.25;
    // Where the second model of a floor stands.
    static constexpr double SECOND_X = 550, SECOND_Z = 1;

    UserBoutiqueModel();

    std::int64_t id = 0;
    std::int64_t floor = 0;
    bool placed = true;
    // Kept from the layout, never read.
    std::int64_t timestamp = 0;
    std::vector<ItemPtr> items;
    ItemPtr pet;
    StylesPtr style_obj = std::make_shared<Styles>();

    // A new model from a model entry of a boutique layout. Keys that are
    // missing or null keep the new model's values (a null scale is 1); an
    // items value that is null, "null", empty or not a list gives the
    // placeholder outfit. A scale that is no number is 1.
    static std::shared_ptr<UserBoutiqueModel> parseServerData(const rt::JsonValue& o);

    // The second model of its floor: x 550, z 1, scale 1.25 (facing as the first).
    void initAsSecondModel();
    // Back to the placeholder outfit.
    void reset_items();

    // The item ids joined by ","; "" when any item is the placeholder (id 0).
    std::string item_ids() const;
    // The style string of style_obj.
    std::string styles() const { return style_obj ? style_obj->style_string() : Styles().style_string(); }
    // For the trace log.
    std::string toString() const;
};

using UserBoutiqueModelPtr = std::shared_ptr<UserBoutiqueModel>;

} // namespace game
