// The wardrobe panel's grid and closet mode: cells and pages, pictures
// fitted into cells, the more-items cell, dressing the model from the
// closet, and keeping the model record, the server and the saved look in
// step with the figure after every change.
#include "game/avatar/ModelUIController.h"

#include "game/avatar/AvatarController.h"
#include "game/avatar/DressingRoom.h"
#include "game/avatar/ItemArtLoad.h"
#include "game/data/DataManager.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/events/GameEvent.h"
#include "game/main/MainViewController.h"
#include "game/user_boutique/UserBoutiqueModelViewController.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"
#include "rt/art/Loader.h"
#include "rt/core/Event.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

void trace(const std::string& text) { Tracer::out("ModelUIController > " + text); }

// The lambda takes an unsigned char because std::tolower is undefined for negative char values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

// The smaller of the two ratios is used, so the whole picture fits inside the border and is
// centred on the other axis. For example, with a border of 5, a 110 by 110 cell and 200 by 100
// art, the inner box is 100 by 100, the scale 0.5, x is 5 and y is 5 + (100 - 50) / 2 = 30.
ModelUIController::Fit ModelUIController::fit_in_cell(double cellW, double cellH, double w, double h) {
    const double ow = cellW - 2 * BORDER, oh = cellH - 2 * BORDER;
    Fit fit;
    // Written as a negation so that NaN is caught along with zero and negative sizes; the default
    // Fit is returned and nothing is divided by zero.
    if (!(w > 0) || !(h > 0)) return fit;
    fit.scale = std::min(ow / w, oh / h);
    fit.x = BORDER + (ow - w * fit.scale) / 2;
    fit.y = BORDER + (oh - h * fit.scale) / 2;
    return fit;
}

// --- the grid ---

void ModelUIController::empty_grid() {
    auto g = grid();
    if (!g) return;
    auto more = more_.lock();
    // A copy: removing a cell changes the grid's own list.
    const std::vector<std::shared_ptr<rt::DisplayObject>> kids = g->children();
    for (const auto& cell : kids)
        if (cell != more) g->removeChild(cell);
    // The more-items cell is a panel part on loan to the grid, so it goes back to the place it had
    // at set-up, hidden. Dropping it with the other cells would leave the next page without one.
    if (more && more->parent() == g.get()) {
        // The index is capped at the child count because the panel may have fewer children now
        // than at set-up; a negative index means no place was recorded and puts the cell on top.
        const int index = std::min(moreIndex_ < 0 ? ui->numChildren() : moreIndex_, ui->numChildren());
        ui->addChildAt(more, index);
        more->setX(moreX_);
        more->setY(moreY_);
        more->setVisible(false);
    }
    g->setX(gridX_);
}

std::vector<std::shared_ptr<rt::DisplayObject>> ModelUIController::cells() const {
    auto g = grid();
    if (!g) return {};
    return g->children();
}

// Cells fill rows of three from the left: position 4 is column 1 of row 1, so x is one horizontal
// pitch and y one vertical pitch. Returns null without a grid, which ends the caller's loop.
std::shared_ptr<rt::DisplayObjectContainer> ModelUIController::new_cell(const std::string& name, int position) {
    auto g = grid();
    if (!g) return nullptr;
    auto shell = MainViewController::getInstance();
    auto cell = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(shell ? shell->get_game_asset("closet_item_outline")
                                                                            : nullptr);
    if (!cell) {
        // Without the game assets a cell is a bare box of the cell's size.
        trace("new_cell : no closet_item_outline in the game assets");
        auto box = std::make_shared<rt::Sprite>();
        box->graphics().beginFill(0xFFFFFF, 0);
        box->graphics().drawRect(0, 0, CELL_PITCH_X - 10, CELL_PITCH_Y - 10);
        box->graphics().endFill();
        cell = box;
    }
    cell->setName(name);
    cell->setX(CELL_PITCH_X * (position % 3));
    cell->setY(CELL_PITCH_Y * (position / 3));
    cell->setButtonMode(true);
    cell->setUseHandCursor(true);
    cell->setMouseChildren(false);
    g->addChild(cell);
    return cell;
}

