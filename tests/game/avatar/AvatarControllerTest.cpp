// The dress-up figure: the worn list, batches and their fade, pets, taps,
// and art that arrives late, out of order, broken or from elsewhere.
#include "tests/game/avatar/FigureFixture.h"
#include "tests/game/avatar/TestItems.h"

#include "game/avatar/DressingRoom.h"
#include "rt/display/InputEvents.h"
#include "rt/ui/Tooltip.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

#include <algorithm>

using game::AvatarController;
using game::DressingRoom;
using game::Item;
using game::ItemPtr;
using figuretest::item;

namespace {

// One figure, the requester that keeps its clip, and the events it sends, in order. Item art is
// answered from `art.files`, so an address that isn't in that map brings a failed load. Most
// checks draw the figure and read the colour at a point that lies inside a known item.
class Figure : public figuretest::FigureFixture {
protected:
    void SetUp() override {
        FigureFixture::SetUp();
        // The saved clothing and the saved pet are static and would otherwise carry over from the
        // test before.
        DressingRoom::resetForTests();
        // The numbers after the colour are left, top, width and height. The gown covers y 120 to
        // 360 and the mini dress 120 to 230, so the point (100, 200) lies in both and its colour
        // tells which one is worn. At (100, 250) there is only the gown.
        art.files[itemUrl("gown.svart")] = figuretest::itemArt("#C0143C", 60, 120, 80, 240);
        art.files[itemUrl("mini.svart")] = figuretest::itemArt("#2E9E5B", 64, 120, 72, 110);
        art.files[itemUrl("Sh31.svart")] = figuretest::itemArt("#353839", 70, 364, 60, 14);
        art.files[itemUrl("hat.svart")] = figuretest::itemArt("#E8B020", 60, 6, 80, 30);
        art.files[itemUrl("dogleash_02.svart")] = figuretest::itemArt("#2550C0", 132, 330, 52, 30, true);
        art.files[itemUrl("dressing_room_default/dressingroom_dress.svart")] =
            figuretest::itemArt("#DDDDDD", 64, 120, 72, 110);
        // The three event types go into one list, so tests can check their order as well as their
        // number.
        for (const char* e : {AvatarController::ITEMS_LOADED.c_str(), AvatarController::FADE_IN_COMPLETE.c_str(),
                              AvatarController::ITEM_REMOVED.c_str()})
            figure->addEventListener(e, [this](rt::Event& ev) { events.push_back(ev.type()); });
    }

    // A figure whose clip has come, on the stage at (0, 0).
    void dressable(int mode = AvatarController::MODE_RUNWAY) {
        figure->mode = mode;
        figure->init();
        figure->get_avatar_mc_for(requester);
        // A failed ASSERT leaves only this helper and not the test that called it.
        ASSERT_TRUE(until([&] { return requester->clip != nullptr; }));
        stage->addChild(requester->clip);
    }
    // Draws the figure anew at each call, so the colour is that of the moment. The figure must
    // have its clip by then.
    std::string layerColour(int x, int y) { return rgb(draw(figure->get_avatar_mc())->getPixel32(x, y)); }
    std::size_t count(const std::string& type) const { return std::count(events.begin(), events.end(), type); }
    // Gives null when the clip has no child of that name or the child can't hold others. It needs
    // the figure's clip, so dressable has to come first.
    std::shared_ptr<rt::DisplayObjectContainer> layer(const char* name) {
        return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(figure->get_avatar_mc()->getChildByName(name));
    }
    // The tap goes through the stage, which must find what lies under the point. That is why
    // dressable puts the clip on the stage.
    void tap(double x, double y) {
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }

    std::shared_ptr<AvatarController> figure = AvatarController::create();
    std::shared_ptr<figuretest::KeepClip> requester = std::make_shared<figuretest::KeepClip>();
    std::vector<std::string> events;
};

} // namespace

