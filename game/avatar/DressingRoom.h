#pragma once
// The dressing room's class-wide side, which outlives every visit to the
// room: the closet store (the player's items by wardrobe category), the
// server category ids of those categories, and the saved look (clothing,
// styles, pet and the pet's accessories) that the player's model wears by
// default. The player's state fills both at start-up.
//
// The lists hold the records themselves (shared), never copies. Each visit
// of the dressing room makes a new instance (the current one), whose model
// is what the saved look is sent from. Filing an item offers its closet key
// to the current wardrobe panel (check_reload_category), which redraws the
// category if its closet shows it.
//
// The screen side (DressingRoomScreen.cpp): each visit is a screen
// controller of the section "dressing_room" whose view is an instance of
// the boutique room package. It hides the room's boutique controls and
// tips, veils the room, dispatches on itself the game events of the
// wardrobe panel and "DRESSING_ROOM_DESTROY" when it is torn down; Main
// relays them to the first-visit tip chain.
#include "game/data/Item.h"
#include "game/data/Styles.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/main/ScreenController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class MovieClip;
class Sprite;
} // namespace rt

namespace game {

class DressingRoom : public ScreenController, public std::enable_shared_from_this<DressingRoom> {
public:
    // --- the instances ---
    // A new dressing room, which becomes the current one.
    static std::shared_ptr<DressingRoom> getNewInstance();
    // The dressing room made last; nullptr before the first of the run.
    static std::shared_ptr<DressingRoom> getCurrentInstance();
    // The model the dressing room dresses.
    UserBoutiqueModelPtr model;

    // --- the screen ---
    // The room's art, from its arrival until destroy().
    std::shared_ptr<rt::MovieClip> view;
    std::shared_ptr<rt::Sprite> dressupContainer, modelContainer;
    // Enters the section and asks the shell for the room's art.
    void load();
    // The art has arrived: it is swapped onto the screen (unless the
    // player went elsewhere or a newer visit began meanwhile).
    void loaded_dressing_room(const std::shared_ptr<rt::MovieClip>& clip, const std::string& url);
    void init() override;
    // Dispatches "DRESSING_ROOM_DESTROY", then lets the view go.
    void destroy() override;
    bool dispatchesGameEvents() const override { return true; }
    // The wardrobe's enter-look button (model_ui.enter_look_btn).
    void show_enter_look();
    void hide_enter_look();
    // Called when an entry made here was refused; nothing to do.
    void check_show_enter_look() {}
    // Forgets the current visit (the closet store and the saved look stay).
    static void releaseCurrent();

    // --- the saved look ---
    static ItemPtr& user_default_pet_model();
    static std::vector<ItemPtr>& user_default_clothing();
    static StylesPtr& user_default_styles();
    // Stored only; nothing shows or sends them.
    static std::vector<ItemPtr>& user_default_pet_accessories();

    // --- the closet store ---
    // Closet key -> server category id (30 rows).
    static const std::map<std::string, std::int64_t>& category_id_dict();
    // Closet key -> the items filed under it, in the order they were filed.
    static const std::map<std::string, std::vector<ItemPtr>>& category_data_dict();
    // How many items sort_closet and sort_item have filed.
    static std::size_t closet_count();
    // How many start-up closets sort_closet was handed (an empty one included).
    static std::size_t closets_sorted();

    // The placeholder outfit, made anew: a dress (id 0, dress_short) and
    // shoes (id 411), art under SERVER_BOUTIQUE_ITEMS.
    static std::vector<ItemPtr> get_default_clothing();
    // Keeps the four parts of the saved look (the objects themselves).
    static void set_user_defaults(std::vector<ItemPtr> clothing, StylesPtr styles, ItemPtr pet,
                                  std::vector<ItemPtr> pet_accessories);
    // Replaces the first clothing entry of the same category, else appends.
    static void update_user_default_clothing(const ItemPtr& item);
    // Takes out the first clothing entry with that id.
    static void remove_user_item(std::int64_t id);
    static void remove_user_pet_model() { user_default_pet_model().reset(); }
    // Sends the saved look (the current dressing room's model: its item ids,
    // its style string and the saved pet's id) to the server, unless the
    // saved look is empty or starts with the placeholder, or no dressing
    // room has been opened in this run. The reply is only traced.
    static void save_user_defaults();

    // Files every item of the start-up closet, in order.
    static void sort_closet(const std::vector<ItemPtr>& items);
    // Appends the item to the list of its closet key, creating the list.
    static void sort_item(const ItemPtr& item);
    // The list of a closet key, created empty when there is none.
    static std::vector<ItemPtr>& get_category_data(const std::string& closetKey);
    // The category, or its plural for hat, jacket, purse, scarf, bracelet, ring and mask.
    static std::string closet_key_for(const std::string& category);
    // A premium style (hair_styles, colors, eyebrows, lips, eyes), not clothing.
    static bool item_is_style(const Item& item);

    static void resetForTests();

private:
    struct Statics;
    static Statics& statics();
};

} // namespace game
