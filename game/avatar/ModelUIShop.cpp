// The wardrobe panel's shop mode: one closet category's items that the
// player does not own, straight from the server, newest listed first; a tap
// starts the purchase, pointing previews the item and shows its name and
// price.
//
// Each request carries its serial, its closet key and the mode it was made
// in; a reply (or failure) that is not the one awaited for the key on show
// in shop mode is dropped, so a late list never replaces the one shown.
#include "game/avatar/ModelUIController.h"

#include "game/avatar/AvatarController.h"
#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/util/Tracer.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/TextField.h"

#include <algorithm>

namespace game {

namespace {

void trace(const std::string& text) { Tracer::out("ModelUIController > " + text); }

} // namespace

void ModelUIController::load_shop_data(const std::string& key) {
    if (destroyed_) return;
    const auto& ids = DressingRoom::category_id_dict();
    auto id = ids.find(key);
    auto dm = DataManager::getInstance();
    if (id == ids.end() || !dm) {
        trace("load_shop_data : " + (dm ? "no server category for " + key : std::string("no server client")));
        category_items_load_failed();
        return;
    }
    const std::uint64_t serial = ++shopRequest_;
    shopAwaited_ = serial;
    const int askedIn = mode;
    std::weak_ptr<ModelUIController> weak = weak_from_this();
    // The reply's panel, when it is still the one awaited for the key in the mode asked.
    auto awaited = [weak, serial, key, askedIn]() -> std::shared_ptr<ModelUIController> {
        auto self = weak.lock();
        if (!self || self->destroyed_) return nullptr;
        if (self->shopAwaited_ != serial || self->mode != askedIn || self->current_category != key) {
            trace("load_shop_data : the list of " + key + " came for a category no longer shown; dropped");
            return nullptr;
        }
        self->shopAwaited_ = 0;
        return self;
    };
    dm->load_item_category(
        id->second,
        [awaited](const rt::JsonValue& data) {
            if (auto self = awaited()) self->category_items_loaded(data);
        },
        [awaited] {
            if (auto self = awaited()) self->category_items_load_failed();
        });
}

void ModelUIController::category_items_loaded(const rt::JsonValue& data) {
    category_data.clear();
    auto user = UserData::getInstance();
    const bool firstVisit = user->first_time_visit();
    const rt::JsonValue& items = data["items"];
    if (items.isArray()) {
        for (const auto& o : items.elements()) {
            auto item = std::make_shared<Item>();
            item->parseServerJSON(o);
            if (user->owns(item) || item->hasRestriction(Constants::RESTRICTION_HIDDEN)) continue;
            if (firstVisit && item->level > 0) continue;
            category_data.insert(category_data.begin(), item);
        }
    }
    hide_preloader();
    load_shop_assets();
}

void ModelUIController::category_items_load_failed() {
    hide_preloader();
    empty_grid();
    next_page = prev_page = false;
}

void ModelUIController::load_shop_assets() {
    total_data = static_cast<int>(category_data.size());
    const int count = (total_data + ITEMS_PER_PAGE - 1) / ITEMS_PER_PAGE;
    open_pages(total_data > ITEMS_PER_PAGE, std::max(0, (count - 1) * ITEMS_PER_PAGE));
    load_shop_page();
}

void ModelUIController::load_shop_page() {
    ++page_;
    const int end = std::min(current_count + ITEMS_PER_PAGE, total_data);
    for (int i = current_count; i < end; ++i) {
        const ItemPtr item = category_data[static_cast<std::size_t>(i)];
        auto cell = new_cell(std::to_string(i), i - current_count);
        if (!cell) break;
        on_tap(cell, [item](ModelUIController& p) { p.show_buy_ui(item); });
        on_hover(
            cell, [item](ModelUIController& p) { p.preview_item(item); },
            [item](ModelUIController& p) { p.unpreview_item(item); });
        load_cell_picture(cell, item, false);
    }
}

void ModelUIController::show_buy_ui(const ItemPtr& item) {
    if (destroyed_ || !item) return;
    UserData::getInstance()->buy_item(item);
}

void ModelUIController::preview_item(const ItemPtr& item) {
    if (destroyed_ || !item) return;
    if (auto f = figure()) f->preview_item(item);
    auto bubble = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(part("info_bubble"));
    if (!bubble) return;
    if (auto name = std::dynamic_pointer_cast<rt::TextField>(bubble->getChildByName("name_txt"))) name->setText(item->name);
    if (auto cost = std::dynamic_pointer_cast<rt::TextField>(bubble->getChildByName("cost_txt")))
        cost->setText(std::to_string(item->price) + PRICE_SUFFIX);
    bubble->setVisible(true);
}

void ModelUIController::unpreview_item(const ItemPtr& item) {
    if (destroyed_) return;
    if (auto f = figure()) f->unpreview_item(item);
    if (auto bubble = part("info_bubble")) bubble->setVisible(false);
}

} // namespace game
