#pragma once
// A look entered into the contest, as the entry sends it and the runway
// lists it: the look fields of the entry form (itemids, styles, colors,
// skintone, eyeshade, eyebrows, blush and, with a pet, pet_items), the worn
// items, the pet's art files and categories, and the id the server gave it.
//
// It is taken from a figure at one moment and owns what it holds: the items
// are copies, the styles plain text, so that dressing the figure afterwards
// (or changing a record the figure wears) leaves an entered look as it was.
#include "rt/data/FormFields.h"
#include "game/data/Item.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

class AvatarController;

class EnteredLook {
public:
    std::string itemids;
    // "hair,eyes,lips" and "hair colour,eye colour,lip colour".
    std::string styles;
    std::string colors;
    std::int64_t skintone = 0;
    std::int64_t eyeshade = 0;
    std::int64_t eyebrows = 0;
    std::int64_t blush = 0;
    // Nothing without a pet.
    std::optional<std::string> pet_items;
    std::vector<ItemPtr> items;
    std::optional<std::vector<std::string>> pet_swfs;
    std::optional<std::vector<std::string>> pet_categories;
    // The look's id, once the server took the entry.
    std::string id;

    // What the figure wears now, copied.
    static EnteredLook from_figure(AvatarController& figure);
    // The look fields, in the order of the entry form.
    void addFormFields(rt::FormFields& form) const;
    // A copy whose items are copies again.
    EnteredLook copy() const;
};

} // namespace game
