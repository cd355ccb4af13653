// The look picture: drawn at the figure's natural size whatever zoom and
// mask it is shown with, cut at 200 by 400 on a transparent ground, and the
// figure left exactly as it was found.
#include "tests/game/avatar/FigureFixture.h"
#include "tests/game/avatar/TestItems.h"

#include "game/avatar/PNGGenerator.h"
#include "rt/display/Sprite.h"

using game::AvatarController;
using game::PNGGenerator;
using figuretest::item;

namespace {

class LookPicture : public figuretest::FigureFixture {
protected:
    void SetUp() override {
        FigureFixture::SetUp();
        // A gown in the middle of the frame, and a train that reaches past
        // the frame's right and bottom edges (150..260 by 380..440).
        art.files[itemUrl("gown.svart")] = figuretest::itemArt("#C0143C", 60, 120, 80, 240);
        art.files[itemUrl("train.svart")] = figuretest::itemArt("#2550C0", 150, 380, 110, 60);
    }

    // A dressed figure shown in a room of three children, in the middle one.
    void dressedInRoom() {
        figure->mode = AvatarController::MODE_DRESSING_ROOM;
        figure->init();
        figure->get_avatar_mc_for(requester);
        ASSERT_TRUE(until([&] { return requester->clip != nullptr; }));
        room->addChild(std::make_shared<rt::Sprite>());
        room->addChild(requester->clip);
        room->addChild(std::make_shared<rt::Sprite>());
        stage->addChild(room);
        figure->dress_with_items({item(7, "dress_long", itemUrl("gown.svart")), item(411, "shoes", itemUrl("train.svart"))});
        ASSERT_TRUE(until([&] { return figure->loads_in_flight() == 0; }));
        loop->stepFrames(2); // the batch's fade-in
    }

    // A 40 by 40 mask over the figure's head, a child of the room.
    std::shared_ptr<rt::Shape> headMask() {
        auto m = std::make_shared<rt::Shape>();
        m->graphics().beginFill(0xFFFFFF, 1);
        m->graphics().drawRect(0, 0, 40, 40);
        m->graphics().endFill();
        room->addChild(m);
        return m;
    }

    std::shared_ptr<AvatarController> figure = AvatarController::create();
    std::shared_ptr<figuretest::KeepClip> requester = std::make_shared<figuretest::KeepClip>();
    std::shared_ptr<rt::Sprite> room = std::make_shared<rt::Sprite>();
};

} // namespace

// Zoomed in (scale 2, moved) and masked, the picture is the one the figure
// gives at scale 1 at the origin without a mask, pixel for pixel.
TEST_F(LookPicture, ZoomAndMaskDoNotReachThePicture) {
    dressedInRoom();
    auto clip = requester->clip;
    auto natural = PNGGenerator::generate_look_bitmap(figure);
    ASSERT_TRUE(natural);
    auto reference = draw(clip);

    clip->setScaleX(2);
    clip->setScaleY(2);
    clip->setX(-130);
    clip->setY(-45);
    clip->setMask(headMask());
    auto zoomed = PNGGenerator::generate_look_bitmap(figure);
    ASSERT_TRUE(zoomed);
    ASSERT_EQ(zoomed->width(), 200);
    ASSERT_EQ(zoomed->height(), 400);
    int differing = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 200; ++x)
            if (zoomed->getPixel32(x, y) != natural->getPixel32(x, y) ||
                natural->getPixel32(x, y) != reference->getPixel32(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
    // The gown at its own place, not twice as large nor shifted.
    EXPECT_EQ(zoomed->getPixel32(100, 200), 0xFFC0143Cu);
    EXPECT_EQ(zoomed->getPixel32(139, 359), 0xFFC0143Cu);
    EXPECT_NE(zoomed->getPixel32(141, 200), 0xFFC0143Cu);
}

// The train beyond the frame is cut at 200 by 400; what the figure does not
// cover stays fully transparent.
TEST_F(LookPicture, ThePictureIsCutAtTheFrameOnATransparentGround) {
    dressedInRoom();
    auto picture = PNGGenerator::generate_look_bitmap(figure);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getPixel32(199, 399), 0xFF2550C0u) << "the train reaches the corner";
    EXPECT_EQ(picture->getPixel32(150, 380), 0xFF2550C0u);
    auto bounds = picture->getColorBoundsRect(0xFFFFFFFF, 0xFF2550C0);
    EXPECT_EQ(bounds.x + bounds.width, 200);
    EXPECT_EQ(bounds.y + bounds.height, 400);
    // The figure's body and gown stay inside the middle; the frame's other
    // corners and its edges beside the body are bare.
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 399}, {5, 200}, {195, 200}})
        EXPECT_EQ(picture->getPixel32(x, y), 0u) << x << "," << y;
    EXPECT_TRUE(picture->transparent());
}

// After either call the figure is the same child of the same parent, with
// its scales, position and mask; the mask still clips it (and only it).
TEST_F(LookPicture, TheFigureIsLeftAsItWasFound) {
    dressedInRoom();
    auto clip = requester->clip;
    auto mask = headMask();
    clip->setScaleX(1.75);
    clip->setScaleY(2.5);
    clip->setX(-33.5);
    clip->setY(12.25);
    clip->setMask(mask);
    const auto before = room->getChildIndex(clip.get());
    ASSERT_EQ(before, 1);

    for (int call = 0; call < 2; ++call) {
        if (call == 0) ASSERT_TRUE(PNGGenerator::generate_look_bitmap(figure));
        else ASSERT_FALSE(PNGGenerator::generate_look_png(figure).empty());
        EXPECT_EQ(clip->parent(), room.get());
        EXPECT_EQ(room->getChildIndex(clip.get()), before);
        EXPECT_EQ(room->numChildren(), 4);
        EXPECT_EQ(clip->scaleX(), 1.75);
        EXPECT_EQ(clip->scaleY(), 2.5);
        EXPECT_EQ(clip->x(), -33.5);
        EXPECT_EQ(clip->y(), 12.25);
        EXPECT_EQ(clip->mask(), mask);
        EXPECT_EQ(mask->maskOwner(), clip.get());
    }
}

// The PNG holds the same picture, with its alpha; a controller without a
// clip (or none) gives no picture and no bytes.
TEST_F(LookPicture, ThePngDecodesToTheSamePicture) {
    dressedInRoom();
    auto bytes = PNGGenerator::generate_look_png(figure);
    ASSERT_GT(bytes.size(), 8u);
    auto decoded = rt::BitmapData::decodePNG(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), PNGGenerator::LOOK_PNG_WIDTH);
    EXPECT_EQ(decoded->height(), PNGGenerator::LOOK_PNG_HEIGHT);
    EXPECT_TRUE(decoded->transparent());
    EXPECT_EQ(decoded->getPixel32(100, 200), 0xFFC0143Cu);
    EXPECT_EQ(decoded->getPixel32(0, 0), 0u);
    EXPECT_EQ(decoded->getPixel32(199, 399), 0xFF2550C0u);

    EXPECT_FALSE(PNGGenerator::generate_look_bitmap(AvatarController::create()));
    EXPECT_TRUE(PNGGenerator::generate_look_png(nullptr).empty());
}
