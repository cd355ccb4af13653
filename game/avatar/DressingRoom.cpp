/*
 * Keeps the closet store, the saved look and the current visit in one record reached through
 * statics(). Items enter the closet through sort_item, singly or from sort_closet: it picks the
 * key, appends, counts and then tells the wardrobe panel. The saved look is handed out by
 * reference, so callers change it in place, and save_user_defaults reads it to decide whether the
 * current model is sent.
 */
#include "game/avatar/DressingRoom.h"

#include "game/avatar/ModelUIController.h"
#include "game/data/DataManager.h"
#include "game/main/Constants.h"
#include "game/util/Tracer.h"

#include <algorithm>

namespace game {

// styles starts as a blank record rather than null, so it can be read before set_user_defaults has
// run. current owns the visit and keeps it alive until it is replaced or released.
struct DressingRoom::Statics {
    ItemPtr pet;
    std::vector<ItemPtr> clothing;
    StylesPtr styles = std::make_shared<Styles>();
    std::vector<ItemPtr> petAccessories;
    std::map<std::string, std::vector<ItemPtr>> closet;
    std::size_t count = 0;
    std::size_t closets = 0;
    std::shared_ptr<DressingRoom> current;
};

DressingRoom::Statics& DressingRoom::statics() {
    static Statics s;
    return s;
}

std::shared_ptr<DressingRoom> DressingRoom::getNewInstance() {
    // Shared ownership is required: load() takes weak_from_this() for its art callback, which
    // would be empty for an instance no shared_ptr holds.
    statics().current = std::make_shared<DressingRoom>();
    return statics().current;
}

std::shared_ptr<DressingRoom> DressingRoom::getCurrentInstance() { return statics().current; }

void DressingRoom::releaseCurrent() {
    // Other holders may keep the instance alive after the reset, so its listeners are dropped
    // first.
    if (auto& current = statics().current) current->removeAllListeners();
    statics().current.reset();
}

void DressingRoom::save_user_defaults() {
    auto& s = statics();
    // Id 0 in front marks the placeholder dress, which get_default_clothing puts first; this test
    // relies on that order.
    if (s.clothing.empty() || !s.clothing.front() || s.clothing.front()->id == 0) return;
    if (!s.current) return;
    auto dm = DataManager::getInstance();
    if (!dm || !s.current->model) {
        Tracer::out("DressingRoom > save_user_defaults : nothing to send it with");
        return;
    }
    std::optional<std::string> pet;
    if (s.pet) pet = std::to_string(s.pet->id);
    dm->save_user_default_avatar(s.current->model->item_ids(), s.current->model->styles(), pet);
}

ItemPtr& DressingRoom::user_default_pet_model() { return statics().pet; }
std::vector<ItemPtr>& DressingRoom::user_default_clothing() { return statics().clothing; }
StylesPtr& DressingRoom::user_default_styles() { return statics().styles; }
std::vector<ItemPtr>& DressingRoom::user_default_pet_accessories() { return statics().petAccessories; }
const std::map<std::string, std::vector<ItemPtr>>& DressingRoom::category_data_dict() { return statics().closet; }
std::size_t DressingRoom::closet_count() { return statics().count; }

std::size_t DressingRoom::closets_sorted() { return statics().closets; }

const std::map<std::string, std::int64_t>& DressingRoom::category_id_dict() {
    // Keys have the form closet_key_for returns: category "hat" is filed under "hats", whose id is
    // 4. The ids have gaps (22 is followed by 25), so a row's position does not give its id.
    static const std::map<std::string, std::int64_t> ids = {
        {"pants", 1},     {"skirts", 2},        {"purses", 3},     {"hats", 4},       {"blouses", 5},
        {"dress_long", 6}, {"dress_short", 7},  {"shoes", 8},      {"jackets", 9},    {"tights", 10},
        {"scarves", 11},  {"belts", 12},        {"dresses", 13},   {"gloves", 14},    {"tiaras", 15},
        {"bracelets", 16}, {"rings", 17},       {"necklaces", 18}, {"earrings", 19},  {"glasses", 20},
        {"masks", 21},    {"coats", 22},        {"shorts", 25},    {"bathing_suits", 26}, {"wing_coats", 27},
        {"wigs", 28},     {"dogs", 32},         {"leashes", 33},   {"cats", 35},      {"exotics", 36},
    };
    return ids;
}

std::vector<ItemPtr> DressingRoom::get_default_clothing() {
    auto dress = std::make_shared<Item>();
    dress->id = 0;
    dress->category = "dress_short";
    dress->swf = Constants::SERVER_BOUTIQUE_ITEMS + "/dressing_room_default/dressingroom_dress" + Constants::ART_EXTENSION;
    auto shoes = std::make_shared<Item>();
    shoes->id = 411;
    shoes->category = "shoes";
    shoes->swf = Constants::SERVER_BOUTIQUE_ITEMS + "Sh31" + Constants::ART_EXTENSION;
    return {dress, shoes};
}

void DressingRoom::set_user_defaults(std::vector<ItemPtr> clothing, StylesPtr styles, ItemPtr pet,
                                     std::vector<ItemPtr> pet_accessories) {
    auto& s = statics();
    s.clothing = std::move(clothing);
    s.styles = std::move(styles);
    s.pet = std::move(pet);
    s.petAccessories = std::move(pet_accessories);
}

void DressingRoom::update_user_default_clothing(const ItemPtr& item) {
    if (!item) return;
    auto& clothing = statics().clothing;
    for (auto& worn : clothing)
        if (worn && worn->category == item->category) {
            // The new item takes the old one's place: a real dress_short put over the placeholder
            // at the front replaces id 0 there, so save_user_defaults no longer stops at it.
            worn = item;
            return;
        }
    clothing.push_back(item);
}

void DressingRoom::remove_user_item(std::int64_t id) {
    auto& clothing = statics().clothing;
    auto it = std::find_if(clothing.begin(), clothing.end(), [id](const ItemPtr& i) { return i && i->id == id; });
    if (it != clothing.end()) clothing.erase(it);
}

void DressingRoom::sort_closet(const std::vector<ItemPtr>& items) {
    ++statics().closets;
    for (const auto& item : items) sort_item(item);
}

void DressingRoom::sort_item(const ItemPtr& item) {
    if (!item) return;
    auto& s = statics();
    const std::string key = closet_key_for(item->category);
    // The item is in the list before the panel is told, so a redraw can find it. An item filed
    // twice is listed and counted twice.
    s.closet[key].push_back(item);
    ++s.count;
    if (auto panel = ModelUIController::current_instance()) panel->check_reload_category(key);
}

// The reference stays valid while other keys are added, as map nodes do not move. Appending
// through it bypasses closet_count and the panel.
std::vector<ItemPtr>& DressingRoom::get_category_data(const std::string& closetKey) { return statics().closet[closetKey]; }

std::string DressingRoom::closet_key_for(const std::string& category) {
    static const std::map<std::string, std::string> plurals = {
        {"hat", "hats"},         {"jacket", "jackets"}, {"purse", "purses"}, {"scarf", "scarves"},
        {"bracelet", "bracelets"}, {"ring", "rings"},   {"mask", "masks"},
    };
    auto it = plurals.find(category);
    return it == plurals.end() ? category : it->second;
}

bool DressingRoom::item_is_style(const Item& item) {
    const std::string& c = item.category;
    return c == "hair_styles" || c == "colors" || c == "eyebrows" || c == "lips" || c == "eyes";
}

// Assigns over the one record, so lists obtained by reference earlier lose their contents.
void DressingRoom::resetForTests() { statics() = Statics{}; }

} // namespace game
