/*
 * Turns the city list XML into shared city and shop records. The first getInstance creates the
 * manager and sends the request; the reply ends in loaded_cities_data, which rebuilds the city map
 * and the global shop list, sorts the latter, appends the shared shops to the other cities and
 * then tells the listeners. Until that reply the lists are empty and the name and music lookups
 * return "".
 */
#include "game/cities/CityManager.h"

#include "game/data/LooseRead.h"
#include "game/data/StartupRequests.h"
#include "game/util/Tracer.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// A static inside a function is built on first use, so it does not depend on the initialisation
// order of other files.
std::shared_ptr<CityManager>& instanceSlot() {
    static std::shared_ptr<CityManager> instance;
    return instance;
}

BoutiqueDataPtr readShop(const rt::XmlElement& x, std::int64_t cityId) {
    auto shop = std::make_shared<BoutiqueDataObject>();
    shop->id = loose::intOfText(x.attributeOr("ID"));
    shop->name = x.childText("NAME");
    double order = rt::JsonValue(x.childText("ORDER")).asNumber();
    // NaN compares false with every number, which would break the ordering that the later sort
    // relies on, so a text that is no number counts as 0.
    shop->order = std::isnan(order) ? 0 : order;
    shop->level = loose::intOfText(x.childText("LEVEL"));
    rt::XmlElement mini = x.child("MINILEVEL");
    // No MINILEVEL element gives 0, an empty one gives -1, and "5" gives 5.
    shop->mini_level = !mini ? 0 : mini.text().empty() ? -1 : loose::intOfText(mini.text());
    shop->short_name = x.childText("SHORT_NAME");
    shop->isOpen = x.childText("IS_OPEN") == "1";
    shop->city_id = cityId;
    return shop;
}

} // namespace

std::shared_ptr<CityManager> CityManager::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_shared<CityManager>();
        // Asked for after construction, because weak_from_this is empty until a shared_ptr owns
        // the manager.
        slot->requestCityList();
    }
    return slot;
}

std::shared_ptr<CityManager> CityManager::existing() { return instanceSlot(); }

void CityManager::resetForTests() {
    // Someone else may still hold the old manager, so its listeners are removed before the slot
    // lets go.
    if (auto& slot = instanceSlot()) slot->removeAllListeners();
    instanceSlot().reset();
}

void CityManager::requestCityList() {
    std::weak_ptr<CityManager> self = weak_from_this();
    StartupRequests::get_cities_data([self](const rt::XmlDocument& xml) {
        if (auto s = self.lock()) s->loaded_cities_data(xml);
    });
}

void CityManager::loaded_cities_data(const rt::XmlDocument& xml) {
    rt::XmlElement root = xml.root();
    auto cityElements = root.children();
    num_cities = static_cast<std::int64_t>(cityElements.size());
    cities.clear();
    boutiques.clear();
    for (const auto& c : cityElements) {
        auto city = std::make_shared<CityDataObject>();
        city->id = loose::intOfText(c.attributeOr("ID"));
        city->name = c.childText("NAME");
        city->level = loose::intOfText(c.childText("LEVEL"));
        city->points = loose::intOfText(c.childText("POINTS"));
        city->music = c.childText("MUSIC");
        for (const auto& b : c.child("BOUTIQUES").children()) {
            auto shop = readShop(b, city->id);
            if (loose::lower(shop->name) == "the gift store") continue;
            city->boutiques.push_back(shop);
            boutiques.push_back(shop);
        }
        cities[city->id] = city;
    }
    // A stable sort keeps shops of equal order in the order they were read: orders 2, -1, 2 become
    // -1, 2, 2 with the two 2s unswapped.
    std::stable_sort(boutiques.begin(), boutiques.end(),
                     [](const BoutiqueDataPtr& a, const BoutiqueDataPtr& b) { return a->order < b->order; });
    // The shared shops of city 0 stand in every other city's list, after its own.
    auto shared = cities.find(0);
    // The loop expects ids to run on from 0: three cities give ids 1 and 2. It runs after the
    // global list is filled, so a shared shop stands there once, and it keeps city_id 0 in every
    // city's list.
    if (shared != cities.end())
        for (std::int64_t id = 1; id < num_cities; ++id) {
            auto it = cities.find(id);
            if (it == cities.end()) continue;
            for (const auto& shop : shared->second->boutiques) it->second->boutiques.push_back(shop);
        }
    // Set before the dispatch, so listeners already see loaded() as true.
    loaded_ = true;
    Tracer::out("CityManager > loaded_cities_data : " + std::to_string(num_cities) + " cities, " +
                std::to_string(boutiques.size()) + " shops");
    dispatchEvent(DATA_RECEIVED);
}

std::string CityManager::get_city_name(std::int64_t cityId) const {
    auto it = cities.find(cityId);
    return it == cities.end() ? std::string() : it->second->name;
}

std::string CityManager::get_city_music(std::int64_t cityId) const {
    auto it = cities.find(cityId);
    return it == cities.end() ? std::string() : it->second->music;
}

} // namespace game
