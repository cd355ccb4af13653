// The wardrobe panel's menus: the closet menus with their sub-menus, the
// make-up menu, the selection marks, the menu taps, and the next and
// previous buttons that turn pages or move to the neighbouring category.
#include "game/avatar/ModelUIController.h"

#include "game/util/Tracer.h"
#include "game/util/Util.h"
#include "rt/display/MovieClip.h"

#include <algorithm>

namespace game {

namespace {

// The selection flag lives in the button's own props under this key: set_up_menus() seeds it with
// false, mark() writes it, and marked() reads it to turn away a repeated tap.
const char* const kSelected = "model_ui:selected";

void trace(const std::string& text) { Tracer::out("ModelUIController > " + text); }

void setVisible(const std::shared_ptr<rt::DisplayObject>& o, bool shown) {
    if (o) o->setVisible(shown);
}

// Selections are held as weak pointers to clips, so the key is read back from the clip's name. An
// empty string means that nothing is selected or that the clip is gone.
std::string nameOf(const std::weak_ptr<rt::MovieClip>& button) {
    auto b = button.lock();
    return b ? b->name() : std::string();
}

// The menu a closet key belongs to (its own name for "shoes"), or nullptr.
const ModelUIController::ClosetMenu* menuOf(const std::string& key) {
    // A menu's own name matches only when it has no keys, so "shoes" finds its menu while
    // "dresses" gives nullptr. The pointer aims into the static table and stays valid.
    for (const auto& m : ModelUIController::closet_categories()) {
        if (m.name == key && m.keys.empty()) return &m;
        if (std::find(m.keys.begin(), m.keys.end(), key) != m.keys.end()) return &m;
    }
    return nullptr;
}

} // namespace

// The order here carries meaning: the first key of a menu is the one its tap opens, and the keys
// read from top to bottom give the order of the next and previous buttons. Each string is also
// part of a clip path, so a renamed entry needs a clip of the same name.
const std::vector<ModelUIController::ClosetMenu>& ModelUIController::closet_categories() {
    static const std::vector<ClosetMenu> menus = {
        {"dresses", {"dress_short", "dress_long"}},
        {"tops", {"blouses", "coats", "jackets", "bathing_suits", "wing_coats"}},
        {"bottoms", {"pants", "skirts", "tights", "shorts"}},
        {"accessories", {"purses", "hats", "scarves", "belts", "gloves", "glasses", "masks", "wigs"}},
        {"shoes", {}},
        {"jewelry", {"earrings", "necklaces", "rings", "bracelets", "tiaras"}},
        {"pets", {"dogs", "cats", "exotics"}},
    };
    return menus;
}

// Flattens the table once, on first use, into the ring that next_category() and prev_category()
// walk. A menu without keys puts in its own name, so "shoes" stands between "wigs" and "earrings".
const std::vector<std::string>& ModelUIController::closet_keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const auto& m : closet_categories()) {
            if (m.keys.empty()) out.push_back(m.name);
            out.insert(out.end(), m.keys.begin(), m.keys.end());
        }
        return out;
    }();
    return keys;
}

const std::vector<std::string>& ModelUIController::makeup_categories() {
    static const std::vector<std::string> categories = {"hair", "eyes", "lips", "eyebrows", "colors"};
    return categories;
}

// --- the buttons ---

std::shared_ptr<rt::MovieClip> ModelUIController::menu_button(const std::string& menu) const {
    return clip("closet_menu." + menu);
}

std::shared_ptr<rt::MovieClip> ModelUIController::sub_menu(const std::string& menu) const {
    return clip("closet_menu." + menu + "_menu");
}

// The path runs through the sub-menu clip, for example "closet_menu.dresses_menu.dress_short".
std::shared_ptr<rt::MovieClip> ModelUIController::sub_button(const std::string& menu, const std::string& key) const {
    return clip("closet_menu." + menu + "_menu." + key);
}

std::shared_ptr<rt::MovieClip> ModelUIController::makeup_button(const std::string& category) const {
    return clip("makeup_menu." + category);
}

// Frame 3 of bg is the selected look and frame 1 the plain one. A null button is ignored, so
// callers can pass an expired selection straight from lock().
void ModelUIController::mark(const std::shared_ptr<rt::MovieClip>& button, bool selected) {
    if (!button) return;
    if (auto bg = std::dynamic_pointer_cast<rt::MovieClip>(button->getChildByName("bg"))) bg->gotoAndStop(selected ? 3 : 1);
    button->setUseHandCursor(!selected);
    button->props().set(kSelected, selected);
}

bool ModelUIController::marked(const std::shared_ptr<rt::DisplayObject>& button) {
    return button && button->props().value<bool>(kSelected, false);
}

