#pragma once
// The tutorial tips that lead a new player through the game: the two
// welcomes, the shopping tip that pays out the starting ZuzadivIder, the
// tips that start the player's own boutique, the tip before the first visit
// to a friend's boutique and the tip that ends the tutorial.
//
// Tips share the shell's popup layer with the popups of Pop_Up but come
// from a package of their own ("popups_intro_2_7"), are neither centred nor
// faded in (each tip's art places itself) and have no close_mc wiring:
// each set-up wires the tip's own buttons. A tip's button removes the tip;
// when the popup layer is then empty the blocker goes and CLOSED_POPUP is
// dispatched on PopupIntro (not on the shell, whose CLOSED_POPUP a tip's
// close never sends).
//
// One request waits for the package: a later request replaces it and
// starts a further load; the first load to arrive shows what is waiting. A
// package that does not load is only traced, and its request stays
// unshown until another tip is asked for.
#include "rt/core/EventDispatcher.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class ArtPackage;
class DisplayObject;
class DisplayObjectContainer;
class MovieClip;
} // namespace rt

namespace game {

class ArtFetch;

class PopupIntro : public rt::EventDispatcher, public std::enable_shared_from_this<PopupIntro> {
public:
    using Args = std::vector<std::any>;

    static inline const std::string CLOSED_POPUP = "CLOSED_POPUP";

    // --- tip keys ---
    static inline const std::string WELCOME1 = "welcome1", WELCOME2 = "welcome2", WELCOME3 = "welcome3",
                                     WELCOME4 = "welcome4", WELCOME5 = "welcome5", SHOPPING_TIP = "shopping_tip",
                                     GLAMDUEL_SHOPPING_TIP = "glamduel_shopping_tip",
                                     MY_BOUTIQUE_START = "my_boutique_start", MY_BOUTIQUE_TIP = "my_boutique_tip",
                                     BOUTIQUE_VISIT_TIP = "boutique_visit_tip", TUTORIAL_END = "tutorial_end";
    // The shop the shopping tip opens when it closes outside the shops.
    static inline const std::string SHOPPING_TIP_SHOP = "dresses";

    static std::shared_ptr<PopupIntro> getInstance();
    static void resetForTests();

    struct Request {
        std::string type;
        Args args;
    };
    // The one request waiting for the package.
    std::optional<Request> pending_popup;
    // The tip shown last.
    std::shared_ptr<rt::MovieClip> popup;
    // The welcome step: 1, then 5 once the first welcome has been closed.
    int step = 1;

    bool loaded() const { return bool(package_); }
    std::size_t loadsUnderWay() const { return fetches_.size(); }

    // Starts a load of the package from the program's art folder.
    void load_swf();
    // Shows the tip `key` with its arguments ("glamduel_shopping_tip": won,
    // a bool; "boutique_visit_tip": a std::function<void()> run after its
    // close, or nothing).
    void display_popup(const std::string& key, Args args = {});
    void show_intro_popup() { display_popup(WELCOME1); }
    // Takes a loaded package (the load's completion; tests hand one in).
    void popup_swf_loaded(const std::shared_ptr<const rt::ArtPackage>& package);

private:
    using SetUp = void (PopupIntro::*)(const Args& args);
    static const std::map<std::string, SetUp>& setUps();
    static std::shared_ptr<rt::DisplayObjectContainer> layer();

    void show(const std::string& key, const Args& args);
    // Wires a button of the tip now shown: a tap closes that tip, then runs `after`.
    void wireButton(const std::string& name, std::function<void()> after = {});
    void close(const std::shared_ptr<rt::DisplayObject>& button);

    void setup_welcome1(const Args& args);
    void setup_welcome5(const Args& args);
    void setup_shopping_tip(const Args& args);
    void setup_glamduel_shopping_tip(const Args& args);
    void setup_my_boutique_start(const Args& args);
    void setup_my_boutique_tip(const Args& args);
    void setup_boutique_visit_tip(const Args& args);
    void setup_tutorial_end(const Args& args);
    void shoppingPayout();

    std::shared_ptr<const rt::ArtPackage> package_;
    std::vector<std::shared_ptr<ArtFetch>> fetches_;
};

} // namespace game
