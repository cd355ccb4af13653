/*
 * Holds one process-wide set of lookup tables that translate decor category and subcategory names
 * to ids and back. parseData() fills a new set and swaps it in whole, and the query methods only
 * read it. Before the first parse the tables are empty, so queries give their not-found answers
 * and loaded() is false.
 */
#include "game/data/DecorCategories.h"

#include "game/data/LooseRead.h"

#include <algorithm>

namespace game {

DecorCategories::Lookups& DecorCategories::lookups() {
    static Lookups l;
    return l;
}

void DecorCategories::parseData(const rt::JsonValue& o) {
    // Built aside so that entries of an earlier parse don't survive, and an exception midway
    // leaves the current tables as they were.
    Lookups fresh;
    for (const auto& c : o["categories"].elements()) {
        if (!c.isObject()) continue;
        std::int64_t id = c["id"].asInt();
        std::string name = loose::text(c["name"]);
        fresh.categoryNames[id] = name;
        fresh.categoryIds[name] = id;
    }
    for (const auto& s : o["subcategories"].elements()) {
        if (!s.isObject()) continue;
        std::int64_t id = s["id"].asInt();
        std::string name = loose::text(s["name"]);
        std::string underscored = name;
        std::replace(underscored.begin(), underscored.end(), ' ', '_');
        // The two directions differ: "wall art" with id 7 is found by name as "wall art", but id 7
        // answers "wall_art". Passing that answer to subcategory_id_for_name() gives 0.
        fresh.subcategoryNames[id] = underscored;
        fresh.subcategoryIds[name] = id;
        fresh.subcategoryCategories[id] = s["decor_category_id"].asInt();
    }
    fresh.loaded = true;
    lookups() = std::move(fresh);
}

std::int64_t DecorCategories::category_id_for_name(const std::string& name) {
    auto& m = lookups().categoryIds;
    // Uses find() because operator[] would insert an empty entry for each unknown name.
    auto it = m.find(name);
    return it == m.end() ? 0 : it->second;
}

std::optional<std::string> DecorCategories::category_name_for_id(std::int64_t id) {
    auto& m = lookups().categoryNames;
    auto it = m.find(id);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> DecorCategories::subcategory_name_for_id(std::int64_t id) {
    auto& m = lookups().subcategoryNames;
    auto it = m.find(id);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

std::int64_t DecorCategories::subcategory_id_for_name(const std::string& name) {
    auto& m = lookups().subcategoryIds;
    auto it = m.find(name);
    return it == m.end() ? 0 : it->second;
}

std::int64_t DecorCategories::category_id_for_subcategory(std::int64_t subcategoryId) {
    auto& m = lookups().subcategoryCategories;
    auto it = m.find(subcategoryId);
    return it == m.end() ? 0 : it->second;
}

bool DecorCategories::loaded() { return lookups().loaded; }

void DecorCategories::resetForTests() { lookups() = Lookups{}; }

} // namespace game
