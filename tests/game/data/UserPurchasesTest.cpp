// What follows a confirmed purchase and the rest of what the player owns:
// which screen hears of a bought item, decor gifts, the boutique layout
// taking over the decor inventory, another floor, and the thumbnail address
// (fetched from the local server).
#include "tests/game/data/PlayerRequestsFixture.h"
#include "tests/game/data/SeededServer.h"

#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/UserBoutique.h"
#include "game/main/ScreenController.h"
#include "game/main/Settings.h"

#include <httplib.h>

using game::Constants;
using game::UserData;

namespace {

game::ItemPtr item(std::int64_t id, const std::string& category) {
    auto i = std::make_shared<game::Item>();
    i->id = id;
    i->category = category;
    i->setPrice(10);
    return i;
}

game::DecorPtr decor(std::int64_t id) {
    auto d = std::make_shared<game::Decor>();
    d->id = id;
    d->setPrice(20);
    return d;
}

// A catalog shop's controller, with or without the dressing-room tip.
struct Shop : game::ScreenController {
    explicit Shop(bool tip) : tip(tip) {}
    bool hasShowDressingRoomTip() const override { return tip; }
    void showDressingRoomTip() override { ++tips; }
    bool tip;
    int tips = 0;
};

class UserPurchases : public gametest::PlayerRequestsFixture {
protected:
    void SetUp() override {
        PlayerRequestsFixture::SetUp();
        ud->closet = std::vector<game::ItemPtr>();
        ud->hooks.checkUserBalances = [this] { heard.push_back("balances"); };
    }
    // Plugs the photo studio and the wardrobe panel in, recording what they hear.
    void plugScreens(bool studioOpen, bool panel) {
        ud->hooks.photoStudioOpen = [studioOpen] { return studioOpen; };
        ud->hooks.purchasedBg = [this](const game::ItemPtr& i) { heard.push_back("bg " + std::to_string(i->id)); };
        ud->hooks.wardrobePanelExists = [panel] { return panel; };
        ud->hooks.styleItemPurchased = [this](std::int64_t id) { heard.push_back("style " + std::to_string(id)); };
        ud->hooks.closetItemPurchased = [this](const game::ItemPtr& i) {
            heard.push_back("closet " + std::to_string(i->id));
        };
    }
    std::vector<std::string> heard;
};

TEST_F(UserPurchases, TheScreenThatAskedHearsOfTheItemFirstMatchOnly) {
    struct Case {
        const char* what;
        bool studioOpen, panel;
        const char* section;
        int shop; // 0 none, 1 without the tip, 2 with it
        const char* category;
        std::vector<std::string> heard;
        int tips;
    };
    const std::vector<Case> cases = {
        {"the open studio beats the shop and the panel", true, true, "boutique", 2, "backgrounds", {"bg 7"}, 0},
        {"the open studio beats the panel", true, true, "dressing_room", 0, "dress_short", {"bg 7"}, 0},
        {"a catalog shop shows its tip", false, true, "boutique", 2, "dress_short", {}, 1},
        {"a shop without the tip stops the search", false, true, "boutique", 1, "dress_short", {}, 0},
        {"a premium hair style goes to the panel by id", false, true, "dressing_room", 0, "hair_styles", {"style 7"}, 0},
        {"a colour is a style too", false, true, "my_boutique", 0, "colors", {"style 7"}, 0},
        {"a dress goes to the panel's closet", false, true, "dressing_room", 0, "dress_short", {"closet 7"}, 0},
        {"no panel, no studio: nobody hears", false, false, "dressing_room", 0, "dress_short", {}, 0},
    };
    for (const auto& c : cases) {
        game::UserData::resetForTests();
        ud = UserData::getInstance();
        ud->closet = std::vector<game::ItemPtr>();
        ud->hooks.checkUserBalances = [this] { heard.push_back("balances"); };
        heard.clear();
        plugScreens(c.studioOpen, c.panel);
        main->current_section = c.section;
        auto shop = c.shop ? std::make_shared<Shop>(c.shop == 2) : nullptr;
        main->screen_controller = shop;
        auto bought = item(7, c.category);
        ud->pending_purchase = bought;
        ud->do_item_purchase(bought);
        auto expected = c.heard;
        expected.insert(expected.begin(), "balances");
        EXPECT_EQ(heard, expected) << c.what;
        EXPECT_EQ(shop ? shop->tips : 0, c.tips) << c.what;
        EXPECT_TRUE(ud->owns_id(7)) << c.what;
        EXPECT_EQ(ud->pending_purchase, nullptr) << c.what;
    }
    main->screen_controller.reset();
}

TEST_F(UserPurchases, WithoutTheLaterScreensAPurchaseIsStillFiled) {
    // No hook plugged in: the photo studio, the panel and the editor are not built yet.
    ud->hooks = UserData::Hooks{};
    std::int64_t id = 0;
    for (const char* section : {"boutique", "dressing_room", "my_boutique"}) {
        main->current_section = section;
        auto bought = item(++id, "hair_styles");
        ud->do_item_purchase(bought);
        EXPECT_TRUE(ud->owns_id(bought->id)) << section;
    }
    ud->accept_decor_gift(decor(3), 30);
    ud->do_boutique_floor_purchase();
    EXPECT_TRUE(ud->owns_decor_id(3));
}

TEST_F(UserPurchases, ADecorGiftIsOneInstanceMoreAndLeavesThePendingPurchase) {
    std::vector<std::int64_t> editor;
    ud->hooks.decorGift = [&](const std::shared_ptr<game::UserDecor>& piece) { editor.push_back(piece->id); };
    auto pending = item(40, "dress_short");
    ud->pending_purchase = pending;
    auto owned = decor(5);
    ud->add_to_decor_inventory(owned, 50);
    main->current_section = "city";
    ud->accept_decor_gift(decor(5), 51);
    main->current_section = "my_boutique";
    ud->accept_decor_gift(decor(6), 60);
    EXPECT_EQ(editor, std::vector<std::int64_t>{60}) << "the editor hears only in My Boutique";
    EXPECT_EQ(ud->pending_purchase, pending);
    ASSERT_EQ(ud->decor_inventory.size(), 2u);
    EXPECT_EQ(ud->decor_inventory[5], owned) << "the gift's record is not stored for an owned article";
    ASSERT_EQ(owned->userDecors.size(), 2u);
    EXPECT_EQ(owned->userDecors[1]->id, 51);
    EXPECT_EQ(owned->userDecors[1]->floor, 0);
    EXPECT_EQ(owned->userDecors[1]->decor(), owned);
}

TEST_F(UserPurchases, TheLoadedLayoutBecomesTheDecorInventory) {
    // Bought before the layout loads.
    auto bought = decor(8);
    ud->add_to_decor_inventory(bought, 80);
    auto gone = decor(9);
    ud->add_to_decor_inventory(gone, 90);

    // The layout holds that purchase in its own record, with a placed instance too.
    auto layout = std::make_shared<game::UserBoutique>();
    auto same = decor(8);
    for (std::int64_t id : {70, 80}) {
        auto piece = std::make_shared<game::UserDecor>();
        piece->id = id;
        same->addInstance(piece);
    }
    layout->decors = std::map<std::int64_t, game::DecorPtr>{{8, same}};
    layout->floors = {nullptr, std::make_shared<game::UserBoutiqueFloor>()};
    ud->set_user_boutique(layout);
    EXPECT_EQ(ud->boutique, layout);
    ASSERT_EQ(ud->decor_inventory.size(), 1u);
    EXPECT_EQ(ud->decor_inventory[8], same);
    EXPECT_EQ(same->userDecors.size(), 2u);
    EXPECT_FALSE(ud->owns_decor_id(9));

    // Later purchases reach both: a new article, and another instance of a known one.
    ud->add_to_decor_inventory(decor(10), 100);
    ud->add_to_decor_inventory(decor(8), 81);
    ASSERT_TRUE(layout->decors->count(10));
    EXPECT_EQ(layout->decors->at(10), ud->decor_inventory[10]);
    EXPECT_EQ(same->userDecors.size(), 3u);

    // A layout without a decor lookup, or none at all, loses nothing.
    auto bare = std::make_shared<game::UserBoutique>();
    ud->set_user_boutique(bare);
    EXPECT_EQ(ud->boutique, bare);
    EXPECT_EQ(ud->decor_inventory.size(), 2u);
    ud->set_user_boutique(nullptr);
    EXPECT_EQ(ud->boutique, bare);
}

TEST_F(UserPurchases, AnotherFloor) {
    struct Case {
        const char* section;
        bool editor, layout;
        int editorCalls;
        std::int64_t floorsAfter;
    };
    const Case cases[] = {
        {"my_boutique", true, true, 1, 2},  // the editor adds it to the shown layout itself
        {"my_boutique", false, true, 0, 3}, // no editor in this build: the layout still gets it
        {"city", true, true, 0, 3},
        {"city", false, false, 0, 0},
    };
    for (const auto& c : cases) {
        int calls = 0;
        ud->hooks.myBoutiqueAddFloor = c.editor ? std::function<void()>([&] { ++calls; }) : nullptr;
        ud->boutique.reset();
        if (c.layout) {
            ud->boutique = std::make_shared<game::UserBoutique>();
            ud->boutique->floors = {nullptr, std::make_shared<game::UserBoutiqueFloor>(),
                                    std::make_shared<game::UserBoutiqueFloor>()};
        }
        main->current_section = c.section;
        ud->do_boutique_floor_purchase();
        EXPECT_EQ(calls, c.editorCalls) << c.section << c.editor;
        EXPECT_EQ(ud->boutique ? ud->boutique->floorCount() : 0, c.floorsAfter) << c.section << c.editor;
    }
    // The new floor stands loaded with one model on it, in the placeholder outfit.
    ud->boutique = std::make_shared<game::UserBoutique>();
    ud->boutique->floors = {nullptr, std::make_shared<game::UserBoutiqueFloor>(), nullptr};
    ud->boutique->add_floor();
    const auto& top = *ud->boutique;
    EXPECT_EQ(top.floorCount(), 3);
    EXPECT_TRUE(top.floor_loaded(3));
    EXPECT_FALSE(top.floor_loaded(2));
    EXPECT_FALSE(top.floor_loaded(4));
    EXPECT_FALSE(top.floor_loaded(-1));
    ASSERT_EQ(top.floors[3]->models.size(), 1u);
    auto model = top.floors[3]->model();
    EXPECT_EQ(model->floor, 3);
    EXPECT_TRUE(model->placed);
    EXPECT_EQ(model->item_ids(), "");
    EXPECT_FALSE(model->items.empty());
    // A record never read gets its first floor.
    game::UserBoutique fresh;
    fresh.add_floor();
    EXPECT_EQ(fresh.floorCount(), 1);
    EXPECT_EQ(fresh.floors[1]->model()->floor, 1);
}

TEST_F(UserPurchases, TheThumbnailAddressServesTheLastLaunchAndChangesWithIt) {
    auto& live = gametest::seededServer();
    ASSERT_TRUE(live.ok()) << live.error();
    game::Settings s;
    ASSERT_TRUE(s.pointAtServer(live.url()));
    Constants::useSettings(s);
    Constants::createMainConstants();
    // A house player of the seed, whose boutique was launched with a thumbnail.
    game::DataManager::user_id = "100000000001001";
    std::string url = ud->my_boutique_url();
    std::string prefix = live.url() + "/testing/images/my_boutique_thumbs/100000000001001.png?";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    EXPECT_EQ(url.substr(prefix.size()), "1767604023045") << "the run's start time";
    httplib::Client client("127.0.0.1", live.port());
    auto r = client.Get(url.substr(live.url().size()).c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body.substr(0, 4), "\x89PNG");

    clock->set(clock->now() + 5000);
    Constants::update_start_time();
    EXPECT_NE(ud->my_boutique_url(), url) << "a launch gives the thumbnail a new address";

    // An id is one segment of the address, whatever it holds.
    game::DataManager::user_id = "a b/../c?d#e";
    url = ud->my_boutique_url();
    EXPECT_EQ(url.rfind(live.url() + "/testing/images/my_boutique_thumbs/a%20b%2F..%2Fc%3Fd%23e.png?", 0), 0u) << url;
}

} // namespace
