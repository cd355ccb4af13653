#pragma once
// The contestant bar at the foot of every screen, one for the run. This
// build holds what the start-up and the sections ask of it: loading its
// package (the bar is a new instance of its symbol "asset"), whether it is
// ready, the set-up that puts it into the footer layer, and the section
// change, which it follows only once it has been set up. Its boxes and
// modes are added elsewhere. A package that does not load is tried again a
// few times before the player is told.
#include <memory>
#include <string>

namespace rt {
class ArtPackage;
class MovieClip;
} // namespace rt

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
    void load_swf();
    // Takes a loaded package (the load's completion; tests hand one in).
    void package_loaded(const std::shared_ptr<const rt::ArtPackage>& package);
    // Once: the bar goes into the footer layer.
    void init();
    // Nothing before init; then the mode follows current_section of Main.
    void update_section();

private:
    std::shared_ptr<const rt::ArtPackage> package_;
    std::shared_ptr<void> fetch_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    int attempts_ = 0;
};

} // namespace game
