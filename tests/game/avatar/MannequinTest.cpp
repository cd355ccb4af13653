// The shop mannequin and the still model drawn through it.
#include "tests/game/avatar/FigureFixture.h"
#include "tests/game/avatar/TestItems.h"

#include "game/avatar/ModelWrapper.h"
#include "game/boutique/BoutiqueModel.h"
#include "rt/data/JsonValue.h"

using game::BoutiqueModel;
using game::BoutiqueModelDataObject;
using game::Item;
using game::ItemPtr;
using figuretest::item;

namespace {

// Runs the shop mannequin from the request for its clip to the ready event, then the still model
// built on it. A requester receives the clip, display_item loads item art that the fixture answers
// from memory, and stepped frames bring the mannequin into view. Style values go in singly or as a
// whole JSON set and are read back as frames of the named child clips. Pixels at chosen points
// show which art ended up on top.
struct Requester : game::BoutiqueModelRequester {
    std::shared_ptr<rt::MovieClip> clip;
    std::shared_ptr<BoutiqueModelDataObject> record;
    void set_boutique_model(const std::shared_ptr<rt::MovieClip>& c, const std::shared_ptr<BoutiqueModelDataObject>& r,
                            const std::shared_ptr<BoutiqueModel>&) override {
        clip = c;
        record = r;
    }
};

class Mannequin : public figuretest::FigureFixture {
protected:
    void SetUp() override {
        // The base set-up runs first: it creates the constants that itemUrl reads below.
        FigureFixture::SetUp();
        // The gown covers x 60 to 140 and y 120 to 360, while the mini dress ends at y 230. The
        // tests pick their pixels from these edges.
        art.files[itemUrl("gown.svart")] = figuretest::itemArt("#C0143C", 60, 120, 80, 240);
        art.files[itemUrl("mini.svart")] = figuretest::itemArt("#2E9E5B", 64, 120, 72, 110);
        art.files[itemUrl("Sh31.svart")] = figuretest::itemArt("#353839", 70, 364, 60, 14);
        art.files[itemUrl("dog_02.svart")] = figuretest::itemArt("#2550C0", 132, 330, 52, 30, true);
        // Counting the events, rather than setting a flag, lets a test catch a second MODEL_READY.
        model->addEventListener(BoutiqueModel::MODEL_READY, [this](rt::Event&) { ++ready; });
    }
    // Brings the mannequin up: init, then the request, then a wait, as the clip may arrive only on
    // a later turn of the loop. Tests use requester->clip only after this.
    void requested(const std::shared_ptr<BoutiqueModelDataObject>& record = std::make_shared<BoutiqueModelDataObject>()) {
        model->init();
        model->get_boutique_model_for(requester, record);
        ASSERT_TRUE(until([&] { return requester->clip != nullptr; }));
        stage->addChild(requester->clip);
    }
    // With `colour` set it reads the style clip's child 0, so the colour clip must be at the
    // bottom there.
    int frameOf(const char* clip, bool colour = false) {
        auto c = std::dynamic_pointer_cast<rt::MovieClip>(requester->clip->getChildByName(clip));
        if (colour) c = std::dynamic_pointer_cast<rt::MovieClip>(c->getChildAt(0));
        return c->currentFrame();
    }

    std::shared_ptr<BoutiqueModel> model = std::make_shared<BoutiqueModel>();
    std::shared_ptr<Requester> requester = std::make_shared<Requester>();
    int ready = 0;
};

} // namespace

TEST_F(Mannequin, ThreeItemsMakeItReadyTwoFramesAfterTheThird) {
    requested();
    // Held answers let the test choose the order in which the art arrives.
    art.hold = true;
    // The last argument is the number of items in the whole outfit; the mannequin is not ready
    // until that many are counted.
    model->display_item("dress_long", itemUrl("gown.svart"), 3);
    model->display_item("shoes", itemUrl("Sh31.svart"), 3);
    model->display_item("dogs", itemUrl("dog_02.svart"), 3);
    ASSERT_TRUE(until([&] { return art.pending.size() == 3; }));
    EXPECT_EQ(art.asked.back(), itemUrl("dog_02.svart")) << "a mannequin's dog is loaded as given";
    art.release(0);
    // The dog is answered before the shoes. A released request keeps its place in `pending`, so
    // index 1 is still the shoes afterwards.
    art.release(2);
    ASSERT_TRUE(until([&] { return model->items_loaded() == 2; }));
    // Two of three items are in, and passing frames alone must not make it ready.
    loop->stepFrames(3);
    EXPECT_EQ(ready, 0);
    art.release(1);
    ASSERT_TRUE(until([&] { return model->items_loaded() == 3; }));
    // After the third item the clip is still hidden. The first frame brings it to 0.6, and the
    // second to 1 together with the event.
    EXPECT_EQ(requester->clip->alpha(), 0);
    loop->stepFrames(1);
    EXPECT_DOUBLE_EQ(requester->clip->alpha(), 0.6);
    EXPECT_EQ(ready, 0);
    loop->stepFrames(1);
    EXPECT_EQ(requester->clip->alpha(), 1);
    EXPECT_EQ(ready, 1);
    loop->stepFrames(3);
    EXPECT_EQ(ready, 1);
    // The point lies inside the dog's ellipse, centred on 158, 345, and right of the gown's edge
    // at 140, so only the dog can colour it.
    EXPECT_EQ(rgb(draw(requester->clip)->getPixel32(170, 345)), "#2550C0");
}

