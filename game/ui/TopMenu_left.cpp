/*
 * Loads the left bar's art, wires its buttons and turns a press into a change of section. load_swf
 * asks the AssetManager, assetLoaded keeps the clip, and init, which needs that clip, places it
 * and attaches the handlers. A press goes to released, which marks the button, enters the
 * destination and then dispatches CLICKED_TOP_MENU. Selection, activity and visibility calls do
 * nothing while there is no clip.
 */
#include "game/ui/TopMenu_left.h"

#include "game/asset/AssetManager.h"
#include "game/cities/CityNewYork.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/runway/Runway.h"
#include "game/user_boutique/ReDerezira.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

namespace {

// Returned by reference, so that getInstance can fill the slot and resetForTests can empty it.
std::shared_ptr<TopMenu_left>& slot() {
    static std::shared_ptr<TopMenu_left> instance;
    return instance;
}

// These are the names of children in the art. buttonFor returns the same names and released
// compares against them, so a change here has to be made in both.
const char* const kButtons[] = {"city_mc", "dress_mc", "runway_mc", "rederezira_mc"};

// A screen whose own controller is not in this build: the section is set
// and its art swapped in through the shell.
void enterWithArt(const std::string& section, const std::string& package) {
    // The section is set even when there is no view to load the art into. The view is held weakly,
    // as the art may arrive after it has gone.
    auto main = Main::getInstance();
    main->set_section(section);
    auto view = main->view;
    if (!view) return;
    std::weak_ptr<MainViewController> weak = view;
    view->load_asset(package, [weak](const std::shared_ptr<rt::MovieClip>& clip, const std::string&) {
        if (auto v = weak.lock()) v->swap_swf(clip);
    });
}

} // namespace

std::shared_ptr<TopMenu_left> TopMenu_left::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_shared<TopMenu_left>();
    return s;
}

void TopMenu_left::resetForTests() {
    // Listeners are dropped first, because someone may still hold the old bar after the slot lets
    // go of it.
    if (auto& s = slot()) s->removeAllListeners();
    slot().reset();
}

std::string TopMenu_left::buttonFor(const std::string& section) {
    if (section == Constants::SECTION_CITY) return "city_mc";
    if (section == Constants::SECTION_DRESSING_ROOM) return "dress_mc";
    if (section == Constants::SECTION_RUNWAY) return "runway_mc";
    if (section == Constants::SECTION_MY_BOUTIQUE) return "rederezira_mc";
    return "";
}

void TopMenu_left::load_swf() {
    AssetManager::getInstance().getAssetFor(Constants::SERVER_SWF + Constants::TOP_MENU_SWF_LEFT, shared_from_this());
}

void TopMenu_left::assetLoaded(const std::shared_ptr<rt::DisplayObject>& asset, const std::string&) {
    // Art that is not a MovieClip leaves menu null, so isReady stays false and init does nothing.
    menu = std::dynamic_pointer_cast<rt::MovieClip>(asset);
    if (!menu) return;
    menu->setName("topMenu_left");
    if (auto view = MainViewController::getInstance()) view->check_first_screen_swfs();
}

void TopMenu_left::loadFailed(const std::string& url) {
    std::weak_ptr<TopMenu_left> weak = weak_from_this();
    MainViewController::retry_or_report("the left top bar (" + url + ")", attempts_, [weak] {
        if (auto s = weak.lock()) s->load_swf();
    });
}

void TopMenu_left::init() {
    if (!menu) return;
    auto view = MainViewController::getInstance();
    menu->setX(0);
    menu->setY(0);
    if (view && view->header_container_left) view->header_container_left->addChild(menu);
    std::weak_ptr<TopMenu_left> weak = weak_from_this();
    for (const char* name : kButtons) {
        auto button = std::dynamic_pointer_cast<rt::MovieClip>(menu->getChildByName(name));
        // A button that the art lacks is skipped; the others still work.
        if (!button) continue;
        Util::setupButton(button, std::dynamic_pointer_cast<rt::MovieClip>(button->getChildByName("bg")));
        std::string n = name;
        button->addEventListener(rt::MouseEvent::MOUSE_UP, rt::ListenerId::keyed(this, n), [weak, n](rt::Event&) {
            if (auto s = weak.lock()) s->released(n);
        });
    }
    const auto& section = Main::getInstance()->current_section;
    // The mark is forgotten without touching any button's frames. Only the city and the boutique
    // are then marked; in another section the bar starts with no button selected.
    selected.reset();
    if (section == Constants::SECTION_CITY || section == Constants::SECTION_MY_BOUTIQUE) set_selected(section);
}

// Keeps at most one button selected: the earlier one is put back to frame 1 and made pressable,
// then the new one goes to frame 3 and stops taking the mouse. The frames are those of the "bg"
// child, or of the button itself when it has none. Null just clears the mark, and choosing the
// selected button again leaves it selected.
void TopMenu_left::select(const std::shared_ptr<rt::MovieClip>& button) {
    auto framesOf = [](const std::shared_ptr<rt::MovieClip>& b) {
        auto bg = std::dynamic_pointer_cast<rt::MovieClip>(b->getChildByName("bg"));
        return bg ? bg : b;
    };
    if (selected) {
        framesOf(selected)->gotoAndStop(1);
        selected->setUseHandCursor(true);
        selected->setMouseEnabled(true);
        selected->setMouseChildren(true);
    }
    selected = button;
    if (!button) return;
    framesOf(button)->gotoAndStop(3);
    button->setUseHandCursor(false);
    button->setMouseEnabled(false);
    button->setMouseChildren(false);
}

void TopMenu_left::set_selected(const std::string& section) {
    if (!menu) return;
    if (section.empty()) {
        select(nullptr);
        return;
    }
    std::string name = buttonFor(section);
    // A section without a button leaves the earlier mark standing, unlike "", which clears it.
    if (name.empty()) return;
    select(std::dynamic_pointer_cast<rt::MovieClip>(menu->getChildByName(name)));
}

void TopMenu_left::released(const std::string& name) {
    if (!menu) return;
    // The button is marked before its destination is entered, and the event below goes out last,
    // once the change of section has been started.
    select(std::dynamic_pointer_cast<rt::MovieClip>(menu->getChildByName(name)));
    if (name == "city_mc") CityNewYork::getInstance()->load();
    else if (name == "dress_mc") enterWithArt(Constants::SECTION_DRESSING_ROOM, Constants::DRESSING_ROOM_FILENAME);
    else if (name == "runway_mc") Runway::getInstance()->load(Runway::SHOW_WELCOME);
    else if (name == "rederezira_mc") ReDerezira::getInstance()->load();
    rt::Event e(CLICKED_TOP_MENU);
    dispatchEvent(e);
}

void TopMenu_left::set_inactive() {
    // Switching off the clip's children blocks all the buttons at once and leaves each button's
    // own flags alone, so the selected one is still unpressable after set_active.
    if (menu) menu->setMouseChildren(false);
}

void TopMenu_left::set_active() {
    if (menu) menu->setMouseChildren(true);
}

void TopMenu_left::HideTopLeft() {
    if (menu) menu->setVisible(false);
}

void TopMenu_left::ShowTopLeft() {
    if (menu) menu->setVisible(true);
}

} // namespace game