// Wires the taps and tips of the buttons. A missing clip is traced and skipped, so the rest of the
// panel still works. No category is selected here.
void ModelUIController::set_up_menus() {
    for (const char* name : {"closet_btn", "makeup_btn", "shop_btn"})
        if (auto b = clip(name)) Util::setupButton(b, nullptr, true);
    on_tap(part("closet_btn"), [](ModelUIController& p) { p.display_closet(); });
    on_tap(part("makeup_btn"), [](ModelUIController& p) { p.click_makeup(); });
    on_tap(part("shop_btn"), [](ModelUIController& p) { p.display_shop(); });
    if (auto shop = part("shop_btn")) Util::create_tooltip(SHOP_TIP, ui, "right", "top", shop);

    auto closetMenu = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(part("closet_menu"));
    if (!closetMenu) trace("set_up_menus : the panel has no closet_menu");
    // A three-frame button on its bg, with its tip beside it in the same parent.
    auto wire = [](const std::shared_ptr<rt::MovieClip>& button, const std::shared_ptr<rt::DisplayObjectContainer>& parent) {
        if (!button) return;
        Util::setupButton(button, std::dynamic_pointer_cast<rt::MovieClip>(button->getChildByName("bg")), true);
        button->props().set(kSelected, false);
        if (!parent) return;
        auto tip = parent->getChildByName("tip_" + button->name());
        setVisible(tip, false);
        if (tip) Util::simpleRolloverTip(button, tip);
    };
    // Stays true past a menu whose button is missing, because that path continues before the
    // reset. The sub-menu shown at the start is thus that of the first button found, provided that
    // menu has keys.
    bool first = true;
    for (const auto& menu : closet_categories()) {
        auto button = menu_button(menu.name);
        if (!button) {
            trace("set_up_menus : the closet menu has no " + menu.name);
            continue;
        }
        wire(button, closetMenu);
        if (menu.keys.empty()) {
            on_tap(button, [](ModelUIController& p) { p.click_shoes(); });
        } else {
            // The handlers run long after this loop has ended, so they capture the name and the
            // key by value.
            const std::string name = menu.name;
            on_tap(button, [name](ModelUIController& p) { p.click_menu(name); });
            auto sub = sub_menu(menu.name);
            setVisible(sub, first);
            for (const auto& key : menu.keys) {
                auto subButton = sub_button(menu.name, key);
                if (!subButton) {
                    trace("set_up_menus : the sub-menu " + menu.name + "_menu has no " + key);
                    continue;
                }
                wire(subButton, sub);
                on_tap(subButton, [key](ModelUIController& p) { p.click_sub_category(key); });
            }
        }
        first = false;
    }
    for (const auto& category : makeup_categories()) {
        auto button = makeup_button(category);
        if (!button) {
            trace("set_up_menus : the make-up menu has no " + category);
            continue;
        }
        Util::setupButton(button, std::dynamic_pointer_cast<rt::MovieClip>(button->getChildByName("bg")), true);
        button->props().set(kSelected, false);
        on_tap(button, [category](ModelUIController& p) { p.click_makeup_category(category); });
    }
}

std::string ModelUIController::selected_menu() const { return nameOf(selectedMenu_); }

std::string ModelUIController::selected_sub_category() const { return nameOf(selectedSub_); }

std::string ModelUIController::selected_makeup() const { return nameOf(selectedMakeup_); }

// The key to cycle from: the selected sub-button's name, or the menu's name when no sub-button is
// selected, as with "shoes".
std::string ModelUIController::menu_key() const {
    if (auto sub = selectedSub_.lock()) return sub->name();
    return selected_menu();
}

// --- selection marks ---

void ModelUIController::select_menu_marks(const std::string& menu) {
    setVisible(openSubMenu_.lock(), false);
    mark(selectedMenu_.lock(), false);
    mark(selectedSub_.lock(), false);
    selectedSub_.reset();
    auto button = menu_button(menu);
    mark(button, true);
    selectedMenu_ = button;
    auto sub = sub_menu(menu);
    setVisible(sub, true);
    openSubMenu_ = sub;
}

// Shoes have no sub-menu, so openSubMenu_ is emptied as well; restore_menus() then has nothing to
// show again.
void ModelUIController::select_shoes_marks() {
    setVisible(openSubMenu_.lock(), false);
    openSubMenu_.reset();
    mark(selectedSub_.lock(), false);
    selectedSub_.reset();
    mark(selectedMenu_.lock(), false);
    auto shoes = menu_button("shoes");
    mark(shoes, true);
    selectedMenu_ = shoes;
}

void ModelUIController::select_sub_marks(const std::string& key) {
    mark(selectedSub_.lock(), false);
    // The path is built from the selected menu, so select_menu_marks() must have run first when
    // the key belongs to another menu.
    auto button = sub_button(selected_menu(), key);
    mark(button, true);
    selectedSub_ = button;
}

void ModelUIController::select_makeup_marks(const std::string& category) {
    mark(selectedMakeup_.lock(), false);
    auto button = makeup_button(category);
    mark(button, true);
    selectedMakeup_ = button;
}

// Shows the recorded sub-menu again without loading anything. False tells the caller that no menu
// selection is left to restore.
bool ModelUIController::restore_menus() {
    if (selectedMenu_.expired()) return false;
    setVisible(openSubMenu_.lock(), true);
    return true;
}

// --- taps ---

