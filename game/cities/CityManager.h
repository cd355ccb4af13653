#pragma once
// The city list: which cities exist and which shops stand in each, fetched
// once per run when the manager is first used, turned into city and shop
// records, and announced with "data_received".
//
// The request's reply reaches the manager through a weak reference: a reply
// that arrives after the manager was let go (tests) is dropped.
#include "game/cities/BoutiqueDataObject.h"
#include "game/cities/CityDataObject.h"
#include "rt/core/EventDispatcher.h"
#include "rt/data/XmlDocument.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

class CityManager : public rt::EventDispatcher, public std::enable_shared_from_this<CityManager> {
public:
    static inline const std::string DATA_RECEIVED = "data_received";

    // The one manager; the first call makes it and asks for the city list.
    static std::shared_ptr<CityManager> getInstance();
    // Nothing before the first getInstance().
    static std::shared_ptr<CityManager> existing();
    static void resetForTests();

    std::int64_t num_cities = 0;
    // By city id.
    std::map<std::int64_t, CityDataPtr> cities;
    // Every kept shop of every city, sorted by order, smallest first.
    std::vector<BoutiqueDataPtr> boutiques;
    // The city the player is in or last came from.
    std::int64_t current_city = 1;
    bool loaded() const { return loaded_; }

    // Reads the city list (CITY elements with their BOUTIQUES) and then
    // dispatches "data_received". A shop named "the gift store" (any case)
    // stands in no list.
    void loaded_cities_data(const rt::XmlDocument& xml);

    // "" for a city that is not in the list.
    std::string get_city_name(std::int64_t cityId) const;
    std::string get_city_music(std::int64_t cityId) const;
    std::string get_current_city_name() const { return get_city_name(current_city); }

private:
    void requestCityList();
    bool loaded_ = false;
};

} // namespace game
