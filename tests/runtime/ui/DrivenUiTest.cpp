// The tooltip and the list control driven the way scenario runs drive the
// program: through rt::Driver, by instance path, on the manual clock.
#include "rt/display/Sprite.h"
#include "rt/driver/Driver.h"
#include "rt/ui/List.h"
#include "rt/ui/Tooltip.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

using namespace rt;

namespace {

// Adds nothing of its own: `driver`, `root` and the stage come from the base fixture.
struct DrivenUi : svtest::DrivenStageTest {};

} // namespace

// Drives the tip with pointer moves alone; `show` and `hide` are never called, so the listeners
// made by `attach` do the work.
TEST_F(DrivenUi, TooltipShowsWhileThePointerIsOverItsClip) {
    auto button = std::make_shared<Sprite>();
    button->setName("runway_btn");
    button->setX(400);
    button->setY(300);
    button->graphics().beginFill(0x3366CC);
    button->graphics().drawRect(0, 0, 120, 40);
    root->addChild(button);
    auto away = std::make_shared<Sprite>();
    away->setName("away");
    // Covers 0..20 in both directions, well clear of the button at 400..520 by 300..340, so moving
    // here has to leave the button.
    away->graphics().beginFill(0x000000);
    away->graphics().drawRect(0, 0, 20, 20);
    root->addChild(away);

    auto tip = Tooltip::create("Enter the runway");
    tip->attach(button);
    ASSERT_TRUE(driver.run("move runway_btn").ok);
    EXPECT_TRUE(tip->showing());
    // The slide lasts six frames. After them the tip must be opaque and exactly at its resting
    // height.
    ASSERT_TRUE(driver.run("frames 6").ok);
    EXPECT_FALSE(tip->sliding());
    EXPECT_EQ(tip->alpha(), 1);
    EXPECT_EQ(tip->y(), tip->restingPosition().y);
    // The tip never takes the pointer, so the button can still be clicked through it.
    EXPECT_TRUE(driver.run("click runway_btn").ok);
    ASSERT_TRUE(driver.run("move away").ok);
    EXPECT_FALSE(tip->showing());
}

TEST_F(DrivenUi, ListRowsAreClickedByPath) {
    auto list = List::create(200, 100);
    list->setName("friends");
    list->setRowHeight(25);
    list->setX(100);
    list->setY(100);
    root->addChild(list);
    list->setDataProvider({{{"label", std::string("Ann")}}, {{"label", std::string("Bo")}}});
    int changes = 0;
    list->addEventListener(Event::CHANGE, [&](Event&) { ++changes; });
    // Row names count from 0, so row1 is the second item, Bo.
    auto r = driver.run("click friends.rows.row1");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(list->selectedItem());
    EXPECT_EQ(list->labelOf(*list->selectedItem()), "Bo");
    list->addItem({{"label", std::string("Cy")}});
    // The row made by `addItem` can be reached by path at once.
    EXPECT_TRUE(driver.run("click friends.rows.row2").ok);
    EXPECT_EQ(list->labelOf(*list->selectedItem()), "Cy");
    // With three items there is no row5, and the command has to fail rather than click something
    // else.
    EXPECT_FALSE(driver.run("click friends.rows.row5").ok);
}
