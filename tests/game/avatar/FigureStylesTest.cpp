// A figure's style values and previews: a whole set held or copied, the
// thirty set, show and restore operations on their clips, colour clips that
// come with a new style frame (at once, a frame late, or never), the hair's
// tap by mode, and an item's art tried on and taken back.
#include "tests/game/avatar/StagedFigure.h"

#include "game/avatar/DressingRoom.h"
#include "rt/data/JsonValue.h"
#include "game/util/Tracer.h"

using game::AvatarController;
using game::Styles;
using figuretest::item;

namespace {

class FigureStyles : public figuretest::StagedFigure {
protected:
    int frameOf(const std::string& clipName) { return styleClip(clipName)->currentFrame(); }
    int colourFrameOf(const std::string& clipName) {
        auto c = colourOf(clipName);
        return c ? c->currentFrame() : -1;
    }
    // The next colour clip the style clip's timeline adds is taken out at
    // once (and kept here), as if it came later than the frame change.
    void holdNextColourClip(const std::string& clipName) {
        auto style = styleClip(clipName);
        held.reset();
        auto armed = std::make_shared<bool>(true);
        style->addEventListener(rt::Event::ADDED, [this, armed, raw = style.get()](rt::Event& e) {
            auto* added = dynamic_cast<rt::DisplayObject*>(e.target());
            if (!*armed || !added || added->parent() != raw) return;
            *armed = false;
            held = added->shared_from_this();
            raw->removeChild(held);
        });
    }
    std::size_t frameListeners() { return clip()->listenerCount(rt::Event::ENTER_FRAME); }

    std::shared_ptr<rt::DisplayObject> held;
};

} // namespace

TEST_F(FigureStyles, ADressingRoomStylesIsHeldAndAPlainObjectIsCopied) {
    dressable(AvatarController::MODE_DRESSING_ROOM);
    auto room = Styles::parse_style_string(std::string("7,3,12,4,5,6,2,8,9,3"));
    game::DressingRoom::user_default_styles() = room;
    figure->set_styles(room);
    EXPECT_EQ(figure->styles, room);
    figure->set_eyes(5);
    EXPECT_EQ(room->eyes, 5) << "the room's own record changed";
    struct Shown {
        const char* clip;
        int frame, colour;
    };
    for (const Shown& s : std::vector<Shown>{{"hair_mc", 7, 4}, {"eyes_mc", 5, 5}, {"lips_mc", 12, 6},
                                            {"skin_mc", 2, 0}, {"eyeshades_mc", 8, 0}, {"eyebrow_mc", 9, 0},
                                            {"blush_mc", 3, 0}}) {
        EXPECT_EQ(frameOf(s.clip), s.frame) << s.clip;
        if (s.colour) {
            EXPECT_EQ(colourFrameOf(s.clip), s.colour) << s.clip;
        }
    }

    auto plain = *rt::JsonValue::parse(R"({"hair":10,"eyes":2,"lips":3,"hair_color":12,"eye_color":7,)"
                                       R"("lip_color":8,"skin":4,"eye_shade":5,"eyebrows":6,"blush":2})");
    figure->set_styles(plain);
    ASSERT_NE(figure->styles, room);
    EXPECT_EQ(figure->styles->style_string(), "10,2,3,9,7,8,4,5,6,2");
    EXPECT_EQ(colourFrameOf("hair_mc"), 9) << "the copy holds the clamped colour";
    figure->set_eyes(11);
    EXPECT_EQ(plain["eyes"].asInt(), 2);
    EXPECT_EQ(room->eyes, 5);
}

