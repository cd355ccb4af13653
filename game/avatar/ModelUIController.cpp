// The wardrobe panel's life: creation and set-up, the current panel,
// attaching a model, the three modes, showing and hiding, and the panel's
// own buttons (close, enter look, more items, zoom, photo, cities, reset).
#include "game/avatar/ModelUIController.h"

#include "game/avatar/AvatarController.h"
#include "game/data/DataManager.h"
#include "game/data/Look.h"
#include "game/data/UserData.h"
#include "game/events/GameEvent.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/runway/GlamduelController.h"
#include "game/ui/Pop_Up.h"
#include "game/user_boutique/ReDerezira.h"
#include "game/user_boutique/UserBoutiqueModelViewController.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"

namespace game {

namespace {

// Together with the control's address these keys identify the panel's listeners, which lets a
// later call find and remove exactly those and leave listeners of others on the same control.
const char* const kTapKey = "model_ui:tap";
const char* const kOverKey = "model_ui:over";
const char* const kOutKey = "model_ui:out";

void trace(const std::string& text) { Tracer::out("ModelUIController > " + text); }

// Held weakly, so being the current panel does not keep a panel alive; its owner decides that.
std::weak_ptr<ModelUIController>& currentPanel() {
    static std::weak_ptr<ModelUIController> current;
    return current;
}

void setVisible(const std::shared_ptr<rt::DisplayObject>& o, bool shown) {
    if (o) o->setVisible(shown);
}

// Asks which section the program is in now, which is separate from the section the panel was
// created for.
bool inDressingRoomSection() {
    auto main = Main::getInstance();
    return main && main->current_section == Constants::SECTION_DRESSING_ROOM;
}

} // namespace

// --- the panel and the current one ---

std::shared_ptr<ModelUIController> ModelUIController::create(const std::shared_ptr<rt::MovieClip>& ui, int section) {
    auto panel = std::make_shared<ModelUIController>(ui, section);
    currentPanel() = panel;
    // Set-up cannot run in the constructor: its listeners use weak_from_this(), which is empty
    // until the shared pointer exists, and their taps would then do nothing.
    panel->set_up();
    return panel;
}

std::shared_ptr<ModelUIController> ModelUIController::current_instance() {
    auto panel = currentPanel().lock();
    // A destroyed panel may still be held by someone, so a live pointer alone is not enough.
    return panel && !panel->destroyed_ ? panel : nullptr;
}

void ModelUIController::resetForTests() {
    currentPanel().reset();
    boutique_hairs.reset();
    boutique_eyes.reset();
    boutique_lips.reset();
    boutique_colors.reset();
}

ModelUIController::ModelUIController(std::shared_ptr<rt::MovieClip> clip, int section_)
    : section(section_), ui(std::move(clip)) {}

ModelUIController::~ModelUIController() = default;

std::shared_ptr<rt::DisplayObject> ModelUIController::part(const std::string& path) const {
    return ui ? ui->getChildByPath(path) : nullptr;
}

std::shared_ptr<rt::MovieClip> ModelUIController::clip(const std::string& path) const {
    return std::dynamic_pointer_cast<rt::MovieClip>(part(path));
}

std::shared_ptr<rt::DisplayObjectContainer> ModelUIController::grid() const {
    return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(part("item_container"));
}

// Null when no model is attached or its view has no figure; callers test for it before use.
std::shared_ptr<AvatarController> ModelUIController::figure() const {
    return model_vc ? model_vc->avatar_controller : nullptr;
}

// Gives a control one tap action that receives the panel as an argument. The listener holds the
// panel weakly and checks destroyed_, so a clip that outlives its panel can still be clicked
// without effect.
void ModelUIController::on_tap(const std::shared_ptr<rt::DisplayObject>& control,
                               std::function<void(ModelUIController&)> fn) {
    if (!control) return;
    std::weak_ptr<ModelUIController> weak = weak_from_this();
    // A panel made anew on the same clip replaces the taps of the one before.
    auto id = rt::ListenerId::keyed(control.get(), kTapKey);
    control->removeEventListener(rt::MouseEvent::CLICK, id);
    control->addEventListener(rt::MouseEvent::CLICK, id, [weak, fn](rt::Event&) {
        auto self = weak.lock();
        if (self && !self->destroyed_) fn(*self);
    });
}

void ModelUIController::on_hover(const std::shared_ptr<rt::DisplayObject>& control,
                                 std::function<void(ModelUIController&)> over,
                                 std::function<void(ModelUIController&)> out) {
    if (!control) return;
    std::weak_ptr<ModelUIController> weak = weak_from_this();
    // Entering and leaving have separate keys, so each can be replaced without disturbing the
    // other or the tap.
    auto overId = rt::ListenerId::keyed(control.get(), kOverKey), outId = rt::ListenerId::keyed(control.get(), kOutKey);
    control->removeEventListener(rt::MouseEvent::ROLL_OVER, overId);
    control->removeEventListener(rt::MouseEvent::ROLL_OUT, outId);
    control->addEventListener(rt::MouseEvent::ROLL_OVER, overId, [weak, over](rt::Event&) {
        auto self = weak.lock();
        if (self && !self->destroyed_ && over) over(*self);
    });
    control->addEventListener(rt::MouseEvent::ROLL_OUT, outId, [weak, out](rt::Event&) {
        auto self = weak.lock();
        if (self && !self->destroyed_ && out) out(*self);
    });
}

// Events go out only from a panel made for the dressing room; callers need not test the section
// themselves.
void ModelUIController::game_event(const std::string& code) {
    if (section != SECTION_DRESSING_ROOM) return;
    GameEvent e(code);
    dispatchEvent(e);
}

void ModelUIController::show_preloader() const {
    if (auto shell = MainViewController::getInstance()) shell->show_preloader();
}

void ModelUIController::hide_preloader() const {
    if (auto shell = MainViewController::getInstance()) shell->hide_preloader();
}

// --- set-up ---

void ModelUIController::set_up() {
    // Without a clip the panel stays an empty shell: later calls find no parts, and the helpers
    // accept null.
    if (!ui) {
        trace("set_up : no panel clip");
        return;
    }
    if (auto bg = clip("closet_bg")) bg->gotoAndStop(1);
    for (const char* name : {"closet_bg", "close_btn", "prev_btn", "next_btn", "colors_mc", "closet_menu",
                             "makeup_menu", "more_btn", "reset_btn", "info_bubble"})
        setVisible(part(name), false);
    // The same clip may have served an earlier panel, so visibility, lists and paging flags are
    // all brought to a known start before any control is wired.
    category_data.clear();
    total_data = current_count = 0;
    next_page = prev_page = last_page = false;
    user_style_purchases.clear();
    purchasable_item_clips.clear();
    purchasable_color_clips.clear();

    if (auto enter = part("enter_look_btn")) {
        enter->setButtonMode(true);
        enter->setUseHandCursor(true);
        if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(enter)) c->setMouseChildren(false);
        on_tap(enter, [](ModelUIController& p) { p.submit_look(); });
    }
    // Buttons that differ only in their action share one loop. A missing one is traced and
    // skipped, and the others still work.
    const std::pair<const char*, void (ModelUIController::*)()> buttons[] = {
        {"zoom_btn", &ModelUIController::toggle_zoom},
        {"camera_btn", &ModelUIController::open_photo_ui},
        {"fcity_btn", &ModelUIController::goto_new_york},
        {"paris_btn", &ModelUIController::check_paris},
    };
    for (const auto& [name, fn] : buttons) {
        auto button = clip(name);
        if (!button) {
            trace(std::string("set_up : the panel has no ") + name);
            continue;
        }
        Util::setupButton(button, nullptr, false);
        // Copied with an initializer because a structured binding cannot be captured by name
        // before C++20.
        on_tap(button, [fn = fn](ModelUIController& p) { (p.*fn)(); });
    }
    setVisible(part("fcity_btn"), false);
    setVisible(part("paris_btn"), false);

