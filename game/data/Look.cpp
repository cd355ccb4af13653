/*
 * Builds a look either from a server object or from the player's own figure, so both kinds can be
 * handled alike. Item entries go through Item's general JSON parser, and the styles are read from
 * the same object as the look itself.
 */
#include "game/data/Look.h"

#include "game/avatar/AvatarController.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/data/FormFields.h"
#include "game/data/LooseRead.h"
#include "game/main/Constants.h"

namespace game {

void Look::process_json(const rt::JsonValue& o) {
    id = o["Avatar_ID"].asInt();
    user_id = loose::text(o["user_ID"]);
    name = loose::text(o["name"]);
    team = o["team_id"].asInt();
    profile_url = Constants::FB_PROFILE_URL + rt::FormFields::escape(user_id);
    const rt::JsonValue& active = o["activeBoutique"];
    // Accepts a value equal to one or a true boolean; anything else, absent included, gives false.
    activeBoutique = active.equalsOne() || (active.isBool() && active.boolean());
    items.clear();
    for (const auto& entry : o["items"].elements()) {
        if (!entry.isObject()) continue;
        // parseServerJSON reads closet_category, but these entries spell it Closet_category_ID, so
        // the value is added under the expected key on a copy, as the entry is const.
        rt::JsonValue copy = entry;
        copy.set("closet_category", entry["Closet_category_ID"]);
        auto item = std::make_shared<Item>();
        item->parseServerJSON(copy);
        items.push_back(std::move(item));
    }
    // A fresh record replaces the old one, because from_avatar_controller may have shared that one
    // with a figure.
    styles = std::make_shared<Styles>();
    styles->process_json(o);
}

std::string Look::toString() const {
    rt::JsonValue o = rt::JsonValue::object();
    o.set("id", rt::JsonValue(id));
    o.set("user_id", user_id);
    o.set("name", name);
    o.set("team", rt::JsonValue(team));
    o.set("profile_url", profile_url);
    o.set("activeBoutique", activeBoutique);
    rt::JsonValue list = rt::JsonValue::array();
    for (const auto& item : items) list.push(rt::JsonValue(item->id));
    o.set("items", list);
    o.set("styles", styles ? styles->style_string() : std::string());
    return o.dump();
}

std::shared_ptr<Look> Look::from_avatar_controller(const std::shared_ptr<AvatarController>& figure) {
    auto look = std::make_shared<Look>();
    auto user = UserData::getInstance();
    look->name = user->user_name;
    // A player without a team leaves team at 0.
    if (user->team) look->team = user->team->id;
    look->user_id = DataManager::user_id;
    look->profile_url = Constants::FB_PROFILE_URL + rt::FormFields::escape(look->user_id);
    if (figure) {
        look->items = figure->get_avatar_items();
        look->styles = figure->styles;
    }
    return look;
}

} // namespace game
