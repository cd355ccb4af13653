#include "rt/core/Timer.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "rt/driver/Driver.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

using namespace rt;

namespace {

std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double w, double h) {
    auto s = std::make_shared<Sprite>();
    s->setName(name);
    s->setX(x);
    s->setY(y);
    s->graphics().beginFill(0x336699);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    return s;
}

struct DriverFixture : svtest::DrivenStageTest {};

} // namespace

TEST_F(DriverFixture, ClickGoesThroughTheHitTest) {
    auto panel = std::make_shared<Sprite>();
    panel->setName("panel");
    panel->setX(100);
    root->addChild(panel);
    auto ok = box("ok", 10, 10, 50, 20);
    panel->addChild(ok);
    int clicks = 0;
    ok->addEventListener(MouseEvent::CLICK, [&](Event&) { ++clicks; });

    EXPECT_TRUE(driver.run("click panel.ok").ok);
    EXPECT_EQ(clicks, 1);
    // A box laid over the button takes the press: the click fails and the button hears nothing.
    auto cover = box("cover", 100, 0, 200, 100);
    root->addChild(cover);
    auto r = driver.run("click panel.ok");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("cover"), std::string::npos) << r.message;
    EXPECT_EQ(clicks, 1);
    // Invisible, the cover no longer takes the pointer.
    cover->setVisible(false);
    EXPECT_TRUE(driver.click("panel.ok").ok);
    EXPECT_EQ(clicks, 2);
    // A hidden button cannot be clicked.
    panel->setVisible(false);
    EXPECT_FALSE(driver.click("panel.ok").ok);
    EXPECT_FALSE(driver.click("panel.nothing").ok);
}

TEST_F(DriverFixture, WaitForAnObjectOrAnEvent) {
    Timer::once(1500, [&] { root->addChild(box("late", 0, 0, 10, 10)); });
    EXPECT_FALSE(driver.run("wait late 1").ok);
    EXPECT_TRUE(driver.run("wait late 1").ok); // shown at 1.5 s of the manual clock
    EXPECT_DOUBLE_EQ(clock->now(), 1500);

    Timer::once(300, [&] { root->dispatchEvent("READY"); });
    auto r = driver.run("wait READY 2");
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(driver.run("wait READY 0.5").ok); // already past: a wait sees only new events
}

TEST_F(DriverFixture, FramesAndTimeOnTheManualClock) {
    stage->setFrameRate(24);
    int frames = 0;
    root->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
    EXPECT_TRUE(driver.run("frames 12").ok);
    EXPECT_EQ(frames, 12);
    EXPECT_NEAR(clock->now(), 500, 1e-6);
    EXPECT_TRUE(driver.run("ms 1000").ok);
    EXPECT_EQ(frames, 36);
}

TEST_F(DriverFixture, TypeIntoAnInputField) {
    auto field = std::make_shared<TextField>();
    field->setName("nick");
    field->setType(TextFieldType::Input);
    field->setBoxSize(200, 30);
    field->setX(50);
    field->setY(50);
    root->addChild(field);
    std::vector<std::uint32_t> seen;
    field->addEventListener(KeyboardEvent::KEY_DOWN, [&](Event& e) {
        // Fired before the edit: the field does not hold the character yet.
        auto& k = static_cast<KeyboardEvent&>(e);
        seen.push_back(k.charCode);
        EXPECT_EQ(field->text().size() + 1, seen.size());
    });
    auto r = driver.run("type nick Ann &Lee%#");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(field->text(), "Ann &Lee%#"); // punctuation is not read as arrow or end keys
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(stage->focus(), field.get());
    EXPECT_FALSE(driver.run("type root hello").ok); // not a text field
}
