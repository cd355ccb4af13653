/*
 * Prepares the room's named children and renders pictures of the room. Elements are looked up by
 * name at each use through part, so a room that lacks one is left as it is. init empties the
 * texts, hides the tips and ties the visit counter's tip to the pointer. Both picture methods run
 * through picture, which changes the live room, draws its layer and lets a local object's
 * destructor put the changes back, so the room must stand in a parent.
 */
#include "game/user_boutique/UserBoutiqueController.h"

#include "rt/display/BitmapData.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/util/Tracer.h"

#include <vector>

namespace game {

// The names must stay distinct and floor_ui must stay out: picture records each entry's visibility
// as it hides it, so a second entry for one element would record it as hidden and leave it hidden
// afterwards.
const std::vector<std::string>& UserBoutiqueController::hiddenInPictures() {
    static const std::vector<std::string> names = {"a_list_btn", "directory",  "visits_ui",   "tip_heart",
                                                   "deal_spot_container", "star_btn", "heart_btn", "decorate_btn",
                                                   "photo_btn", "befriend_btn"};
    return names;
}

std::shared_ptr<rt::DisplayObject> UserBoutiqueController::part(const std::string& name) const {
    return view ? view->getChildByName(name) : nullptr;
}

// "floor_ui.floor_txt" splits at the first dot into the child floor_ui and its text field
// floor_txt. Without a dot, or when either part is missing or of another type, nothing is written.
void UserBoutiqueController::setText(const std::string& path, const std::string& text) const {
    auto dot = path.find('.');
    auto holder = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(part(path.substr(0, dot)));
    auto field = holder && dot != std::string::npos
                     ? std::dynamic_pointer_cast<rt::TextField>(holder->getChildByName(path.substr(dot + 1)))
                     : nullptr;
    if (field) field->setText(text);
}

void UserBoutiqueController::init() {
    if (!view) return;
    setText("floor_ui.floor_txt", "");
    setText("visits_ui.all_visits_txt", "");
    // Every tip bubble starts hidden.
    for (int i = 0; i < view->numChildren(); ++i) {
        auto c = view->getChildAt(i);
        // The letters may stand anywhere in the name, so tip_heart, floor_tip and visits_tip all
        // match, and so would a new child whose name happens to contain them.
        if (c->name().find("tip") != std::string::npos) c->setVisible(false);
    }
    if (auto counter = part("visits_ui")) {
        // A weak reference keeps the counter's listeners from holding the controller alive; once
        // it is gone they do nothing.
        std::weak_ptr<UserBoutiqueController> weak = weak_from_this();
        counter->addEventListener(rt::MouseEvent::ROLL_OVER, rt::ListenerId::keyed(this, "visits tip"),
                                  [weak](rt::Event&) {
                                      if (auto s = weak.lock()) s->show_visits_tip();
                                  });
        counter->addEventListener(rt::MouseEvent::ROLL_OUT, rt::ListenerId::keyed(this, "visits tip"),
                                  [weak](rt::Event&) {
                                      if (auto s = weak.lock()) s->hide_visits_tip();
                                  });
    }
    if (auto directory = part("directory")) directory->setVisible(false);
    Tracer::out("UserBoutiqueController > init : the A-List directory panel and the deal spot are not part of this "
                "build; the directory stays hidden");
}

void UserBoutiqueController::hide_floor_tip() {
    if (auto tip = part("floor_tip")) tip->setVisible(false);
}

void UserBoutiqueController::show_visits_tip() {
    if (auto tip = part("visits_tip")) tip->setVisible(true);
}

void UserBoutiqueController::hide_visits_tip() {
    if (auto tip = part("visits_tip")) tip->setVisible(false);
}

void UserBoutiqueController::update_a_list() {
    Tracer::out("UserBoutiqueController > update_a_list : the A-List directory panel is not part of this build");
}

std::shared_ptr<rt::BitmapData> UserBoutiqueController::generate_bitmap_data_small(double scaleX, double scaleY,
                                                                                   int width, int height,
                                                                                   double movement) {
    return picture(scaleX, scaleY, width, height, movement, true);
}

std::shared_ptr<rt::BitmapData> UserBoutiqueController::generate_bitmap_data(double scaleX, double scaleY, int width,
                                                                             int height, double movement) {
    return picture(scaleX, scaleY, width, height, movement, false);
}

std::shared_ptr<rt::BitmapData> UserBoutiqueController::picture(double scaleX, double scaleY, int width, int height,
                                                                double movement, bool hideFloorUi) {
    auto layer = view ? view->parentPtr() : nullptr;
    if (!layer) {
        Tracer::out("UserBoutiqueController > picture : no room in a layer to draw");
        return nullptr;
    }
    auto bitmap = rt::BitmapData::create(width, height, false, 0xFF000000);
    if (!bitmap) return nullptr;

    // What changes for the picture, and is put back however the drawing ends.
    struct Restore {
        std::shared_ptr<rt::MovieClip> room;
        double x, sx, sy;
        std::vector<std::pair<std::shared_ptr<rt::DisplayObject>, bool>> hidden;
        std::shared_ptr<rt::DisplayObject> selected;
        UserBoutiqueController* owner;
        // Runs after the return value is set. The selection is handed back last, once the room has
        // its own place and scale again.
        ~Restore() {
            room->setX(x);
            room->setScaleX(sx);
            room->setScaleY(sy);
            for (auto& [o, shown] : hidden) o->setVisible(shown);
            if (selected) owner->give_selection(selected);
        }
    } restore{view, view->x(), view->scaleX(), view->scaleY(), {}, nullptr, this};

    view->setScaleX(scaleX);
    view->setScaleY(scaleY);
    std::vector<std::string> names = hiddenInPictures();
    if (hideFloorUi) names.push_back("floor_ui");
    for (const auto& name : names)
        if (auto o = part(name)) {
            // The visibility is read before it is changed: directory, hidden by init, is recorded
            // as hidden and stays so after the picture.
            restore.hidden.emplace_back(o, o->visible());
            o->setVisible(false);
        }
    restore.selected = take_selection();
    // The offset counts from the saved x and is not scaled: a room at x 150 with a movement of 150
    // is drawn from x 0.
    view->setX(restore.x - movement);
    bitmap->draw(*layer);
    return bitmap;
}

} // namespace game