// A failed file and a layerless category count; two dresses draw one.
TEST_F(Mannequin, EveryItemCountsAndALayerShowsItsNewestItem) {
    requested();
    // The missing shoes are not among the served files, so their fetch fails, yet they have to
    // count: otherwise the total would stay below five and the event would not come.
    std::vector<std::pair<const char*, std::string>> outfit = {{"dress_long", itemUrl("gown.svart")},
                                                               {"dress_short", itemUrl("mini.svart")},
                                                               {"shoes", itemUrl("missing.svart")},
                                                               {"hair_styles", itemUrl("hair34.svart")},
                                                               {"hat", "http://127.0.0.1:1/hat.svart"}};
    for (const auto& [category, swf] : outfit) model->display_item(category, swf, int(outfit.size()));
    ASSERT_TRUE(until([&] { return model->items_loaded() == 5; }));
    loop->stepFrames(2);
    EXPECT_EQ(ready, 1);
    // Long and short dresses share the dress_mc layer, so the later mini dress takes the gown's
    // place.
    auto dress = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(requester->clip->getChildByName("dress_mc"));
    EXPECT_EQ(dress->numChildren(), 1);
    // At y 300 only the gown would show, as the mini dress ends at 230; at y 200 both would, so
    // the second check proves which one is drawn.
    EXPECT_NE(rgb(draw(requester->clip)->getPixel32(100, 300)), "#C0143C") << "the gown was replaced by the mini dress";
    EXPECT_EQ(rgb(draw(requester->clip)->getPixel32(100, 200)), "#2E9E5B");
}

TEST_F(Mannequin, StylesKeepTheirColoursAndReadText) {
    requested();
    model->set_avatar_haircolor(3);
    // A new hairstyle frame has its own colour clip, which must be given the stored colour 3
    // again.
    model->set_avatar_hairstyle(5);
    EXPECT_EQ(frameOf("hair_mc"), 5);
    EXPECT_EQ(frameOf("hair_mc", true), 3);

    // The colour clip of the new frame comes a frame late.
    auto hair = std::dynamic_pointer_cast<rt::MovieClip>(requester->clip->getChildByName("hair_mc"));
    // The test moves the frame itself and takes the colour clip out, so colour 4 is set while
    // there is no clip to show it.
    hair->gotoAndStop(6);
    auto late = hair->getChildAt(0);
    hair->removeChildAt(0);
    model->set_avatar_haircolor(4);
    loop->stepFrames(1);
    hair->addChildAt(late, 0);
    // The waiting colour is applied on a frame after the clip returns, not at the moment it is
    // added.
    loop->stepFrames(1);
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(late)->currentFrame(), 4);

    // The values are text, one with a leading space: " 27" has to read as lips frame 27.
    auto style = rt::JsonValue::object();
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"hair", "12"}, {"eyes", "7"}, {"lips", " 27"}, {"hair_color", "2"}, {"eye_color", "9"},
             {"lip_color", "14"}, {"skin", "3"}, {"eye_shade", "40"}, {"eyebrows", "20"}, {"blush", "6"}})
        style.set(key, rt::JsonValue(std::string(value)));
    model->set_styles(style);
    EXPECT_EQ(frameOf("hair_mc"), 12);
    EXPECT_EQ(frameOf("hair_mc", true), 2);
    EXPECT_EQ(frameOf("eyes_mc"), 7);
    EXPECT_EQ(frameOf("eyes_mc", true), 9);
    EXPECT_EQ(frameOf("lips_mc"), 27);
    EXPECT_EQ(frameOf("lips_mc", true), 14);
    EXPECT_EQ(frameOf("skin_mc"), 3);
    EXPECT_EQ(frameOf("eyeshades_mc"), 40);
    EXPECT_EQ(frameOf("eyebrow_mc"), 20);
    EXPECT_EQ(frameOf("blush_mc"), 6);
}

