#pragma once
// The names and ids of the decor categories and subcategories, read once at
// start-up from the decor category list and kept for the run. Empty until
// then: an unknown name answers 0, an unknown id nothing.
#include "rt/data/JsonValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace game {

class DecorCategories {
public:
    static inline const std::string WALLS = "walls";
    static inline const std::string FLOORS = "floors";

    // Rebuilds every lookup from {categories: [{id, name}], subcategories:
    // [{id, name, decor_category_id}]}; a later entry with the same key
    // replaces an earlier one. Entries that are not objects are skipped.
    static void parseData(const rt::JsonValue& o);

    static std::int64_t category_id_for_name(const std::string& name);
    static std::optional<std::string> category_name_for_id(std::int64_t id);
    // Blanks as "_".
    static std::optional<std::string> subcategory_name_for_id(std::int64_t id);
    // By the name as sent.
    static std::int64_t subcategory_id_for_name(const std::string& name);
    static std::int64_t category_id_for_subcategory(std::int64_t subcategoryId);
    static bool loaded();

    static void resetForTests();

private:
    struct Lookups {
        std::map<std::int64_t, std::string> categoryNames;
        std::map<std::string, std::int64_t> categoryIds;
        std::map<std::int64_t, std::string> subcategoryNames;
        std::map<std::string, std::int64_t> subcategoryIds;
        std::map<std::int64_t, std::int64_t> subcategoryCategories;
        bool loaded = false;
    };
    static Lookups& lookups();
};

} // namespace game