    // The price bubble only shows: it never takes the pointer from what it covers.
    if (auto bubble = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(part("info_bubble"))) {
        bubble->setMouseEnabled(false);
        bubble->setMouseChildren(false);
    }
    set_up_menus();
    set_up_page_controls();
    // Must follow set_up_page_controls: hiding empties the grid, which moves it to gridX_, and
    // that value is recorded only there.
    hide_catalog();

    if (section == SECTION_DRESSING_ROOM) {
        if (auto reset = part("reset_btn")) {
            reset->setVisible(true);
            reset->setButtonMode(true);
            reset->setUseHandCursor(true);
            on_tap(reset, [](ModelUIController& p) { p.reset_model(); });
        }
    }
    auto user = UserData::getInstance();
    // Only a first-time visitor whose fcash is 0 loses the shop button; either condition alone
    // leaves it in place.
    if (user->first_time_visit() && user->fcash == 0) setVisible(part("shop_btn"), false);
}

// Records where the grid, its mask and the more-items button rest in the clip. empty_grid and
// show_catalog place them from these values, so this must run before either has moved anything.
void ModelUIController::set_up_page_controls() {
    if (auto g = grid()) {
        gridX_ = g->x();
        gridY_ = g->y();
        if (auto mask = part("closet_mask")) {
            maskY_ = mask->y();
            g->setMask(mask);
        }
    }
    if (auto close = part("close_btn")) {
        close->setButtonMode(true);
        close->setUseHandCursor(true);
        on_tap(close, [](ModelUIController& p) {
            // In the boutique the button closes the panel; in other sections it leaves for the
            // decorating screen.
            if (p.section == SECTION_BOUTIQUE) p.close_catalog();
            else p.nav_to_decorate();
        });
    }
    for (const char* name : {"prev_btn", "next_btn"}) {
        auto button = clip(name);
        if (!button) continue;
        button->setButtonMode(true);
        button->setUseHandCursor(true);
        button->setMouseChildren(false);
        setVisible(button->getChildByName("glow"), false);
        // The hover listeners are stored on the button itself, so a strong pointer inside them
        // would form a cycle and keep the button alive.
        std::weak_ptr<rt::MovieClip> weak = button;
        // Builds a hover action for the given state: glow(true) serves entering and glow(false)
        // leaving.
        auto glow = [weak](bool shown) {
            return [weak, shown](ModelUIController&) {
                if (auto b = weak.lock()) setVisible(b->getChildByName("glow"), shown);
            };
        };
        on_hover(button, glow(true), glow(false));
        const bool next = std::string(name) == "next_btn";
        on_tap(button, [next](ModelUIController& p) {
            if (next) p.click_next();
            else p.click_prev();
        });
    }
    if (auto more = part("more_btn")) {
        more_ = more;
        more->setButtonMode(true);
        more->setUseHandCursor(true);
        if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(more)) c->setMouseChildren(false);
        moreX_ = more->x();
        moreY_ = more->y();
        // The place among the panel's children is kept because the button moves into the grid on
        // the last closet page and must return to the same depth.
        if (auto parent = more->parentPtr()) moreIndex_ = parent->getChildIndex(more.get());
        on_tap(more, [](ModelUIController& p) { p.click_more(); });
    }
}

