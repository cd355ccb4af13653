#pragma once
// The wardrobe panel: the control panel beside a dressed model with which
// the player changes what that model wears. It drives one panel clip (the
// room art's `model_ui`) and dresses the figure of one model view. Three
// modes: the closet (the player's own items), make-up (styles and colours)
// and the shop (the items of one closet category the player does not own,
// straight from the server). Every change is written at once into the model
// record, sent to the server and stored as the saved look.
//
// One class serves two sections, fixed at creation: the room editor of the
// player's boutique (SECTION_BOUTIQUE, 0: the close button hides the panel
// and sends "MODEL_UI_CLOSED") and the dressing room (SECTION_DRESSING_ROOM,
// 1: the close button leaves for the boutique, a reset button, and game
// events for the tutorial).
//
// The code is spread by concern: ModelUIController.cpp (life, the current
// panel, modes, showing and hiding, the panel's own buttons), ModelUIMenus.cpp
// (menus, selection marks, paging and category cycling), ModelUICloset.cpp
// (the grid, closet pages, fitting pictures into cells, dressing the model
// and keeping record, server and saved look in step), ModelUIShop.cpp (shop
// mode) and ModelUIMakeup.cpp (make-up and premium styles).
//
// Asynchronous answers (shop lists, cell pictures) hold the panel weakly and
// carry the request they answer; an answer for a request that is no longer
// the panel's current one, or for a destroyed panel, is dropped.
#include "rt/core/EventDispatcher.h"
#include "rt/display/Geom.h"
#include "game/data/Item.h"
#include "rt/data/JsonValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class DisplayObject;
class DisplayObjectContainer;
class Event;
class Loader;
class XmlDocument;
class MovieClip;
class Sprite;
} // namespace rt

namespace game {

class AvatarController;
class UserBoutiqueModelViewController;

class ModelUIController : public rt::EventDispatcher, public std::enable_shared_from_this<ModelUIController> {
public:
    // --- constants ---
    static constexpr int SECTION_BOUTIQUE = 0;
    static constexpr int SECTION_DRESSING_ROOM = 1;
    static constexpr int MODE_NONE = -1;
    static constexpr int MODE_CLOSET = 0;
    static constexpr int MODE_MAKEUP = 1;
    static constexpr int MODE_SHOP = 2;
    static constexpr int ITEMS_PER_PAGE = 9;
    static constexpr int BORDER = 5;
    static constexpr int CLOSET_Y_ADJ = 10;
    static inline const std::string STYLE_BOUTIQUE_ID = "100";
    static constexpr int HAIRS_COUNT = 58, EYES_COUNT = 21, LIPS_COUNT = 29, EYEBROWS_COUNT = 24;
    static constexpr int HAIR_PREMIUM_START = 34, EYES_PREMIUM_START = 17, LIPS_PREMIUM_START = 27,
                         EYESHADOW_PREMIUM_START = 36;
    static inline const std::string MODEL_UI_CLOSED = "MODEL_UI_CLOSED";
    // Declared beside it; the panel never sends it.
    static inline const std::string MODEL_UI_OPENED = "MODEL_UI_OPENED";
    // The grid: cell pitch and the width of one page.
    static constexpr double CELL_PITCH_X = 120, CELL_PITCH_Y = 123, PAGE_WIDTH = 360;
    // The size a picture is taken to have until it has arrived.
    static constexpr double INTERIM_ART_WIDTH = 96, INTERIM_ART_HEIGHT = 120;
    // How far the enter-look button moves when a model is attached in the dressing room.
    static constexpr double ENTER_LOOK_SHIFT_X = -25, ENTER_LOOK_SHIFT_Y = 60;
    static inline const std::string NOTHING_WORN_ALERT = "Oops!  Dress up your model first, then enter your look!";
    static inline const std::string SHOP_TIP = "SEE ALL ITEMS YOU DON'T OWN!";
    static inline const std::string PRICE_SUFFIX = " ZuzadivIder";

    // One closet menu and its sub-categories (closet keys); a menu without
    // sub-categories is itself the category of its name.
    struct ClosetMenu {
        std::string name;
        std::vector<std::string> keys;
    };
    // The seven closet menus in order.
    static const std::vector<ClosetMenu>& closet_categories();
    // The 28 closet keys in the order of the menus (category cycling).
    static const std::vector<std::string>& closet_keys();
    // "hair", "eyes", "lips", "eyebrows", "colors".
    static const std::vector<std::string>& makeup_categories();

    // Where a picture stands in its cell: the holder's scale and place.
    struct Fit {
        double scale = 1, x = 0, y = 0;
    };
    // A picture whose visible bounds measure w x h in a cell of cellW x
    // cellH: scaled to fit the cell less BORDER on each side, centred there.
    static Fit fit_in_cell(double cellW, double cellH, double w, double h);

    // --- the panel and the current one ---
    // A new panel on the clip, set up and hidden; it becomes the current one.
    static std::shared_ptr<ModelUIController> create(const std::shared_ptr<rt::MovieClip>& ui,
                                                     int section = SECTION_BOUTIQUE);
    // The panel made last, or nullptr (none after any panel's destroy).
    static std::shared_ptr<ModelUIController> current_instance();
    static void resetForTests();

