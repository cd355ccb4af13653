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
//
// Beside dressing, a figure shows the ten style values as frames of its
// style and colour clips, tries item art on for a moment (previews), shows
// looks the player does not own with every item a shop window (displays
// and catalog looks), and zooms the runway figure in five steps. Loads
// belong to the batch that asked for them: a load of an earlier batch never
// counts for a later one, and the art of an earlier display or catalog look
// is dropped. The code is spread over AvatarController.cpp (life, dressing,
// the look record), AvatarStyles.cpp (styles and previews), AvatarDisplay.cpp
// (displays and catalog looks) and AvatarZoom.cpp (the zoom).
#include "rt/core/EventDispatcher.h"
#include "game/data/Item.h"
#include "game/data/Styles.h"
#include "rt/data/XmlDocument.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class JsonValue;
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
    static inline const std::string ZOOM_COMPLETE = "zoom_complete";
    static constexpr int MODE_DRESSING_ROOM = 0;
    static constexpr int MODE_RUNWAY = 1;
    static constexpr int MODE_SHOP = 2;
    static constexpr int MODE_MY_BOUTIQUE = 3;
    static constexpr double DRESSING_ROOM_SCALE = 1.75;
    static constexpr double MY_BOUTIQUE_SCALE = 1.4;
    // A colour clip that has not come after this many frames is given up.
    static constexpr int COLOUR_WAIT_FRAMES = 10;
    // The runway zoom: steps, and one step's change in scale, x and y.
    static constexpr int ZOOM_STEPS = 5;
    static constexpr double ZOOM_SCALE_STEP = 0.3;
    static constexpr double ZOOM_X_STEP = -26;
    static constexpr double ZOOM_Y_STEP = -5;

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
    // Starts a new batch: loads asked for before it no longer count.
    void reset_item_counter();

    // --- undressing ---
    // Empties every layer (a preview on one is forgotten, loads on their
    // way are dropped) and the level-too-low list.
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

    // --- styles (AvatarStyles.cpp) ---
    // A Styles is held: the figure and its owner change the same record.
    void set_styles(const StylesPtr& s);
    // Any other object is copied into a new Styles (Styles::from_style_object).
    void set_styles(const rt::JsonValue& o);
    // Takes the hair off (frame 59, stored); the hair's tap in the dressing
    // room and the player's boutique.
    void onRemoveHair(rt::Event& e);
    // Set for good (stored and shown), shown for a moment, and the stored
    // value shown again (the argument of a restore is ignored). A set of a
    // colour whose clip has not come yet (its style clip has just changed
    // frame) shows the stored value once the clip is there, for at most
    // COLOUR_WAIT_FRAMES frames; a newer set of that colour replaces the wait.
    void set_hair(int n);
    void preview_hair(int n);
    void unpreview_hair(int n = 0);
    void set_eyes(int n);
    void preview_eyes(int n);
    void unpreview_eyes(int n = 0);
    void set_lips(int n);
    void preview_lips(int n);
    void unpreview_lips(int n = 0);
    void set_eyebrows(int n);
    void preview_eyebrows(int n);
    void unpreview_eyebrows(int n = 0);
    void set_avatar_skintone(int n);
    void show_avatar_skintone(int n);
    void remove_avatar_skintone(int n = 0);
    void set_avatar_eyeshade(int n);
    void show_avatar_eyeshade(int n);
    void remove_avatar_eyeshade(int n = 0);
    void set_avatar_blushcolor(int n);
    void show_avatar_blushcolor(int n);
    void remove_avatar_blushcolor(int n = 0);
    void set_avatar_haircolor(int n);
    void show_avatar_haircolor(int n);
    void remove_avatar_haircolor(int n = 0);
    void set_avatar_eyecolor(int n);
    void show_avatar_eyecolor(int n);
    void remove_avatar_eyecolor(int n = 0);
    void set_avatar_lipcolor(int n);
    void show_avatar_lipcolor(int n);
    void remove_avatar_lipcolor(int n = 0);
    // Colour waits still running (for tests and the trace log).
    std::size_t colour_waits() const { return colour_waits_.size(); }

    // --- item previews (AvatarStyles.cpp) ---
    // Tries the item's art on its layer; the worn list does not change. A
    // preview still running is ended first.
    void preview_item(const ItemPtr& item);
    // Puts back what the layer held; preview art still on its way is dropped.
    void unpreview_item(const ItemPtr& item = nullptr);

    // --- displays and catalog looks (AvatarDisplay.cpp) ---
    // One item of a look of `total` items, buyable by a tap. Owners call
    // reset_item_counter() and remove_all() first.
    void display_contestant_item(const ItemPtr& item, int total);
    // A whole look as one display; an empty look ends at once.
    void display_with_items(const std::vector<ItemPtr>& items);
    // Drops from the level-too-low list what the player's level now reaches.
    void check_item_levels();
    // Asks the server for a catalog look's items (applied in section "boutique").
    void display_selected_look(const std::string& id);
    // Puts a catalog look on (the ITEM elements of the reply's root).
    void set_boutique_look_items_xml(const rt::XmlDocument& xml);

    // --- the runway zoom (AvatarZoom.cpp) ---
    // Zooms in or out in steps, one a frame, `button` locked meanwhile; a
    // zoom asked while one runs retraces the steps already made.
    void set_avatar_zoom(bool zoom_in, const std::shared_ptr<rt::MovieClip>& button = nullptr);
    // Stops any zoom; a figure moved by a zoom is back at its start.
    void reset_zoom();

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
    std::int64_t current_preview_item_id = -1;
    // Layers of displayed items above the player's level.
    std::vector<std::weak_ptr<rt::DisplayObjectContainer>> level_too_low_clips;
    // The last catalog look received, and the layers it leaves empty.
    std::optional<rt::XmlDocument> boutique_look_xml;
    std::vector<std::string> containers_to_empty;
    // The zoom: steps left, one step, the button, and whether the last zoom ended.
    int zoom_count = 0;
    double xy_scale = 0, xpos = 0, ypos = 0;
    std::weak_ptr<rt::MovieClip> zoom_btn;
    bool bZoomComplete = false;

    // Loads still on their way, previews included (for tests and the trace log).
    std::size_t loads_in_flight() const { return inflight_.size() + (preview_load_ ? 1 : 0); }

