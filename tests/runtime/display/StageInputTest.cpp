// Pointer and key routing through the stage, focus, and the frame pipeline.
#include "rt/core/Loop.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace rt;

namespace {

// The rectangle is drawn at (x, y) in the sprite's own coordinates and the sprite itself stays at
// 0, so under unmoved parents these numbers are also stage coordinates. `alpha` belongs to the
// fill, not to the object, which lets a test tell a transparent fill from `setAlpha(0)`.
std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double w, double h, double alpha = 1) {
    auto s = std::make_shared<Sprite>();
    s->setName(name);
    s->graphics().beginFill(0x808080, alpha);
    s->graphics().drawRect(x, y, w, h);
    return s;
}

// Takes any dispatcher because an event's target need not be a display object; a null pointer also
// fails the cast and gives "?", so a missing target shows up in a log instead of crashing the
// test.
std::string nameOf(const EventDispatcher* d) {
    auto* o = dynamic_cast<const DisplayObject*>(d);
    return o ? o->name() : "?";
}

struct StageFixture : svtest::StageTest {
    std::vector<std::string> log;

    // Events aimed at the stage itself are then logged as "stage", the same word the hit tests use
    // when `hitTarget` returns null.
    void SetUp() override { stage->setName("stage"); }
    std::string under(double x, double y) {
        auto t = stage->hitTarget(x, y);
        return t ? t->name() : "stage";
    }
    // Press and release share one point, so both land on the same object, as a click requires. The
    // clock does not move in here: tests put `loop.advance` between calls to set the gap between
    // two clicks.
    void clickAt(double x, double y) {
        stage->pointerMove(x, y);
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }
    // Logs "<type> <target>" for every listed type heard at `o` (bubbled ones included).
    void record(const std::shared_ptr<DisplayObject>& o, const std::vector<std::string>& types) {
        // The line names the event's target, not `o`. Listening at the stage therefore shows which
        // object below it was hit: a press on b1 heard there reads "mouseDown b1".
        for (auto& t : types)
            o->addEventListener(t, [this](Event& e) { log.push_back(e.type() + " " + nameOf(e.target())); });
    }
};

} // namespace

