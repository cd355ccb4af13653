#pragma once
// The room editor of the player's own boutique: one for the run, handed the
// boutique room at every entry into My Boutique. This build shows one floor
// at a time: the floor's decor in the room's six decor layers (a wall and a
// floor covering of its own, or the default ones), with the shell's
// preloader while their art loads. Selecting, dragging, stacking, placing
// and the floor's models come with the editor's own work; until then the
// snapshot hooks have no selection to take away.
#include "game/data/UserBoutique.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class DisplayObject;
class DisplayObjectContainer;
class MovieClip;
} // namespace rt

namespace game {

class DecorViewController;

class DecorManager : public std::enable_shared_from_this<DecorManager> {
public:
    static inline const std::string EVENT_DECOR_LOADED = "EVENT_DECOR_LOADED";
    // Sent by the transform box: delete on a decor, delete and reset on a model.
    static inline const std::string EVENT_REMOVE_DECOR = "EVENT_REMOVE_DECOR";
    static inline const std::string EVENT_REMOVE_MODEL = "EVENT_REMOVE_MODEL";
    static inline const std::string EVENT_RESET_MODEL = "EVENT_RESET_MODEL";
    static constexpr int WALL_HEIGHT = 408;
    static constexpr int FLOOR_HEIGHT = 147;
    // The drop rules: the play field's margin, and the share of a piece's
    // visible size that may lie outside it.
    static constexpr int ONSCREEN_PIXELS_MIN = 5;
    static constexpr double DECOR_OFFSCREEN_TOLERANCE = 1;
    static constexpr double MODEL_OFFSCREEN_TOLERANCE = 0.8;

    static std::shared_ptr<DecorManager> getInstance();
    static void resetForTests();

    // The view's decor is neither a wall nor a floor covering.
    static bool not_wall_floor(const DecorViewController& view);

    UserBoutiquePtr boutique;
    // The views of the floor shown, walls and floor coverings excepted.
    std::vector<std::shared_ptr<DecorViewController>> decors;
    // The wall and floor covering shown (a default piece with id 0 when the floor has none).
    std::shared_ptr<UserDecor> floor, wall;
    std::int64_t currentFloor = 0;
    int total_assets = 0, loaded_assets = 0;
    std::shared_ptr<rt::MovieClip> view;
    std::shared_ptr<rt::DisplayObjectContainer> wallContainer, mirrorContainer, floorContainer, rugContainer,
        decorContainer, lightsContainer;

    // Takes the room and its six decor layers.
    void init(const std::shared_ptr<rt::MovieClip>& room);
    void set_boutique(const UserBoutiquePtr& b);
    // Clears the layers and shows floor f of the boutique.
    void show_boutique_floor(std::int64_t f);
    // A purchase completed: the piece the editor was waiting for would be placed.
    void decor_purchased(const std::shared_ptr<UserDecor>& userDecor);
    // The selected view, taken out of the selection (none in this build), and back.
    std::shared_ptr<rt::DisplayObject> hide_transform_box();
    void reshow_transform_box(const std::shared_ptr<rt::DisplayObject>& selected);
    // The floor's models in the editor (placing and dressing them) come
    // with the editor's model views; until then each writes a trace line.
    void place_first_model();
    void place_second_model();
    void dress_first_model();
    void dress_second_model();
    // Forgets the room (My Boutique was left).
    void reset();

    // The layer a piece of that category goes into.
    std::shared_ptr<rt::DisplayObjectContainer> layerFor(const std::string& category) const;

private:
    void clearFloor();
    void addView(const std::shared_ptr<DecorViewController>& v, bool counted);
    void pieceLoaded(std::uint64_t show);

    // Raised by every floor shown and by reset: art of an earlier floor is not counted.
    std::uint64_t show_ = 0;
};

} // namespace game
