// A good package: symbols, fresh instances, timelines with labels and
// per-frame children, frame actions and flags, behaviour classes, text,
// shapes, bitmaps and timeline sounds.
#include "tests/runtime/art/ArtFixtures.h"
#include "tests/runtime/RecordedSound.h"

#include "rt/art/ArtPackage.h"
#include "rt/art/ClassRegistry.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rt;
using namespace arttest;

namespace {

// Builds one rich JSON package, parses it, and checks what its symbols become when instantiated:
// clips with timelines, text fields, shapes and bitmaps. The tests load the package anew, take
// instances from it, then move clips with gotos or frame advances and look at children, flags,
// events and sounds. The class here stands for a behaviour attached to a symbol by name; the
// fixture puts it in the shared class registry before each test, so it is known by the time a
// package is parsed. The last test follows ownership, from clip to timeline to package.
class ShineBehaviour : public MovieClip {
public:
    std::string className() const override { return "ShineBehaviour"; }
    int made = 0;
};

// The double braces make an object with the one member "do", because the inner pair starts with a
// string. It also keeps a bare action from being read as part of the list around it.
json action(const std::string& what) { return {{"do", what}}; }

// Starts from the minimal package, so box is still there beside the symbols added here, while main
// is replaced.
json goodPackage() {
    json j = minimalPackage();
    // Deliberately unlike the name that load() passes to the parser, so a test can tell which of
    // the two name() reports.
    j["name"] = "fixture";
    // A reference into j, so the assignments below fill the package itself.
    auto& s = j["symbols"];
    // Frame 1 "start": bg. Frames 2-3 "on": bg and star. Frame 4: star alone, then back to "on" while "loop".
    s["main"] = {{"type", "clip"},
                 {"flags", {{"loop", true}}},
                 {"frames",
                  {{{"label", "start"}, {"children", {{{"symbol", "box"}, {"name", "bg"}}}}},
                   {{"label", "on"},
                    {"span", 2},
                    {"children",
                     {{{"symbol", "box"}, {"name", "bg"}},
                      {{"symbol", "star"}, {"name", "star"}, {"x", 50}, {"y", -20}, {"scaleX", 2}, {"rotation", 90},
                       {"alpha", 0.5}, {"visible", false}}}}},
                   {{"children", {{{"symbol", "star"}, {"name", "star"}, {"matrix", {1, 0, 0.5, 1, 7, 8}}}}},
                    {"actions", {{{"do", "gotoAndPlay"}, {"label", "on"}, {"if", "loop"}}}}}}}};
    // The colour is given as a number here and as a "#112233" string in title; the format takes
    // both.
    s["star"] = {{"type", "shape"},
                 {"graphics",
                  {{{"op", "beginFill"}, {"color", 0x00FF00}},
                   {{"op", "circle"}, {"x", 0}, {"y", 0}, {"radius", 5}},
                   {{"op", "endFill"}}}}};
    // Plays to frame 3, where it stops and says so.
    s["zoom"] = {{"type", "clip"},
                 {"frames",
                  {{{"span", 2}},
                   {{"actions", {action("stop"), {{"do", "dispatch"}, {"event", "zoom_complete"}, {"bubbles", true}}}}}}}};
    // 105 frames: frame 1 stops once no_repeat is set; frame 105 stops and sets it when do_not_repeat.
    s["shine"] = {{"type", "clip"},
                  {"class", "ShineBehaviour"},
                  {"flags", {{"do_not_repeat", true}, {"no_repeat", false}}},
                  {"frames",
                   {{{"actions", {{{"do", "stop"}, {"if", "no_repeat"}}}}},
                    {{"span", 103}},
                    {{"actions",
                      {{{"do", "stop"}, {"if", "do_not_repeat"}},
                       {{"do", "setFlag"}, {"flag", "no_repeat"}, {"if", "do_not_repeat"}}}}}}}};
    // No class of this name is registered by the fixture, and the symbol has no frames either, so
    // it covers the fallback to a plain clip.
    s["legacy"] = {{"type", "clip"}, {"class", "MissingClass"}};
    s["title"] = {{"type", "text"},      {"text", "Stylvane"}, {"font", "gill_sans_bold"}, {"size", 22},
                  {"leading", 2.6},      {"bold", true},       {"color", "#112233"},       {"align", "center"},
                  {"width", 200},        {"height", 40},       {"wordWrap", true},         {"multiline", true}};
    // Has no text member, so the field must start out empty rather than be refused.
    s["entry"] = {{"type", "text"}, {"fieldType", "input"}, {"maxChars", 12}, {"autoSize", "left"}};
    // Holds markup and an escaped ampersand, so reading the plain text back shows that tags are
    // dropped and entities decoded.
    s["note"] = {{"type", "text"}, {"html", "<b>Hi</b> &amp; bye"}};
    return j;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed parse
// therefore comes back as null, and callers assert on the result before using it.
std::shared_ptr<const ArtPackage> load(const json& j) {
    std::string error;
    auto pkg = ArtPackage::parse(bytesOf(j), "fixture.svart", &error);
    EXPECT_NE(pkg, nullptr) << error;
    return pkg;
}

struct Package : ::testing::Test {
    // The registry is one shared instance, so this runs before each test and sets the name again
    // whatever an earlier test registered.
    void SetUp() override { ClassRegistry::instance().registerClass<ShineBehaviour>("ShineBehaviour"); }
};

TEST_F(Package, ListsItsSymbolsAndMakesAFreshInstanceEachTime) {
    auto pkg = load(goodPackage());
    ASSERT_TRUE(pkg);
    // The names come back sorted, not in the order they were added, and include box from the
    // minimal package.
    EXPECT_EQ(pkg->symbolNames(), (std::vector<std::string>{"box", "entry", "legacy", "main", "note", "shine", "star",
                                                             "title", "zoom"}));
    EXPECT_TRUE(pkg->hasSymbol("star"));
    // Lookup is case-sensitive.
    EXPECT_FALSE(pkg->hasSymbol("Star"));
    EXPECT_EQ(pkg->instantiate("nothing"), nullptr);
    EXPECT_EQ(pkg->rootName(), "main");
    // The name given to parse() wins over the "name" member inside the package.
    EXPECT_EQ(pkg->name(), "fixture.svart");

    auto a = pkg->instantiate("star"), b = pkg->instantiate("star");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    auto r1 = pkg->root(), r2 = pkg->root();
    ASSERT_TRUE(r1 && r2);
    EXPECT_NE(r1, r2);
    // A change to one instance leaves the next alone.
    r1->props().setFlag("seen", true);
    // Moves the first root off frame 1, so that the third one starting at frame 1 shows the
    // playhead is not shared.
    r1->gotoAndStop(4);
    auto r3 = pkg->root();
    EXPECT_FALSE(r3->props().flag("seen"));
    EXPECT_EQ(r3->currentFrame(), 1);
}

TEST_F(Package, TimelineHasFramesLabelsAndChildrenOnSomeFramesOnly) {
    auto pkg = load(goodPackage());
    ASSERT_TRUE(pkg);
    auto clip = pkg->root();
    ASSERT_TRUE(clip);
    // Spans are counted out: 1 + 2 + 1 frames from three entries, an entry without a span counting
    // as one.
    EXPECT_EQ(clip->totalFrames(), 4);
    ASSERT_TRUE(clip->timeline());
    EXPECT_EQ(clip->timeline()->frameOf("start"), 1);
    EXPECT_EQ(clip->timeline()->frameOf("on"), 2);
    clip->gotoAndStop(1);
    EXPECT_EQ(clip->currentLabel(), "start");
    auto bg = clip->getChildByName("bg");
    ASSERT_TRUE(bg);
    EXPECT_EQ(clip->getChildByName("star"), nullptr);

    // A label leads to the first frame of its span, so "on" means frame 2 although it covers 2 and
    // 3.
    clip->gotoAndStop("on");
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(clip->getChildByName("bg"), bg) << "the same key on the next frame keeps the object";
    auto star = clip->getChildByName("star");
    ASSERT_TRUE(star);
    // Children are stacked in the order the frame lists them: bg at 0, star above it at 1.
    EXPECT_EQ(clip->getChildIndex(star.get()), 1);
    // x 50, y -20, scale 2 by 1, turned a quarter clockwise.
    EXPECT_NEAR(star->x(), 50, 1e-9);
    EXPECT_NEAR(star->y(), -20, 1e-9);
    EXPECT_NEAR(star->scaleX(), 2, 1e-9);
    EXPECT_NEAR(star->scaleY(), 1, 1e-9);
    EXPECT_NEAR(star->rotation(), 90, 1e-9);
    EXPECT_DOUBLE_EQ(star->alpha(), 0.5);
    EXPECT_FALSE(star->visible());

    clip->gotoAndStop(3);
    EXPECT_EQ(clip->currentLabel(), "on");
    // Frame 3 is the second frame of the "on" span. The label still in force is "on", but no label
    // begins on this very frame, so the two queries differ.
    EXPECT_EQ(clip->currentFrameLabel(), "");
    // Frame 4 jumps back to "on" while this flag is set. Clearing it first is what lets the clip
    // rest on frame 4 for the checks below.
    clip->props().setFlag("loop", false);
    clip->gotoAndStop(4);
    EXPECT_EQ(clip->currentFrame(), 4);
    // Frame 4 does not list bg, so arriving there removes it.
    EXPECT_EQ(clip->getChildByName("bg"), nullptr);
    star = clip->getChildByName("star");
    ASSERT_TRUE(star);
    // Placed by a skewed matrix, kept whole: (0, 10) lands 5 to the right of (7, 18).
    Matrix m = star->matrix();
    for (auto [got, want] : {std::pair{m.a, 1.0}, {m.b, 0.0}, {m.c, 0.5}, {m.d, 1.0}, {m.tx, 7.0}, {m.ty, 8.0}})
        EXPECT_NEAR(got, want, 1e-9);
    // x is 0.5 * 10 + 7 = 12 and y is 10 + 8 = 18. The clip has no parent and no placement of its
    // own, so global coordinates equal the clip's.
    Point p = star->localToGlobal({0, 10});
    EXPECT_NEAR(p.x, 12, 1e-9);
    EXPECT_NEAR(p.y, 18, 1e-9);
}

TEST_F(Package, PlayingRunsTheFrameActions) {
    auto pkg = load(goodPackage());
    ASSERT_TRUE(pkg);
    // Frame 4 jumps back to "on" and plays on.
    auto clip = pkg->root();
    clip->gotoAndPlay(3);
    // One advance does both steps: it enters frame 4, whose action then sends the clip to frame 2.
    // The flag "loop" is still true from the package.
    clip->advanceFrame();
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_TRUE(clip->isPlaying());

    auto zoom = pkg->instantiateAs<MovieClip>("zoom");
    ASSERT_TRUE(zoom);
    int completes = 0;
    bool bubbled = false;
    zoom->addEventListener("zoom_complete", [&](Event& e) {
        ++completes;
        bubbled = e.bubbles();
    });
    EXPECT_EQ(zoom->currentFrame(), 1);
    // Two advances reach frame 3, where the clip stops and dispatches. The other three must do
    // nothing, which is why the event is counted once and not four times.
    for (int i = 0; i < 5; ++i) zoom->advanceFrame();
    EXPECT_EQ(zoom->currentFrame(), 3);
    EXPECT_FALSE(zoom->isPlaying());
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(bubbled);
}

TEST_F(Package, FlagsStartFromThePackageAndSteerTheActions) {
    auto pkg = load(goodPackage());
    ASSERT_TRUE(pkg);
    auto shine = pkg->instantiateAs<MovieClip>("shine");
    ASSERT_TRUE(shine);
    EXPECT_TRUE(shine->props().flag("do_not_repeat"));
    // flag() gives false for an absent flag too, so get<bool> is used to show that no_repeat is
    // really stored, with the value false.
    ASSERT_TRUE(shine->props().get<bool>("no_repeat"));
    EXPECT_FALSE(*shine->props().get<bool>("no_repeat"));
    EXPECT_EQ(shine->totalFrames(), 105);

    // 104 advances lead from frame 1 to frame 105. The six beyond that show that the stop holds.
    for (int i = 0; i < 110; ++i) shine->advanceFrame();
    EXPECT_EQ(shine->currentFrame(), 105);
    EXPECT_FALSE(shine->isPlaying());
    EXPECT_TRUE(shine->props().flag("no_repeat"));

    // Played again, frame 1 now stops it.
    shine->gotoAndPlay(1);
    shine->advanceFrame();
    EXPECT_EQ(shine->currentFrame(), 1);
    EXPECT_FALSE(shine->isPlaying());

    // Without do_not_repeat, frame 105 neither stops nor sets the flag: the clip loops.
    auto loose = pkg->instantiateAs<MovieClip>("shine");
    EXPECT_FALSE(loose->props().flag("no_repeat")) << "flags belong to the instance";
    // Has to be cleared before frame 105 is reached, since both actions there test it on arrival.
    loose->props().setFlag("do_not_repeat", false);
    // 104 advances reach the last frame and one more wraps to frame 1. The stop there does not
    // fire, because no_repeat was never set on this instance.
    for (int i = 0; i < 105; ++i) loose->advanceFrame();
    EXPECT_EQ(loose->currentFrame(), 1);
    EXPECT_TRUE(loose->isPlaying());
    EXPECT_FALSE(loose->props().flag("no_repeat"));
}

TEST_F(Package, BehaviourClassesAreMadeThroughTheRegistry) {
    auto pkg = load(goodPackage());
    ASSERT_TRUE(pkg);
    // The cast succeeds only if the registered factory made the object; a plain clip that merely
    // carries the name would give null.
    auto shine = std::dynamic_pointer_cast<ShineBehaviour>(pkg->instantiate("shine"));
    ASSERT_TRUE(shine) << "the registered factory makes the instance";
    EXPECT_EQ(shine->className(), "ShineBehaviour");
    EXPECT_EQ(shine->totalFrames(), 105) << "and the package gives it its timeline";

    // An unregistered class: a plain clip carrying the name, and a warning.
    auto legacy = pkg->instantiateAs<MovieClip>("legacy");
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->className(), "MissingClass");
    // ShineBehaviour was registered before parsing, so the unregistered class is the one thing to
    // warn about. The ASSERT guards the index on the next line.
    ASSERT_EQ(pkg->warnings().size(), 1u);
    EXPECT_NE(pkg->warnings()[0].find("'MissingClass'"), std::string::npos);

    // A class registered after the package was read is used from then on.
    ClassRegistry::instance().registerClass<ShineBehaviour>("MissingClass");
    // The same package object is used again without parsing, so the class name must be looked up
    // at instantiation.
    EXPECT_TRUE(std::dynamic_pointer_cast<ShineBehaviour>(pkg->instantiate("legacy")));
}

TEST_F(Package, TextFieldsCarryTheirFormatAndSettings) {
    auto pkg = load(goodPackage());
    ASSERT_TRUE(pkg);
    auto title = pkg->instantiateAs<TextField>("title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Stylvane");
    auto f = title->defaultTextFormat();
    EXPECT_EQ(f.font, "gill_sans_bold");
    EXPECT_EQ(f.size, 22.0);
    EXPECT_EQ(f.leading, 2.6);
    EXPECT_EQ(f.bold, true);
    EXPECT_EQ(f.color, 0x112233u);
    EXPECT_EQ(f.align, TextAlign::Center);
    // The package does not mention italic, so the field may be unset; value_or treats that as
    // false.
    EXPECT_FALSE(f.italic.value_or(false));
    EXPECT_EQ(title->boxWidth(), 200);
    EXPECT_EQ(title->boxHeight(), 40);
    EXPECT_TRUE(title->wordWrap());
    EXPECT_TRUE(title->multiline());
    // The default when a text symbol gives no fieldType.
    EXPECT_EQ(title->type(), TextFieldType::Dynamic);

    auto entry = pkg->instantiateAs<TextField>("entry");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type(), TextFieldType::Input);
    EXPECT_EQ(entry->maxChars(), 12);
    EXPECT_EQ(entry->autoSize(), AutoSize::Left);
    EXPECT_EQ(entry->text(), "");