void ModelUIController::load_cell_picture(const std::shared_ptr<rt::DisplayObjectContainer>& cell, const ItemPtr& item,
                                          bool closet) {
    if (!cell || !item) return;
    // The cell's own size, before the picture is in it.
    const double cellW = cell->width(), cellH = cell->height();
    std::weak_ptr<ModelUIController> weak = weak_from_this();
    // load_closet_page and destroy raise page_, so a picture that arrives after the page has
    // changed sees a different number and touches nothing.
    const std::uint64_t page = page_;
    const std::int64_t id = item->id;
    auto done = [weak, page, closet, cellW, cellH, id](const std::shared_ptr<rt::Loader>& holder, bool ok) {
        auto self = weak.lock();
        if (!self || self->destroyed_ || self->page_ != page) return;
        if (!ok) {
            trace("the picture of item " + std::to_string(id) + " did not load");
            if (closet) self->hide_preloader();
            return;
        }
        auto art = holder->content();
        const rt::Rectangle bounds = art ? Util::getVisibleBoundingRectForAsset(art) : rt::Rectangle{};
        if (!art || !(bounds.width > 0) || !(bounds.height > 0)) {
            trace("the picture of item " + std::to_string(id) + " shows nothing");
        } else {
            // Moves the visible part of the art to the loader's origin, since the art may be drawn
            // away from its own zero point. With bounds.x of 12 the art moves 12 to the left; the
            // loader is then scaled and placed as if the picture began at its corner.
            art->setX(art->x() - bounds.x);
            art->setY(art->y() - bounds.y);
            const Fit fit = fit_in_cell(cellW, cellH, bounds.width, bounds.height);
            holder->setScaleX(fit.scale);
            holder->setScaleY(fit.scale);
            holder->setX(fit.x);
            holder->setY(fit.y);
        }
        // Also reached when the picture shows nothing, so the preloader raised by the progress
        // listener does not stay up.
        if (closet) self->hide_preloader();
    };
    auto holder = ItemArtLoad::start(item->swf, done);
    holder->setName("holder");
    cell->addChild(holder);
    if (!closet) return;
    // Until the art is measured, closet pictures get a scale and place from a nominal size.
    // ItemArtLoad never answers inside start(), so the callback's measured fit comes later and
    // replaces this one.
    const Fit interim = fit_in_cell(cellW, cellH, INTERIM_ART_WIDTH, INTERIM_ART_HEIGHT);
    holder->setScaleX(interim.scale);
    holder->setScaleY(interim.scale);
    holder->setX(interim.x);
    holder->setY(interim.y);
    holder->contentLoaderInfo().addEventListener(rt::IOEvents::PROGRESS, [weak, page](rt::Event&) {
        auto self = weak.lock();
        if (self && !self->destroyed_ && self->page_ == page) self->show_preloader();
    });
}

// Adding the cell to the grid takes it out of the panel; empty_grid makes the opposite move before
// the next page is built.
void ModelUIController::place_more_cell(int position) {
    auto g = grid();
    auto more = more_.lock();
    if (!g || !more) return;
    g->addChild(more);
    more->setX(CELL_PITCH_X * (position % 3));
    more->setY(CELL_PITCH_Y * (position / 3));
    more->setVisible(true);
}

// --- closet pages ---

void ModelUIController::select_closet_category(const std::string& key) {
    if (destroyed_) return;
    current_category = key;
    current_count = 0;
    // Emptied before new data is chosen, so cells of the old category are gone even while a shop
    // list is still being fetched. The closet has its data at hand and fills the grid within this
    // call.
    empty_grid();
    next_page = prev_page = false;
    if (mode == MODE_SHOP) {
        category_data.clear();
        load_shop_data(key);
    } else if (mode == MODE_CLOSET) {
        category_data = DressingRoom::get_category_data(key);
        load_closet_assets();
    }
}

void ModelUIController::load_closet_assets() {
    total_data = static_cast<int>(category_data.size());
    // The more-items cell counts as a cell: its page is the last one.
    open_pages(total_data + 1 > ITEMS_PER_PAGE, total_data / ITEMS_PER_PAGE * ITEMS_PER_PAGE);
    load_closet_page();
}

// last_page is a request for one use: it is read and cleared here, so the next category opens at
// its start again. Opening at the end offers only the way back, opening at the start only the way
// on, and a single page offers neither.
void ModelUIController::open_pages(bool severalPages, int lastPageFirst) {
    const bool atLast = last_page;
    last_page = false;
    current_count = atLast ? lastPageFirst : 0;
    next_page = severalPages && !atLast;
    prev_page = severalPages && atLast;
}

void ModelUIController::load_closet_page() {
    // Raised before any cell is made, so pictures still loading for the page before are ignored.
    ++page_;
    show_preloader();
    const int end = std::min(current_count + ITEMS_PER_PAGE, total_data);
    for (int i = current_count; i < end; ++i) {
        // Items are shown from the end of the list to its start. With 8 items, the first cell of
        // the first page shows index 7 and the next one index 6; the cell is named by this index,
        // while its place counts from 0 on each page.
        const int index = total_data - 1 - i;
        const ItemPtr item = category_data[static_cast<std::size_t>(index)];
        auto cell = new_cell(std::to_string(index), i - current_count);
        if (!cell) break;
        on_tap(cell, [item](ModelUIController& p) { p.click_closet_item(item); });
        on_hover(
            cell,
            [item](ModelUIController& p) {
                if (auto f = p.figure()) f->preview_item(item);
            },
            [item](ModelUIController& p) {
                if (auto f = p.figure()) f->unpreview_item(item);
            });
        load_cell_picture(cell, item, true);
    }
    hide_preloader();
    // The more-items cell needs the last page and a free place on it. If a page held 6 cells, 6
    // items would fill the first page and leave it out there; on the page starting at 6 the
    // difference is 0, so it takes the first place.
    if (current_count + ITEMS_PER_PAGE >= total_data && total_data - current_count < ITEMS_PER_PAGE)
        place_more_cell(total_data - current_count);
}

