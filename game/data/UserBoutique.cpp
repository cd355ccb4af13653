/*
 * Builds a boutique from server data and edits its floors. parseServerData sizes the floor table
 * and loads one floor; add_floor_data fills others later. Both pass decor entries through
 * fileDecorEntry, which files each piece in the inventory (decors), and then put the same shared
 * object on a floor's list. A floor's number is its index in floors: slot 0 stays null, and a null
 * slot above it is a floor that is not loaded yet.
 */
#include "game/data/UserBoutique.h"

#include "game/data/LooseRead.h"
#include "game/util/Tracer.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

void trace(const std::string& line) { Tracer::out("UserBoutique > " + line); }

// A stacking order as sorting sees it: an unset one is 0.
double zOf(double z) { return std::isnan(z) ? 0 : z; }

// The static empty array outlives the call, so the returned reference stays valid while a caller
// loops over its elements.
const rt::JsonValue& listOr(const rt::JsonValue& v) {
    static const rt::JsonValue empty = rt::JsonValue::array();
    return v.isArray() ? v : empty;
}

} // namespace

std::shared_ptr<UserBoutique> UserBoutique::get_starting_boutique() {
    auto b = std::make_shared<UserBoutique>();
    b->floors = {nullptr, std::make_shared<UserBoutiqueFloor>()};
    return b;
}

// Floor 0 passes the range test but its slot is null, so it answers false like a floor not loaded
// yet.
bool UserBoutique::floor_loaded(std::int64_t f) const {
    return f >= 0 && f <= floorCount() && floors[static_cast<std::size_t>(f)] != nullptr;
}

UserBoutiqueFloorPtr UserBoutique::floor(std::int64_t f) const {
    return floor_loaded(f) ? floors[static_cast<std::size_t>(f)] : nullptr;
}

// Checks the number only; a floor that is in range may still be unloaded, which add_floor_data
// depends on.
bool UserBoutique::inRange(std::int64_t f, const char* what) const {
    if (f >= 1 && f <= floorCount()) return true;
    trace(std::string(what) + " : floor " + std::to_string(f) + " is not one of the " + std::to_string(floorCount()) +
          " floors");
    return false;
}

void UserBoutique::parseServerData(const rt::JsonValue& o, std::int64_t level) {
    visited = o["visited"].truthy();
    firstVisitAnyBoutique = o["firstVisitAnyBoutique"].truthy();
    const auto& b = o["boutique"];
    id = b["id"].asInt();
    user_id = loose::text(b["user_id"]);
    active = b["active"].equalsOne();
    visits = loose::amount(b["visits"]);
    daily_visits = loose::amount(b["daily_visits"]);

    std::int64_t count = b["floors"].asInt();
    if (count < 1 || count > MAX_FLOORS) {
        trace("parseServerData : " + std::to_string(count) + " floors read as " +
              std::to_string(std::clamp<std::int64_t>(count, 1, MAX_FLOORS)));
        count = std::clamp<std::int64_t>(count, 1, MAX_FLOORS);
    }
    // Checked against the corrected count: entry floor 5 of 3 floors becomes 3. This has to come
    // before level, which falls back on it.
    entry_floor = b["entry_floor"].asInt();
    if (entry_floor < 1 || entry_floor > count) {
        trace("parseServerData : entry floor " + std::to_string(entry_floor) + " of " + std::to_string(count) +
              " floors read as " + std::to_string(std::clamp<std::int64_t>(entry_floor, 1, count)));
        entry_floor = std::clamp<std::int64_t>(entry_floor, 1, count);
    }
    // Level 0 asks for the entry floor; a level outside the floors, such as 7 of 3, ends up there
    // too.
    if (level == 0) level = entry_floor;
    if (level < 1 || level > count) {
        trace("parseServerData : floor " + std::to_string(level) + " is not one of the floors; the entry floor is read");
        level = entry_floor;
    }

    // One slot more than the floors, so 3 floors give slots 0 to 3. Floors from an earlier parse
    // are dropped.
    floors.assign(static_cast<std::size_t>(count) + 1, nullptr);
    floors[static_cast<std::size_t>(level)] = std::make_shared<UserBoutiqueFloor>();

    // Starts an empty inventory, so pieces of an earlier parse are not matched; fileDecorEntry
    // dereferences decors and needs it to exist.
    decors.emplace();
    for (const auto& entry : listOr(b["decor"]).elements()) {
        auto piece = fileDecorEntry(entry);
        if (!piece || piece->floor <= 0) continue;
        if (floor_loaded(piece->floor)) add_decor_to_floor(piece);
        else
            trace("parseServerData : piece " + std::to_string(piece->id) + " stands on floor " +
                  std::to_string(piece->floor) + ", not loaded; it is kept in the inventory only");
    }
    fillModels(level, b["models"]);
}

