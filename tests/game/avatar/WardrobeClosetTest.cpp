// The wardrobe's closet: pages and the more-items cell, paging and the
// cycling through categories, pictures fitted into cells, dressing the
// model, and the model record, server and saved look kept in step.
#include "tests/game/avatar/WardrobeFixture.h"

#include "game/data/Styles.h"
#include "rt/art/Loader.h"

#include <gtest/gtest.h>

namespace {

using game::DressingRoom;
using game::ModelUIController;
using wardrobetest::WardrobeFixture;

using WardrobeCloset = WardrobeFixture;


// The closet of n skirts: how many pages the next button turns through, on
// which page and at which place the more-items cell stands, and where the
// last page starts when the category is reached backwards.
TEST_F(WardrobeCloset, PagesTheMoreItemsCellAndTheLastPage) {
    struct Case {
        int items, pages, morePage, morePlace, lastPageFirst;
    };
    const std::vector<Case> cases = {
        {0, 1, 1, 1, 0}, {8, 1, 1, 9, 0}, {9, 2, 2, 1, 9}, {17, 2, 2, 9, 9}, {18, 3, 3, 1, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items");
        DressingRoom::resetForTests();
        fileItems("skirts", c.items, 1000);
        auto panel = makePanel();
        attachModel(panel);
        panel->display_closet();
        ASSERT_TRUE(tap("closet_menu.bottoms"));
        ASSERT_TRUE(tap("closet_menu.bottoms_menu.skirts"));
        int pages = 0, morePage = 0, morePlace = 0;
        while (panel->current_category == "skirts" && pages < 10) {
            ++pages;
            auto names = cellNames(*panel);
            EXPECT_LE(names.size(), 9u);
            for (auto& cell : panel->cells())
                if (cell->name() == "more_btn") {
                    morePage = pages;
                    morePlace = position(cell) + 1;
                    EXPECT_TRUE(cell->visible());
                }
            ASSERT_TRUE(tap("next_btn"));
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(morePage, c.morePage);
        EXPECT_EQ(morePlace, c.morePlace);
        EXPECT_EQ(panel->current_category, "tights") << "past the last page: the next category";
        ASSERT_TRUE(tap("prev_btn"));
        EXPECT_EQ(panel->current_category, "skirts");
        EXPECT_EQ(panel->current_count, c.lastPageFirst);
        EXPECT_FALSE(panel->last_page);
        EXPECT_FALSE(panel->next_page);
        EXPECT_EQ(panel->prev_page, c.pages > 1);
        panel->destroy();
    }
}

// The item filed last stands first; cells are named by their list index.
TEST_F(WardrobeCloset, TheItemFiledLastStandsFirst) {
    auto items = fileItems("dress_short", 3, 2000);
    auto panel = makePanel();
    attachModel(panel);
    panel->display_closet();
    EXPECT_EQ(cellNames(*panel), (std::vector<std::string>{"2", "1", "0", "more"}));
    EXPECT_EQ(position(panel->cells().at(0)), 0);
    EXPECT_EQ(position(panel->cells().at(3)), 3);
    ASSERT_TRUE(tap(panel->cells().at(0)));
    EXPECT_EQ(panel->figure()->get_avatar_item_ids(), "2002");
}

// Past either end of a category: the neighbouring one, wrapping around the
// 28 closet keys and the five make-up categories; backwards at its last page.
TEST_F(WardrobeCloset, CategoriesCycleAndWrap) {
    fileItems("exotics", 10, 3000);
    fileItems("wigs", 10, 3100);
    auto panel = makePanel();
    attachModel(panel);
    panel->display_closet();
    struct Case {
        std::string from;
        bool fromLastPage;
        bool next;
        std::string to, menu;
        int first;
    };
    const std::vector<Case> cases = {
        {"dress_short", false, false, "exotics", "pets", 9},
        {"exotics", true, true, "dress_short", "dresses", 0},
        {"shoes", false, false, "wigs", "accessories", 9},
        {"wigs", true, true, "shoes", "shoes", 0},
        {"shoes", false, true, "earrings", "jewelry", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + (c.next ? " next" : " previous"));
        openByMenus(*panel, c.from, c.fromLastPage);
        ASSERT_TRUE(tap(c.next ? "next_btn" : "prev_btn"));
        EXPECT_EQ(panel->current_category, c.to);
        EXPECT_EQ(panel->selected_menu(), c.menu);
        EXPECT_EQ(panel->menu_key(), c.to);
        EXPECT_EQ(panel->current_count, c.first);
        if (c.menu == "shoes") {
            for (const char* sub : {"dresses_menu", "accessories_menu", "jewelry_menu", "pets_menu"})
                EXPECT_FALSE(shown(std::string("closet_menu.") + sub)) << sub;
        } else {
            EXPECT_TRUE(shown("closet_menu." + c.menu + "_menu"));
            EXPECT_EQ(bgFrame("closet_menu." + c.menu + "_menu." + c.to), 3);
        }
    }
    // Make-up: hair and colors are neighbours.
    ASSERT_TRUE(tap("makeup_btn"));
    ASSERT_EQ(panel->selected_makeup(), "hair");
    ASSERT_TRUE(tap("prev_btn"));
    EXPECT_EQ(panel->selected_makeup(), "colors");
    ASSERT_TRUE(tap("next_btn"));
    EXPECT_EQ(panel->selected_makeup(), "hair");
    EXPECT_EQ(bgFrame("makeup_menu.hair"), 3);
    EXPECT_EQ(bgFrame("makeup_menu.colors"), 1);
}

// An item filed while its category is open in the closet shows it again
// from page 1, the new item first; nothing else is redrawn.
TEST_F(WardrobeCloset, AFiledItemRedrawsTheOpenCategoryOnlyInClosetMode) {
    fileItems("dress_short", 10, 4000);
    auto panel = makePanel();
    attachModel(panel);
    panel->display_closet();
    ASSERT_TRUE(tap("next_btn"));
    ASSERT_EQ(panel->current_count, 9);
    DressingRoom::sort_item(article(4100, "dress_short"));
    EXPECT_EQ(panel->current_count, 0);
    EXPECT_EQ(cellNames(*panel).front(), "10");

    const auto before = panel->cells();
    DressingRoom::sort_item(article(4101, "shoes"));
    EXPECT_EQ(panel->cells(), before) << "another category";
    for (const char* mode : {"makeup_btn", "shop_btn"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(tap(mode));
        const auto shownNow = panel->cells();
        const auto data = panel->category_data;
        DressingRoom::sort_item(article(mode[0] == 'm' ? 4102 : 4103, "dress_short"));
        EXPECT_EQ(panel->cells(), shownNow);
        EXPECT_EQ(panel->category_data, data);
    }
}

TEST_F(WardrobeCloset, PicturesAreFittedIntoTheirCells) {
    struct Case {
        double w, h, scale, x, y;
    };
    for (const auto& c : std::vector<Case>{{96, 120, 103.0 / 120, 13.8, 5}, {80, 30, 1.25, 5, 37.75},
                                           {100, 103, 1, 5, 5}, {200, 50, 0.5, 5, 44}}) {
        auto fit = ModelUIController::fit_in_cell(110, 113, c.w, c.h);
        EXPECT_NEAR(fit.scale, c.scale, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(fit.x, c.x, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(fit.y, c.y, 1e-9) << c.w << "x" << c.h;
    }

    // A real cell: shoes whose visible part measures 80 x 30 at (60, 360).
    auto shoes = article(5000, "shoes", 60, 360, 80, 30);
    DressingRoom::sort_item(shoes);
    art.hold = true;
    auto panel = makePanel();
    attachModel(panel);
    panel->display_closet();
    panel->select_closet_category("shoes");
    auto cell = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(panel->cells().at(0));
    ASSERT_TRUE(cell);
    auto holder = cell->child<rt::Loader>("holder");
    ASSERT_TRUE(holder);
    ASSERT_TRUE(until([&] { return !art.pending.empty(); }));
    // Until the picture arrives: as if it measured 96 x 120.
    EXPECT_NEAR(holder->scaleX(), 0.858333, 1e-6);
    EXPECT_NEAR(holder->x(), 13.8, 1e-9);
    EXPECT_NEAR(holder->y(), 5, 1e-9);
    for (std::size_t i = 0; i < art.pending.size(); ++i)
        if (art.pending[i].url == shoes->swf) art.release(i);
    ASSERT_TRUE(until([&] { return holder->content() != nullptr; }));
    EXPECT_DOUBLE_EQ(holder->scaleX(), 1.25);
    EXPECT_DOUBLE_EQ(holder->scaleY(), 1.25);
    EXPECT_DOUBLE_EQ(holder->x(), 5);
    EXPECT_DOUBLE_EQ(holder->y(), 37.75);
    EXPECT_DOUBLE_EQ(holder->content()->x(), -60);
    EXPECT_DOUBLE_EQ(holder->content()->y(), -360);
    EXPECT_FALSE(shell->preloaderShown());
    // The picture fills the cell less its border.
    auto b = holder->getBounds(cell.get());
    EXPECT_NEAR(b.x, 5, 0.5);
    EXPECT_NEAR(b.width, 100, 0.5);
}

// A picture that does not come, or whose address is not on the resource
// host, ends the preloader and leaves its cell without a picture; the cell
// still dresses the model.
TEST_F(WardrobeCloset, AFailedPictureEndsThePreloader) {
    auto missing = article(6000, "dress_short");
    art.files.erase(missing->swf);
    auto elsewhere = article(6001, "dress_short");
    elsewhere->swf = "http://pictures.elsewhere.test/swf/boutique_items/item6001.svart";
    art.files[elsewhere->swf] = figuretest::itemArt("#FF0000", 0, 0, 10, 10);
    DressingRoom::sort_item(missing);
    DressingRoom::sort_item(elsewhere);
    art.hold = true;
    auto panel = makePanel();
    attachModel(panel);
    panel->display_closet();
    ASSERT_TRUE(until([&] { return !art.pending.empty(); }));
    loop->drain();
    ASSERT_EQ(art.pending.size(), 1u) << "only the resource host is asked";
    EXPECT_EQ(art.pending[0].url, missing->swf);
    // The picture is on its way: its progress shows the preloader.
    shell->show_preloader();
    art.release(0);
    ASSERT_TRUE(until([&] { return !shell->preloaderShown(); }));
    for (auto& cell : panel->cells()) {
        if (cell->name() == "more_btn") continue;
        auto holder = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(cell)->child<rt::Loader>("holder");
        ASSERT_TRUE(holder);
        EXPECT_FALSE(holder->content());
    }
    const std::string& log = game::Tracer::getOutput();
    EXPECT_NE(log.find("the picture of item 6000 did not load"), std::string::npos);
    EXPECT_NE(log.find("refused item art address : " + elsewhere->swf), std::string::npos);
    ASSERT_TRUE(tap(panel->cells().at(0)));
    EXPECT_EQ(panel->figure()->get_avatar_item_ids(), "6001");
}

// A pet is worn as a pet only under the pets menu; the dressing room's panel
// puts what it dresses into the saved look, the boutique's does not; both
// send the model record and save the defaults.
TEST_F(WardrobeCloset, DressingChangesTheRecordTheServerAndInTheDressingRoomTheSavedLook) {
    struct Case {
        int section;
        bool savedLookChanges;
    };
    for (const auto& c : std::vector<Case>{{ModelUIController::SECTION_DRESSING_ROOM, true},
                                           {ModelUIController::SECTION_BOUTIQUE, false}}) {
        SCOPED_TRACE(c.section);
        DressingRoom::resetForTests();
        // The saved look of the last dressing room of the run.
        auto gown = article(7000, "dress_long");
        DressingRoom::set_user_defaults({gown}, std::make_shared<game::Styles>(), nullptr, {});
        auto lastRoom = DressingRoom::getNewInstance();
        lastRoom->model = std::make_shared<game::UserBoutiqueModel>();
        lastRoom->model->items = {gown};
        auto dog = article(7001, "dogs");
        auto skirt = article(7002, "skirts");
        DressingRoom::sort_item(dog);
        DressingRoom::sort_item(skirt);
        const std::size_t models = sent("update_my_boutique_model.php"), saves = sent("save_user_avatar.php");

        auto panel = makePanel(c.section);
        auto model = attachModel(panel);
        auto figure = model->avatar_controller;
        panel->display_closet();
        ASSERT_TRUE(tap("closet_menu.pets"));
        ASSERT_TRUE(tap(panel->cells().at(0)));
        ASSERT_TRUE(figure->pet_model);
        EXPECT_EQ(figure->pet_model->id, 7001);
        EXPECT_EQ(figure->get_avatar_item_ids(), "") << "a pet, not clothing";
        EXPECT_EQ(model->data()->pet, figure->pet_model);
        EXPECT_EQ(DressingRoom::user_default_pet_model() == dog, c.savedLookChanges);

        ASSERT_TRUE(tap("closet_menu.bottoms"));
        ASSERT_TRUE(tap("closet_menu.bottoms_menu.skirts"));
        ASSERT_TRUE(tap(panel->cells().at(0)));
        EXPECT_EQ(figure->get_avatar_item_ids(), "7002");
        ASSERT_EQ(model->data()->items.size(), 1u);
        EXPECT_EQ(model->data()->items[0]->id, 7002) << "the record holds the figure's worn list";
        const auto& saved = DressingRoom::user_default_clothing();
        EXPECT_EQ(saved.size(), c.savedLookChanges ? 2u : 1u);
        EXPECT_EQ(saved.back() == skirt, c.savedLookChanges);

        // Outside the pets menu the same pet is clothing.
        panel->closet_item_purchased(dog);
        EXPECT_EQ(figure->get_avatar_item_ids(), "7002,7001");
        ASSERT_TRUE(waitFor([&] {
            return sent("update_my_boutique_model.php") == models + 3 && sent("save_user_avatar.php") == saves + 3;
        })) << "each change sends the record and saves the defaults";
        // The three go out at once; the last holds the skirt, the dog as clothing and the pet.
        std::vector<std::string> items;
        auto records = requestsTo("update_my_boutique_model.php");
        for (std::size_t i = models; i < records.size(); ++i) {
            items.push_back(field(records[i], "items"));
            EXPECT_EQ(field(records[i], "floor"), "0");
        }
        EXPECT_EQ(std::count(items.begin(), items.end(), "7002,7001,7001"), 1) << ::testing::PrintToString(items);
        EXPECT_EQ(std::count(items.begin(), items.end(), "7001"), 1) << "the pet alone";
        panel->destroy();
    }
}

// The enter-look button stays hidden while the figure wears the placeholder
// dress (id 0) and shows once every worn item is real.
TEST_F(WardrobeCloset, TheEnterLookButtonWaitsForARealOutfit) {
    auto panel = makePanel();
    auto model = attachModel(panel);
    auto dress = own(8000, "dress_short");
    panel->display_closet();
    model->avatar_controller->dress_with_items(DressingRoom::get_default_clothing());
    panel->show_enter_contest();
    panel->update_model_items();
    EXPECT_FALSE(part("enter_look_btn")->visible());
    ASSERT_TRUE(tap(panel->cells().at(0)));
    EXPECT_EQ(model->avatar_controller->get_avatar_item_ids(), "411,8000");
    EXPECT_TRUE(part("enter_look_btn")->visible());
    model->avatar_controller->remove_all();
    panel->update_model_items();
    EXPECT_FALSE(part("enter_look_btn")->visible()) << "nothing worn";
}

// Putting the saved look on: its styles become the model's; in the
// dressing room the saved look then holds the model's styles record, so
// what make-up changes stays in it. A placeholder outfit saved leaves the
// figure's items as they are and hides the enter-look button.
TEST_F(WardrobeCloset, TheSavedLookIsPutOnWithItsStylesAndPet) {
    struct Case {
        int section;
        bool placeholder;
    };
    for (const auto& c : std::vector<Case>{{ModelUIController::SECTION_DRESSING_ROOM, false},
                                           {ModelUIController::SECTION_DRESSING_ROOM, true},
                                           {ModelUIController::SECTION_BOUTIQUE, false}}) {
        SCOPED_TRACE(std::to_string(c.section) + (c.placeholder ? " placeholder" : ""));
        auto styles = std::make_shared<game::Styles>();
        styles->set_skin(4);
        auto gown = article(9000, "dress_long");
        auto cat = article(9001, "cats");
        DressingRoom::set_user_defaults(c.placeholder ? DressingRoom::get_default_clothing()
                                                      : std::vector<game::ItemPtr>{gown},
                                        styles, cat, {});
        auto panel = makePanel(c.section);
        auto model = attachModel(panel);
        auto figure = model->avatar_controller;
        // The figure wears what the room put on it first.
        figure->dress_with_items(DressingRoom::get_default_clothing());
        const std::string before = figure->get_avatar_item_ids();
        panel->show_enter_contest();
        panel->show_dressing_room_default();
        EXPECT_EQ(figure->get_avatar_item_ids(), c.placeholder ? before : "9000");
        EXPECT_EQ(part("enter_look_btn")->visible(), !c.placeholder);
        ASSERT_TRUE(figure->pet_model);
        EXPECT_EQ(figure->pet_model->id, 9001);
        auto record = model->data();
        EXPECT_EQ(record->style_obj->skin(), 4);
        EXPECT_EQ(figure->styles, record->style_obj) << "figure and record share one styles record";
        EXPECT_NE(record->style_obj, styles) << "a copy of the saved styles";
        const bool shared = DressingRoom::user_default_styles() == record->style_obj;
        EXPECT_EQ(shared, c.section == ModelUIController::SECTION_DRESSING_ROOM);
        // A style set on the model afterwards stays in the saved look in the dressing room.
        figure->set_hair(7);
        EXPECT_EQ(DressingRoom::user_default_styles()->hair == 7, shared);
        panel->destroy();
    }
}

} // namespace
