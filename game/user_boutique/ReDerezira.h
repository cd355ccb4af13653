#pragma once
// The screen controller of the section "my_boutique", the player's own
// boutique, one for the run. An entry sets the section and has the shell
// swap the room art in; the screen then asks for the player's boutique
// layout, hands the room to the room editor and shows one floor at a time,
// loading floors on demand and counting a visit of each floor shown. It
// adds floors, launches the boutique with a thumbnail of the floor shown,
// opens the model chooser, and answers what the request client and the
// player's state tell it when decor was bought, given, positioned or
// removed and a model saved (also after the player has left).
//
// Each entry holds a token: a layout, floor or visit count answering an
// entry that is no longer on screen is dropped. The decor browser, the
// A-List directory panel, the first-time tips and the like button come
// with their own screens; where this screen reaches them it writes a
// trace line.
#include "game/user_boutique/UserBoutiqueController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class MovieClip;
}

namespace game {

class DecorManager;

class ReDerezira : public UserBoutiqueController {
public:
    static std::shared_ptr<ReDerezira> getInstance();
    static void resetForTests();

    // The floor last shown in My Boutique (the dressing room's backdrop).
    static inline std::int64_t last_visited_floor = 1;
    // How many times init has run in this run.
    static inline std::int64_t visits = 0;

    std::shared_ptr<DecorManager> decor_manager;
    // The first entry of a run whose first section is "my_boutique".
    bool startup_visit = false;

    void load();
    void loaded_boutique(const std::shared_ptr<rt::MovieClip>& clip, const std::string& url);
    void init() override;
    void destroy() override;
    // With a boutique that has earnings above 0, once a run: the popup
    // "my_boutique_welcome_back" with the earnings; true when it opened.
    bool check_show_welcome_back();

    // The layout of this entry has arrived.
    void got_user_boutique(const UserBoutiquePtr& b);
    // Shows current_floor, asking for its layout first when it is not loaded.
    void show_current_floor();
    // The floor buttons. Up on the top floor offers another floor ("add_floor").
    void go_up();
    void go_down();
    // Another floor was bought: the record gets it and the screen goes up to it.
    void add_floor();
    void visit_level_return(std::int64_t floorVisits);

    // What the request client and the player's state tell the screen.
    void handle_decor_purchase(const std::shared_ptr<UserDecor>& userDecor);
    void handle_decor_gift(const std::shared_ptr<UserDecor>& userDecor);
    void decor_positioned(const std::shared_ptr<UserDecor>& userDecor);
    void decor_removed(const std::shared_ptr<UserDecor>& userDecor);
    void model_updated();
    // The action of "my_boutique_decorate".
    void click_decorate();

    // The model chooser ("select_model") for the floor shown.
    void select_model();
    void add_second_model();
    std::int64_t current_floor_model_count() const;

    // Launches the boutique with a 120 by 77 thumbnail of the floor shown;
    // the floor shown is the entry floor visitors start on.
    void launch_boutique();
    // The thumbnail as sent: PNG bytes, empty when there is no room to draw.
    std::vector<std::uint8_t> boutique_thumbnail();

    // The room of this entry is on screen.
    bool onScreen() const { return bool(view); }

protected:
    std::shared_ptr<rt::DisplayObject> take_selection() override;
    void give_selection(const std::shared_ptr<rt::DisplayObject>& selected) override;

private:
    std::shared_ptr<ReDerezira> self();
    // Runs `fn` on this screen only while the entry that asked is on screen.
    template <class F> auto forThisEntry(F fn);
    void setUpFloorButtons();
    void showFloorTip(bool overDown);
    void updateFloorButtons();
    void setUpStarAndDecorate();
    void fadeOutPreloader();

    // The room handed over, until init takes it.
    std::shared_ptr<rt::MovieClip> arriving_;
    std::uint64_t entry_ = 0;
    bool entered_ = false;
};

} // namespace game
