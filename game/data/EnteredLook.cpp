/*
 * Takes a snapshot of a dressed figure and writes it out as form fields. from_figure() flattens
 * styles and colours to comma-separated text and clones the worn items. addFormFields() sends only
 * the text and number fields, while the items, pet art, pet categories and id stay on this side.
 */
#include "game/data/EnteredLook.h"

#include "game/avatar/AvatarController.h"

namespace game {

namespace {

// Copying the vector alone would still share the Item records. A null entry stays null, so
// positions match the source list.
std::vector<ItemPtr> copiesOf(const std::vector<ItemPtr>& items) {
    std::vector<ItemPtr> out;
    out.reserve(items.size());
    for (const auto& item : items) out.push_back(item ? std::make_shared<Item>(*item) : nullptr);
    return out;
}

} // namespace

EnteredLook EnteredLook::from_figure(AvatarController& figure) {
    EnteredLook look;
    look.itemids = figure.get_avatar_item_ids();
    // A figure without styles gets the default ones, so the fields are still filled. Hair 3, eyes
    // 12 and lips 5 become "3,12,5".
    Styles s = figure.styles ? *figure.styles : Styles();
    look.styles = std::to_string(s.hair) + "," + std::to_string(s.eyes) + "," + std::to_string(s.lips);
    look.colors =
        std::to_string(s.hair_color()) + "," + std::to_string(s.eye_color) + "," + std::to_string(s.lip_color);
    look.skintone = s.skin();
    look.eyeshade = s.eye_shade;
    look.eyebrows = s.eyebrows();
    look.blush = s.blush;
    // An empty string is stored as nothing, which makes addFormFields() leave the key out instead
    // of sending it blank.
    if (auto pets = figure.get_pet_items(); !pets.empty()) look.pet_items = pets;
    look.items = copiesOf(figure.get_avatar_items());
    look.pet_swfs = figure.get_pet_swfs();
    look.pet_categories = figure.get_pet_categories();
    return look;
}

void EnteredLook::addFormFields(rt::FormFields& form) const {
    form.add("itemids", itemids);
    form.add("styles", styles);
    form.add("colors", colors);
    form.add("skintone", std::to_string(skintone));
    form.add("eyeshade", std::to_string(eyeshade));
    form.add("eyebrows", std::to_string(eyebrows));
    form.add("blush", std::to_string(blush));
    if (pet_items) form.add("pet_items", *pet_items);
}

EnteredLook EnteredLook::copy() const {
    EnteredLook look = *this;
    // The plain copy above shares its Item pointers with this look, so they are replaced by
    // clones.
    look.items = copiesOf(items);
    return look;
}

} // namespace game
