// The dressing room's closet store and saved look.
#include "game/avatar/DressingRoom.h"
#include "tests/game/avatar/TestItems.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Settings.h"

#include <gtest/gtest.h>

using game::DressingRoom;
using game::Item;
using game::ItemPtr;
using figuretest::item;

namespace {

// Drives DressingRoom's static closet and saved look: items are filed under plural keys, then read
// back, and the saved outfit is edited through its setters. That state outlives a single test, so
// the fixture resets it before and after each one. The lists come back by reference, so the tests
// watch edits arrive in a list they already hold.
class ClosetStore : public ::testing::Test {
protected:
    void SetUp() override {
        game::GameState::resetForTests();
        DressingRoom::resetForTests();
        // The settings go in before the constants are created, because the last test compares art
        // addresses built from Constants.
        game::Constants::useSettings(game::Settings{});
        game::Constants::createMainConstants();
    }
    void TearDown() override {
        DressingRoom::resetForTests();
        game::GameState::resetForTests();
    }
};

TEST_F(ClosetStore, ItemsAreFiledUnderTheirClosetKey) {
    struct Case {
        const char* category;
        const char* key;
    };
    // Singular names map to plural keys, "scarf" irregularly to "scarves". Plural names,
    // "dress_short", "Hat" and the empty category map to themselves, so matching is case-sensitive
    // and an unknown category is its own key.
    std::vector<Case> cases = {{"hat", "hats"},         {"hats", "hats"},     {"jacket", "jackets"}, {"purse", "purses"},
                               {"scarf", "scarves"},     {"bracelet", "bracelets"}, {"ring", "rings"}, {"mask", "masks"},
                               {"dress_short", "dress_short"}, {"Hat", "Hat"}, {"", ""}};
    std::vector<ItemPtr> items;
    // The id is the row number, so items[n] belongs to cases[n].
    for (std::size_t n = 0; n < cases.size(); ++n) items.push_back(item(static_cast<std::int64_t>(n), cases[n].category));
    DressingRoom::sort_closet(items);
    // The count is of items, not keys: 11 items sit under 10 keys, since "hat" and "hats" share
    // one.
    EXPECT_EQ(DressingRoom::closet_count(), cases.size());
    for (std::size_t n = 0; n < cases.size(); ++n) EXPECT_EQ(DressingRoom::closet_key_for(cases[n].category), cases[n].key);
    const auto& hats = DressingRoom::get_category_data("hats");
    ASSERT_EQ(hats.size(), 2u);
    EXPECT_EQ(hats[0], items[0]);
    EXPECT_EQ(hats[1], items[1]);
    EXPECT_TRUE(DressingRoom::get_category_data("wigs").empty());
    EXPECT_TRUE(DressingRoom::category_data_dict().count("wigs")) << "an asked-for list is kept";
    // A null item is ignored, and the empty "wigs" list made above adds nothing to the count.
    DressingRoom::sort_item(nullptr);
    EXPECT_EQ(DressingRoom::closet_count(), cases.size());
}

TEST_F(ClosetStore, CategoryIdsAndStyles) {
    const auto& ids = DressingRoom::category_id_dict();
    EXPECT_EQ(ids.size(), 30u);
    EXPECT_EQ(ids.at("hats"), 4);
    EXPECT_EQ(ids.at("scarves"), 11);
    EXPECT_EQ(ids.at("exotics"), 36);
    // The id table is keyed by closet key, so the singular is absent.
    EXPECT_EQ(ids.count("hat"), 0u);
    for (const char* c : {"hair_styles", "colors", "eyebrows", "lips", "eyes"}) EXPECT_TRUE(DressingRoom::item_is_style(*item(1, c))) << c;
    for (const char* c : {"hats", "eye", "shoes", ""}) EXPECT_FALSE(DressingRoom::item_is_style(*item(1, c))) << c;
}

TEST_F(ClosetStore, SavedLookIsKeptAndEdited) {
    EXPECT_TRUE(DressingRoom::user_default_clothing().empty());
    // The third number is the lips, 25 by default; a styles record exists even before a look is
    // saved.
    EXPECT_EQ(DressingRoom::user_default_styles()->style_string(), "1,1,25,1,1,1,1,1,1,1");
    auto shoes = item(411, "shoes");
    auto pet = item(7, "pet_models");
    auto styles = std::make_shared<game::Styles>();
    // The two pairs of shoes are separate objects with the same id and category, which shows which
    // one an edit reaches.
    DressingRoom::set_user_defaults({item(1, "dress_long"), shoes, item(411, "shoes")}, styles, pet, {item(8, "leashes")});
    EXPECT_EQ(DressingRoom::user_default_styles(), styles) << "the record itself, not a copy";
    EXPECT_EQ(DressingRoom::user_default_pet_model(), pet);

    DressingRoom::update_user_default_clothing(item(2, "dress_short"));
    auto heels = item(412, "shoes");
    // From 1, 411, 411, 2 the heels take only the first shoes' place, giving 1, 412, 411, 2.
    DressingRoom::update_user_default_clothing(heels);
    auto& worn = DressingRoom::user_default_clothing();
    ASSERT_EQ(worn.size(), 4u);
    EXPECT_EQ(worn[0]->id, 1) << "another dress category stays";
    EXPECT_EQ(worn[1], heels) << "same category: replaced in place";
    EXPECT_EQ(worn[2]->id, 411);
    EXPECT_EQ(worn[3]->id, 2);

    DressingRoom::set_user_defaults({item(411, "shoes"), item(5, "hat"), item(411, "shoes")}, styles, pet, {});
    // The reference is taken before the removal, so the removal has to edit this same list.
    auto& again = DressingRoom::user_default_clothing();
    DressingRoom::remove_user_item(411);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->id, 5);
    EXPECT_EQ(again[1]->id, 411) << "only the first entry with the id goes";
    // An id that is not worn leaves the list alone.
    DressingRoom::remove_user_item(999);
    EXPECT_EQ(again.size(), 2u);
    DressingRoom::remove_user_pet_model();
    EXPECT_FALSE(DressingRoom::user_default_pet_model());
}

TEST_F(ClosetStore, PlaceholderOutfitIsMadeAnew) {
    auto a = DressingRoom::get_default_clothing();
    auto b = DressingRoom::get_default_clothing();
    ASSERT_EQ(a.size(), 2u);
    // Each call builds new items, so changing one outfit cannot reach another.
    EXPECT_NE(a[0], b[0]);
    EXPECT_EQ(a[0]->id, 0);
    EXPECT_EQ(a[0]->category, "dress_short");
    EXPECT_EQ(a[0]->swf, game::Constants::SERVER_BOUTIQUE_ITEMS + "/dressing_room_default/dressingroom_dress" +
                             game::Constants::ART_EXTENSION);
    EXPECT_EQ(a[1]->id, 411);
    EXPECT_EQ(a[1]->swf, game::Constants::SERVER_BOUTIQUE_ITEMS + "Sh31" + game::Constants::ART_EXTENSION);
}

} // namespace