    auto note = pkg->instantiateAs<TextField>("note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), "Hi & bye");
}

TEST_F(Package, ShapesAndBitmapsKeepTheirContent) {
    // A 2x1 picture: red, then half-transparent blue.
    BitmapData src(2, 1, true, 0);
    src.setPixel32(0, 0, 0xFFFF0000);
    src.setPixel32(1, 0, 0x800000FF);
    json j = goodPackage();
    // The picture goes through PNG and base64 and back, so the pixel checks below cover the whole
    // decoding path.
    j["bitmaps"] = {{{"id", "pic"}, {"data", b64(src.encodePNG())}}};
    j["symbols"]["photo"] = {{"type", "bitmap"}, {"bitmap", "pic"}, {"smoothing", true}};
    j["symbols"]["tile"] = {{"type", "shape"},
                            {"graphics", {{{"op", "beginBitmapFill"}, {"bitmap", "pic"}},
                                          {{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 4}, {"height", 4}}}}};
    auto pkg = load(j);
    ASSERT_TRUE(pkg);
    EXPECT_EQ(pkg->bitmapIds(), (std::vector<std::string>{"pic"}));
    auto photo = pkg->instantiateAs<Bitmap>("photo");
    ASSERT_TRUE(photo && photo->bitmapData());
    EXPECT_TRUE(photo->smoothing());
    EXPECT_EQ(photo->bitmapData()->width(), 2);
    EXPECT_EQ(photo->bitmapData()->height(), 1);
    EXPECT_EQ(photo->bitmapData()->getPixel32(0, 0), 0xFFFF0000u);
    std::uint32_t blue = photo->bitmapData()->getPixel32(1, 0);
    EXPECT_EQ(blue & 0xFF, 0xFFu);
    // Alpha may come back one step off 0x80, while the blue channel must be full.
    EXPECT_NEAR(int(blue >> 24), 0x80, 1);
    // Compares pointers: the placed bitmap uses the package's own pixel data, not a copy.
    EXPECT_EQ(pkg->bitmap("pic"), photo->bitmapData());
    EXPECT_EQ(pkg->bitmap("nope"), nullptr);

    auto box = pkg->instantiateAs<Shape>("box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->graphics().bounds(), (Rectangle{0, 0, 10, 10}));
    EXPECT_TRUE(box->graphics().hitTest({5, 5}));
    EXPECT_FALSE(box->graphics().hitTest({15, 5}));
    auto tile = pkg->instantiateAs<Shape>("tile");
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->graphics().commands().size(), 2u);
    // The id "pic" in the fill command has been resolved to the package's bitmap by the time the
    // shape exists.
    EXPECT_EQ(tile->graphics().commands()[0].bitmap, pkg->bitmap("pic"));
}

TEST_F(Package, AFrameSoundReachesTheSoundPlayerAndStaysTheClips) {
    json j = goodPackage();
    j["sounds"] = {{{"id", "chime"}, {"format", "wav"}, {"data", b64(wavBytes())}}};
    // The first frame is an empty object and the sound sits on frame 2, so nothing is due until
    // the clip has advanced.
    j["symbols"]["ring"] = {{"type", "clip"}, {"frames", {json::object(), {{"sound", "chime"}}}}};
    auto pkg = load(j);
    ASSERT_TRUE(pkg);
    ASSERT_TRUE(pkg->sound("chime"));
    EXPECT_EQ(pkg->sound("chime")->format, "wav");
    EXPECT_EQ(pkg->sound("chime")->data, wavBytes());
    EXPECT_EQ(pkg->sound("other"), nullptr);

    std::vector<std::shared_ptr<rttest::RecordedSound>> played;
    // Takes the place of real playback. The object it returns is the clip's handle on the sound,
    // and later volume changes and the stop arrive there.
    ArtPackage::setSoundPlayer([&](const ArtSound& s, double volume) {
        auto p = std::make_shared<rttest::RecordedSound>();
        p->id = s.id;
        p->volume = volume;
        played.push_back(p);
        return p;
    });
    auto stage = std::make_shared<Stage>();
    auto ring = pkg->instantiateAs<MovieClip>("ring");
    // Set before any sound exists, so the value has to be kept and passed to the player when the
    // sound starts.
    ring->setSoundVolume(0.25);
    ring->advanceFrame();
    ASSERT_EQ(ring->currentFrame(), 2);
    EXPECT_TRUE(played.empty()) << "off the stage: not yet";
    // The clip already stands on frame 2, so joining the stage is what starts that frame's sound.
    stage->addChild(ring);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]->id, "chime");
    EXPECT_DOUBLE_EQ(played[0]->volume, 0.25);
    // A change during playback goes to the running sound; the player is not called again for it.
    ring->setSoundVolume(1);
    EXPECT_DOUBLE_EQ(played[0]->volume, 1);
    // Leaving the stage ends the sound, so it cannot play on without its clip.
    stage->removeChild(ring);
    EXPECT_TRUE(played[0]->stopped);
}

TEST_F(Package, InstancesOutliveThePackageHandle) {
    auto pkg = load(goodPackage());
    ASSERT_TRUE(pkg);
    auto clip = pkg->root();
    // Watches the package without keeping it alive, so expiry shows exactly when the last owner
    // lets go.
    std::weak_ptr<const ArtPackage> weak = pkg;
    pkg.reset();
    EXPECT_FALSE(weak.expired()) << "the clip's timeline holds the package";
    // The star first appears on frame 2, so the clip needs the package's symbols at this point to
    // make it.
    clip->gotoAndStop(2);
    EXPECT_TRUE(clip->getChildByName("star")) << "children are still made after the handle is gone";
    // Expiry here also rules out an ownership loop: if the package held its instances, the two
    // would keep each other alive.
    clip.reset();
    EXPECT_TRUE(weak.expired()) << "and nothing else keeps it alive";
}

} // namespace