// A backdrop put at index 0 of a multi-frame style clip stays the bottom
// child, the same object, under the style's art, whichever frame the style
// moves to and as frames pass.
TEST_F(Mannequin, AChildAtIndexZeroOfAStyleClipKeepsItsPlaceOverFrameChanges) {
    requested();
    auto skin = std::dynamic_pointer_cast<rt::MovieClip>(requester->clip->getChildByName("skin_mc"));
    ASSERT_TRUE(skin);
    // Tone 3 must be a real frame of the clip for the frame checks below to mean anything.
    ASSERT_GT(skin->totalFrames(), 3);
    auto backdrop = std::make_shared<rt::Sprite>();
    backdrop->graphics().beginFill(0x101010, 1);
    // The backdrop fills the whole 200 by 400 picture that draw makes, so the corner at 2, 2 shows
    // it.
    backdrop->graphics().drawRect(0, 0, 200, 400);
    skin->addChildAt(backdrop, 0);
    // The tones jump forward, back, and forward to a frame already shown, since each change swaps
    // the art around the backdrop.
    for (std::int64_t tone : {3, 1, 3}) {
        model->set_avatar_skintone(tone);
        loop->stepFrames(2);
        EXPECT_EQ(frameOf("skin_mc"), tone);
        // Without this a clip that had lost its art would still pass the index 0 check, with the
        // backdrop as its only child.
        ASSERT_GT(skin->numChildren(), 1) << "tone " << tone;
        EXPECT_EQ(skin->getChildAt(0), backdrop) << "tone " << tone;
        auto bmp = draw(requester->clip);
        EXPECT_EQ(rgb(bmp->getPixel32(100, 110)), tone == 3 ? "#EDC09D" : "#FBE3D3") << "the skin over the backdrop";
        EXPECT_EQ(rgb(bmp->getPixel32(2, 2)), "#101010") << "the backdrop shows where nothing covers it";
    }
}

TEST_F(Mannequin, TheRecordReadsItsItems) {
    std::string error;
    // The first item has its id as text, a mixed-case category and a bare file name. The second
    // has a numeric id and a full address.
    auto list = rt::JsonValue::parse(R"([{"id": "12", "title": "Ruby Gown", "category": "Dress_Long", "swf": "dress_long_01.svart"},
                                         {"id": 13, "swf": "https://res.test/x/dog_02.svart", "category": "dogs"}])",
                                     &error);
    BoutiqueModelDataObject record;
    EXPECT_EQ(record.scale, 1.5);
    EXPECT_EQ(record.position, (rt::Point{378, 40}));
    ASSERT_TRUE(list) << error;
    record.parseItemData(*list);
    ASSERT_EQ(record.items.size(), 2u);
    EXPECT_EQ(record.items[0]->id, 12);
    EXPECT_EQ(record.items[0]->category, "dress_long");
    // A bare file name gets the boutique address in front; an address that is already full is kept
    // as it is.
    EXPECT_EQ(record.items[0]->swf, itemUrl("dress_long_01.svart"));
    EXPECT_EQ(record.items[1]->swf, "https://res.test/x/dog_02.svart");
}

using StillModel = figuretest::FigureFixture;

TEST_F(StillModel, ItDrawsIntoItsContainerAndFadesItIn) {
    auto container = std::make_shared<rt::Sprite>();
    stage->addChild(container);
    art.files[itemUrl("gown.svart")] = figuretest::itemArt("#C0143C", 60, 120, 80, 240);
    auto styles = std::make_shared<game::Styles>();
    styles->set_skin(3);
    auto wrapper = game::ModelWrapper::create({item(7, "dress_long", itemUrl("gown.svart"))}, styles, container);
    // Dropping the test's own handle shows that loading and fading do not depend on the caller
    // holding the wrapper.
    wrapper.reset(); // the container keeps it
    ASSERT_TRUE(until([&] { return container->numChildren() == 1; }));
    // The model is added while its container is still invisible, so it does not flash up before
    // the fade.
    EXPECT_EQ(container->alpha(), 0);
    // The fade follows the manual clock, so each round moves it 50 ms. Twenty rounds allow one
    // second, and the loop ends even if the fade stalls.
    for (int i = 0; i < 20 && container->alpha() < 1; ++i) {
        loop->drain();
        loop->advance(50);
    }
    EXPECT_EQ(container->alpha(), 1);
    auto bmp = draw(container->getChildAt(0));
    EXPECT_EQ(rgb(bmp->getPixel32(100, 200)), "#C0143C");
    // This point is just above the gown's top edge at 120, so it shows skin tone 3 from the styles
    // record.
    EXPECT_EQ(rgb(bmp->getPixel32(100, 110)), "#EDC09D");
}

TEST_F(StillModel, OffTheStageItAddsNothingAndWithoutItemsItShowsAtOnce) {
    auto off = std::make_shared<rt::Sprite>();
    // The container is never put on the stage, and five frames later it is still empty. Null
    // styles are accepted in both halves of this test.
    game::ModelWrapper::create({}, nullptr, off);
    loop->stepFrames(5);
    EXPECT_EQ(off->numChildren(), 0);

    auto bare = std::make_shared<rt::Sprite>();
    stage->addChild(bare);
    game::ModelWrapper::create({}, nullptr, bare);
    ASSERT_TRUE(until([&] { return bare->numChildren() == 1; }));
    // The wait only drains the loop and does not advance the clock, so full alpha here means there
    // was no fade.
    EXPECT_EQ(bare->alpha(), 1);
    EXPECT_EQ(bare->getChildAt(0)->alpha(), 1);
}
