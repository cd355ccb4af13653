#pragma once
// One dressed model of a boutique floor (the dressing room dresses one too):
// where it stands, what it wears, its pet and its ten style values.
#include "data/Item.h"
#include "data/Styles.h"
#include "data/TransformableObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

class UserBoutiqueModel : public TransformableObject {
public:
    UserBoutiqueModel() {
        x_pos = 175;
        y_pos = 250;
        z_pos = 0;
        scale = 1.25;
    }

    std::int64_t id = 0;
    std::int64_t floor = 0;
    bool placed = true;
    double timestamp = 0;
    std::vector<ItemPtr> items;
    ItemPtr pet;
    StylesPtr style_obj = Styles::parse_style_string(std::string("1,1,1,1,25,1,1,1,1,1"));

    // The item ids joined by ","; "" when any item is the placeholder (id 0).
    std::string item_ids() const;
    // The style string of style_obj.
    std::string styles() const { return style_obj ? style_obj->style_string() : Styles().style_string(); }
};

using UserBoutiqueModelPtr = std::shared_ptr<UserBoutiqueModel>;

} // namespace game