TEST_F(Figure, AShortDressOverALongOneKeepsTheLongDresssPlace) {
    dressable();
    figure->add_item("shoes", itemUrl("Sh31.svart"), 411);
    figure->add_item("dress_long", itemUrl("gown.svart"), 7);
    figure->add_item("hat", itemUrl("hat.svart"), 9);
    figure->add_item("dress_short", itemUrl("mini.svart"), 8);
    // Both dresses belong to dress_mc, so the short one takes over the long one's place in the
    // list: 411,7,9 becomes 411,8,9 and not 411,9,8.
    EXPECT_EQ(figure->get_avatar_item_ids(), "411,8,9");
    EXPECT_EQ(figure->container_names(), (std::vector<std::string>{"shoes_mc", "dress_mc", "hat_mc"}));
    EXPECT_EQ(figure->get_avatar_items()[1]->category, "dress_short");
    ASSERT_TRUE(until([&] { return figure->loads_in_flight() == 0; }));
    // The gown's art was asked for as well. Whichever of the two arrives last, the layer must show
    // the short dress and hold just one child.
    EXPECT_EQ(layerColour(100, 200), "#2E9E5B");
    EXPECT_EQ(layer("dress_mc")->numChildren(), 1);
}

TEST_F(Figure, TheFirstClosetItemTakesThePlaceholderOffInTheDressingRoom) {
    dressable(AvatarController::MODE_DRESSING_ROOM);
    // The saved look starts as the default outfit, so the test can see the placeholder leave it
    // along with the worn list.
    DressingRoom::user_default_clothing() = DressingRoom::get_default_clothing();
    figure->dressup_default();
    EXPECT_TRUE(figure->default_items);
    ASSERT_TRUE(until([&] { return count(AvatarController::ITEMS_LOADED) == 1; }));
    EXPECT_EQ(figure->get_avatar_item_ids(), "0,411");

    figure->add_item("hat", itemUrl("hat.svart"), 9);
    EXPECT_FALSE(figure->default_items);
    // Id 0 is the placeholder dress. It goes at once and the hat joins at the end, so 0,411
    // becomes 411,9.
    EXPECT_EQ(figure->get_avatar_item_ids(), "411,9");
    // The saved look loses the placeholder but does not gain the hat: add_item leaves that to
    // others.
    ASSERT_EQ(DressingRoom::user_default_clothing().size(), 1u);
    EXPECT_EQ(DressingRoom::user_default_clothing()[0]->id, 411);
    // Checked before any wait, so the placeholder's picture must go during the call and not when
    // the hat's art lands.
    EXPECT_EQ(layer("dress_mc")->numChildren(), 0);
    ASSERT_TRUE(until([&] { return figure->loads_in_flight() == 0; }));
    EXPECT_EQ(layerColour(100, 20), "#E8B020");
    EXPECT_EQ(layerColour(100, 370), "#353839") << "the shoes stay";
    EXPECT_EQ(count(AvatarController::ITEMS_LOADED), 1u) << "a single item ends no batch";
}

