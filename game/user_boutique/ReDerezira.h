#pragma once
// The screen controller of the section "my_boutique", the player's own
// boutique. This build holds what the start-up and the left top bar ask of
// it: entering My Boutique (the section, then the room art swapped in
// through the shell) and whether the entry is the startup visit. The
// room's layout, floors, decor browser and models come with the boutique's
// own work.
#include "main/ScreenController.h"

#include <memory>

namespace rt {
class MovieClip;
}

namespace game {

class ReDerezira : public ScreenController, public std::enable_shared_from_this<ReDerezira> {
public:
    static std::shared_ptr<ReDerezira> getInstance();
    static void resetForTests();

    // The room on screen.
    std::shared_ptr<rt::MovieClip> view;
    // The first entry of a run whose first section is "my_boutique".
    bool startup_visit = false;

    void load();
    void loaded_boutique(const std::shared_ptr<rt::MovieClip>& clip, const std::string& url);
    void init() override;
    void destroy() override;
    // With a boutique that has earnings above 0, once a run: the popup
    // "my_boutique_welcome_back" with the earnings; true when it opened.
    bool check_show_welcome_back();

private:
    bool entered_ = false;
};

} // namespace game