void ModelUIController::click_menu(const std::string& menu) {
    if (destroyed_ || marked(menu_button(menu))) return;
    const ClosetMenu* m = nullptr;
    for (const auto& candidate : closet_categories())
        if (candidate.name == menu) m = &candidate;
    if (!m || m->keys.empty()) return;
    select_menu_marks(menu);
    select_sub_marks(m->keys.front());
    select_closet_category(m->keys.front());
}

void ModelUIController::click_shoes() {
    if (destroyed_ || marked(menu_button("shoes"))) return;
    select_shoes_marks();
    select_closet_category("shoes");
}

void ModelUIController::click_sub_category(const std::string& key) {
    if (destroyed_ || marked(sub_button(selected_menu(), key))) return;
    select_sub_marks(key);
    select_closet_category(key);
}

void ModelUIController::click_makeup_category(const std::string& category) {
    if (destroyed_ || marked(makeup_button(category))) return;
    select_makeup_marks(category);
    open_makeup_category(category);
}

// Paging is reset before the load, so the count and page flags of the previous category cannot
// carry over into this one.
void ModelUIController::open_makeup_category(const std::string& category) {
    setVisible(part("colors_mc"), false);
    empty_grid();
    current_count = total_data = 0;
    next_page = prev_page = false;
    load_makeup_assets(category);
}

// --- paging and cycling ---

void ModelUIController::turn_page(bool forward) {
    if (forward) {
        current_count += ITEMS_PER_PAGE;
        // The closet counts one place more than total_data. With exactly two pages of items, the
        // first forward turn clears next_page in the shop but leaves it set in the closet, which
        // then has a third page.
        const int limit = mode == MODE_CLOSET ? total_data + 1 : total_data;
        if (current_count + ITEMS_PER_PAGE >= limit) next_page = false;
        prev_page = true;
    } else {
        current_count = std::max(0, current_count - ITEMS_PER_PAGE);
        if (current_count == 0) prev_page = false;
        next_page = true;
    }
    // Make-up pages are turned by sliding the grid one PAGE_WIDTH, so this must return before
    // empty_grid() removes the cells.
    if (mode == MODE_MAKEUP) {
        if (auto g = grid()) g->setX(g->x() + (forward ? -PAGE_WIDTH : PAGE_WIDTH));
        return;
    }
    empty_grid();
    if (mode == MODE_CLOSET) load_closet_page();
    else load_shop_page();
}

void ModelUIController::click_next() {
    if (destroyed_ || mode == MODE_NONE) return;
    if (next_page) turn_page(true);
    else next_category();
}

void ModelUIController::click_prev() {
    if (destroyed_ || mode == MODE_NONE) return;
    if (prev_page) turn_page(false);
    else prev_category();
}

// Unlike the taps, this has no check for an already marked button, so it selects and loads the key
// even when it is the current one. An unknown key leaves marks and grid untouched.
void ModelUIController::open_key(const std::string& key) {
    const ClosetMenu* menu = menuOf(key);
    if (!menu) {
        trace("open_key : " + key + " is in no closet menu");
        return;
    }
    if (menu->keys.empty()) {
        select_shoes_marks();
    } else {
        select_menu_marks(menu->name);
        select_sub_marks(key);
    }
    select_closet_category(key);
}

void ModelUIController::cycle_makeup(int step) {
    const auto& list = makeup_categories();
    auto it = std::find(list.begin(), list.end(), selected_makeup());
    const int n = static_cast<int>(list.size());
    const int at = it == list.end() ? 0 : static_cast<int>(it - list.begin());
    // The remainder of a negative number is negative in C++, hence the second step: from "hair",
    // at 0 with step -1, -1 % 5 is -1, plus 5 is 4, which gives "colors".
    const std::string& category = list[static_cast<std::size_t>(((at + step) % n + n) % n)];
    select_makeup_marks(category);
    open_makeup_category(category);
}

void ModelUIController::next_category() {
    if (mode == MODE_MAKEUP) {
        cycle_makeup(1);
        return;
    }
    const auto& keys = closet_keys();
    auto it = std::find(keys.begin(), keys.end(), menu_key());
    // With no known key selected, the last index is assumed, so the step forward wraps to the
    // first key, "dress_short". The step may also cross menus: "dress_long" leads to "blouses",
    // and open_key() then switches the menu marks too.
    const std::size_t at = it == keys.end() ? keys.size() - 1 : static_cast<std::size_t>(it - keys.begin());
    open_key(keys[(at + 1) % keys.size()]);
}

void ModelUIController::prev_category() {
    // Raised before either branch opens the neighbouring category, so it is already set when that
    // category starts to load.
    last_page = true;
    if (mode == MODE_MAKEUP) {
        cycle_makeup(-1);
        return;
    }
    const auto& keys = closet_keys();
    auto it = std::find(keys.begin(), keys.end(), menu_key());
    const std::size_t at = it == keys.end() ? 0 : static_cast<std::size_t>(it - keys.begin());
    // The index is unsigned, so the size is added before 1 is taken away; 0 - 1 would wrap to a
    // huge number. From "dress_short", or with nothing selected, this gives the last key,
    // "exotics".
    open_key(keys[(at + keys.size() - 1) % keys.size()]);
}

} // namespace game