// --- attaching and tearing down ---

void ModelUIController::set_model(const std::shared_ptr<UserBoutiqueModelViewController>& view) {
    if (destroyed_) return;
    // The old figure is released before the view changes; otherwise its removals would still reach
    // this panel and update the record of the new model. A null view therefore simply detaches.
    if (auto old = listenedFigure_.lock())
        old->removeEventListener(AvatarController::ITEM_REMOVED, this, &ModelUIController::item_removed);
    listenedFigure_.reset();
    model_vc = view;
    if (!view) return;
    if (auto f = view->avatar_controller) {
        // Registered through a weak pointer, so the figure does not keep the panel alive.
        f->addEventListener(AvatarController::ITEM_REMOVED, weak_from_this(), &ModelUIController::item_removed);
        listenedFigure_ = f;
    }
    update_highlights();
    // The shift is added to the button's current position, so attaching the same view again must
    // not repeat it; movedFor_ remembers the view it was made for.
    if (inDressingRoomSection() && movedFor_.lock() != view) {
        if (auto enter = part("enter_look_btn")) {
            enter->setX(enter->x() + ENTER_LOOK_SHIFT_X);
            enter->setY(enter->y() + ENTER_LOOK_SHIFT_Y);
        }
        movedFor_ = view;
    }
}