// Each value: set 3 (stored, shown), show 5 (shown only), restore (the
// stored 3 again, whatever the argument).
TEST_F(FigureStyles, EachValueIsSetShownAndRestoredOnItsOwnClip) {
    dressable();
    using Op = void (AvatarController::*)(int);
    struct Row {
        const char* clip;
        bool colour;  // the value is the frame of the style clip's colour clip
        int place;    // in the style string
        Op set, show, restore;
    };
    const std::vector<Row> rows = {
        {"hair_mc", false, 0, &AvatarController::set_hair, &AvatarController::preview_hair, &AvatarController::unpreview_hair},
        {"eyes_mc", false, 1, &AvatarController::set_eyes, &AvatarController::preview_eyes, &AvatarController::unpreview_eyes},
        {"lips_mc", false, 2, &AvatarController::set_lips, &AvatarController::preview_lips, &AvatarController::unpreview_lips},
        {"hair_mc", true, 3, &AvatarController::set_avatar_haircolor, &AvatarController::show_avatar_haircolor,
         &AvatarController::remove_avatar_haircolor},
        {"eyes_mc", true, 4, &AvatarController::set_avatar_eyecolor, &AvatarController::show_avatar_eyecolor,
         &AvatarController::remove_avatar_eyecolor},
        {"lips_mc", true, 5, &AvatarController::set_avatar_lipcolor, &AvatarController::show_avatar_lipcolor,
         &AvatarController::remove_avatar_lipcolor},
        {"skin_mc", false, 6, &AvatarController::set_avatar_skintone, &AvatarController::show_avatar_skintone,
         &AvatarController::remove_avatar_skintone},
        {"eyeshades_mc", false, 7, &AvatarController::set_avatar_eyeshade, &AvatarController::show_avatar_eyeshade,
         &AvatarController::remove_avatar_eyeshade},
        {"eyebrow_mc", false, 8, &AvatarController::set_eyebrows, &AvatarController::preview_eyebrows,
         &AvatarController::unpreview_eyebrows},
        {"blush_mc", false, 9, &AvatarController::set_avatar_blushcolor, &AvatarController::show_avatar_blushcolor,
         &AvatarController::remove_avatar_blushcolor},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.clip) + (r.colour ? " colour" : ""));
        figure->set_styles(Styles::parse_style_string(std::string("1,1,1,1,1,1,1,1,1,1")));
        auto shown = [&] { return r.colour ? colourFrameOf(r.clip) : frameOf(r.clip); };
        (figure.get()->*r.set)(3);
        EXPECT_EQ(shown(), 3);
        EXPECT_EQ(figure->styles->at(r.place), 3);
        (figure.get()->*r.show)(5);
        EXPECT_EQ(shown(), 5);
        EXPECT_EQ(figure->styles->at(r.place), 3);
        (figure.get()->*r.restore)(17);
        EXPECT_EQ(shown(), 3);
        std::string stored = "1,1,1,1,1,1,1,1,1,1";
        stored[std::size_t(2 * r.place)] = '3';
        EXPECT_EQ(figure->styles->style_string(), stored) << "only this value is stored";
    }
}

// A new hair, eye or lip frame brings a new colour clip, which shows the
// stored colour; a colour of 12 shows 12 at once and is stored as 9.
TEST_F(FigureStyles, AColourFollowsItsStyleClipToItsNewFrame) {
    dressable();
    figure->set_avatar_haircolor(3);
    figure->set_hair(12);
    EXPECT_EQ(frameOf("hair_mc"), 12);
    EXPECT_EQ(colourFrameOf("hair_mc"), 3);
    figure->preview_hair(20);
    EXPECT_EQ(colourFrameOf("hair_mc"), 3) << "the preview's frame shows the stored colour too";
    figure->unpreview_hair();
    EXPECT_EQ(frameOf("hair_mc"), 12);
    EXPECT_EQ(colourFrameOf("hair_mc"), 3);

    // The art's hair colours stop at 9: a colour clip of 20 frames shows
    // which frame the figure asks for.
    auto wide = std::make_shared<rt::Timeline>();
    wide->frames.resize(20);
    auto hair = styleClip("hair_mc");
    hair->removeChildAt(0);
    hair->addChildAt(std::make_shared<rt::MovieClip>(wide), 0);
    figure->set_avatar_haircolor(12);
    EXPECT_EQ(colourFrameOf("hair_mc"), 12);
    EXPECT_EQ(figure->styles->hair_color(), 9);
    figure->remove_avatar_haircolor();
    EXPECT_EQ(colourFrameOf("hair_mc"), 9);
    figure->set_eyes(4);
    figure->set_avatar_eyecolor(6);
    figure->set_lips(8);
    figure->set_avatar_lipcolor(7);
    figure->set_eyes(9);
    figure->set_lips(2);
    EXPECT_EQ(colourFrameOf("eyes_mc"), 6);
    EXPECT_EQ(colourFrameOf("lips_mc"), 7);
    EXPECT_EQ(figure->colour_waits(), 0u);
}

// The colour clip comes a frame after the jump: it still shows the stored
// colour (3 for a new hair; the clamped 9 after a colour of 12).
TEST_F(FigureStyles, AColourClipThatComesAFrameLateShowsTheStoredColour) {
    dressable();
    std::size_t before = frameListeners();
    figure->set_avatar_haircolor(3);
    holdNextColourClip("hair_mc");
    figure->set_hair(12);
    ASSERT_TRUE(held);
    EXPECT_FALSE(colourOf("hair_mc"));
    EXPECT_EQ(figure->colour_waits(), 1u);
    loop->stepFrames(1);
    styleClip("hair_mc")->addChildAt(held, 0);
    loop->stepFrames(1);
    EXPECT_EQ(colourFrameOf("hair_mc"), 3);
    EXPECT_EQ(figure->colour_waits(), 0u);
    EXPECT_EQ(frameListeners(), before);

    // A colour set while the clip is away: shown as stored, clamped.
    auto away = colourOf("hair_mc");
    styleClip("hair_mc")->removeChild(away);
    figure->set_avatar_haircolor(12);
    loop->stepFrames(2);
    styleClip("hair_mc")->addChildAt(away, 0);
    loop->stepFrames(1);
    EXPECT_EQ(away->currentFrame(), 9);
}

