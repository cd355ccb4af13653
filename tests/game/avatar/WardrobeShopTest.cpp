// The wardrobe's shop mode against a loopback server: which items are
// listed and in what order, its pages, replies that come for a category no
// longer shown, failures, pointing and buying.
#include "tests/game/avatar/WardrobeFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using game::DressingRoom;
using game::ModelUIController;
using wardrobetest::WardrobeFixture;

struct Listed {
    std::int64_t id;
    std::int64_t level = 0;
    std::string restrictions;
};

class WardrobeShop : public WardrobeFixture {
protected:
    // The category reply listing these items, in this order, each with art on the resource host.
    std::string reply(const std::vector<Listed>& list, const std::string& category = "necklaces") {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& l : list) {
            auto a = article(l.id, category);
            nlohmann::json o = {{"id", l.id},       {"title", a->name},  {"category", category},
                                {"swf", "item" + std::to_string(l.id) + game::Constants::ART_EXTENSION},
                                {"price", a->price}, {"level", l.level}, {"closet_category", 18}};
            if (!l.restrictions.empty()) o["restrictions"] = l.restrictions;
            items.push_back(o);
        }
        return nlohmann::json{{"status", 0}, {"data", {{"items", items}}}}.dump();
    }
    void serve(const std::string& body, int delayMs = 0) {
        svtest::CannedReply r{200, body};
        r.delayMs = delayMs;
        server.reply(json("load_item_category.php"), r);
    }
    static std::vector<std::int64_t> ids(const ModelUIController& p) {
        std::vector<std::int64_t> out;
        for (const auto& i : p.category_data) out.push_back(i->id);
        return out;
    }
    // A panel in shop mode on the jewellery's necklaces, its list in.
    std::shared_ptr<ModelUIController> shopOnNecklaces() {
        auto p = makePanel();
        model = attachModel(p);
        p->display_closet();
        EXPECT_TRUE(tap("closet_menu.jewelry"));
        EXPECT_TRUE(tap("closet_menu.jewelry_menu.necklaces"));
        EXPECT_TRUE(tap("shop_btn"));
        EXPECT_TRUE(waitFor([&] { return p->shop_request_awaited() == 0; }));
        return p;
    }
    std::shared_ptr<game::UserBoutiqueModelViewController> model;
};

// Owned items, hidden ones, and on a first visit items above level 0 are
// left out; the rest stand in the reverse of the server's order.
TEST_F(WardrobeShop, TheListLeavesOutWhatIsOwnedOrHiddenAndIsShownLastFirst) {
    own(11, "necklaces");
    const std::vector<Listed> listed = {{10}, {11}, {12, 0, "2"}, {13, 2}, {14, 0, "1"}, {15}};
    struct Case {
        std::int64_t visits;
        std::vector<std::int64_t> shown;
    };
    for (const auto& c : std::vector<Case>{{1, {15, 14, 10}}, {5, {15, 14, 13, 10}}}) {
        SCOPED_TRACE(std::to_string(c.visits) + " visits");
        user->visits = c.visits;
        serve(reply(listed));
        auto panel = shopOnNecklaces();
        EXPECT_EQ(ids(*panel), c.shown);
        EXPECT_EQ(cellNames(*panel).size(), c.shown.size()) << "no more-items cell in the shop";
        EXPECT_EQ(cellNames(*panel).front(), "0");
        EXPECT_FALSE(shell->preloaderShown());
        EXPECT_EQ(field(requestsTo("load_item_category.php").back(), "category_id"), "18");
        panel->destroy();
    }
}

