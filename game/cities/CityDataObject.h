#pragma once
// One city of the city list. The shops of a city with id 1 or more are its
// own, in list order, followed by the shared shops of city 0 (the same records).
#include "game/cities/BoutiqueDataObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

class CityDataObject {
public:
    std::string name;
    std::int64_t id = 0;
    // The player level needed to travel there.
    std::int64_t level = 0;
    std::int64_t points = 0;
    std::vector<BoutiqueDataPtr> boutiques;
    // The city's music file, relative to the music folder.
    std::string music;
};

using CityDataPtr = std::shared_ptr<CityDataObject>;

} // namespace game