// A frame that never gets its colour clip: one wait per clip, a newer set
// starts it again, and it gives up after ten frames with a trace line.
TEST_F(FigureStyles, AColourWaitGivesUpAfterTenFrames) {
    dressable();
    std::size_t before = frameListeners();
    holdNextColourClip("lips_mc");
    figure->set_lips(4);
    loop->stepFrames(6);
    holdNextColourClip("lips_mc");
    figure->set_lips(5);
    EXPECT_EQ(figure->colour_waits(), 1u);
    EXPECT_EQ(frameListeners(), before + 1);
    loop->stepFrames(AvatarController::COLOUR_WAIT_FRAMES - 1);
    EXPECT_EQ(figure->colour_waits(), 1u) << "the newer set counts from its own frame";
    loop->stepFrames(1);
    EXPECT_EQ(figure->colour_waits(), 0u);
    EXPECT_EQ(frameListeners(), before);
    EXPECT_NE(game::Tracer::getOutput().find("lips_mc got no colour clip in 10 frames"), std::string::npos);
    EXPECT_EQ(figure->styles->lips, 5);
}

// A tap on the hair takes it off in the dressing room and the player's
// boutique; elsewhere it does nothing.
TEST_F(FigureStyles, AHairTapTakesTheHairOffByMode) {
    dressable();
    struct Case {
        int mode;
        int frame;
    };
    for (const Case& c : std::vector<Case>{{AvatarController::MODE_DRESSING_ROOM, 59},
                                           {AvatarController::MODE_RUNWAY, 4},
                                           {AvatarController::MODE_SHOP, 4},
                                           {AvatarController::MODE_MY_BOUTIQUE, 59}}) {
        SCOPED_TRACE(c.mode);
        figure->mode = c.mode;
        figure->set_styles(Styles::parse_style_string(std::string("4,1,25,2,1,1,1,1,1,1")));
        auto hit = stage->hitTarget(100, 26);
        ASSERT_TRUE(hit && styleClip("hair_mc")->contains(hit.get())) << "the point is on the hair";
        tap(100, 26);
        EXPECT_EQ(frameOf("hair_mc"), c.frame);
        EXPECT_EQ(figure->styles->hair, c.frame);
    }
    EXPECT_TRUE(events.empty()) << "taking the hair off dispatches nothing";
}

// Trying an item on and taking it back: what the layer shows during and
// after ("" is what showed there before the preview), and the worn list,
// which a preview never changes.
TEST_F(FigureStyles, APreviewShowsItsArtAndPutsBackWhatTheLayerHeld) {
    const std::string trousers = "#353839", skirt = "#2E9E5B";
    struct Case {
        const char* name;
        bool wearTrousers;
        bool artAfterTheEnd;  // the preview's art arrives after unpreview_item
        bool putOnDuring;     // the skirt is put on while previewed
        std::string during, after;
        int children;         // of the layer at the end
        std::string worn;
    };
    const std::vector<Case> cases = {
        {"a skirt over trousers", true, false, false, skirt, trousers, 1, "5"},
        {"on an empty layer", false, false, false, skirt, "", 0, ""},
        {"put on during the preview", true, false, true, skirt, skirt, 1, "6"},
        {"art after the end", true, true, false, trousers, trousers, 1, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        figure = AvatarController::create();
        requester = std::make_shared<figuretest::KeepClip>();
        stage->removeChildren();
        dressable();
        art.hold = false;
        art.pending.clear();
        std::string bare = colourAt(100, 240);
        if (c.wearTrousers) figure->add_item("pants", itemUrl("trousers.svart"), 5);
        ASSERT_TRUE(settled());
        art.hold = c.artAfterTheEnd;
        auto preview = item(6, "skirts", itemUrl("skirt.svart"));
        figure->preview_item(preview);
        EXPECT_EQ(figure->current_preview_item_id, 6);
        if (c.artAfterTheEnd) {
            ASSERT_TRUE(until([&] { return art.pending.size() == 1; }));
        } else {
            ASSERT_TRUE(settled());
        }
        EXPECT_EQ(colourAt(100, 240), c.during.empty() ? bare : c.during);
        EXPECT_EQ(figure->get_avatar_item_ids(), c.wearTrousers ? "5" : "");
        if (c.putOnDuring) {
            figure->add_item("skirts", itemUrl("skirt.svart"), 6);
            ASSERT_TRUE(settled());
        }
        figure->unpreview_item(preview);
        EXPECT_EQ(figure->current_preview_item_id, -1);
        if (c.artAfterTheEnd) {
            art.release(0);
            loop->stepFrames(2);
        }
        ASSERT_TRUE(settled());
        EXPECT_EQ(colourAt(100, 240), c.after.empty() ? bare : c.after);
        EXPECT_EQ(layer("bottom_mc")->numChildren(), c.children);
        EXPECT_EQ(figure->get_avatar_item_ids(), c.worn);
    }
}