// Merges decor into a floor that is already loaded but replaces its models. Answers false only for
// a number outside the floors.
bool UserBoutique::add_floor_data(const rt::JsonValue& o, std::int64_t level) {
    if (!inRange(level, "add_floor_data")) return false;
    auto& slot = floors[static_cast<std::size_t>(level)];
    if (!slot) slot = std::make_shared<UserBoutiqueFloor>();
    // The boutique may not have been parsed from server data before, and fileDecorEntry needs an
    // inventory.
    if (!decors) decors.emplace();
    for (const auto& entry : listOr(o["decor"]).elements()) {
        auto piece = fileDecorEntry(entry);
        if (!piece) continue;
        if (piece->floor == level) add_decor_to_floor(piece);
        else
            trace("add_floor_data : piece " + std::to_string(piece->id) + " of floor " + std::to_string(piece->floor) +
                  " came with floor " + std::to_string(level) + "; it is kept in the inventory only");
    }
    fillModels(level, o["models"]);
    return true;
}

// Returns the inventory's object for the piece, updated in place if its id is known, so floor
// lists holding it stay current. Putting it on its floor is left to the caller.
std::shared_ptr<UserDecor> UserBoutique::fileDecorEntry(const rt::JsonValue& entry) {
    if (!entry.isObject()) {
        trace("a decor entry that is no object is skipped");
        return nullptr;
    }
    std::int64_t decorId = entry["decorId"].asInt();
    // The first entry with this decorId creates the article; later ones only add or update pieces
    // under it.
    auto& article = (*decors)[decorId];
    if (!article) article = Decor::parseServerData(entry);
    auto parsed = UserDecor::parseServerData(entry);
    if (parsed->floor < 0) {
        trace("piece " + std::to_string(parsed->id) + " names floor " + std::to_string(parsed->floor) +
              "; it is read as not placed");
        parsed->floor = 0;
    }
    // Id 0 does not identify a piece, so such an entry is filed as a new one each time.
    if (parsed->id != 0)
        for (const auto& known : article->userDecors)
            if (known && known->id == parsed->id) {
                // Off the floor it stood on, onto the one this entry names.
                if (known->floor != parsed->floor) remove_decor_from_floor(known);
                // Written after the removal, which needs the old floor to find the list and then
                // sets it to 0. A piece going from floor 1 to 2 passes through 0 here.
                known->floor = parsed->floor;
                known->x_pos = parsed->x_pos;
                known->y_pos = parsed->y_pos;
                known->z_pos = parsed->z_pos;
                known->scale = parsed->scale;
                return known;
            }
    article->addInstance(parsed);
    return parsed;
}

void UserBoutique::fillModels(std::int64_t f, const rt::JsonValue& entries) {
    auto target = floor(f);
    if (!target) return;
    target->models.clear();
    for (const auto& entry : listOr(entries).elements())
        if (entry.isObject()) target->models.push_back(UserBoutiqueModel::parseServerData(entry));
    // A loaded floor is not left without a model: when no entry is usable, a default one is put
    // in.
    if (target->models.empty()) {
        auto m = std::make_shared<UserBoutiqueModel>();
        m->floor = f;
        target->models.push_back(std::move(m));
    }
    sortModelsByZPos(target->models);
}