private:
    // What a layer carries: the id of the worn item, the Item a display shows.
    static inline const std::string kIdProp = "id";
    static inline const std::string kItemProp = "item";
    // Every "dog_" of an art address turned into "dogleash_".
    static std::string leashed(std::string swf);

    enum class LoadKind { Worn, Pet, Display, Catalog };
    struct Load {
        std::shared_ptr<rt::Loader> loader;
        std::string layer;
        LoadKind kind = LoadKind::Worn;
        std::int64_t id = 0;
        bool allow_remove = true;
        ItemPtr item;
        std::uint64_t batch = 0;
    };
    struct ColourWait {
        int frames = 0;
        // The avatar clip whose frames it listens to.
        std::weak_ptr<rt::MovieClip> on;
    };
    std::shared_ptr<rt::DisplayObjectContainer> layer_named(const std::string& name) const;
    std::shared_ptr<rt::DisplayObjectContainer> layer_for(const std::string& category) const;
    void forget_preview_of(const std::shared_ptr<rt::DisplayObjectContainer>& layer);
    void record_addition(const std::string& layer, const ItemPtr& entry);
    void record_removal(const std::string& layer);
    // Starts the art load of a layer; older requests of the layer go stale.
    void start_load(Load load, const std::string& swf);
    // The load of an item of a shown look.
    static Load lookLoad(const std::string& layer, LoadKind kind, const ItemPtr& item);
    void load_ended(std::uint64_t serial, bool ok);
    void worn_art_landed(const Load& load, const std::shared_ptr<rt::DisplayObjectContainer>& layer, bool ok);
    void display_art_landed(const Load& load, const std::shared_ptr<rt::DisplayObjectContainer>& layer, bool ok);
    void catalog_art_landed(const Load& load, const std::shared_ptr<rt::DisplayObjectContainer>& layer, bool ok);
    void make_removable(const std::shared_ptr<rt::DisplayObjectContainer>& layer, bool pet);
    // Drops every tap handler of a layer (taking off, buying) and its tooltip.
    void drop_removable(const std::shared_ptr<rt::DisplayObjectContainer>& layer);
    void make_buyable(const std::shared_ptr<rt::DisplayObjectContainer>& layer);
    void empty_layer(const std::string& name);
    void count_loaded(LoadKind kind);
    // An item that loads nothing (no layer for it) counts on the next turn.
    void count_loaded_later(LoadKind kind);
    void batch_ended();
    void display_ended();
    void catalog_ended();
    void start_fade_in();
    void fade_in_step();
    void remove_item(rt::Event& e);
    void remove_pet(rt::Event& e);
    void buy_tapped(rt::Event& e);
    void birthday_dress_tapped(rt::Event& e);

    // Styles: a style clip's frame and the colour clip inside it.
    std::shared_ptr<rt::MovieClip> style_clip(const std::string& name) const;
    std::shared_ptr<rt::MovieClip> colour_clip(const std::string& styleClip) const;
    void show_style(const std::string& clip, std::int64_t frame);
    void set_colour(const std::string& clip, int place, std::int64_t n);
    void show_colour(const std::string& clip, std::int64_t n);
    void colour_wait_step(const std::string& clip, int place, const std::weak_ptr<rt::MovieClip>& avatar);
    void end_colour_wait(const std::string& clip, const std::shared_ptr<rt::MovieClip>& avatar);
    void preview_landed(std::uint64_t serial, bool ok);

    // The zoom's frame step on the clip it runs on.
    void zoom_step(const std::weak_ptr<rt::MovieClip>& clip);
    void place_zoomed(rt::MovieClip& clip) const;
    void stop_zoom();
    void unlock_zoom_button();
    // The zoom's frame handler runs on this clip.
    std::weak_ptr<rt::MovieClip> zoom_clip_;

    std::shared_ptr<rt::MovieClip> avatar_mc_;
    std::weak_ptr<AvatarRequester> requester_;
    std::vector<ItemPtr> avatar_items_;
    std::vector<std::string> container_names_;
    std::uint64_t next_serial_ = 0;
    // The batch loads now count for.
    std::uint64_t batch_ = 0;
    // Layer name -> its newest request.
    std::map<std::string, std::uint64_t> layer_serial_;
    std::map<std::uint64_t, Load> inflight_;
    // The preview's load and its serial (0: none wanted).
    std::shared_ptr<rt::Loader> preview_load_;
    std::uint64_t preview_serial_ = 0;
    // Style clip name -> its colour wait.
    std::map<std::string, ColourWait> colour_waits_;
    // The zoom: the start, the sign of the start's horizontal scale, steps made in.
    double start_x_ = 0, start_y_ = 0, start_scale_x_ = 1, start_scale_y_ = 1, start_sign_ = 1;
    int zoom_done_ = 0;
    // Whether the locked button's children took taps before.
    bool zoom_btn_children_ = true;
};

} // namespace game
