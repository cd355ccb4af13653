/*
 * Connects the city movie on the shell's screen with the city's music and the free-item button.
 * load only switches the section; init later picks up the movie, and the two button methods do
 * nothing until it has. Creating the single instance also marks this city as the current one.
 */
#include "game/cities/CityNewYork.h"

#include "game/cities/CityManager.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/sound/BackGroundMusic.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

namespace {

std::shared_ptr<CityNewYork>& slot() {
    static std::shared_ptr<CityNewYork> instance;
    return instance;
}

} // namespace

std::shared_ptr<CityNewYork> CityNewYork::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_shared<CityNewYork>();
    return s;
}

void CityNewYork::resetForTests() { slot().reset(); }

CityNewYork::CityNewYork() {
    // existing() is used so that creating this screen does not itself trigger the city list
    // request. Without a manager nothing is lost, since a new one starts with current_city 1, the
    // same id.
    if (auto cities = CityManager::existing()) cities->current_city = CITY_ID;
}

void CityNewYork::load() { Main::getInstance()->set_section(Constants::SECTION_CITY); }

void CityNewYork::init() {
    auto view = MainViewController::getInstance();
    mc = view ? view->screen : nullptr;
    if (!mc) {
        Tracer::out("CityNewYork > init : no city movie on screen");
        return;
    }
    city_mc = std::dynamic_pointer_cast<rt::MovieClip>(mc->getChildByName("city"));
    if (auto cities = CityManager::existing()) {
        std::string music = cities->get_city_music(CITY_ID);
        // The name is empty while the city list has not arrived, and the music is then left as it
        // is.
        if (!music.empty()) BackGroundMusic::getInstance().set_music(music);
    }
    auto freeCash = mc->getChildByName("free_cash_btn");
    auto freeItem = std::dynamic_pointer_cast<rt::MovieClip>(mc->getChildByName("free_item_btn"));
    if (freeCash) freeCash->setVisible(false);
    if (freeItem) {
        // The free-item button sits 10 above the hidden cash button: at y 400 for cash, it goes to
        // 390.
        if (freeCash) freeItem->setY(freeCash->y() - 10);
        if (Constants::SHOW_FREE_ITEM) {
            // The view holds the screen and so the button; a weak reference keeps the click
            // handler from holding the view in return.
            std::weak_ptr<MainViewController> weak = view;
            Util::simpleButton(freeItem, [weak] {
                if (auto v = weak.lock()) v->open_free_item_popup();
            });
            freeItem->setVisible(UserData::getInstance()->daily_sponsored_item);
        } else {
            freeItem->setVisible(false);
        }
    }
}

void CityNewYork::destroy() {}

void CityNewYork::hide_free_item_btn() {
    if (!mc) return;
    if (auto b = mc->getChildByName("free_item_btn")) b->setVisible(false);
}

void CityNewYork::show_free_item_btn() {
    if (!mc) return;
    // An offer already taken (or refused by the server) has been forgotten.
    auto dm = DataManager::getInstance();
    // Without a held offer the button keeps its present visibility; it is not hidden here.
    if (!dm || !dm->free_item()) return;
    if (auto b = mc->getChildByName("free_item_btn")) b->setVisible(true);
}

} // namespace game
