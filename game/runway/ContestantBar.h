#pragma once
// The contestant bar at the foot of every screen, one for the run. This
// build holds what the sections ask of it: whether it is ready (its art has
// made the bar) and the section change, which it follows only once it has
// been set up. Its art, boxes and modes are added elsewhere.
#include <memory>
#include <string>

namespace rt {
class MovieClip;
}

namespace game {

class ContestantBar {
public:
    static ContestantBar& getInstance();
    static void resetForTests();

    // The bar's clip, once its art has made it.
    std::shared_ptr<rt::MovieClip> view;
    bool did_init = false;
    // "default" or "runway"; "" before the first update_section after init.
    std::string mode;

    bool isReady() const { return bool(view); }
    // Nothing before init; then the mode follows current_section of Main.
    void update_section();
};

} // namespace game