// --- dressing ---

void ModelUIController::click_closet_item(const ItemPtr& item) { add_item(item); }

// The figure is changed first, then the saved look if this is the dressing room, and
// update_model_items last, because it copies what the figure wears into the record and passes it
// on.
void ModelUIController::add_item(const ItemPtr& item) {
    auto f = figure();
    if (destroyed_ || !item) return;
    if (!f) {
        trace("add_item : no model attached; item " + std::to_string(item->id) + " is not put on");
        return;
    }
    game_event(GameEvent::DRESSING_ROOM_ADD_ITEM);
    // The open menu, not the item's own category, decides between pet and clothing.
    if (selected_menu() == "pets") {
        f->add_pet_model(lower(item->category), item->swf, item->id);
        if (section == SECTION_DRESSING_ROOM) DressingRoom::user_default_pet_model() = item;
    } else {
        f->add_item(lower(item->category), item->swf, item->id);
        if (section == SECTION_DRESSING_ROOM) DressingRoom::update_user_default_clothing(item);
    }
    update_model_items();
}

void ModelUIController::closet_item_purchased(const ItemPtr& item) { add_item(item); }

void ModelUIController::item_removed(rt::Event&) { update_model_items(); }

// The figure is the source here: its items and pet overwrite those in the record, and the record
// is then sent and the look saved. Nothing happens unless both a figure and a record are attached.
void ModelUIController::update_model_items(bool) {
    auto f = figure();
    auto record = model_vc ? model_vc->data() : nullptr;
    if (destroyed_ || !f || !record) return;
    record->items = f->get_avatar_items();
    record->pet = f->pet_model;
    // The look can be entered only if something is worn and no item has id 0. Null entries do not
    // count against it, but an empty list does.
    const bool real = !record->items.empty() &&
                      std::none_of(record->items.begin(), record->items.end(),
                                   [](const ItemPtr& i) { return i && i->id == 0; });
    if (real) show_enter_contest();
    else hide_enter_contest();
    update_model_data();
}

void ModelUIController::update_model_data() {
    auto record = model_vc ? model_vc->data() : nullptr;
    if (destroyed_ || !record) return;
    if (auto dm = DataManager::getInstance()) dm->update_my_boutique_model(record);
    else trace("update_model_data : no server client");
    // Reached without a server client too, so the look is saved even when the record cannot be
    // sent.
    DressingRoom::save_user_defaults();
}

void ModelUIController::styles_updated() { update_model_data(); }

void ModelUIController::show_dressing_room_default() {
    auto f = figure();
    auto record = model_vc ? model_vc->data() : nullptr;
    if (destroyed_ || !f || !record) {
        trace("show_dressing_room_default : no model attached");
        return;
    }
    const auto& saved = DressingRoom::user_default_styles();
    // A copy, so changes to the model's styles do not reach the saved ones through a shared
    // object; with nothing saved the model starts from empty styles.
    record->style_obj = saved ? saved->get_copy() : std::make_shared<Styles>();
    // In the dressing room the saved look wears the model's styles from now
    // on, so what make-up changes on the model stays in the saved look.
    if (section == SECTION_DRESSING_ROOM) DressingRoom::user_default_styles() = record->style_obj;
    const auto& clothing = DressingRoom::user_default_clothing();
    // Only the first saved item is tested: if it is missing or has id 0, the figure keeps what it
    // wears.
    if (!clothing.empty() && clothing.front() && clothing.front()->id != 0) {
        f->remove_all();
        f->dress_with_items(clothing, false);
    } else {
        hide_enter_contest();
    }
    if (const auto& pet = DressingRoom::user_default_pet_model()) f->add_pet_model(lower(pet->category), pet->swf, pet->id);
    f->set_styles(record->style_obj);
    update_highlights();
    // Last, because it reads the figure back into the record, which must happen after the clothes
    // and pet are on.
    update_model_items();
}

// Reloads the closet only if the key is the open menu or its open sub-category, so a change in a
// category that is not on show costs nothing.
void ModelUIController::check_reload_category(const std::string& key) {
    if (destroyed_ || mode != MODE_CLOSET) return;
    auto menu = part("closet_menu");
    if (!menu || !menu->visible()) return;
    if (selected_menu() == key || selected_sub_category() == key) select_closet_category(key);
}

} // namespace game