void ModelUIController::destroy() {
    if (currentPanel().lock()) currentPanel().reset();
    if (auto old = listenedFigure_.lock())
        old->removeEventListener(AvatarController::ITEM_REMOVED, this, &ModelUIController::item_removed);
    listenedFigure_.reset();
    if (auto zoom = part("zoom_btn")) zoom->removeEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(zoom.get(), kTapKey));
    // Pictures and shop lists still on their way reach nobody.
    ++page_;
    shopAwaited_ = 0;
    // Done while the panel still counts as live, so the more-items button is returned to the clip,
    // where a later panel looks for it by name.
    empty_grid();
    // From here on taps, hovers and the display methods return at once, even if others still hold
    // the panel.
    destroyed_ = true;
}

// --- modes ---

void ModelUIController::mark_mode_button(const std::string& selected, bool keepLive) {
    // The chosen button goes to frame 3 and is normally disabled, so a second tap does not reload
    // its mode. With keepLive it still takes taps, which make-up needs because click_makeup uses
    // the second one to zoom. The other buttons are enabled again.
    for (const char* name : {"closet_btn", "makeup_btn", "shop_btn"}) {
        auto button = clip(name);
        if (!button) continue;
        if (name == selected) {
            button->gotoAndStop(3);
            if (!keepLive) Util::disable_button(button);
        } else {
            Util::enable_button(button);
        }
    }
}

void ModelUIController::zoom_model(bool in) {
    if (!model_vc) {
        trace(std::string("zoom : no model attached; nothing is zoomed ") + (in ? "in" : "out"));
        return;
    }
    if (in) model_vc->zoom_in();
    else model_vc->zoom_out();
}

void ModelUIController::display_closet() {
    if (destroyed_) return;
    game_event(GameEvent::DRESSING_ROOM_DISPLAY_CLOSET);
    // Set before show_catalog and select_closet_category, since the first picks the background and
    // grid height by mode and the second the source of the items.
    mode = MODE_CLOSET;
    // Hiding first clears whatever the previous mode showed; show_catalog then brings back the
    // common parts and the lines below add those of the closet.
    hide_catalog();
    show_catalog();
    mark_mode_button("closet_btn", false);
    setVisible(part("closet_menu"), true);
    // Goes back to the menus that were open before; only when there are none are short dresses
    // chosen. The marks must be set before menu_key() is read for the category.
    if (!restore_menus()) {
        select_menu_marks("dresses");
        select_sub_marks("dress_short");
    }
    select_closet_category(menu_key());
    setVisible(part("prev_btn"), true);
    setVisible(part("next_btn"), true);
    zoom_model(false);
}

void ModelUIController::click_makeup() {
    if (destroyed_) return;
    // The first tap opens make-up, and further taps while it is open switch the zoom.
    if (mode != MODE_MAKEUP) display_hair_makeup();
    else toggle_zoom();
}

