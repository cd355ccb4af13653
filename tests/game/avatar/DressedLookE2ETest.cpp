// End to end, in one process against the local server: a returning player
// whose saved look is the Ruby gown, the classic pumps, a Sapphire puppy and
// skin 3 starts the game; a dressing-room figure wears that look as the
// server's art draws it, a still model of the look draws the same, a tap
// takes the gown off, and the saved look sent afterwards lacks it.
#include "tests/game/avatar/LiveFigureFixture.h"

#include "game/avatar/DressingRoom.h"
#include "game/avatar/ModelWrapper.h"

using game::AvatarController;
using game::DressingRoom;
using gametest::SqliteFile;
using figuretest::rgbAt;

namespace {

class DressedLook : public figuretest::LiveFigureFixture {
protected:
    const char* player() const override { return "e2e0dressed0look"; }
    const char* playerKey() const override { return "d0d1d2d3d4d5d6d7d8d9dadbdcdddedf"; }
    void prepare(SqliteFile& sql) override {
        gown = sql.number("SELECT id FROM items WHERE title = 'Ruby Gown'");
        puppy = sql.number("SELECT id FROM items WHERE title = 'Sapphire Puppy'");
        ASSERT_GT(gown, 0);
        ASSERT_GT(puppy, 0);
        sql.exec("UPDATE accounts SET visits = 3, default_items = '" + std::to_string(gown) +
                 ",411', default_style = '1,1,25,1,1,1,3,1,1,1', default_pet = '" + std::to_string(puppy) +
                 "' WHERE id = " + std::to_string(me));
        for (auto id : {gown, std::int64_t(411), puppy})
            sql.exec("INSERT OR REPLACE INTO closet (account_id, item_id, acquired_ms) VALUES (" + std::to_string(me) +
                     ", " + std::to_string(id) + ", 1)");
    }

    std::int64_t gown = 0, puppy = 0;
};

} // namespace

TEST_F(DressedLook, TheSavedLookIsWornTappedOffAndSavedWithoutTheGown) {
    auto dm = logIn();
    ASSERT_TRUE(game::StartupData::getInstance().bUserDataLoaded);
    auto& clothing = DressingRoom::user_default_clothing();
    ASSERT_EQ(clothing.size(), 2u);
    EXPECT_EQ(clothing[0]->id, gown);
    EXPECT_EQ(clothing[1]->id, 411);
    ASSERT_TRUE(DressingRoom::user_default_pet_model());
    EXPECT_EQ(DressingRoom::user_default_pet_model()->id, puppy);
    EXPECT_EQ(DressingRoom::user_default_styles()->skin(), 3);

    // The dressing room's figure, dressed as the room does it.
    auto room = DressingRoom::getNewInstance();
    room->model = std::make_shared<game::UserBoutiqueModel>();
    room->model->items = clothing;
    room->model->style_obj = DressingRoom::user_default_styles();
    auto figure = AvatarController::create();
    auto requester = std::make_shared<figuretest::KeepClip>();
    figure->mode = AvatarController::MODE_DRESSING_ROOM;
    figure->init();
    bool loaded = false;
    figure->addEventListener(AvatarController::ITEMS_LOADED, [&](rt::Event&) { loaded = true; });
    figure->get_avatar_mc_for(requester);
    ASSERT_TRUE(wait([&] { return requester->clip != nullptr; }));
    auto clip = requester->clip;
    stage->addChild(clip);
    figure->dress_with_items(clothing);
    auto pet = DressingRoom::user_default_pet_model();
    figure->add_pet_model(pet->category, pet->swf, pet->id);
    // The skin as the figure's style setters will show it.
    std::dynamic_pointer_cast<rt::MovieClip>(clip->getChildByName("skin_mc"))
        ->gotoAndStop(int(DressingRoom::user_default_styles()->skin()));
    // The pet shares the batch's counter: wait for every file.
    ASSERT_TRUE(wait([&] { return loaded && figure->loads_in_flight() == 0; }));
    loop->stepFrames(1);
    EXPECT_EQ(clip->alpha(), 1);

    auto picture = figuretest::FigureFixture::draw(clip);
    picture->writePNG(std::string(SV_BINARY_DIR) + "/dressed_look.png");
    EXPECT_EQ(rgbAt(picture, 100, 250), "#C0143C") << "inside the gown";
    EXPECT_EQ(rgbAt(picture, 170, 345), "#2550C0") << "on the dog";
    EXPECT_EQ(rgbAt(picture, 100, 110), "#EDC09D") << "the neck, skin 3";
    EXPECT_EQ(picture->getPixel32(2, 2), 0u) << "a corner is clear";
    EXPECT_EQ(figure->get_pet_swfs()->at(0).find("dogleash_"), figure->get_pet_swfs()->at(0).rfind('/') + 1);

    // A still model of the look draws the same (it wears no pet).
    auto container = std::make_shared<rt::Sprite>();
    stage->addChild(container);
    game::ModelWrapper::create(clothing, DressingRoom::user_default_styles(), container);
    ASSERT_TRUE(wait([&] {
        loop->advance(20);
        return container->alpha() == 1 && container->numChildren() == 1;
    }));
    auto still = figuretest::FigureFixture::draw(container->getChildAt(0));
    for (auto [x, y] : std::vector<std::pair<int, int>>{{100, 250}, {100, 110}, {2, 2}, {100, 370}, {88, 60}})
        EXPECT_EQ(still->getPixel32(x, y), picture->getPixel32(x, y)) << x << "," << y;
    stage->removeChild(container);

    // A tap on the gown through the real hit test.
    stage->pointerDown(100, 250);
    stage->pointerUp(100, 250);
    EXPECT_EQ(figure->get_avatar_item_ids(), "411");
    ASSERT_EQ(clothing.size(), 1u);
    EXPECT_EQ(clothing[0]->id, 411);
    EXPECT_NE(rgbAt(figuretest::FigureFixture::draw(clip), 100, 250), "#C0143C");

    // The wardrobe saves what the model now wears.
    room->model->items = figure->get_avatar_items();
    DressingRoom::save_user_defaults();
    SqliteFile sql(db);
    ASSERT_TRUE(wait([&] {
        return sql.rows("SELECT default_items FROM accounts WHERE id = " + std::to_string(me)).at(0).at("default_items") ==
               "411";
    }));
    auto row = sql.rows("SELECT default_pet, default_style FROM accounts WHERE id = " + std::to_string(me)).at(0);
    EXPECT_EQ(row.at("default_pet"), std::to_string(puppy));
    EXPECT_EQ(row.at("default_style"), "1,1,25,1,1,1,3,1,1,1");
}
