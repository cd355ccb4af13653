/*
 * Dresses one avatar clip: it loads item art into the clip's named layers, records what is worn
 * and takes items off on a tap. add_item and add_pet_model go through start_load, and load_ended
 * later brings the art to its layer. A serial per layer decides whether arriving art is still
 * wanted; a batch number decides whether it still counts towards ITEMS_LOADED. The clip must be
 * there before items are added, since layers are looked up in it. avatar_items_ and
 * container_names_ are parallel lists and must change together.
 */
#include "game/avatar/AvatarController.h"

#include "rt/art/Loader.h"
#include "game/avatar/AvatarConstants.h"
#include "game/avatar/DressingRoom.h"
#include "game/avatar/ItemArtLoad.h"
#include "rt/core/Loop.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

#include <algorithm>

namespace game {

namespace {

// Holds the figure that getInstance shares; figures made by calling create directly are
// independent of it.
std::shared_ptr<AvatarController>& sharedSlot() {
    static std::shared_ptr<AvatarController> figure;
    return figure;
}

ItemPtr entry(std::int64_t id, const std::string& category, const std::string& swf) {
    auto item = std::make_shared<Item>();
    item->id = id;
    item->category = category;
    item->swf = swf;
    return item;
}

} // namespace

// Turns "dog_brown.swf" into "dogleash_brown.swf", wherever "dog_" stands in the text. The search
// resumes behind the nine inserted characters, and a name already changed passes through
// untouched, since "dogleash_" does not contain "dog_".
std::string AvatarController::leashed(std::string swf) {
    static const std::string dog = "dog_", leash = "dogleash_";
    for (auto at = swf.find(dog); at != std::string::npos; at = swf.find(dog, at + leash.size()))
        swf.replace(at, dog.size(), leash);
    return swf;
}

std::shared_ptr<AvatarController> AvatarController::getInstance() {
    if (!sharedSlot()) sharedSlot() = create();
    return sharedSlot();
}

// A figure must be owned by a shared_ptr. Its call-backs hold weak_from_this(), which is empty for
// an object made any other way, and arriving art would then be ignored.
std::shared_ptr<AvatarController> AvatarController::create() { return std::make_shared<AvatarController>(); }

void AvatarController::resetForTests() { sharedSlot().reset(); }

const std::map<std::string, std::string>& AvatarController::container_dict() { return AvatarConstants::container_dict(); }
const std::vector<std::string>& AvatarController::container_list() { return AvatarConstants::container_list(); }

// Resets the records alone: the clip, the art in its layers and the loads on their way stay as
// they are.
void AvatarController::init() {
    zoomed_in = false;
    item_counter = 0;
    avatar_items_.clear();
    container_names_.clear();
    pet_accessories.clear();
    pet_model.reset();
    default_items = false;
    level_too_low_clips.clear();
}

// With two empty functions the clip made for this request is dropped, but its package stays in the
// art cache for the next one.
void AvatarController::preload_avatar_mc() { AvatarConstants::request_avatar({}, {}); }

void AvatarController::get_avatar_mc_for(const std::weak_ptr<AvatarRequester>& requester) {
    // One requester is remembered at a time; a later call replaces it even while the first clip is
    // still on its way.
    requester_ = requester;
    // Art arriving after the figure has gone reaches nobody.
    std::weak_ptr<AvatarController> self = weak_from_this();
    AvatarConstants::request_avatar(
        [self](const std::shared_ptr<rt::MovieClip>& clip, const std::string& url) {
            if (auto s = self.lock()) s->assetLoaded(clip, url);
        },
        [self](const std::string& url) {
            if (auto s = self.lock()) s->loadFailed(url);
        });
}

void AvatarController::loadFailed(const std::string& url) {
    Tracer::out("AvatarController > the avatar art failed to load : " + url);
}

void AvatarController::assetLoaded(const std::shared_ptr<rt::MovieClip>& clip, const std::string& /*url*/) {
    // Stored before the requester hears of it, so that set_avatar_mc can already put items on this
    // figure.
    avatar_mc_ = clip;
    if (auto requester = requester_.lock()) requester->set_avatar_mc(clip);
}

// Changes the clip's scale and nothing else; no item is put on here. ReDereziraAvatar sets the
// other scale in the same way.
void AvatarController::DressupAvatar() {
    if (!avatar_mc_) return;
    avatar_mc_->setScaleX(DRESSING_ROOM_SCALE);
    avatar_mc_->setScaleY(DRESSING_ROOM_SCALE);
}

void AvatarController::ReDereziraAvatar() {
    if (!avatar_mc_) return;
    avatar_mc_->setScaleX(MY_BOUTIQUE_SCALE);
    avatar_mc_->setScaleY(MY_BOUTIQUE_SCALE);
}

// Null stands for several cases alike: no clip yet, an empty name, no such child, or a child that
// cannot hold others.
std::shared_ptr<rt::DisplayObjectContainer> AvatarController::layer_named(const std::string& name) const {
    if (!avatar_mc_ || name.empty()) return nullptr;
    return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(avatar_mc_->getChildByName(name));
}

std::shared_ptr<rt::DisplayObjectContainer> AvatarController::layer_for(const std::string& category) const {
    return layer_named(AvatarConstants::layer_for(category));
}

// --- the worn list ---

void AvatarController::record_addition(const std::string& layer, const ItemPtr& item) {
    // A layer has one entry at most. Pants followed by a skirt, both on bottom_mc, leave one
    // entry: the skirt, in the place the pants had.
    for (std::size_t i = 0; i < container_names_.size(); ++i)
        if (container_names_[i] == layer) {
            avatar_items_[i] = item;
            return;
        }
    avatar_items_.push_back(item);
    container_names_.push_back(layer);
}

void AvatarController::record_removal(const std::string& layer) {
    for (std::size_t i = 0; i < container_names_.size(); ++i)
        if (container_names_[i] == layer) {
            avatar_items_.erase(avatar_items_.begin() + std::ptrdiff_t(i));
            container_names_.erase(container_names_.begin() + std::ptrdiff_t(i));
            return;
        }
}

void AvatarController::forget_preview_of(const std::shared_ptr<rt::DisplayObjectContainer>& layer) {
    // The test for null is needed: an expired preview_item_container locks to null, and would
    // otherwise equal a layer that was not found.
    if (layer && preview_item_container.lock() == layer) {
        preview_item_container.reset();
        unpreview_item_mc.reset();
        // Preview art still on its way would cover what now goes there.
        preview_load_.reset();
        preview_serial_ = 0;
    }
}

// --- dressing ---

void AvatarController::reset_item_counter() {
    item_counter = 0;
    // Loads started before this point carry the old number, so they can no longer raise the new
    // count.
    ++batch_;
}

void AvatarController::dress_with_items(const std::vector<ItemPtr>& items, bool allow_remove) {
    reset_item_counter();
    // Set before the loop, because a null entry counts at once and is compared with this total.
    // For three entries with one null, the null gives count 1 and the two loads bring it to 3. An
    // empty list starts nothing and dispatches nothing.
    total_items = int(items.size());
    for (const auto& item : items) {
        if (!item) {
            count_loaded(LoadKind::Worn);
            continue;
        }
        // The pet goes its own way because it is kept in pet_model and not in the worn list.
        if (item->category == "pet_models") add_pet_model(item->category, item->swf, item->id);
        else add_item(item->category, item->swf, item->id, total_items, allow_remove);
    }
}

void AvatarController::dressup_default() {
    default_items = true;
    // A copy: taking items off in the dressing room edits the saved look.
    std::vector<ItemPtr> clothing = DressingRoom::user_default_clothing();
    dress_with_items(clothing);
}

void AvatarController::add_item(const std::string& category, const std::string& swf, std::int64_t id, int max,
                                bool allow_remove) {
    // max is 0 for an item added singly; dress_with_items passes the size of its list, which is at
    // least 1 whenever it gets here.
    if (max == 0 && default_items) {
        // The first single item takes the placeholder off.
        default_items = false;
        // The layers are gathered first because remove_avatar_item erases from the very lists this
        // loop walks.
        std::vector<std::string> placeholders;
        for (std::size_t i = 0; i < avatar_items_.size(); ++i)
            if (avatar_items_[i] && avatar_items_[i]->id == 0) placeholders.push_back(container_names_[i]);
        for (const auto& layer : placeholders) remove_avatar_item(layer, 0);
    }
    // Id 0 marks the placeholder look: the worn list starts over with this item, and the flag lets
    // the next single item take it off.
    if (id == 0) {
        default_items = true;
        avatar_items_.clear();
        container_names_.clear();
    }
    std::string art = leashed(swf);
    std::string layerName = AvatarConstants::layer_for(category);
    auto layer = layer_named(layerName);
    if (!layer) {
        Tracer::out("AvatarController > add_item : no layer for the category " + category);
        // The item will never load, yet it must count, or the batch it belongs to would not reach
        // its total.
        count_loaded_later(LoadKind::Worn);
        return;
    }
    forget_preview_of(layer);
    // Recorded when asked for, not when the art arrives, so the look's ids are complete at once. A
    // failed load does not take the entry back.
    record_addition(layerName, entry(id, category, art));
    Load load;
    load.layer = layerName;
    load.kind = LoadKind::Worn;
    load.id = id;
    load.allow_remove = allow_remove;
    start_load(std::move(load), art);
}

void AvatarController::add_pet_model(const std::string& category, const std::string& swf, std::int64_t id) {
    std::string art = leashed(swf);
    // Set even if the layer turns out to be missing, so the pet's id and file can still be read
    // from the look.
    pet_model = entry(id, category, art);
    std::string layerName = AvatarConstants::layer_for(category);
    if (layerName.empty()) layerName = "pet_mc";
    auto layer = layer_named(layerName);
    if (!layer) {
        Tracer::out("AvatarController > add_pet_model : the avatar clip has no " + layerName);
        count_loaded_later(LoadKind::Pet);
        return;
    }
    forget_preview_of(layer);
    Load load;
    load.layer = layerName;
    load.kind = LoadKind::Pet;
    load.id = id;
    start_load(std::move(load), art);
}

// The newest request for a layer wins. If shoes are asked for as serial 7 and then as 8, the layer
// holds 8, and the art of 7 is dropped whenever it arrives.
void AvatarController::start_load(Load load, const std::string& swf) {
    std::uint64_t serial = ++next_serial_;
    layer_serial_[load.layer] = serial;
    load.batch = batch_;
    std::weak_ptr<AvatarController> self = weak_from_this();
    load.loader = ItemArtLoad::start(swf, [self, serial](const std::shared_ptr<rt::Loader>&, bool ok) {
        if (auto s = self.lock()) s->load_ended(serial, ok);
    });
    // Entered after start has returned, so this relies on the answer coming on a later turn;
    // load_ended ignores a serial it does not find.
    inflight_[serial] = std::move(load);
}

void AvatarController::load_ended(std::uint64_t serial, bool ok) {
    auto it = inflight_.find(serial);
    if (it == inflight_.end()) return;
    // Taken out of the map before anything else, because the listeners called further down may
    // start new loads.
    Load load = std::move(it->second);
    inflight_.erase(it);
    // The loader is inside its own event: let it go on the next turn.
    rt::Loop::current().post([keep = load.loader] {});
    auto sLayer = layer_serial_.find(load.layer);
    bool current = sLayer != layer_serial_.end() && sLayer->second == serial;
    bool sameBatch = load.batch == batch_;
    // What a display or a catalog look asked for belongs to that look only.
    bool shown = load.kind == LoadKind::Worn || load.kind == LoadKind::Pet;
    // Suppose a hat asked for in batch 3 arrives during batch 4. If no newer request took its
    // layer it is still shown, since it is worn, but it does not count. Display and catalog art
    // would be dropped in the same case.
    if (current && (sameBatch || shown)) {
        layer_serial_.erase(sLayer);
        // Looked up again by name, because the clip may have been replaced while the art was
        // loading.
        if (auto layer = layer_named(load.layer)) {
            switch (load.kind) {
            case LoadKind::Worn:
            case LoadKind::Pet: worn_art_landed(load, layer, ok); break;
            case LoadKind::Display: display_art_landed(load, layer, ok); break;
            case LoadKind::Catalog: catalog_art_landed(load, layer, ok); break;
            }
        }
    } else {
        if (current) layer_serial_.erase(sLayer);
        Tracer::out("AvatarController > dropped the art of an older request for " + load.layer);
    }
    if (!ok && sameBatch) Tracer::out("AvatarController > the art for " + load.layer + " did not load; it counts as loaded");
    // Counted last, with the art already in its layer, so listeners to ITEMS_LOADED find the
    // figure dressed. Failed art counts too, or one bad file would hold up the whole batch.
    if (sameBatch) count_loaded(load.kind);
}

void AvatarController::worn_art_landed(const Load& load, const std::shared_ptr<rt::DisplayObjectContainer>& layer,
                                       bool ok) {
    // The old art is cleared at this late point, so the previous item stays visible while the new
    // one loads. If the load failed, the layer is left empty and without a tap handler.
    drop_removable(layer);
    layer->removeChildren();
    layer->props().erase(kIdProp);
    layer->props().erase(kItemProp);
    if (!ok) return;
    layer->addChild(load.loader);
    // remove_item reads this id back when the layer is tapped.
    layer->props().set(kIdProp, load.id);
    bool pet = load.kind == LoadKind::Pet;
    if (pet || load.allow_remove) make_removable(layer, pet);
    // Worn art that lands under a running preview is what the preview's end puts back.
    if (preview_item_container.lock() == layer) unpreview_item_mc = load.loader;
}

void AvatarController::count_loaded_later(LoadKind kind) {
    // Like a load, it ends on a later turn, never inside the request.
    std::weak_ptr<AvatarController> self = weak_from_this();
    // If a new batch begins before the posted call runs, the numbers differ and the count is
    // dropped.
    std::uint64_t batch = batch_;
    rt::Loop::current().post([self, kind, batch] {
        if (auto s = self.lock(); s && s->batch_ == batch) s->count_loaded(kind);
    });
}

void AvatarController::count_loaded(LoadKind kind) {
    ++item_counter;
    // Tested for equality, so a batch ends once: with a total of 3 the third count ends it, and a
    // fourth, from a single item added later, ends nothing. The kind of the load that comes last
    // picks the ending.
    if (item_counter != total_items || !avatar_mc_) return;
    switch (kind) {
    case LoadKind::Worn:
    case LoadKind::Pet: batch_ended(); break;
    case LoadKind::Display: display_ended(); break;
    case LoadKind::Catalog: catalog_ended(); break;
    }
}

void AvatarController::batch_ended() {
    // Run before the event, so listeners to ITEMS_LOADED find the clip visible but at alpha 0; the
    // next frame event shows it.
    start_fade_in();
    dispatchEvent(ITEMS_LOADED);
}

void AvatarController::start_fade_in() {
    if (!avatar_mc_) return;
    avatar_mc_->setAlpha(0);
    avatar_mc_->setVisible(true);
    std::weak_ptr<AvatarController> self = weak_from_this();
    // The key gives this lambda an identity by which fade_in_step can remove it again.
    avatar_mc_->addEventListener(rt::Event::ENTER_FRAME, rt::ListenerId::keyed(this, "fade_in"), [self](rt::Event&) {
        if (auto s = self.lock()) s->fade_in_step();
    });
}

void AvatarController::fade_in_step() {
    if (!avatar_mc_) return;
    // The fade is a single step, from 0 to 1 on the first frame event. The listener goes before
    // the dispatch, so FADE_IN_COMPLETE is sent once per fade.
    avatar_mc_->setAlpha(1);
    avatar_mc_->removeEventListener(rt::Event::ENTER_FRAME, rt::ListenerId::keyed(this, "fade_in"));
    dispatchEvent(FADE_IN_COMPLETE);
}

// --- taps ---

void AvatarController::make_removable(const std::shared_ptr<rt::DisplayObjectContainer>& layer, bool pet) {
    layer->setButtonMode(true);
    layer->setUseHandCursor(true);
    layer->setMouseEnabled(true);
    // Makes the layer itself the target of a tap, not the art inside it.
    layer->setMouseChildren(false);
    std::weak_ptr<AvatarController> self = weak_from_this();
    if (pet) layer->addEventListener(rt::MouseEvent::CLICK, self, &AvatarController::remove_pet);
    else layer->addEventListener(rt::MouseEvent::CLICK, self, &AvatarController::remove_item);
}

void AvatarController::drop_removable(const std::shared_ptr<rt::DisplayObjectContainer>& layer) {
    // A layer may carry any of these handlers, depending on how it was last filled, so all are
    // taken off. One left behind would fire along with the handler of the next item.
    layer->removeEventListener(rt::MouseEvent::CLICK, this, &AvatarController::remove_item);
    layer->removeEventListener(rt::MouseEvent::CLICK, this, &AvatarController::remove_pet);
    layer->removeEventListener(rt::MouseEvent::CLICK, this, &AvatarController::buy_tapped);
    layer->removeEventListener(rt::MouseEvent::CLICK, this, &AvatarController::birthday_dress_tapped);
    Util::remove_tooltip(layer);
}

void AvatarController::remove_item(rt::Event& e) {
    auto* target = e.currentTargetAs<rt::DisplayObjectContainer>();
    if (!target) return;
    // The shared pointer keeps the layer alive until the handler is done with it.
    auto layer = std::static_pointer_cast<rt::DisplayObjectContainer>(target->shared_from_this());
    drop_removable(layer);
    // The id is read here because emptying the layer erases it from the properties.
    remove_avatar_item(layer->name(), layer->props().value<std::int64_t>(kIdProp, 0));
    dispatchEvent(ITEM_REMOVED);
}

void AvatarController::remove_pet(rt::Event& e) {
    auto* target = e.currentTargetAs<rt::DisplayObjectContainer>();
    if (!target) return;
    auto layer = std::static_pointer_cast<rt::DisplayObjectContainer>(target->shared_from_this());
    drop_removable(layer);
    pet_model.reset();
    // The pet has no entry in the worn list, so its layer is emptied directly and not through
    // remove_avatar_item.
    empty_layer(layer->name());
    if (mode == MODE_DRESSING_ROOM) DressingRoom::remove_user_pet_model();
    dispatchEvent(ITEM_REMOVED);
}

// --- undressing ---

void AvatarController::empty_layer(const std::string& name) {
    // A load still on its way for the layer is dropped when it arrives.
    layer_serial_.erase(name);
    if (auto layer = layer_named(name)) {
        // A preview on it has nothing left to put back.
        forget_preview_of(layer);
        drop_removable(layer);
        layer->removeChildren();
        layer->props().erase(kIdProp);
        layer->props().erase(kItemProp);
    }
}

// The layer name clears the art and the worn entry, while the id finds the item in the saved look,
// which is edited in dressing-room mode alone.
void AvatarController::remove_avatar_item(const std::string& layer, std::int64_t id) {
    empty_layer(layer);
    record_removal(layer);
    if (mode == MODE_DRESSING_ROOM) DressingRoom::remove_user_item(id);
}

void AvatarController::remove_all() {
    for (const auto& name : AvatarConstants::container_list()) {
        auto layer = layer_named(name);
        bool holdsArt = layer && layer->numChildren() > 0;
        bool worn = std::find(container_names_.begin(), container_names_.end(), name) != container_names_.end();
        // A layer needs clearing if it shows art, has a worn entry or awaits a load. The last case
        // catches a pet whose art has not arrived, as it appears in neither of the others.
        if (holdsArt || worn || layer_serial_.count(name)) remove_avatar_item(name, 0);
    }
    level_too_low_clips.clear();
    pet_model.reset();
}

// Walks the worn list, so the pet's layer keeps its handler. The layers still receive the mouse,
// but a tap no longer takes the item off.
void AvatarController::remove_model_interactivity() {
    for (const auto& item : avatar_items_) {
        auto layer = item ? layer_for(item->category) : nullptr;
        if (!layer) continue;
        layer->setButtonMode(false);
        layer->setUseHandCursor(false);
        layer->setMouseEnabled(true);
        layer->setMouseChildren(false);
        layer->removeEventListener(rt::MouseEvent::CLICK, this, &AvatarController::remove_item);
        Util::remove_tooltip(layer);
    }
}

// Gives the handler to the layer of every worn item, including those that were loaded without
// allow_remove. Tooltips are not brought back.
void AvatarController::restore_model_interactivity() {
    std::weak_ptr<AvatarController> self = weak_from_this();
    for (const auto& item : avatar_items_) {
        auto layer = item ? layer_for(item->category) : nullptr;
        if (!layer) continue;
        layer->setButtonMode(true);
        layer->setUseHandCursor(true);
        layer->setMouseEnabled(true);
        layer->setMouseChildren(false);
        layer->addEventListener(rt::MouseEvent::CLICK, self, &AvatarController::remove_item);
    }
}

// --- the look record ---

std::string AvatarController::get_avatar_item_ids() const {
    // Ids stand in the order in which their layers were first filled, for example "12,7,30". A
    // null entry is written as 0, which keeps the positions matched to the worn list.
    std::string ids;
    for (const auto& item : avatar_items_) {
        if (!ids.empty()) ids += ',';
        ids += std::to_string(item ? item->id : 0);
    }
    return ids;
}

std::string AvatarController::get_pet_items() const {
    if (!pet_model) return "";
    // The pet comes first and its accessories follow; get_pet_swfs and get_pet_categories use the
    // same order, so equal positions describe the same thing.
    std::string ids = std::to_string(pet_model->id);
    for (const auto& a : pet_accessories) ids += "," + std::to_string(a ? a->id : 0);
    return ids;
}

std::optional<std::vector<std::string>> AvatarController::get_pet_swfs() const {
    // No value means there is no pet; with one, the list has at least its own entry.
    if (!pet_model) return std::nullopt;
    std::vector<std::string> out{pet_model->swf};
    for (const auto& a : pet_accessories) out.push_back(a ? a->swf : "");
    return out;
}

std::optional<std::vector<std::string>> AvatarController::get_pet_categories() const {
    if (!pet_model) return std::nullopt;
    std::vector<std::string> out{pet_model->category};
    for (const auto& a : pet_accessories) out.push_back(a ? a->category : "");
    return out;
}

} // namespace game