// Reorders the floor's own list and returns a copy of it; the pieces themselves are shared.
std::vector<std::shared_ptr<UserDecor>> UserBoutique::get_decor_for_floor(std::int64_t f) {
    auto target = floor(f);
    if (!target) {
        trace("get_decor_for_floor : floor " + std::to_string(f) + " is not loaded");
        return {};
    }
    // Unset positions count as 0 because comparing NaN would break the ordering the sort requires.
    // Orders 2, unset, 1 come out as unset, 1, 2.
    std::stable_sort(target->userDecors.begin(), target->userDecors.end(),
                     [](const auto& a, const auto& b) { return zOf(a->z_pos) < zOf(b->z_pos); });
    return target->userDecors;
}

// The piece's own floor chooses the list, so it must be set before the call. Adding a piece twice
// leaves one entry.
void UserBoutique::add_decor_to_floor(const std::shared_ptr<UserDecor>& ud) {
    if (!ud) return;
    auto target = floor(ud->floor);
    if (!target || ud->floor == 0) {
        trace("add_decor_to_floor : piece " + std::to_string(ud->id) + " names floor " + std::to_string(ud->floor) +
              ", which is not loaded");
        return;
    }
    if (std::find(target->userDecors.begin(), target->userDecors.end(), ud) == target->userDecors.end())
        target->userDecors.push_back(ud);
}

// Leaves the piece at floor 0 even if no list held it; it stays in the inventory.
void UserBoutique::remove_decor_from_floor(const std::shared_ptr<UserDecor>& ud) {
    if (!ud) return;
    if (auto target = ud->floor > 0 ? floor(ud->floor) : nullptr) {
        auto& list = target->userDecors;
        auto it = std::find(list.begin(), list.end(), ud);
        if (it != list.end()) list.erase(it);
    }
    ud->floor = 0;
}

std::vector<UserBoutiqueModelPtr> UserBoutique::get_models_for_floor(std::int64_t f) {
    auto target = floor(f);
    if (!target) {
        trace("get_models_for_floor : floor " + std::to_string(f) + " is not loaded");
        return {};
    }
    sortModelsByZPos(target->models);
    return target->models;
}

// The model goes to the end of the list without renumbering; get_models_for_floor does that when
// next called.
UserBoutiqueModelPtr UserBoutique::add_model(std::int64_t f) {
    auto target = f >= 1 ? floor(f) : nullptr;
    if (!target) {
        trace("add_model : floor " + std::to_string(f) + " is not loaded");
        return nullptr;
    }
    auto m = std::make_shared<UserBoutiqueModel>();
    m->floor = f;
    target->models.push_back(m);
    return m;
}

void UserBoutique::add_floor() {
    if (floorCount() >= MAX_FLOORS) {
        trace("add_floor : the boutique has " + std::to_string(MAX_FLOORS) + " floors already");
        return;
    }
    // Fills the null slot 0 first, so that the first real floor gets index 1.
    if (floors.empty()) floors.push_back(nullptr);
    auto floor = std::make_shared<UserBoutiqueFloor>();
    auto model = std::make_shared<UserBoutiqueModel>();
    // Taken before the push below: with 2 floors the new one is 3.
    model->floor = floorCount() + 1;
    floor->models.push_back(std::move(model));
    floors.push_back(std::move(floor));
}

void UserBoutique::update_model(const UserBoutiqueModelPtr& m) {
    if (!m) return;
    auto target = m->floor >= 1 ? floor(m->floor) : nullptr;
    if (!target) {
        trace("update_model : model " + std::to_string(m->id) + " names floor " + std::to_string(m->floor) +
              ", which is not loaded");
        return;
    }
    target->check_add_model(m);
}

// Nulls go first because the comparison dereferences its models. Positions are then rewritten as
// 0, 1, 2 and so on: 5, unset, 2 sorts to unset, 2, 5 and becomes 0, 1, 2. Equal positions keep
// their list order, and everyone sharing the models sees the new numbers.
void UserBoutique::sortModelsByZPos(std::vector<UserBoutiqueModelPtr>& models) {
    models.erase(std::remove(models.begin(), models.end(), nullptr), models.end());
    std::stable_sort(models.begin(), models.end(),
                     [](const auto& a, const auto& b) { return zOf(a->z_pos) < zOf(b->z_pos); });
    for (std::size_t i = 0; i < models.size(); ++i) models[i]->z_pos = static_cast<double>(i);
}

} // namespace game