void ModelUIController::display_hair_makeup() {
    if (destroyed_) return;
    game_event(GameEvent::DRESSING_ROOM_DISPLAY_MAKEUP);
    mode = MODE_MAKEUP;
    hide_catalog();
    show_catalog();
    mark_mode_button("makeup_btn", true);
    setVisible(part("makeup_menu"), true);
    // Keeps the make-up category chosen earlier and falls back to the first one in the list.
    std::string category = selected_makeup();
    if (category.empty()) category = makeup_categories().front();
    select_makeup_marks(category);
    setVisible(part("prev_btn"), true);
    setVisible(part("next_btn"), true);
    category_data.clear();
    load_makeup_assets(category);
    // On a first visit the zoom is left as it is.
    if (!UserData::getInstance()->first_time_visit()) zoom_model(true);
}

void ModelUIController::display_shop() {
    if (destroyed_) return;
    mode = MODE_SHOP;
    hide_catalog();
    show_catalog();
    setVisible(part("fcity_btn"), true);
    setVisible(part("paris_btn"), true);
    // Shown here because the shop's items are requested rather than at hand, unlike those of the
    // closet.
    show_preloader();
    setVisible(part("closet_menu"), true);
    mark_mode_button("shop_btn", false);
    setVisible(part("prev_btn"), true);
    setVisible(part("next_btn"), true);
    if (!restore_menus()) {
        trace("display_shop : no category was open; the first one is shown");
        select_menu_marks("dresses");
        select_sub_marks("dress_short");
    }
    category_data.clear();
    // Only in shop mode does this request the category's list, so mode has to be MODE_SHOP by now.
    select_closet_category(menu_key());
    zoom_model(false);
}

// --- showing and hiding ---

void ModelUIController::show_catalog() {
    if (!ui) return;
    ui->setVisible(true);
    setVisible(part("closet_bg"), true);
    if (close_btn_visible) setVisible(part("close_btn"), true);
    if (auto bg = clip("closet_bg")) bg->gotoAndStop(mode == MODE_MAKEUP ? 1 : 2);
    // Added to the recorded height, not to the current one, so repeated calls do not pile up. With
    // a recorded y of 100 and CLOSET_Y_ADJ of 10, the closet and the shop put the grid at 120 each
    // time, and make-up puts it back at 100.
    const double shift = mode == MODE_CLOSET || mode == MODE_SHOP ? 2 * CLOSET_Y_ADJ : 0;
    if (auto g = grid()) g->setY(gridY_ + shift);
    // The mask moves by the same amount as the grid; otherwise it would cut off cells at one edge.
    if (auto mask = part("closet_mask")) mask->setY(maskY_ + shift);
}

void ModelUIController::hide_catalog() {
    if (!ui) return;
    ui->setVisible(false);
    // Comes before the loop so that a more-items button lying in the grid is back among the
    // panel's own children, where part() can find it.
    empty_grid();
    for (const char* name : {"closet_bg", "close_btn", "prev_btn", "next_btn", "colors_mc", "more_btn",
                             "closet_menu", "makeup_menu", "fcity_btn", "paris_btn", "info_bubble"})
        setVisible(part(name), false);
    setVisible(openSubMenu_.lock(), false);
    // The mode is left alone, because the display methods set it before they call this;
    // close_catalog clears it for a real close.
    next_page = prev_page = false;
}

bool ModelUIController::visible() const { return ui && ui->visible(); }

void ModelUIController::hide_enter_contest() { setVisible(part("enter_look_btn"), false); }

void ModelUIController::show_enter_contest() { setVisible(part("enter_look_btn"), true); }

void ModelUIController::hide_close_btn() {
    // Remembered as well as applied, since show_catalog would otherwise bring the button back when
    // the next mode opens.
    close_btn_visible = false;
    setVisible(part("close_btn"), false);
}

// --- the panel's own buttons ---