    ModelUIController(std::shared_ptr<rt::MovieClip> ui, int section);
    ~ModelUIController() override;
    ModelUIController(const ModelUIController&) = delete;
    ModelUIController& operator=(const ModelUIController&) = delete;

    const int section;
    std::shared_ptr<rt::MovieClip> ui;
    // The model being dressed; none until set_model.
    std::shared_ptr<UserBoutiqueModelViewController> model_vc;
    int mode = MODE_NONE;
    // Cleared by the room editor at the panel's first opening; the panel never reads it.
    bool first_time_open = true;
    bool close_btn_visible = true;

    // Page state: the shown list, its length, the list position of the
    // page's first cell, whether next / previous turn a page (else they move
    // to another category), and whether the next category loaded opens at its
    // last page.
    std::string current_category;
    std::vector<ItemPtr> category_data;
    int total_data = 0;
    int current_count = 0;
    bool next_page = false;
    bool prev_page = false;
    bool last_page = false;

    // Premium bookkeeping of the make-up part: ids of styles bought while
    // this panel lives, and the starred thumbnails and swatches still waiting.
    std::vector<std::int64_t> user_style_purchases;
    std::vector<std::weak_ptr<rt::DisplayObject>> purchasable_item_clips;
    std::vector<std::weak_ptr<rt::DisplayObject>> purchasable_color_clips;

    // --- attaching and tearing down ---
    // Attaches the model view to dress: listens to its figure's removals,
    // places the colour markers, and, in the section "dressing_room", moves
    // enter_look_btn ENTER_LOOK_SHIFT_X, ENTER_LOOK_SHIFT_Y (once per view).
    void set_model(const std::shared_ptr<UserBoutiqueModelViewController>& view);
    // The current panel becomes none (whichever it was); listeners, pictures
    // and replies still on their way are dropped.
    void destroy();
    bool destroyed() const { return destroyed_; }
    // The attached figure, or nullptr.
    std::shared_ptr<AvatarController> figure() const;

    // --- modes ---
    void display_closet();
    // The make-up button: opens make-up mode, or toggles the zoom while in it.
    void click_makeup();
    void display_hair_makeup();
    void display_shop();

    // --- showing and hiding ---
    void show_catalog();
    void hide_catalog();
    bool visible() const;
    void hide_enter_contest();
    void show_enter_contest();
    // The close button stays hidden whenever the panel is shown from now on.
    void hide_close_btn();

    // --- the panel's own buttons ---
    // Section 0: hides the panel, no mode, "MODEL_UI_CLOSED".
    void close_catalog();
    // Section 1: leaves for the player's boutique.
    void nav_to_decorate();
    void submit_look();
    // False (with the alert) when the figure wears nothing.
    bool final_item_check();
    void click_more();
    void toggle_zoom();
    void open_photo_ui();
    void goto_new_york();
    void check_paris();
    void reset_model();

    // --- menus (ModelUIMenus.cpp) ---
    // Taps on a closet menu with sub-categories, the "shoes" menu, a
    // sub-category and a make-up category; a tap on a selected button is
    // ignored.
    void click_menu(const std::string& menu);
    void click_shoes();
    void click_sub_category(const std::string& key);
    void click_makeup_category(const std::string& category);
    // The selected buttons' names, "" for none.
    std::string selected_menu() const;
    std::string selected_sub_category() const;
    std::string selected_makeup() const;
    // The closet key the menus show ("shoes" or the selected sub-category).
    std::string menu_key() const;

    // --- paging and cycling (ModelUIMenus.cpp) ---
    void click_next();
    void click_prev();
    void next_category();
    void prev_category();

    // --- the closet (ModelUICloset.cpp) ---
    // Shows a closet category from its first page (closet: the closet list;
    // shop: requests the shop list; make-up: nothing more).
    void select_closet_category(const std::string& key);
    void load_closet_assets();
    void load_closet_page();
    // Removes every cell; the grid goes back to its first x; the more-items
    // cell goes back to the panel, hidden.
    void empty_grid();
    // The cells of the page in view, in grid order (the more-items cell too, when shown).
    std::vector<std::shared_ptr<rt::DisplayObject>> cells() const;
    void click_closet_item(const ItemPtr& item);
    // Puts one item on the model (a closet tap, a purchase).
    void add_item(const ItemPtr& item);
    // A purchase completed while this panel was current: worn at once.
    void closet_item_purchased(const ItemPtr& item);
    void item_removed(rt::Event& e);
    // The record takes the figure's items and pet; enter look shows only
    // for a real outfit; then update_model_data. The flag is ignored.
    void update_model_items(bool unused = true);
    // Sends the model record and stores the saved look.
    void update_model_data();
    void styles_updated();
    // Dresses the figure in the saved look, then update_model_items.
    void show_dressing_room_default();
    // The closet store filed an item under the key.
    void check_reload_category(const std::string& key);

