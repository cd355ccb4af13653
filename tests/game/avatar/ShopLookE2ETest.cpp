// End to end, in one process against the local server, in a look shop: the
// try-on figure wears the Ruby gown, heels, a necklace, a purse and a hat,
// then takes the seeded shop look with the Sapphire mini dress from the
// server; nothing of the gown, the purse or the hat stays, a tap on the
// dress starts its purchase, and a look whose reply comes after the player
// has left the shop is never put on.
#include "tests/game/avatar/LiveFigureFixture.h"

#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

using game::AvatarController;
using gametest::SqliteFile;
using figuretest::rgbAt;

namespace {

class ShopLook : public figuretest::LiveFigureFixture {
protected:
    const char* player() const override { return "e2e0shop0look"; }
    const char* playerKey() const override { return "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"; }
    void prepare(SqliteFile& sql) override {
        for (const char* title : {"Ruby Gown", "Ruby Heels", "Ruby Necklace", "Ruby Purse", "Ruby Hat"}) {
            auto row = sql.rows(std::string("SELECT id, category, swf FROM items WHERE title = '") + title + "'");
            ASSERT_EQ(row.size(), 1u) << title;
            auto item = std::make_shared<game::Item>();
            item->id = std::stoll(row[0].at("id"));
            item->category = row[0].at("category");
            item->swf = row[0].at("swf");
            worn.push_back(item);
        }
        look = sql.number("SELECT li.look_id FROM shop_look_items li JOIN items i ON i.id = li.item_id "
                          "WHERE i.title = 'Sapphire Mini Dress' ORDER BY li.look_id LIMIT 1");
        otherLook = sql.number("SELECT id FROM shop_looks WHERE id <> " + std::to_string(look) + " LIMIT 1");
        mini = sql.number("SELECT id FROM items WHERE title = 'Sapphire Mini Dress'");
        lookSize = sql.number("SELECT COUNT(*) FROM shop_look_items WHERE look_id = " + std::to_string(look));
    }

    std::vector<game::ItemPtr> worn;
    std::int64_t look = 0, otherLook = 0, mini = 0, lookSize = 0;
};

} // namespace

TEST_F(ShopLook, TheShopLookReplacesTheWholeFigureAndItsDressIsForSale) {
    ASSERT_GT(look, 0);
    ASSERT_EQ(lookSize, 3) << "the seeded look: the mini dress, heels and earrings";
    auto dm = logIn();
    game::Main::getInstance()->current_section = game::Constants::SECTION_BOUTIQUE;

    auto figure = AvatarController::getInstance();
    auto requester = std::make_shared<figuretest::KeepClip>();
    figure->mode = AvatarController::MODE_SHOP;
    figure->init();
    int loaded = 0, clicks = 0;
    figure->addEventListener(AvatarController::ITEMS_LOADED, [&](rt::Event&) { ++loaded; });
    figure->addEventListener(AvatarController::CLICK_ITEM, [&](rt::Event&) { ++clicks; });
    figure->get_avatar_mc_for(requester);
    ASSERT_TRUE(wait([&] { return requester->clip != nullptr; }));
    auto clip = requester->clip;
    stage->addChild(clip);
    for (auto& item : worn) item->swf = game::Item::artUrl(item->swf, true);
    figure->dress_with_items(worn);
    ASSERT_TRUE(wait([&] { return loaded == 1 && figure->loads_in_flight() == 0; }));
    loop->stepFrames(1);

    // Where the gown's hem, the purse and the hat are drawn.
    struct Spot {
        const char* what;
        int x, y;
    };
    const std::vector<Spot> gone = {{"the gown's hem", 100, 330}, {"the purse", 158, 214}, {"the hat", 100, 8}};
    auto before = figuretest::FigureFixture::draw(clip);
    for (const Spot& s : gone) {
        EXPECT_EQ(rgbAt(before, s.x, s.y), "#C0143C") << s.what;
    }

    figure->display_selected_look(std::to_string(look));
    ASSERT_TRUE(wait([&] { return figure->item_counter == 3 && figure->loads_in_flight() == 0; }));
    EXPECT_EQ(loaded, 1) << "a catalog look announces nothing";
    auto after = figuretest::FigureFixture::draw(clip);
    after->writePNG(std::string(SV_BINARY_DIR) + "/shop_look.png");
    EXPECT_EQ(rgbAt(after, 100, 200), "#2550C0") << "the mini dress";
    for (const Spot& s : gone) {
        EXPECT_NE(rgbAt(after, s.x, s.y), "#C0143C") << s.what;
    }
    EXPECT_EQ(clip->alpha(), 1);

    // A tap through the hit test starts the purchase of the dress.
    stage->pointerDown(100, 200);
    stage->pointerUp(100, 200);
    auto pending = game::UserData::getInstance()->pending_purchase;
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->id, mini);
    EXPECT_EQ(clicks, 1);
    auto& popups = *game::Pop_Up::getInstance();
    bool asked = (popups.popup && popups.popup->name() == "buy_item") ||
                 (!popups.pending_popups.empty() && popups.pending_popups.back().type == "buy_item");
    EXPECT_TRUE(asked) << "the buy popup is asked for";

    // The player leaves the shop before the next look's reply arrives.
    figure->display_selected_look(std::to_string(otherLook));
    game::Main::getInstance()->current_section = game::Constants::SECTION_CITY;
    ASSERT_TRUE(wait([&] { return dm->inFlight() == 0; }));
    loop->stepFrames(2);
    EXPECT_EQ(figure->loads_in_flight(), 0u);
    EXPECT_EQ(figure->item_counter, 3);
    EXPECT_EQ(rgbAt(figuretest::FigureFixture::draw(clip), 100, 200), "#2550C0");
    EXPECT_NE(game::Tracer::getOutput().find("the shop was left"), std::string::npos);
}