void ModelUIController::close_catalog() {
    hide_catalog();
    // Without this, a tap on make-up after closing would only switch the zoom instead of opening
    // the panel. It is set before the event goes out, so listeners find the panel already closed.
    mode = MODE_NONE;
    rt::Event closed(MODEL_UI_CLOSED);
    dispatchEvent(closed);
}

void ModelUIController::nav_to_decorate() { ReDerezira::getInstance()->load(); }

// Answers whether the figure wears anything. If not, or if there is no figure, it also hides the
// enter button and tells the user, so callers just stop on false.
bool ModelUIController::final_item_check() {
    auto f = figure();
    if (f && !f->get_avatar_item_ids().empty()) return true;
    hide_enter_contest();
    Pop_Up::getInstance()->alert(NOTHING_WORN_ALERT);
    return false;
}

void ModelUIController::submit_look() {
    if (destroyed_) return;
    if (!model_vc) {
        trace("submit_look : no model attached");
        return;
    }
    if (!final_item_check()) return;
    game_event(GameEvent::DRESSING_ROOM_ENTERED_CONTEST);
    auto f = figure();
    // The first look entered on a first visit goes to the duel controller and a confirmation
    // pop-up instead of the server client. The flag is set at once, so the next look takes the
    // ordinary way below.
    if (UserData::getInstance()->first_time_visit() && !Tracker::first_time_enter_look) {
        Tracker::first_time_enter_look = true;
        Tracker::track_first_time(Tracker::ENTER_CONTEST);
        GlamduelController::getInstance().just_entered_first_look(Look::from_avatar_controller(f));
        Pop_Up::getInstance()->display_popup(Pop_Up::ENTER_LOOK_CONFIRM);
        return;
    }
    auto dm = DataManager::getInstance();
    if (!dm) {
        trace("submit_look : no server client");
        return;
    }
    // Raised only once there is a server client to send to, so giving up earlier leaves no
    // preloader on screen.
    show_preloader();
    dm->submit_look(f);
}

void ModelUIController::click_more() {
    if (destroyed_ || mode != MODE_CLOSET) return;
    const bool firstVisit = UserData::getInstance()->first_time_visit();
    // The tracking step is counted once, and only in the dressing room, while the choice below
    // depends on the first visit alone.
    if (section == SECTION_DRESSING_ROOM && firstVisit && !Tracker::first_time_add_more_items) {
        Tracker::first_time_add_more_items = true;
        Tracker::track_first_time(Tracker::ADD_MORE_ITEMS);
    }
    // First-time visitors are shown the boutique directory; everyone else goes to the shop, where
    // display_shop reopens the same menus.
    if (firstVisit) Pop_Up::getInstance()->display_popup(Pop_Up::BOUTIQUE_DIRECTORY);
    else display_shop();
}

void ModelUIController::toggle_zoom() {
    if (destroyed_) return;
    if (!model_vc) {
        trace("toggle_zoom : no model attached");
        return;
    }
    // The model's view holds the zoom state, not the panel, so the toggle stays right when
    // display_closet or display_shop has zoomed out in between.
    zoom_model(!model_vc->zoomed_in());
}

// The studio is given both the avatar's clip and its controller, which is why nothing is opened
// without a model.
void ModelUIController::open_photo_ui() {
    if (!model_vc) {
        trace("open_photo_ui : no model attached");
        return;
    }
    Neighbours::call(Neighbours::get().photoStudioWithAvatar, "show_with_avatar of the photo studio",
                     std::static_pointer_cast<rt::DisplayObject>(model_vc->get_avatar_mc()), figure(), true);
}

void ModelUIController::goto_new_york() {
    Neighbours::call(Neighbours::get().gotoCity, "goto_city of the city manager", std::int64_t(1));
}

void ModelUIController::check_paris() { Neighbours::call(Neighbours::get().checkParis, "check_paris of the city manager"); }

void ModelUIController::reset_model() {
    Neighbours::call(Neighbours::get().dressingRoomResetModel, "reset_model of the dressing room");
}

} // namespace game