    // --- the shop (ModelUIShop.cpp) ---
    void load_shop_data(const std::string& key);
    void category_items_loaded(const rt::JsonValue& data);
    void category_items_load_failed();
    void load_shop_assets();
    void load_shop_page();
    void show_buy_ui(const ItemPtr& item);
    void preview_item(const ItemPtr& item);
    void unpreview_item(const ItemPtr& item);
    // Shop requests made, and the one whose reply is awaited (0: none).
    std::uint64_t shop_requests() const { return shopRequest_; }
    std::uint64_t shop_request_awaited() const { return shopAwaited_; }

    // --- make-up (ModelUIMakeup.cpp) ---
    // Asks for the style boutique's premium items.
    void load_item_data();
    // Builds a make-up category into the grid.
    void load_makeup_assets(const std::string& category);
    // Places the colour markers on the model's values.
    void update_highlights();
    // A premium style was bought while this panel was current.
    void style_item_purchased(std::int64_t id);
    // The style boutique's reply: the lists made anew, the accordion wired,
    // the skin group opened; starred cells waiting for their items rewired.
    void boutique_data_loaded(const rt::XmlDocument& xml);
    // Opens accordion group k (0 skin ... 5 blush).
    void open_color_group(int k);
    // The style boutique's items by kind, shared by every panel; none
    // (nullopt) until the first reply.
    static inline std::optional<std::vector<ItemPtr>> boutique_hairs, boutique_eyes, boutique_lips, boutique_colors;
    bool colors_wired() const { return colorsWired_; }

private:
    // The make-up part's helpers (ModelUIMakeup.cpp).
    struct Makeup;
    friend struct Makeup;
    bool colorsWired_ = false;
    std::uint64_t makeupBuild_ = 0;

    std::shared_ptr<rt::DisplayObject> part(const std::string& path) const;
    std::shared_ptr<rt::MovieClip> clip(const std::string& path) const;
    std::shared_ptr<rt::DisplayObjectContainer> grid() const;
    void set_up();
    void set_up_menus();
    void set_up_page_controls();
    // A weakly bound tap / pointer handler on a control.
    void on_tap(const std::shared_ptr<rt::DisplayObject>& control, std::function<void(ModelUIController&)> fn);
    void on_hover(const std::shared_ptr<rt::DisplayObject>& control, std::function<void(ModelUIController&)> over,
                  std::function<void(ModelUIController&)> out);
    void game_event(const std::string& code);
    void zoom_model(bool in);
    void show_preloader() const;
    void hide_preloader() const;
    // Mode buttons: the one of the mode shows frame 3.
    void mark_mode_button(const std::string& selected, bool keepLive);

    // Menus.
    std::shared_ptr<rt::MovieClip> menu_button(const std::string& menu) const;
    std::shared_ptr<rt::MovieClip> sub_menu(const std::string& menu) const;
    std::shared_ptr<rt::MovieClip> sub_button(const std::string& menu, const std::string& key) const;
    std::shared_ptr<rt::MovieClip> makeup_button(const std::string& category) const;
    static void mark(const std::shared_ptr<rt::MovieClip>& button, bool selected);
    static bool marked(const std::shared_ptr<rt::DisplayObject>& button);
    // Selection marks only (no category shown).
    void select_menu_marks(const std::string& menu);
    void select_shoes_marks();
    void select_sub_marks(const std::string& key);
    void select_makeup_marks(const std::string& category);
    // Opens a closet key as the menus would.
    void open_key(const std::string& key);
    // The remembered selection shown again; false when none is remembered.
    bool restore_menus();
    void cycle_makeup(int step);
    // The accordion hidden, the grid emptied and the page state zeroed, then the category built.
    void open_makeup_category(const std::string& category);

    // The grid.
    std::shared_ptr<rt::DisplayObjectContainer> new_cell(const std::string& name, int position);
    // The item's picture loaded into a holder in the cell; `interim` scales
    // the holder as if the picture measured INTERIM_ART_WIDTH x HEIGHT until
    // it arrives, and a closet page's pictures drive the preloader.
    void load_cell_picture(const std::shared_ptr<rt::DisplayObjectContainer>& cell, const ItemPtr& item, bool closet);
    void place_more_cell(int position);
    // A list loaded: at its first page, or at its last (from lastPageFirst)
    // when last_page asks for it, which it clears; the paging flags follow.
    void open_pages(bool severalPages, int lastPageFirst);
    void turn_page(bool forward);

    // Shop requests: the serial of the last one, and of the one awaited.
    std::uint64_t shopRequest_ = 0;
    std::uint64_t shopAwaited_ = 0;
    // Raised by each page built: pictures of an older page are dropped.
    std::uint64_t page_ = 0;

    std::weak_ptr<rt::MovieClip> selectedMenu_, openSubMenu_, selectedSub_, selectedMakeup_;
    std::weak_ptr<UserBoutiqueModelViewController> movedFor_;
    std::weak_ptr<AvatarController> listenedFigure_;
    double gridX_ = 0, gridY_ = 0, maskY_ = 0;
    // The more-items cell, and where it stands in the panel when not in the grid.
    std::weak_ptr<rt::DisplayObject> more_;
    double moreX_ = 0, moreY_ = 0;
    int moreIndex_ = -1;
    bool destroyed_ = false;
};

} // namespace game
