#pragma once
// The screen controller of the section "city": the New York street. This
// build holds what the start-up and the sections ask of it: entering the
// city, taking the shell's screen as its movie with the city clip and the
// city's music, and the daily free-item button. The shop fronts, the
// dressing-room front, the runway sign and the Paris buttons are wired by
// the city screens' own work.
#include "game/main/ScreenController.h"

#include <memory>

namespace rt {
class MovieClip;
}

namespace game {

class CityNewYork : public ScreenController, public std::enable_shared_from_this<CityNewYork> {
public:
    static constexpr int CITY_ID = 1;

    static std::shared_ptr<CityNewYork> getInstance();
    static void resetForTests();
    CityNewYork();

    // The city movie on screen and its child "city".
    std::shared_ptr<rt::MovieClip> mc;
    std::shared_ptr<rt::MovieClip> city_mc;

    // Switches to the section "city": the shell loads the movie and calls init.
    void load();
    void init() override;
    void destroy() override;
    void hide_free_item_btn();
    void show_free_item_btn();
};

} // namespace game
