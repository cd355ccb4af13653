// Looks the player does not own shown on a figure: a contestant display
// (a runway look, a glamduel side, a friend's boutique model), where each
// item is a shop window chosen by its restriction and level, and the
// catalog looks of the look shops, whose items come from the server.
#include "game/avatar/AvatarConstants.h"
#include "game/avatar/AvatarController.h"

#include "rt/art/Loader.h"
#include "rt/core/Loop.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/runway/Runway.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

#include <algorithm>

namespace game {

namespace {

void takesTaps(rt::DisplayObjectContainer& layer, bool handCursor) {
    layer.setButtonMode(handCursor);
    layer.setUseHandCursor(handCursor);
    layer.setMouseEnabled(true);
    layer.setMouseChildren(false);
}

std::int64_t playerLevel() { return UserData::getInstance()->level; }

} // namespace

// --- contestant display ---

AvatarController::Load AvatarController::lookLoad(const std::string& layer, LoadKind kind, const ItemPtr& item) {
    Load load;
    load.layer = layer;
    load.kind = kind;
    load.id = item->id;
    load.item = item;
    return load;
}

void AvatarController::display_contestant_item(const ItemPtr& item, int total) {
    total_items = total;
    if (!item) {
        Tracer::out("AvatarController > display_contestant_item : no item; it counts as loaded");
        count_loaded_later(LoadKind::Display);
        return;
    }
    item->swf = leashed(item->swf);
    std::string layerName = AvatarConstants::layer_for(item->category);
    auto layer = layer_named(layerName);
    if (!layer) {
        Tracer::out("AvatarController > display_contestant_item : no layer for the category " + item->category);
        count_loaded_later(LoadKind::Display);
        return;
    }
    takesTaps(*layer, true);
    layer->props().set(kItemProp, item);
    start_load(lookLoad(layerName, LoadKind::Display, item), item->swf);
}

void AvatarController::display_with_items(const std::vector<ItemPtr>& items) {
    reset_item_counter();
    if (items.empty()) {
        // Nothing will load: the look is all there now.
        total_items = 0;
        display_ended();
        return;
    }
    int total = int(items.size());
    for (const auto& item : items) display_contestant_item(item, total);
}

void AvatarController::display_art_landed(const Load& load, const std::shared_ptr<rt::DisplayObjectContainer>& layer,
                                          bool ok) {
    drop_removable(layer);
    if (!ok) {
        // Nothing new to tap.
        takesTaps(*layer, false);
        layer->props().erase(kItemProp);
        return;
    }
    // The layer is not emptied: owners take the previous look off first.
    layer->addChild(load.loader);
    const ItemPtr& item = load.item;
    layer->props().set(kItemProp, item);
    auto main = Main::getInstance();
    bool visiting = main && main->current_section == Constants::SECTION_BOUTIQUE_VISIT;
    if (!visiting && item->swf.find("dogleash_") != std::string::npos) Util::stopClip(layer);
    takesTaps(*layer, true);
    std::weak_ptr<AvatarController> self = weak_from_this();
    if (item->hasRestriction(Constants::RESTRICTION_UNBUYABLE)) {
        layer->addEventListener(rt::MouseEvent::CLICK, self, &AvatarController::birthday_dress_tapped);
    } else if (item->level == -1 || item->id == 0) {
        // The player's own look, or a welcome look: nothing to buy.
        takesTaps(*layer, false);
    } else {
        layer->addEventListener(rt::MouseEvent::CLICK, self, &AvatarController::buy_tapped);
        if (item->level > playerLevel()) level_too_low_clips.push_back(layer);
    }
}

void AvatarController::display_ended() {
    if (auto view = MainViewController::getInstance()) view->hide_preloader();
    dispatchEvent(ITEMS_LOADED);
    // A glamduel fades its two figures in together.
    if (mode == MODE_RUNWAY && Runway::getInstance()->mode == Runway::GLAMDUEL) return;
    start_fade_in();
}

void AvatarController::check_item_levels() {
    std::int64_t level = playerLevel();
    std::erase_if(level_too_low_clips, [level](const std::weak_ptr<rt::DisplayObjectContainer>& weak) {
        auto layer = weak.lock();
        if (!layer) return true;
        auto* item = layer->props().get<ItemPtr>(kItemProp);
        return !item || !*item || (*item)->level <= level;
    });
}

// --- taps on a shown look ---

void AvatarController::make_buyable(const std::shared_ptr<rt::DisplayObjectContainer>& layer) {
    takesTaps(*layer, true);
    layer->addEventListener(rt::MouseEvent::CLICK, std::weak_ptr<AvatarController>(weak_from_this()),
                            &AvatarController::buy_tapped);
}

void AvatarController::buy_tapped(rt::Event& e) {
    auto* layer = e.currentTargetAs<rt::DisplayObjectContainer>();
    auto* item = layer ? layer->props().get<ItemPtr>(kItemProp) : nullptr;
    if (!item || !*item) return;
    // The layer may change under a listener: keep the record.
    ItemPtr bought = *item;
    UserData::getInstance()->buy_item(bought);
    dispatchEvent(CLICK_ITEM);
}

void AvatarController::birthday_dress_tapped(rt::Event&) { Pop_Up::getInstance()->display_popup(Pop_Up::BIRTHDAY_DRESS); }

// --- catalog looks ---

void AvatarController::display_selected_look(const std::string& id) {
    auto dm = DataManager::getInstance();
    if (!dm) {
        Tracer::out("AvatarController > display_selected_look : no server client for look " + id);
        return;
    }
    // The reply comes back only while the player is still in the shop.
    dm->get_boutique_look_xml(id, std::weak_ptr<AvatarController>(weak_from_this()));
}

void AvatarController::set_boutique_look_items_xml(const rt::XmlDocument& xml) {
    if (xml.empty()) {
        Tracer::out("AvatarController > set_boutique_look_items_xml : the reply holds no look; the figure stays as it is");
        return;
    }
    boutique_look_xml = xml.copy();
    reset_item_counter();
    auto elements = xml.root().children("ITEM");
    total_items = int(elements.size());
    containers_to_empty = AvatarConstants::container_list();
    if (elements.empty()) {
        catalog_ended();
        return;
    }
    for (const auto& element : elements) {
        auto item = std::make_shared<Item>();
        item->parseServerXML(element);
        std::string layerName = AvatarConstants::layer_for(item->category);
        std::erase(containers_to_empty, layerName);
        auto layer = layer_named(layerName);
        if (!layer) {
            Tracer::out("AvatarController > set_boutique_look_items_xml : no layer for the category " + item->category);
            count_loaded_later(LoadKind::Catalog);
            continue;
        }
        layer->props().set(kItemProp, item);
        start_load(lookLoad(layerName, LoadKind::Catalog, item), item->swf);
    }
}

void AvatarController::catalog_art_landed(const Load& load, const std::shared_ptr<rt::DisplayObjectContainer>& layer,
                                          bool ok) {
    drop_removable(layer);
    layer->removeChildren();
    if (!ok) {
        // Nothing of the previous look stays under this look's item.
        takesTaps(*layer, false);
        layer->props().erase(kItemProp);
        return;
    }
    layer->addChild(load.loader);
    layer->props().set(kItemProp, load.item);
    // Every item of a catalog look is for sale, whatever its restriction or level.
    make_buyable(layer);
}

void AvatarController::catalog_ended() {
    for (const auto& name : containers_to_empty) empty_layer(name);
}

} // namespace game