// Loads finishing 3, 1, 2: the batch ends once, after the last; the figure
// is hidden for a frame and then shown whole; a later item ends nothing.
TEST_F(Figure, ABatchEndsOnceAndFadesInAFrameLater) {
    dressable();
    // While hold is on, art requests pile up in `pending` until the test releases them, which lets
    // it choose the order in which they finish.
    art.hold = true;
    figure->dress_with_items({item(7, "dress_long", itemUrl("gown.svart")), item(411, "shoes", itemUrl("Sh31.svart")),
                              item(9, "hat", itemUrl("hat.svart"))});
    ASSERT_TRUE(until([&] { return art.pending.size() == 3; }));
    // Index 2 is the hat and index 0 the gown. The counter reads 1 after the first and 2 after the
    // second, and with the shoes still out no event may have been sent.
    for (std::size_t i : {2u, 0u}) {
        art.release(i);
        ASSERT_TRUE(until([&] { return figure->item_counter == (i == 2 ? 1 : 2); }));
        EXPECT_TRUE(events.empty());
    }
    art.release(1);
    ASSERT_TRUE(until([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{AvatarController::ITEMS_LOADED});
    // The figure is hidden through its alpha and not its visible flag, so both are checked.
    EXPECT_EQ(figure->get_avatar_mc()->alpha(), 0);
    EXPECT_TRUE(figure->get_avatar_mc()->visible());
    loop->stepFrames(1);
    EXPECT_EQ(figure->get_avatar_mc()->alpha(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{AvatarController::ITEMS_LOADED, AvatarController::FADE_IN_COMPLETE}));
    // Three idle frames would bring out a fade that reports its end twice.
    loop->stepFrames(3);
    // Must come before the next item, or its art would be held in `pending` and the wait below
    // would run out.
    art.hold = false;
    figure->add_item("dress_short", itemUrl("mini.svart"), 8);
    ASSERT_TRUE(until([&] { return figure->loads_in_flight() == 0; }));
    loop->stepFrames(2);
    EXPECT_EQ(events.size(), 2u);
}

// A failed, refused or unknown-category load still ends the batch.
TEST_F(Figure, LoadsThatBringNoArtStillEndTheBatch) {
    dressable();
    // Five items, four of them without art: one file is missing, one address is a local file, one
    // is on another host, and hair_styles has no layer. Only the shoes with id 411 can be shown.
    figure->dress_with_items({item(7, "dress_long", itemUrl("missing.svart")),
                              item(9, "hat", "file:///etc/passwd"),
                              item(10, "shoes", "https://elsewhere.example/stylvane/swf/boutique_items/Sh31.svart"),
                              item(11, "hair_styles", itemUrl("hair34.svart")),
                              item(411, "shoes", itemUrl("Sh31.svart"))});
    ASSERT_TRUE(until([&] { return count(AvatarController::ITEMS_LOADED) == 1; }));
    // Items that are turned away without a request count as well. If they didn't, the counter
    // would stop at 2 and the batch would never end.
    EXPECT_EQ(figure->item_counter, 5);
    // The hair item has an address on the resource host, but it isn't asked for either, as there
    // is no layer to put it in.
    EXPECT_EQ(art.asked, (std::vector<std::string>{itemUrl("missing.svart"), itemUrl("Sh31.svart")}))
        << "only the resource host is asked";
    EXPECT_EQ(layer("hat_mc")->numChildren(), 0);
    EXPECT_EQ(layerColour(100, 370), "#353839");
    EXPECT_NE(game::Tracer::getOutput().find("refused item art address : file:///etc/passwd"), std::string::npos);
}

// Two requests for one layer in flight: whichever lands last, the picture
// shows the item the worn list holds; an item taken off while loading stays off.
TEST_F(Figure, StaleArtForALayerIsDropped) {
    dressable();
    art.hold = true;
    figure->add_item("dress_long", itemUrl("gown.svart"), 7);
    figure->add_item("dress_short", itemUrl("mini.svart"), 8);
    figure->add_item("hat", itemUrl("hat.svart"), 9);
    ASSERT_TRUE(until([&] { return art.pending.size() == 3; }));
    // The short dress lands first and the gown after it, so the older request finishes last and
    // must not replace the newer picture.
    art.release(1);
    ASSERT_TRUE(until([&] { return figure->loads_in_flight() == 2; }));
    // The hat leaves the worn list while its art is still held back. When index 2 is released
    // below, the art has no item to belong to and must be dropped.
    figure->remove_avatar_item("hat_mc", 9);
    art.release(0);
    art.release(2);
    ASSERT_TRUE(until([&] { return figure->loads_in_flight() == 0; }));
    EXPECT_EQ(figure->get_avatar_item_ids(), "8");
    EXPECT_EQ(layerColour(100, 200), "#2E9E5B");
    EXPECT_EQ(layer("hat_mc")->numChildren(), 0);
}

// The figure's clip coming inside the request (cached) or later dresses alike.
TEST_F(Figure, ArtAnsweredInTheCallOrLaterDressesAlike) {
    std::vector<std::string> colours;
    // The first round has to load the avatar package and the second finds it cached. Both use a
    // new figure, so only the time of the answer differs.
    for (int round = 0; round < 2; ++round) {
        auto f = AvatarController::create();
        auto r = std::make_shared<figuretest::KeepClip>();
        f->init();
        f->get_avatar_mc_for(r);
        EXPECT_EQ(r->calls, round == 0 ? 0 : 1) << "answered inside the call once cached";
        ASSERT_TRUE(until([&] { return r->clip != nullptr; }));
        f->dress_with_items({item(7, "dress_long", itemUrl("gown.svart")), item(411, "shoes", itemUrl("Sh31.svart"))});
        bool loaded = false;
        // Listening only after dressing works because the batch does not end inside
        // dress_with_items but later, while the loop runs.
        f->addEventListener(AvatarController::ITEMS_LOADED, [&](rt::Event&) { loaded = true; });
        ASSERT_TRUE(until([&] { return loaded; }));
        EXPECT_EQ(f->get_avatar_mc(), r->clip);
        auto bmp = draw(r->clip);
        colours.push_back(rgb(bmp->getPixel32(100, 200)) + rgb(bmp->getPixel32(100, 370)));
    }
    EXPECT_EQ(colours[0], "#C0143C#353839");
    EXPECT_EQ(colours[1], colours[0]);
}

TEST_F(Figure, APetWearsItsLeashAndATapInTheDressingRoomClearsTheSavedPet) {
    dressable(AvatarController::MODE_DRESSING_ROOM);
    EXPECT_EQ(figure->get_avatar_item_ids(), "");
    EXPECT_EQ(figure->get_pet_items(), "");
    EXPECT_FALSE(figure->get_pet_swfs());
    EXPECT_FALSE(figure->get_pet_categories());

    auto pet = item(1042, "pet_models", itemUrl("dog_02.svart"));
    // The saved pet is the same object that the figure wears, as if it had been picked in the
    // dressing room.
    DressingRoom::user_default_pet_model() = pet;
    figure->dress_with_items({item(7, "dress_long", itemUrl("gown.svart")), pet});
    EXPECT_EQ(figure->get_pet_items(), "1042");
    // The pet's art address is changed from dog_02.svart to dogleash_02.svart, and the changed
    // address is the one that gets loaded.
    EXPECT_EQ(figure->get_pet_swfs(), std::vector<std::string>{itemUrl("dogleash_02.svart")});
    EXPECT_EQ(figure->get_pet_categories(), std::vector<std::string>{"pet_models"});
    EXPECT_EQ(figure->get_avatar_item_ids(), "7") << "the pet is not in the worn list";
    ASSERT_TRUE(until([&] { return count(AvatarController::ITEMS_LOADED) == 1; }));
    EXPECT_EQ(art.asked.back(), itemUrl("dogleash_02.svart"));
    EXPECT_EQ(layerColour(170, 345), "#2550C0");

    // Interactivity switches leave the pet removable.
    figure->remove_model_interactivity();
    // The point (100, 250) is on the gown and (170, 345) on the leash. With interactivity off, the
    // first tap must do nothing and the second must still take the pet off.
    tap(100, 250);
    EXPECT_EQ(count(AvatarController::ITEM_REMOVED), 0u) << "taps no longer take items off";
    tap(170, 345);
    EXPECT_EQ(count(AvatarController::ITEM_REMOVED), 1u);
    EXPECT_FALSE(figure->pet_model);
    EXPECT_FALSE(DressingRoom::user_default_pet_model());
    EXPECT_EQ(layer("pet_mc")->numChildren(), 0);
    // The pet's layer is empty now, so a second tap on the same spot must not report another
    // removal.
    tap(170, 345);
    EXPECT_EQ(count(AvatarController::ITEM_REMOVED), 1u);

    figure->restore_model_interactivity();
    // This is a new object with id 7, not the one being worn. The tap has to find it in the saved
    // look by what it holds and not by its pointer.
    DressingRoom::user_default_clothing() = {item(7, "dress_long", itemUrl("gown.svart"))};
    tap(100, 250);
    EXPECT_EQ(count(AvatarController::ITEM_REMOVED), 2u);
    EXPECT_EQ(figure->get_avatar_item_ids(), "");
    EXPECT_TRUE(DressingRoom::user_default_clothing().empty());
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(draw(figure->get_avatar_mc())->getPixel32(100, 200) & 0xFFFFFF, 0xEFE6ECu) << "the slip shows again";
}

TEST_F(Figure, RemoveAllEmptiesEveryLayerAndThePlaceholderLeavesTheSavedLook) {
    dressable(AvatarController::MODE_DRESSING_ROOM);
    DressingRoom::user_default_clothing() = DressingRoom::get_default_clothing();
    DressingRoom::user_default_pet_model() = item(1042, "dogs", itemUrl("dog_02.svart"));
    figure->dressup_default();
    figure->add_pet_model("dogs", itemUrl("dog_02.svart"), 1042);
    ASSERT_TRUE(until([&] { return figure->loads_in_flight() == 0; }));
    figure->remove_all();
    EXPECT_EQ(figure->get_avatar_item_ids(), "");
    EXPECT_FALSE(figure->pet_model);
    for (const auto& name : AvatarController::container_list()) EXPECT_EQ(layer(name.c_str())->numChildren(), 0) << name;
    // The figure is bare, but the saved look still holds the shoes: remove_all takes only the
    // placeholder out of it, unlike a tap, which also takes the tapped item out.
    ASSERT_EQ(DressingRoom::user_default_clothing().size(), 1u);
    EXPECT_EQ(DressingRoom::user_default_clothing()[0]->id, 411);
    EXPECT_TRUE(DressingRoom::user_default_pet_model()) << "only a tap clears the saved pet";
}

TEST_F(Figure, ScalesNeedAClipAndTheSharedFigureIsOne) {
    // No clip has come yet, so both calls must return without effect.
    figure->DressupAvatar();
    figure->ReDereziraAvatar();
    EXPECT_FALSE(figure->get_avatar_mc());
    dressable();
    figure->DressupAvatar();
    EXPECT_EQ(figure->get_avatar_mc()->scaleX(), 1.75);
    figure->ReDereziraAvatar();
    EXPECT_EQ(figure->get_avatar_mc()->scaleY(), 1.4);
    EXPECT_EQ(AvatarController::getInstance(), AvatarController::getInstance());
    // The shared figure is separate from the ones that create makes, so these tests don't dress
    // it.
    EXPECT_NE(AvatarController::getInstance(), figure);
}

// A tooltip an owner put on a layer goes when new art lands in the layer and
// when the figure's taps are switched off; the layer's roll-over then shows nothing.
TEST_F(Figure, NewArtAndSwitchingTapsOffRemoveALayersTooltip) {
    game::Util::tooltipClass = [](const std::string& text, const std::string& skin) {
        return rt::Tooltip::create(text, skin);
    };
    dressable();
    figure->dress_with_items({item(7, "dress_long", itemUrl("gown.svart")), item(411, "shoes", itemUrl("Sh31.svart"))});
    ASSERT_TRUE(until([&] { return figure->loads_in_flight() == 0; }));
    // Returns the tooltip from the layer's own properties. Holding it here lets the test go on
    // watching it after the layer has dropped it.
    auto tipOn = [&](const char* name) {
        auto l = layer(name);
        game::Util::create_tooltip("TAP TO TAKE IT OFF", l);
        return *l->props().get<std::shared_ptr<rt::Tooltip>>("tooltip0");
    };
    // Sends the roll-over straight to the layer, so the result doesn't depend on where a pointer
    // would be.
    auto over = [&](const char* name) {
        rt::MouseEvent e(rt::MouseEvent::ROLL_OVER, false, 0, 0);
        layer(name)->dispatchEvent(e);
    };
    auto dressTip = tipOn("dress_mc");
    auto shoesTip = tipOn("shoes_mc");
    over("dress_mc");
    // The tooltip must be up first, or finding it gone later would prove nothing.
    ASSERT_TRUE(dressTip->showing());

    figure->add_item("dress_short", itemUrl("mini.svart"), 8);
    ASSERT_TRUE(until([&] { return figure->loads_in_flight() == 0; }));
    EXPECT_FALSE(dressTip->showing());
    // The second roll-over shows that the tooltip was taken off the layer for good and not just
    // hidden.
    over("dress_mc");
    EXPECT_FALSE(dressTip->showing());
    EXPECT_FALSE(layer("dress_mc")->props().has("tooltip"));

    over("shoes_mc");
    // The dress was changed but the shoes were not, so their tooltip must still work until taps
    // are switched off.
    ASSERT_TRUE(shoesTip->showing());
    figure->remove_model_interactivity();
    EXPECT_FALSE(shoesTip->showing());
    EXPECT_FALSE(layer("shoes_mc")->props().has("tooltip"));
}
