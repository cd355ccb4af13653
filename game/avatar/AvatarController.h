#pragma once
// One dress-up figure: it gets an avatar clip for its owner, puts item art
// into the clip's item layers (one item per layer), wears one pet, lets the
// player tap items and the pet off, keeps the look record (worn items, their
// ids, styles, pet) and announces when a batch of items has loaded: the
// figure is hidden for one frame and then shown whole.
//
// The worn list changes when an item is requested, not when its art
// arrives. Each layer remembers its newest request, so art that arrives for
// an older request (or for an item taken off meanwhile) is dropped and the
// picture always matches the worn list. Every load counts as ended for the
// batch, whether it brought art, failed, was dropped, or its address was
// refused; so a batch always ends.
//
// Owners set `mode`, call init(), add their listeners, then
// get_avatar_mc_for(requester), and dress the figure once the requester's
// set_avatar_mc has come (inside that call when the art is cached).
#include "core/EventDispatcher.h"
#include "data/Item.h"
#include "data/Styles.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class DisplayObject;
class DisplayObjectContainer;
class Event;
class Loader;
class MovieClip;
} // namespace rt

namespace game {

// Whoever asks a figure for its avatar clip.
class AvatarRequester {
public:
    virtual ~AvatarRequester() = default;
    virtual void set_avatar_mc(const std::shared_ptr<rt::MovieClip>& clip) = 0;
};

class AvatarController : public rt::EventDispatcher, public std::enable_shared_from_this<AvatarController> {
public:
    static inline const std::string ITEMS_LOADED = "items_loaded";
    static inline const std::string FADE_IN_COMPLETE = "fade_in_complete";
    static inline const std::string ITEM_REMOVED = "ITEM_REMOVED";
    static inline const std::string CLICK_ITEM = "click_item";
    static constexpr int MODE_DRESSING_ROOM = 0;
    static constexpr int MODE_RUNWAY = 1;
    static constexpr int MODE_SHOP = 2;
    static constexpr int MODE_MY_BOUTIQUE = 3;
    static constexpr double DRESSING_ROOM_SCALE = 1.75;
    static constexpr double MY_BOUTIQUE_SCALE = 1.4;

    // The shared figure (runway, look shops), made on first use.
    static std::shared_ptr<AvatarController> getInstance();
    // A figure of its own.
    static std::shared_ptr<AvatarController> create();
    static void resetForTests();
    // The tables of the avatar art (AvatarConstants).
    static const std::map<std::string, std::string>& container_dict();
    static const std::vector<std::string>& container_list();

    AvatarController() = default;

    // --- life and clip ---
    // Resets the per-look state; keeps the clip, mode, styles, total_items,
    // zoom counter and preview.
    void init();
    // Loads the avatar art into the cache so that later requests answer at once.
    void preload_avatar_mc();
    void get_avatar_mc_for(const std::weak_ptr<AvatarRequester>& requester);
    void assetLoaded(const std::shared_ptr<rt::MovieClip>& clip, const std::string& url);
    // The figure stays without a clip (traced).
    void loadFailed(const std::string& url);
    void set_avatar_mc(const std::shared_ptr<rt::MovieClip>& clip) { avatar_mc_ = clip; }
    std::shared_ptr<rt::MovieClip> get_avatar_mc() const { return avatar_mc_; }
    void DressupAvatar();
    void ReDereziraAvatar();

    // --- dressing (with a clip) ---
    void dress_with_items(const std::vector<ItemPtr>& items, bool allow_remove = true);
    // Raises the placeholder flag and wears the saved look's clothing.
    void dressup_default();
    // `max`: the size of the batch the item belongs to; 0 for a single item.
    void add_item(const std::string& category, const std::string& swf, std::int64_t id, int max = 0,
                  bool allow_remove = true);
    void add_pet_model(const std::string& category, const std::string& swf, std::int64_t id);
    void reset_item_counter() { item_counter = 0; }

    // --- undressing ---
    void remove_all();
    void remove_avatar_item(const std::string& layer, std::int64_t id);
    void remove_model_interactivity();
    void restore_model_interactivity();

    // --- the look record ---
    std::vector<ItemPtr>& get_avatar_items() { return avatar_items_; }
    const std::vector<std::string>& container_names() const { return container_names_; }
    std::string get_avatar_item_ids() const;
    std::string get_pet_items() const;
    std::optional<std::vector<std::string>> get_pet_swfs() const;
    std::optional<std::vector<std::string>> get_pet_categories() const;

    StylesPtr styles = std::make_shared<Styles>();
    ItemPtr pet_model;
    std::vector<ItemPtr> pet_accessories;
    int mode = -1;
    bool zoomed_in = false;
    int item_counter = 0;
    int total_items = 0;
    bool default_items = false;
    // The running item preview: its layer and the art it hid.
    std::weak_ptr<rt::DisplayObjectContainer> preview_item_container;
    std::shared_ptr<rt::DisplayObject> unpreview_item_mc;
    std::int64_t current_preview_item_id = 0;

    // Loads still on their way (for tests and the trace log).
    std::size_t loads_in_flight() const { return inflight_.size(); }

private:
    struct Load {
        std::shared_ptr<rt::Loader> loader;
        std::string layer;
    };
    std::shared_ptr<rt::DisplayObjectContainer> layer_named(const std::string& name) const;
    std::shared_ptr<rt::DisplayObjectContainer> layer_for(const std::string& category) const;
    void forget_preview_of(const std::shared_ptr<rt::DisplayObjectContainer>& layer);
    void record_addition(const std::string& layer, const ItemPtr& entry);
    void record_removal(const std::string& layer);
    // Starts the art load of a layer; older requests of the layer go stale.
    void load_into(const std::string& layer, const std::string& swf, std::int64_t id, bool pet, bool allow_remove);
    void load_ended(std::uint64_t serial, std::int64_t id, bool pet, bool allow_remove, bool ok);
    void make_removable(const std::shared_ptr<rt::DisplayObjectContainer>& layer, bool pet);
    void drop_removable(const std::shared_ptr<rt::DisplayObjectContainer>& layer);
    void empty_layer(const std::string& name);
    void count_loaded();
    // An item that loads nothing (no layer for it) counts on the next turn.
    void count_loaded_later();
    void fade_in_step();
    void remove_item(rt::Event& e);
    void remove_pet(rt::Event& e);

    std::shared_ptr<rt::MovieClip> avatar_mc_;
    std::weak_ptr<AvatarRequester> requester_;
    std::vector<ItemPtr> avatar_items_;
    std::vector<std::string> container_names_;
    std::uint64_t next_serial_ = 0;
    // Layer name -> its newest request.
    std::map<std::string, std::uint64_t> layer_serial_;
    std::map<std::uint64_t, Load> inflight_;
};

} // namespace game