// n unowned items: pages, and where the last page starts when the category
// is reached backwards.
TEST_F(WardrobeShop, PagesAndTheLastPage) {
    struct Case {
        int items, pages, lastPageFirst;
    };
    for (const auto& c : std::vector<Case>{{0, 1, 0}, {9, 1, 0}, {10, 2, 9}, {18, 2, 9}}) {
        SCOPED_TRACE(std::to_string(c.items) + " items");
        std::vector<Listed> listed;
        for (int i = 0; i < c.items; ++i) listed.push_back({100 + i});
        serve(reply(listed));
        auto panel = shopOnNecklaces();
        int pages = 0;
        while (panel->current_category == "necklaces" && pages < 5) {
            ++pages;
            EXPECT_LE(panel->cells().size(), 9u);
            if (pages == c.pages) {
                EXPECT_EQ(int(panel->cells().size()), c.items - (c.pages - 1) * 9);
            }
            ASSERT_TRUE(tap("next_btn"));
            ASSERT_TRUE(waitFor([&] { return panel->shop_request_awaited() == 0; }));
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(panel->current_category, "rings");
        ASSERT_TRUE(tap("prev_btn"));
        EXPECT_TRUE(panel->last_page) << "until the list of necklaces is in";
        ASSERT_TRUE(waitFor([&] { return panel->shop_request_awaited() == 0; }));
        EXPECT_EQ(panel->current_category, "necklaces");
        EXPECT_EQ(panel->current_count, c.lastPageFirst);
        EXPECT_FALSE(panel->last_page);
        panel->destroy();
    }
}

// A list that comes after the player moved to another category, or left the
// shop, is dropped; the one shown stays.
TEST_F(WardrobeShop, AListForACategoryNoLongerShownIsDropped) {
    serve(reply({{20}, {21}, {22}}), 400);
    auto panel = makePanel();
    attachModel(panel);
    panel->display_closet();
    ASSERT_TRUE(tap("shop_btn"));
    ASSERT_TRUE(waitFor([&] { return sent("load_item_category.php") == 1; }));
    serve(reply({{30}, {31}}));
    ASSERT_TRUE(tap("closet_menu.dresses_menu.dress_long"));
    ASSERT_TRUE(waitFor([&] { return ids(*panel) == std::vector<std::int64_t>{31, 30}; }));
    settle(700);
    EXPECT_EQ(ids(*panel), (std::vector<std::int64_t>{31, 30})) << "the late list of short dresses";
    EXPECT_EQ(panel->current_category, "dress_long");
    EXPECT_NE(game::Tracer::getOutput().find("the list of dress_short came for a category no longer shown"),
              std::string::npos);

    // Left for the closet before the list came: the closet stays.
    serve(reply({{40}}), 300);
    ASSERT_TRUE(tap("closet_menu.dresses_menu.dress_short"));
    ASSERT_TRUE(tap("closet_btn"));
    const auto closet = cellNames(*panel);
    settle(600);
    EXPECT_EQ(cellNames(*panel), closet);
    EXPECT_EQ(panel->mode, ModelUIController::MODE_CLOSET);
    EXPECT_TRUE(panel->category_data.empty());
}

// A refusal and a reply lost in transport both end the preloader; the grid
// stays empty and both buttons move to the neighbouring categories.
TEST_F(WardrobeShop, AFailedRequestEndsThePreloaderAndLeavesTheGridEmpty) {
    struct Case {
        const char* what;
        svtest::CannedReply reply;
    };
    svtest::CannedReply cut{200, reply({{50}, {51}})};
    cut.cutHalfway = true;
    const std::vector<Case> cases = {
        {"refused", {200, R"({"status":-1,"message":"no such category"})"}},
        {"cut off", cut},
        {"not found", {404, "no"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.reply(json("load_item_category.php"), c.reply);
        auto panel = makePanel();
        attachModel(panel);
        panel->display_closet();
        ASSERT_TRUE(tap("shop_btn"));
        EXPECT_TRUE(shell->preloaderShown());
        ASSERT_TRUE(waitFor([&] { return panel->shop_request_awaited() == 0; }));
        EXPECT_FALSE(shell->preloaderShown());
        EXPECT_TRUE(panel->cells().empty());
        EXPECT_FALSE(panel->next_page || panel->prev_page);
        ASSERT_TRUE(tap("next_btn"));
        EXPECT_EQ(panel->current_category, "dress_long");
        ASSERT_TRUE(waitFor([&] { return panel->shop_request_awaited() == 0; }));
        panel->destroy();
    }
}

// Pointing at an item tries it on and shows its name and price; a tap opens
// its purchase; a completed purchase is worn at once and stays in the grid
// until the category is shown again.
TEST_F(WardrobeShop, PointingPreviewsATapBuysAndABoughtItemIsWornAtOnce) {
    serve(reply({{60}, {61, 9}}));
    auto panel = shopOnNecklaces();
    ASSERT_EQ(ids(*panel), (std::vector<std::int64_t>{61, 60}));
    auto cheap = panel->category_data[1];
    auto cell = panel->cells().at(1);

    ASSERT_TRUE(over(cell));
    EXPECT_TRUE(shown("info_bubble"));
    EXPECT_EQ(std::dynamic_pointer_cast<rt::TextField>(part("info_bubble.name_txt"))->text(), cheap->name);
    EXPECT_EQ(std::dynamic_pointer_cast<rt::TextField>(part("info_bubble.cost_txt"))->text(),
              std::to_string(cheap->price) + " ZuzadivIder");
    EXPECT_EQ(model->avatar_controller->current_preview_item_id, 60);
    away();
    EXPECT_FALSE(shown("info_bubble"));
    EXPECT_EQ(model->avatar_controller->current_preview_item_id, -1);

    // Above the player's level: the Fast Pass offer; else the buy popup.
    ASSERT_TRUE(tap(panel->cells().at(0)));
    EXPECT_EQ(popups().back(), game::Pop_Up::LEVEL_TOO_LOW);
    ASSERT_TRUE(tap(cell));
    EXPECT_EQ(popups().back(), game::Pop_Up::BUY_ITEM);
    EXPECT_EQ(user->pending_purchase, cheap);

    // The server sold it.
    const std::size_t records = sent("update_my_boutique_model.php");
    user->do_item_purchase(cheap);
    EXPECT_EQ(model->avatar_controller->get_avatar_item_ids(), "60");
    EXPECT_EQ(ids(*panel), (std::vector<std::int64_t>{61, 60})) << "still in the grid";
    EXPECT_EQ(panel->cells().at(1), cell);
    ASSERT_TRUE(waitFor([&] { return sent("update_my_boutique_model.php") == records + 1; }));
    ASSERT_FALSE(DressingRoom::user_default_clothing().empty());
    EXPECT_EQ(DressingRoom::user_default_clothing().back(), cheap) << "the dressing room's saved look";

    // Shown again: the owned necklace is no longer listed.
    ASSERT_TRUE(tap("closet_menu.jewelry_menu.rings"));
    ASSERT_TRUE(tap("closet_menu.jewelry_menu.necklaces"));
    ASSERT_TRUE(waitFor([&] { return panel->shop_request_awaited() == 0; }));
    EXPECT_EQ(ids(*panel), (std::vector<std::int64_t>{61}));
}

} // namespace
