#pragma once
// One shop as the city list names it: its id, name, place in the global
// shop list, the levels under which it shows locked, its key and whether it
// is open. The shop description fills the rest when the shop is first opened.
#include <cstdint>
#include <memory>
#include <string>

namespace game {

class BoutiqueDataObject {
public:
    std::int64_t id = 0;
    std::string name;
    // Sort key of the global shop list; -1 keeps the shop out of the directory.
    double order = 0;
    std::int64_t level = 0;
    // -1 when the shop has no mini level.
    std::int64_t mini_level = 0;
    // The shop's key: its hot-spot clip, its background and thumbnail files.
    std::string short_name;
    bool isOpen = false;
    // The city in whose list the shop stands.
    std::int64_t city_id = 0;
};

using BoutiqueDataPtr = std::shared_ptr<BoutiqueDataObject>;

} // namespace game
