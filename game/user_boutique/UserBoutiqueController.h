#pragma once
// What the player's own boutique and a visit of a friend's boutique share:
// the room on screen (an instance of the boutique room package), the
// boutique record, the floor shown, the room's floor and visit-counter
// tips, and the two pictures of the room that leave the device: the
// boutique thumbnail sent when the boutique is launched, and the boutique
// photo saved to the device.
//
// A picture shows the room's layer (the room stands 150 pixels right of the
// layer's origin) scaled and moved left, drawn into an opaque bitmap that
// is black where nothing is drawn, with the room's controls and tips hidden
// meanwhile; each hidden element, the room's place and scale and any
// selection come back as they were.
#include "game/data/UserBoutique.h"
#include "game/main/ScreenController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class BitmapData;
class DisplayObject;
class MovieClip;
} // namespace rt

namespace game {

class UserBoutiqueController : public ScreenController, public std::enable_shared_from_this<UserBoutiqueController> {
public:
    // The elements a picture of the room leaves out (the thumbnail leaves
    // out `floor_ui` as well).
    static const std::vector<std::string>& hiddenInPictures();

    std::shared_ptr<rt::MovieClip> view;
    UserBoutiquePtr boutique;
    std::int64_t current_floor = 1;

    // The common start: floor number and visit count empty, every tip
    // hidden, the visit counter's tip while the pointer is over it. The
    // A-List directory panel joins when it exists.
    void init() override;
    void hide_floor_tip();
    void show_visits_tip();
    void hide_visits_tip();
    // The thumbnail (floor_ui hidden) and the photo (floor_ui shown); nullptr
    // without a room in a layer.
    std::shared_ptr<rt::BitmapData> generate_bitmap_data_small(double scaleX, double scaleY, int width, int height,
                                                               double movement);
    std::shared_ptr<rt::BitmapData> generate_bitmap_data(double scaleX, double scaleY, int width, int height,
                                                         double movement);
    // The directory panel redraws its A-List boutiques.
    void update_a_list();

protected:
    // The room editor's selection, taken away for a picture and given back.
    virtual std::shared_ptr<rt::DisplayObject> take_selection() { return nullptr; }
    virtual void give_selection(const std::shared_ptr<rt::DisplayObject>&) {}
    // A named direct child of the room.
    std::shared_ptr<rt::DisplayObject> part(const std::string& name) const;
    void setText(const std::string& path, const std::string& text) const;

private:
    std::shared_ptr<rt::BitmapData> picture(double scaleX, double scaleY, int width, int height, double movement,
                                            bool hideFloorUi);
};

} // namespace game