// Each row builds a small scene and probes it with points. The points are chosen so that a wrong
// rule gives a different name, usually "bottom" showing through where an object lets the pointer
// pass.
TEST_F(StageFixture, HitTargets) {
    struct Probe {
        double x, y;
        std::string expected;
    };
    struct Case {
        std::string what;
        // Builds on a stage holding "bottom" (0, 0, 100, 100); top items go above it.
        std::function<void(Stage&)> build;
        std::vector<Probe> probes;
    };
    // In the first row the two boxes overlap from 50 to 100: (75, 75) lies in both and the upper
    // one wins, (25, 25) lies in the lower one alone, (125, 125) in the upper one alone, and (200,
    // 200) in neither.
    const std::vector<Case> cases = {
        {"stacked", [](Stage& s) { s.addChild(box("top", 50, 50, 100, 100)); },
         {{75, 75, "top"}, {25, 25, "bottom"}, {125, 125, "top"}, {200, 200, "stage"}}},
        {"alpha 0 still takes the pointer",
         [](Stage& s) { s.addChild(box("top", 50, 50, 100, 100))->setAlpha(0); }, {{75, 75, "top"}}},
        {"transparent fill still takes the pointer",
         [](Stage& s) { s.addChild(box("top", 50, 50, 100, 100, 0)); }, {{75, 75, "top"}}},
        {"invisible is skipped", [](Stage& s) { s.addChild(box("top", 50, 50, 100, 100))->setVisible(false); },
         {{75, 75, "bottom"}, {125, 125, "stage"}}},
        {"invisible parent hides its subtree",
         [](Stage& s) {
             // The holder's own box has no area, so a hit at (75, 75) could come from its child
             // alone; the child is itself visible and is ruled out by its parent.
             auto holder = box("holder", 0, 0, 0, 0);
             holder->setVisible(false);
             holder->addChild(box("top", 50, 50, 100, 100));
             s.addChild(holder);
         },
         {{75, 75, "bottom"}}},
        {"mouseEnabled off lets it through",
         [](Stage& s) { s.addChild(box("top", 50, 50, 100, 100))->setMouseEnabled(false); },
         {{75, 75, "bottom"}, {125, 125, "stage"}}},
        {"mouseEnabled off, children still take it",
         [](Stage& s) {
             // The holder covers 50 to 150 and the kid 60 to 70. (90, 90) is inside the holder but
             // outside the kid, so it must fall through to the box below.
             auto holder = box("holder", 50, 50, 100, 100);
             holder->setMouseEnabled(false);
             holder->addChild(box("kid", 60, 60, 10, 10));
             s.addChild(holder);
         },
         {{65, 65, "kid"}, {90, 90, "bottom"}}},
        {"a shape's parent takes its hits",
         [](Stage& s) {
             // The holder draws nothing itself. A plain Shape is not a pointer target, so the hit
             // on its pixels is credited to the sprite around it.
             auto holder = std::make_shared<Sprite>();
             holder->setName("holder");
             auto shape = std::make_shared<Shape>();
             shape->graphics().beginFill(0);
             shape->graphics().drawRect(50, 50, 100, 100);
             holder->addChild(shape);
             s.addChild(holder);
         },
         {{75, 75, "holder"}, {125, 125, "holder"}}},
        {"a shape in a disabled sprite lets it through",
         [](Stage& s) {
             // The shape's hit would go to the holder, which refuses it. The search then goes on
             // to what lies underneath rather than passing the hit further up to the stage.
             auto holder = std::make_shared<Sprite>();
             holder->setName("holder");
             holder->setMouseEnabled(false);
             auto shape = std::make_shared<Shape>();
             shape->graphics().beginFill(0);
             shape->graphics().drawRect(50, 50, 100, 100);
             holder->addChild(shape);
             s.addChild(holder);
         },
         {{75, 75, "bottom"}}},
        {"mouseChildren off: the container takes its children's hits",
         [](Stage& s) {
             // The kid's pixels still decide whether there is a hit; the flag changes who receives
             // it.
             auto holder = std::make_shared<Sprite>();
             holder->setName("holder");
             holder->setMouseChildren(false);
             holder->addChild(box("kid", 50, 50, 100, 100));
             s.addChild(holder);
         },
         {{75, 75, "holder"}}},
        {"mouseChildren and mouseEnabled off: nothing of it",
         [](Stage& s) {
             auto holder = std::make_shared<Sprite>();
             holder->setName("holder");
             holder->setMouseChildren(false);
             holder->setMouseEnabled(false);
             holder->addChild(box("kid", 50, 50, 100, 100));
             s.addChild(holder);
         },
         {{75, 75, "bottom"}}},
        // Ellipse centre (50, 25), radii 50 and 25: (4, 4) lies in the box, outside the curve.
        {"ellipse by shape",
         [](Stage& s) {
             // For (4, 4) the ellipse sum is (46/50)² + (21/25)², about 1.55, and above 1 is
             // outside. (96, 46) is the mirrored corner with the same sum, and both points still
             // lie on the bottom box.
             auto oval = std::make_shared<Sprite>();
             oval->setName("oval");
             oval->graphics().beginFill(0);
             oval->graphics().drawEllipse(0, 0, 100, 50);
             s.addChild(oval);
         },
         {{4, 4, "bottom"}, {50, 25, "oval"}, {96, 46, "bottom"}}},
        {"masked",
         [](Stage& s) {
             // The mask is added above the object it masks, yet (55, 55) reports "top": an object
             // serving as a mask takes no hits itself. (75, 75) is inside the box but outside the
             // mask's 50 to 60 square.
             auto top = s.addChild(box("top", 50, 50, 100, 100));
             auto clip = s.addChild(box("clip", 50, 50, 10, 10));
             top->setMask(clip);
         },
         {{55, 55, "top"}, {75, 75, "bottom"}}},
        {"turned",
         [](Stage& s) {
             // The bar is drawn around its own origin, so the turn pivots there: it ends up
             // covering x 195 to 205 and y 200 to 300. (250, 200) is where it would lie without
             // the rotation, which catches a test made in unturned coordinates.
             auto bar = s.addChild(box("bar", 0, -5, 100, 10));
             bar->setX(200);
             bar->setY(200);
             bar->setRotation(90); // now runs down from (200, 200)
         },
         {{200, 250, "bar"}, {250, 200, "stage"}}},
        {"hit area stands in for the sprite's shape",
         [](Stage& s) {
             // The button draws nothing and its area is invisible, which would normally rule the
             // area out. As the hit area its shape still counts, and the hit is reported as the
             // button.
             auto button = std::make_shared<Sprite>();
             button->setName("button");
             auto area = box("area", 300, 300, 20, 20);
             area->setVisible(false);
             button->addChild(area);
             button->setHitArea(area);
             s.addChild(button);
         },
         {{310, 310, "button"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new stage per row keeps one row's objects from covering the next row's probes. The
        // bottom box goes in first so that whatever `build` adds lies above it.
        auto s = std::make_shared<Stage>();
        s->addChild(box("bottom", 0, 0, 100, 100));
        c.build(*s);
        for (auto& p : c.probes) {
            auto t = s->hitTarget(p.x, p.y);
            EXPECT_EQ(t ? t->name() : "stage", p.expected) << "at " << p.x << "," << p.y;
        }
    }
}

// stage > panel > (b1 at 0..50, b2 at 60..110); other at 200..250.
struct Buttons : StageFixture {
    // The panel has no graphics, so it is reached through its buttons alone; the gap from 50 to 60
    // and everything outside them belongs to the stage.
    std::shared_ptr<Sprite> panel = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> b1 = box("b1", 0, 0, 50, 50), b2 = box("b2", 60, 0, 50, 50);
    std::shared_ptr<Sprite> other = box("other", 200, 0, 50, 50);

    void SetUp() override {
        StageFixture::SetUp();
        panel->setName("panel");
        stage->addChild(panel);
        panel->addChild(b1);
        panel->addChild(b2);
        stage->addChild(other);
    }
    // Logs "<type> <listener>" (and "<target>" when the target is another object).
    void watchOverOut(const std::vector<std::shared_ptr<Sprite>>& objects) {
        for (auto& o : objects) {
            for (auto* type : {&MouseEvent::MOUSE_OVER, &MouseEvent::MOUSE_OUT, &MouseEvent::ROLL_OVER,
                               &MouseEvent::ROLL_OUT}) {
                // A raw pointer, because a shared pointer held by the object's own listener would
                // form a cycle and keep the object alive.
                DisplayObject* self = o.get();
                o->addEventListener(*type, [this, self](Event& e) {
                    std::string line = e.type() + " " + self->name();
                    // Tells a bubbled event from one aimed at the listener. The mouse events climb
                    // from a button to the panel and get the suffix; the roll events are sent to
                    // each object separately and do not.
                    if (e.target() != self) line += " from " + nameOf(e.target());
                    log.push_back(line);
                });
            }
        }
    }
};

// The order under test is: mouseOut on the object left, rollOut from the inside outwards, rollOver
// from the outside inwards, then mouseOver on the object entered. Ancestors shared by both objects
// get no roll events.
TEST_F(Buttons, RollOverAndOutSequences) {
    watchOverOut({panel, b1, b2, other});
    DisplayObject* related = nullptr;
    b2->addEventListener(MouseEvent::ROLL_OVER, [&](Event& e) { related = static_cast<MouseEvent&>(e).relatedObject; });

    stage->pointerMove(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"rollOver panel", "rollOver b1", "mouseOver b1", "mouseOver panel from b1"}));
    log.clear();
    stage->pointerMove(20, 20); // still on b1: nothing
    EXPECT_TRUE(log.empty());

    stage->pointerMove(70, 10); // b1 to b2 inside the panel: the panel is neither left nor entered
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOut b1", "mouseOut panel from b1", "rollOut b1", "rollOver b2",
                                             "mouseOver b2", "mouseOver panel from b2"}));
    // On rollOver the related object is the one the pointer came from, so it must be b1 here.
    EXPECT_EQ(related, b1.get());
    log.clear();

    stage->pointerMove(210, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOut b2", "mouseOut panel from b2", "rollOut b2", "rollOut panel",
                                             "rollOver other", "mouseOver other"}));
    log.clear();

    stage->pointerMove(500, 500);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOut other", "rollOut other"}));
}

