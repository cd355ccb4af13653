// The look-entry confirmations with the real popups art and a dressed
// figure borrowed from its room, and the caption editors.
#include "tests/game/photos/PhotoFixture.h"
#include "tests/game/avatar/FigureFixture.h"
#include "tests/game/avatar/TestItems.h"

#include "rt/art/ArtPackage.h"
#include "game/avatar/PNGGenerator.h"
#include "rt/display/InputEvents.h"
#include "rt/driver/Driver.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/runway/Runway.h"
#include "game/ui/PhotoPopups.h"
#include "game/ui/PhotoSave.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

#include <cstdlib>
#include <functional>

using game::AvatarController;
using game::Main;
using game::Pop_Up;
using game::Runway;
using figuretest::item;

namespace {

class LookEntryPopups : public figuretest::FigureFixture {
protected:
    void SetUp() override {
        FigureFixture::SetUp();
        device.install();
        art.files[itemUrl("gown.svart")] = figuretest::itemArt("#C0143C", 60, 120, 80, 240);
        main = Main::getInstance();
        stage->addChild(main);
        splash = std::make_shared<rt::Sprite>();
        splash->setName("mc_splash");
        splash->setVisible(false);
        main->addChild(splash);
        view = game::MainViewController::create(main);
        main->view = view;
        view->init();
        settle();
        view->hide_preloader();
        std::string error;
        auto popups = rt::ArtPackage::fromFile(figuretest::artFolder() + "/popups_4_18.svart", &error);
        ASSERT_TRUE(popups) << error;
        Pop_Up::getInstance()->popup_swf_loaded(popups);
    }

    void settle() {
        for (int i = 0; i < 8; ++i) {
            loop->advance(0);
            loop->drain();
        }
    }
    static void tap(const std::shared_ptr<rt::DisplayObject>& o) {
        ASSERT_TRUE(o);
        rt::MouseEvent e(rt::MouseEvent::CLICK, false, 0, 0);
        o->dispatchEvent(e);
    }

    // The wardrobe's figure: the avatar clip in a view of its own at the
    // dressing room's zoom, the second of three children of the room.
    void dressedFigure() {
        avatar->mode = AvatarController::MODE_DRESSING_ROOM;
        avatar->init();
        avatar->get_avatar_mc_for(requester);
        ASSERT_TRUE(until([&] { return requester->clip != nullptr; }));
        model_vc->addChild(requester->clip);
        model_vc->setScaleX(AvatarController::DRESSING_ROOM_SCALE);
        model_vc->setScaleY(AvatarController::DRESSING_ROOM_SCALE);
        model_vc->setX(-15);
        model_vc->setY(95);
        room->addChild(std::make_shared<rt::Sprite>());
        room->addChild(model_vc);
        room->addChild(std::make_shared<rt::Sprite>());
        view->main_container->addChild(room);
        avatar->dress_with_items({item(7, "dress_long", itemUrl("gown.svart"))});
        ASSERT_TRUE(until([&] { return avatar->loads_in_flight() == 0; }));
        loop->stepFrames(2);
        game::Neighbours::get().figureBeingDressed = [this] {
            return game::Neighbours::DressedFigure{model_vc, avatar};
        };
    }

    std::shared_ptr<rt::MovieClip> open(const std::string& key, Pop_Up::Args args = {}) {
        Pop_Up::getInstance()->display_popup(key, std::move(args));
        auto p = Pop_Up::getInstance()->popup;
        EXPECT_TRUE(p && p->name() == key && p->onStage()) << key;
        return p;
    }
    std::shared_ptr<rt::DisplayObjectContainer> container(const std::shared_ptr<rt::MovieClip>& p) {
        return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(p->getChildByName("model_container"));
    }
    // The figure where the room had it, as the room had it.
    void expectBackInTheRoom() {
        EXPECT_EQ(model_vc->parent(), room.get());
        EXPECT_EQ(room->getChildIndex(model_vc.get()), 1);
        EXPECT_EQ(model_vc->scaleX(), AvatarController::DRESSING_ROOM_SCALE);
        EXPECT_EQ(model_vc->scaleY(), AvatarController::DRESSING_ROOM_SCALE);
        EXPECT_EQ(model_vc->x(), -15);
        EXPECT_EQ(model_vc->y(), 95);
    }
    bool splashOnTop() const { return splash->visible() && main->getChildIndex(splash.get()) == main->numChildren() - 1; }

