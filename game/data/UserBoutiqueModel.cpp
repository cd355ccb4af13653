/*
 * Builds dressed models and writes them out as text. The constructor sets a position and outfit
 * first, and parseServerData then overwrites only what the layout entry names, so each gap falls
 * back on those values. item_ids and toString read the finished record and change nothing.
 */
#include "game/data/UserBoutiqueModel.h"

#include "game/avatar/DressingRoom.h"
#include "game/data/LooseRead.h"

#include <cmath>

namespace game {

namespace {

// A number or a numeric text, or `fallback` for null, absent and anything
// that is no number.
double numberOr(const rt::JsonValue& v, double fallback) {
    // The finite check catches not a number as well as the infinities, so a position or scale read
    // here is finite.
    double n = v.asNumber();
    return std::isfinite(n) ? n : fallback;
}

std::string number(double v) {
    char buf[32];
    // %g drops trailing zeros: 175 gives "175" and 1.25 gives "1.25".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

} // namespace

UserBoutiqueModel::UserBoutiqueModel() : items(DressingRoom::get_default_clothing()) {
    x_pos = DEFAULT_X;
    y_pos = DEFAULT_Y;
    z_pos = 0;
    scale = DEFAULT_SCALE;
}

std::shared_ptr<UserBoutiqueModel> UserBoutiqueModel::parseServerData(const rt::JsonValue& o) {
    auto m = std::make_shared<UserBoutiqueModel>();
    for (const auto& [key, value] : o.members()) {
        if (key == "scale") m->scale = numberOr(value, 1);
        else if (key == "items") {
            if (!value.isArray()) continue;
            std::vector<ItemPtr> worn;
            for (const auto& entry : value.elements())
                if (auto item = Item::parseUserBoutiqueModelItem(entry)) worn.push_back(std::move(item));
            m->items = std::move(worn);
        } else if (key == "styles") {
            if (value.isString() || value.isNumber()) m->style_obj = Styles::parse_style_string(value.asText());
        } else if (key == "placed") m->placed = value.equalsOne();
        else if (key == "timestamp") m->timestamp = value.asInt();
        else if (key == "id") m->id = value.asInt();
        else if (key == "floor") m->floor = value.asInt();
        else if (key == "x_pos") m->x_pos = numberOr(value, m->x_pos);
        else if (key == "y_pos") m->y_pos = numberOr(value, m->y_pos);
        else if (key == "z_pos") m->z_pos = numberOr(value, m->z_pos);
    }
    // A list whose entries all failed to parse is empty by now and would leave the model
    // undressed.
    if (m->items.empty()) m->reset_items();
    return m;
}

// y_pos is left alone, so the second model keeps the height it already has.
void UserBoutiqueModel::initAsSecondModel() {
    x_pos = SECOND_X;
    z_pos = SECOND_Z;
    scale = DEFAULT_SCALE;
}

void UserBoutiqueModel::reset_items() { items = DressingRoom::get_default_clothing(); }

std::string UserBoutiqueModel::item_ids() const {
    std::string ids;
    for (const auto& item : items) {
        // One placeholder voids the whole list: ids 12, 0, 7 give "", not "12,7".
        if (!item || item->id == 0) return "";
        if (!ids.empty()) ids += ',';
        ids += std::to_string(item->id);
    }
    return ids;
}

std::string UserBoutiqueModel::toString() const {
    return "model " + std::to_string(id) + " floor " + std::to_string(floor) + (placed ? " placed" : " set aside") +
           " at " + number(x_pos) + "," + number(y_pos) + " z " + number(z_pos) + " scale " + number(scale) +
           " items [" + item_ids() + "] pet " + (pet ? std::to_string(pet->id) : std::string("none")) + " styles " +
           styles();
}

} // namespace game
