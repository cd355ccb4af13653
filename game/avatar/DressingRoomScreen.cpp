// The dressing room's screen: entering the section, the room's art swapped
// in by the shell, setting the view up, the enter-look button and the
// tear-down. The backdrop floor with its decor, the dressed model and the
// wardrobe panel's own behaviour come with the wardrobe.
#include "game/avatar/DressingRoom.h"

#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "game/events/GameEvent.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

void DressingRoom::load() {
    auto main = Main::getInstance();
    main->set_section(Constants::SECTION_DRESSING_ROOM);
    if (!main->view) {
        Tracer::out("DressingRoom > load : no screen shell");
        return;
    }
    std::weak_ptr<DressingRoom> weak = weak_from_this();
    main->view->load_asset(Constants::DRESSING_ROOM_FILENAME,
                           [weak](const std::shared_ptr<rt::MovieClip>& clip, const std::string& url) {
                               if (auto s = weak.lock()) s->loaded_dressing_room(clip, url);
                           });
}

void DressingRoom::loaded_dressing_room(const std::shared_ptr<rt::MovieClip>& clip, const std::string&) {
    if (!clip) return;
    if (Main::getInstance()->current_section != Constants::SECTION_DRESSING_ROOM || getCurrentInstance().get() != this) {
        Tracer::out("DressingRoom > loaded_dressing_room : the player has left; the room is dropped");
        return;
    }
    view = clip;
    if (auto shell = MainViewController::getInstance()) shell->swap_swf(clip);
}

void DressingRoom::init() {
    if (!view) {
        Tracer::out("DressingRoom > init : no room on screen");
        return;
    }
    auto child = [this](const char* name) { return view->getChildByName(name); };
    if (auto floor = child("floorContainer")) floor->setY(floor->y() + 80);
    for (const char* name : {"visits_ui", "a_list_btn", "floor_ui", "star_btn", "heart_btn", "decorate_btn",
                             "befriend_btn"})
        if (auto c = child(name)) c->setVisible(false);
    Util::hideTips(view);
    for (const char* name : {"mirrorContainer", "floorContainer", "rugContainer", "decorContainer", "lightsContainer"})
        if (auto c = child(name)) {
            c->setScaleX(1.25);
            c->setScaleY(1.25);
        }
    // The veil over the room, the model's layer above it, the wardrobe on top.
    dressupContainer = std::make_shared<rt::Sprite>();
    dressupContainer->setName("dressupContainer");
    dressupContainer->graphics().beginFill(0x000000, 0.3);
    dressupContainer->graphics().drawRect(0, 0, Constants::SCREEN_WIDTH, Constants::SCREEN_HEIGHT);
    dressupContainer->graphics().endFill();
    view->addChild(dressupContainer);
    modelContainer = std::make_shared<rt::Sprite>();
    modelContainer->setName("modelContainer");
    view->addChild(modelContainer);
    if (auto ui = child("model_ui")) {
        view->addChild(ui);
        ui->setVisible(true);
    }
    if (auto directory = child("directory")) directory->setVisible(false);
    // The room the art draws is the backdrop until the wardrobe shows the player's floor.
    Util::fadeOut(child("preloader"));
}

void DressingRoom::destroy() {
    GameEvent destroyed(GameEvent::DRESSING_ROOM_DESTROY);
    dispatchEvent(destroyed);
    if (user_default_clothing().empty() && !user_default_pet_model()) user_default_clothing() = get_default_clothing();
    view.reset();
    dressupContainer.reset();
    modelContainer.reset();
}

void DressingRoom::show_enter_look() {
    if (auto button = view ? view->getChildByPath("model_ui.enter_look_btn") : nullptr) button->setVisible(true);
}

void DressingRoom::hide_enter_look() {
    if (auto button = view ? view->getChildByPath("model_ui.enter_look_btn") : nullptr) button->setVisible(false);
}

} // namespace game