    phototest::Device device;
    std::shared_ptr<Main> main;
    std::shared_ptr<game::MainViewController> view;
    std::shared_ptr<rt::Sprite> splash;
    std::shared_ptr<AvatarController> avatar = AvatarController::create();
    std::shared_ptr<figuretest::KeepClip> requester = std::make_shared<figuretest::KeepClip>();
    std::shared_ptr<rt::Sprite> model_vc = std::make_shared<rt::Sprite>();
    std::shared_ptr<rt::Sprite> room = std::make_shared<rt::Sprite>();
};

} // namespace

// In the dressing room the figure sits in model_container at 0.55, moved by
// (60, -40). Its close button covers the screen with the splash, gives the
// figure back as the room had it, closes, asks "Save As" for the look
// picture and opens the runway from the dressing room; the runway takes
// the cover away; the saved file is the look picture.
TEST_F(LookEntryPopups, TheDressingRoomConfirmationSavesTheLookAndOpensTheRunway) {
    dressedFigure();
    main->current_section = game::Constants::SECTION_DRESSING_ROOM;
    auto expected = game::PNGGenerator::generate_look_bitmap(avatar);
    auto popup = open(Pop_Up::ENTER_LOOK_CONFIRM);
    ASSERT_EQ(model_vc->parent(), container(popup).get());
    EXPECT_EQ(model_vc->scaleX(), 0.55);
    EXPECT_EQ(model_vc->scaleY(), 0.55);
    EXPECT_EQ(model_vc->x(), 45);
    EXPECT_EQ(model_vc->y(), 55);
    EXPECT_EQ(room->numChildren(), 2);

    const auto tapped = std::int64_t(clock->wallTime());
    tap(popup->getChildByName("close_btn"));
    EXPECT_TRUE(splashOnTop());
    expectBackInTheRoom();
    EXPECT_FALSE(popup->parent());
    EXPECT_EQ(device.questions().size(), 1u);
    EXPECT_EQ(main->current_section, game::Constants::SECTION_RUNWAY);
    EXPECT_EQ(Runway::getInstance()->mode, Runway::FROM_DRESSING_ROOM);

    ASSERT_TRUE(until([&] { return Runway::getInstance()->runway != nullptr; }));
    loop->stepFrames(30); // the fade onto the runway
    settle();
    EXPECT_FALSE(splash->visible()) << "the runway takes the cover away";
    const std::string name = "SG_look_" + std::to_string(tapped) + ".png";
    ASSERT_EQ(device.saved(), std::vector<std::string>{name});
    auto file = device.read(name);
    ASSERT_TRUE(file);
    int differing = 0;
    for (int y = 0; y < 400; y += 2)
        for (int x = 0; x < 200; x += 2) differing += file->getPixel32(x, y) != expected->getPixel32(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(file->getPixel32(100, 200), 0xFFC0143Cu);
    EXPECT_EQ(device.refreshes().size(), 1u);
}

// In My Boutique the figure sits at 0.65, moved by (60, 15). The close
// button keeps the player there with no cover; the runway button opens the
// runway, once. Both give the figure back and save the picture.
TEST_F(LookEntryPopups, TheMyBoutiqueConfirmationOpensTheRunwayOnlyFromItsRunwayButton) {
    dressedFigure();
    struct Case {
        const char* button;
        bool runway;
    };
    for (const auto& c : {Case{"close_btn", false}, Case{"runway_btn", true}}) {
        SCOPED_TRACE(c.button);
        main->current_section = game::Constants::SECTION_MY_BOUTIQUE;
        Runway::getInstance()->mode = -1;
        device.journal->clear();
        auto popup = open(Pop_Up::ENTER_LOOK_CONFIRM_MB);
        ASSERT_EQ(model_vc->parent(), container(popup).get());
        EXPECT_EQ(model_vc->scaleX(), 0.65);
        EXPECT_EQ(model_vc->x(), 45);
        EXPECT_EQ(model_vc->y(), 110);
        auto button = popup->getChildByName(c.button);
        tap(button);
        tap(button);
        EXPECT_EQ(splash->visible(), c.runway);
        expectBackInTheRoom();
        EXPECT_FALSE(popup->parent());
        EXPECT_EQ(device.questions().size(), 1u);
        EXPECT_EQ(main->current_section, c.runway ? game::Constants::SECTION_RUNWAY : game::Constants::SECTION_MY_BOUTIQUE);
        EXPECT_EQ(Runway::getInstance()->mode, c.runway ? Runway::FROM_DRESSING_ROOM : -1);
        settle();
        splash->setVisible(false);
    }
}

// No wardrobe panel to borrow from: the popup still shows and its button
// still closes it and opens the runway; no picture is saved.
TEST_F(LookEntryPopups, WithoutAFigureTheConfirmationStillCloses) {
    main->current_section = game::Constants::SECTION_DRESSING_ROOM;
    auto popup = open(Pop_Up::ENTER_LOOK_CONFIRM);
    EXPECT_EQ(container(popup)->numChildren(), 0);
    tap(popup->getChildByName("close_btn"));
    EXPECT_FALSE(popup->parent());
    EXPECT_EQ(main->current_section, game::Constants::SECTION_RUNWAY);
    settle();
    EXPECT_TRUE(device.questions().empty());
    EXPECT_NE(game::Tracer::getOutput().find("no figure is being dressed"), std::string::npos);
}

// Each caption editor starts from the given caption with the caret after
// it; its share button closes it and hands on what the field holds then.
// A popup without a caption field hands on ""; the close button hands on
// nothing.
TEST_F(LookEntryPopups, CaptionEditorsHandOnTheCaptionAfterClosing) {
    for (const auto& key : {Pop_Up::LOOK_PHOTO_CAPTION, Pop_Up::PHOTO_CAPTION_RUNWAY, Pop_Up::MY_BOUTIQUE_PHOTO_CAPTION,
                            Pop_Up::PHOTO_CAPTION_USER_BOUTIQUE}) {
        SCOPED_TRACE(key);
        std::vector<std::string> got;
        bool openWhenCalled = true;
        std::shared_ptr<rt::MovieClip> popup;
        game::PhotoPopups::CaptionDone done = [&](const std::string& caption) {
            got.push_back(caption);
            openWhenCalled = popup && popup->parent();
        };
        popup = open(key, {std::string("Stylvane look"), done});
        auto field = std::dynamic_pointer_cast<rt::TextField>(popup->getChildByName("message_txt"));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), "Stylvane look");
        EXPECT_EQ(stage->focus(), field.get());
        EXPECT_EQ(field->caretIndex(), 13);
        field->handleKey('!', 0, false, false);
        tap(popup->getChildByName("share_btn"));
        EXPECT_EQ(got, std::vector<std::string>{"Stylvane look!"});
        EXPECT_FALSE(openWhenCalled) << "closed before the call";

        popup = open(key, {std::string("x"), done});
        tap(popup->getChildByName("close_mc"));
        EXPECT_FALSE(popup->parent());
        EXPECT_EQ(got.size(), 1u);
    }

    // A caption symbol without the field.
    auto bare = rt::ArtPackage::fromFile(figuretest::artFolder() + "/popups_4_18.svart");
    ASSERT_TRUE(bare);
    auto popup = bare->instantiateAs<rt::MovieClip>(Pop_Up::LOOK_PHOTO_CAPTION);
    popup->removeChild(popup->getChildByName("message_txt").get());
    Pop_Up::getInstance()->add_popup_clip(popup);
    std::vector<std::string> got;
    game::PhotoPopups::setup_photo_caption_popup(popup, nullptr, [&](const std::string& c) { got.push_back(c); });
    tap(popup->getChildByName("share_btn"));
    EXPECT_EQ(got, std::vector<std::string>{""});
}