// No pointer call follows the removal, so the out events must come from the stage checking again
// what lies under the pointer during a frame. That is why the stage has to be attached to the loop
// first.
TEST_F(Buttons, TakenAwayUnderAStillPointer) {
    stage->attachToLoop();
    watchOverOut({panel, b1});
    stage->pointerMove(10, 10);
    log.clear();
    panel->removeChild(b1);
    loop.stepFrames(1);
    // b1 is no longer in the panel, yet the panel it was entered through is left too.
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOut b1", "rollOut b1", "rollOut panel"}));
}

TEST_F(Buttons, PressReleaseAndClick) {
    record(stage, {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK, MouseEvent::RELEASE_OUTSIDE});
    struct Case {
        std::string what;
        Point down, up;
        std::vector<std::string> expected;
    };
    // A click needs press and release on the same object. If the release lands elsewhere, the
    // pressed object hears releaseOutside, but a press that began on the stage gets neither, as
    // the last row shows.
    const std::vector<Case> cases = {
        {"same object", {10, 10}, {20, 20}, {"mouseDown b1", "mouseUp b1", "click b1"}},
        // A drag from one object to another clicks neither, nor the parent they share.
        {"to a sibling", {10, 10}, {70, 10}, {"mouseDown b1", "mouseUp b2", "releaseOutside b1"}},
        {"to nothing: the stage hears the release",
         {10, 10}, {500, 500}, {"mouseDown b1", "mouseUp stage", "releaseOutside b1"}},
        {"on nothing", {500, 500}, {600, 600}, {"mouseDown stage", "mouseUp stage", "click stage"}},
        {"from nothing onto a button", {500, 500}, {10, 10}, {"mouseDown stage", "mouseUp b1"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one stage, so each must end with a release; a press left open would
        // change the next row's result.
        log.clear();
        stage->pointerMove(c.down.x, c.down.y);
        stage->pointerDown(c.down.x, c.down.y);
        stage->pointerMove(c.up.x, c.up.y);
        stage->pointerUp(c.up.x, c.up.y);
        EXPECT_EQ(log, c.expected);
    }
    // A release without a press clicks nothing.
    log.clear();
    stage->pointerUp(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseUp b1"}));
}

TEST_F(Buttons, PressedObjectTakenOffTheStage) {
    record(stage, {MouseEvent::MOUSE_UP, MouseEvent::CLICK, MouseEvent::RELEASE_OUTSIDE});
    // The button leaves during its own press. By the release, nothing is left at (10, 10), so
    // mouseUp goes to the stage; no click follows there either, since the press began on b1.
    b1->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { panel->removeChild(b1); });
    stage->pointerDown(10, 10);
    stage->pointerUp(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseUp stage"}));
}

// Covers both ways a move gets to the stage: as the target itself when nothing is hit, and by
// bubbling from b1. Neither may deliver it twice.
TEST_F(Buttons, MovesReachTheStageOnce) {
    int atStage = 0;
    std::string lastTarget;
    stage->addEventListener(MouseEvent::MOUSE_MOVE, [&](Event& e) {
        ++atStage;
        lastTarget = nameOf(e.target());
    });
    stage->pointerMove(500, 500);
    EXPECT_EQ(atStage, 1);
    EXPECT_EQ(lastTarget, "stage");
    stage->pointerMove(10, 10);
    EXPECT_EQ(atStage, 2);
    EXPECT_EQ(lastTarget, "b1");
    EXPECT_EQ(stage->pointer(), (Point{10, 10}));
}

TEST_F(Buttons, DoubleClickWithinHalfASecond) {
    record(b1, {MouseEvent::CLICK, MouseEvent::DOUBLE_CLICK});
    clickAt(10, 10);
    loop.advance(300);
    clickAt(10, 10);
    loop.advance(100);
    clickAt(10, 10); // the pair is used up: a plain click
    EXPECT_EQ(log, (std::vector<std::string>{"click b1", "click b1", "click b1"}));

    log.clear();
    b1->setDoubleClickEnabled(true);
    // The wait keeps the first click below from pairing with the clicks above. After it, the gaps
    // are 300 ms (a pair, where doubleClick takes the place of the second click), then 100 ms and
    // 600 ms, which both give plain clicks.
    loop.advance(1000);
    clickAt(10, 10);
    loop.advance(300);
    clickAt(10, 10);
    loop.advance(100);
    clickAt(10, 10);
    loop.advance(600);
    clickAt(10, 10); // too late for a pair
    clickAt(70, 10); // another object between two clicks breaks the pair
    clickAt(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"click b1", "doubleClick b1", "click b1", "click b1", "click b1"}));
}

TEST_F(Buttons, HandCursor) {
    panel->setButtonMode(true);
    stage->pointerMove(10, 10);
    EXPECT_TRUE(stage->wantsHandCursor()); // from the ancestor
    panel->setUseHandCursor(false);
    // The pointer has not moved since the last check, so the answer has to follow the current
    // settings rather than a value stored at the last move.
    EXPECT_FALSE(stage->wantsHandCursor());
    other->setButtonMode(true);
    stage->pointerMove(210, 10);
    EXPECT_TRUE(stage->wantsHandCursor());
    stage->pointerMove(500, 500);
    EXPECT_FALSE(stage->wantsHandCursor());
    stage->setPointerHidden(true);
    EXPECT_TRUE(stage->pointerHidden());
}

TEST_F(Buttons, FocusAndKeys) {
    std::vector<std::string> focusLog;
    for (auto& o : {b1, b2})
        for (auto* type : {&FocusEvent::FOCUS_IN, &FocusEvent::FOCUS_OUT})
            o->addEventListener(*type, [&focusLog, self = o.get()](Event& e) {
                if (e.target() != self) return;
                auto* related = static_cast<FocusEvent&>(e).relatedObject;
                // On focusOut the related object is the one gaining focus, on focusIn the one
                // losing it. "-" stands for none, as when b1 is focused first.
                focusLog.push_back(e.type() + " " + self->name() + " " + (related ? related->name() : "-"));
            });
    record(stage, {KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_UP});

    stage->setFocus(b1);
    stage->setFocus(b2);
    stage->setFocus(b2); // already there
    EXPECT_EQ(focusLog, (std::vector<std::string>{"focusIn b1 -", "focusOut b1 b2", "focusIn b2 b1"}));
    EXPECT_EQ(stage->focus(), b2.get());

    stage->keyDown('a', 'A');
    stage->keyUp('a', 'A');
    panel->removeChild(b2); // focus leaves with the object
    EXPECT_EQ(stage->focus(), nullptr);
    // With no focus left, keys go to the stage itself, which is why the last logged line names it.
    stage->keyDown('b', 'B');
    EXPECT_EQ(log, (std::vector<std::string>{"keyDown b2", "keyUp b2", "keyDown stage"}));

    auto loose = box("loose", 0, 0, 1, 1);
    stage->setFocus(loose); // not on this stage
    EXPECT_EQ(stage->focus(), nullptr);
}

TEST_F(StageFixture, InputFieldTakesFocusAndHearsKeysAfterListeners) {
    auto field = std::make_shared<TextField>();
    field->setName("field");
    field->setType(TextFieldType::Input);
    field->setBoxSize(100, 20);
    field->setX(300);
    field->setY(300);
    stage->addChild(field);
    auto label = std::make_shared<TextField>(); // a dynamic field takes no focus
    label->setName("label");
    label->setBoxSize(100, 20);
    label->setY(400);
    stage->addChild(label);

    // Starts as a value the field never holds, so the later check for an empty text also proves
    // that the listener ran.
    std::string textWhileHeard = "unset";
    field->addEventListener(KeyboardEvent::KEY_DOWN, [&](Event&) { textWhileHeard = field->text(); });
    stage->pointerDown(310, 310);
    stage->pointerUp(310, 310);
    EXPECT_EQ(stage->focus(), field.get());
    stage->keyDown('x', 'X');
    EXPECT_EQ(textWhileHeard, ""); // the listener ran before the edit
    EXPECT_EQ(field->text(), "x");

    // The label covers y 400 to 420, so this press does hit an object; focus is dropped although
    // something other than the stage was pressed.
    stage->pointerDown(10, 410); // on the dynamic field
    stage->pointerUp(10, 410);
    EXPECT_EQ(stage->focus(), nullptr);
    stage->keyDown('y', 'Y');
    EXPECT_EQ(field->text(), "x");
}

TEST_F(StageFixture, FramePipeline) {
    std::vector<std::string> order;
    // Registered in the reverse of the expected order: the loop sorts handlers by their number,
    // lower first, so "tweens" at 100 comes before "draw" at 1000.
    loop.addFrameHandler(1000, [&] { order.push_back("draw"); });
    loop.addFrameHandler(100, [&] { order.push_back("tweens"); });
    stage->attachToLoop();
    stage->attachToLoop(); // once is enough
    auto tl = std::make_shared<Timeline>();
    tl->frames.resize(3);
    auto clip = std::make_shared<MovieClip>(tl);
    stage->addChild(clip);
    clip->addEventListener(Event::ENTER_FRAME,
                           [&](Event&) { order.push_back("enterFrame at " + std::to_string(clip->currentFrame())); });
    loop.stepFrames(1);
    // The timeline moved before the broadcast, and both came before tweens and drawing.
    EXPECT_EQ(order, (std::vector<std::string>{"enterFrame at 2", "tweens", "draw"}));
    EXPECT_TRUE(stage->hasChanges()); // the clip was added

    stage->setFrameRate(30);
    EXPECT_EQ(loop.frameRate(), 30);
    EXPECT_EQ(stage->frameRate(), 30);

    // A stage that is gone leaves nothing behind on the loop.
    order.clear();
    // The weak pointer shows that neither the loop nor the clip's listener owns the stage. Both
    // local handles are dropped before the check, and the two frames afterwards must run the
    // remaining handlers with no "enterFrame" entry.
    std::weak_ptr<Stage> gone = stage;
    stage.reset();
    clip.reset();
    EXPECT_TRUE(gone.expired());
    loop.stepFrames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"tweens", "draw", "tweens", "draw"}));
}

TEST(StageSize, DefaultsAndBadSizes) {
    Stage plain;
    EXPECT_EQ(plain.stageWidth(), 1104);
    EXPECT_EQ(plain.stageHeight(), 690);
    // Zero and negative sizes both fall back to the default size instead of giving an empty stage.
    Stage odd(0, -5);
    EXPECT_EQ(odd.stageWidth(), 1104);
    EXPECT_EQ(odd.stageHeight(), 690);
    Stage small(320, 200);
    EXPECT_EQ(small.stageWidth(), 320);
}