// Not a check: with SV_LOOK_SHOTS set to a folder, the dressing-room
// confirmation with a figure in the local server's item art is drawn to
// enter_look_confirm.png there, and the look photo it saves is copied
// beside it, for a person to look at.
TEST_F(LookEntryPopups, PicturesForAPersonToLookAt) {
    const char* out = std::getenv("SV_LOOK_SHOTS");
    if (!out) GTEST_SKIP() << "SV_LOOK_SHOTS is not set";
    const std::filesystem::path items = std::string(SV_BINARY_DIR) + "/server/data/swf/boutique_items";
    struct Worn {
        const char* category;
        const char* file;
    };
    const Worn outfit[] = {{"dress_long", "dress_long_03.svart"}, {"shoes", "shoes_02.svart"},
                           {"necklaces", "necklace_05.svart"},   {"earrings", "earrings_01.svart"},
                           {"purse", "purse_04.svart"},          {"bracelet", "bracelet_02.svart"}};
    std::vector<game::ItemPtr> worn;
    for (const auto& w : outfit) {
        auto bytes = rt::Files::read(items / w.file);
        ASSERT_TRUE(bytes) << (items / w.file) << " (build the local server's art first)";
        art.files[itemUrl(w.file)] = *bytes;
        worn.push_back(item(std::int64_t(worn.size() + 100), w.category, itemUrl(w.file)));
    }
    dressedFigure();
    avatar->remove_all();
    avatar->dress_with_items(worn);
    ASSERT_TRUE(until([&] { return avatar->loads_in_flight() == 0; }));
    loop->stepFrames(2);
    // Styles are the wardrobe's to apply: a hair style and colour by hand.
    if (auto hair = std::dynamic_pointer_cast<rt::MovieClip>(requester->clip->getChildByName("hair_mc"))) {
        hair->gotoAndStop(12);
        if (auto colour = std::dynamic_pointer_cast<rt::MovieClip>(hair->getChildAt(0))) colour->gotoAndStop(3);
    }
    main->current_section = game::Constants::SECTION_DRESSING_ROOM;
    auto popup = open(Pop_Up::ENTER_LOOK_CONFIRM);
    loop->stepFrames(12); // the popup's fade
    rt::Driver driver(stage, *loop);
    const auto shot = std::filesystem::path(out) / "enter_look_confirm.png";
    auto r = driver.run("shot " + shot.string());
    ASSERT_TRUE(r.ok) << r.message;
    tap(popup->getChildByName("close_btn"));
    settle();
    ASSERT_EQ(device.saved().size(), 1u);
    std::filesystem::copy_file(device.folder() / device.saved()[0], std::filesystem::path(out) / device.saved()[0],
                               std::filesystem::copy_options::overwrite_existing);
}

// Two confirmations open at once (two entries answered back to back): the
// second takes the figure from the first, and whichever closes first, the
// figure ends in its room as the room had it, never in a closed popup.
TEST_F(LookEntryPopups, TwoConfirmationsAtOnceGiveTheFigureBackToItsRoom) {
    dressedFigure();
    main->current_section = game::Constants::SECTION_MY_BOUTIQUE;
    for (bool newerFirst : {true, false}) {
        SCOPED_TRACE(newerFirst ? "the newer closes first" : "the older closes first");
        auto older = open(Pop_Up::ENTER_LOOK_CONFIRM_MB);
        auto newer = open(Pop_Up::ENTER_LOOK_CONFIRM_MB);
        ASSERT_EQ(model_vc->parent(), container(newer).get());
        EXPECT_EQ(model_vc->x(), 45) << "moved from the room's place, not from the other popup's";
        EXPECT_EQ(model_vc->y(), 110);
        auto first = newerFirst ? newer : older, second = newerFirst ? older : newer;
        tap(first->getChildByName("close_btn"));
        if (newerFirst) expectBackInTheRoom();
        tap(second->getChildByName("close_btn"));
        expectBackInTheRoom();
        settle();
    }
}
