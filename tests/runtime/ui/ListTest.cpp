/*
 * Checks the list control by sending pointer events to a stage and reading back the selection, the
 * scroll position and the rows themselves. The fixture puts one list at a fixed place and counts
 * its CHANGE events, so a test can tell a selection made by the user from one made by code. The
 * tests start by giving the list its items, since row positions, icons and scroll limits follow
 * from them. Expected numbers come from the list's height of 100 and rows of 25.
 */
#include "rt/ui/List.h"

#include "rt/core/Loop.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

namespace {

using rt::List;
using rt::ListItem;

// The shape starts at the sprite's own origin, so its unscaled size is exactly w by h and the
// expected scale is a plain division.
std::shared_ptr<rt::Sprite> icon(double w, double h) {
    auto s = std::make_shared<rt::Sprite>();
    s->graphics().beginFill(0xFF0000);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    return s;
}

class ListTest : public svtest::StageTest {
protected:
    // 200 x 100 at (50, 50) with 25 px rows: row i spans y 50 + 25 i .. 75 + 25 i.
    std::shared_ptr<List> list = List::create(200, 100);
    // Grows with each CHANGE event; tests compare it before and after an action.
    int changes = 0;

    void SetUp() override {
        stage->attachToLoop();
        list->setX(50);
        list->setY(50);
        list->setRowHeight(25);
        stage->addChild(list);
        list->addEventListener(rt::Event::CHANGE, [this](rt::Event&) { ++changes; });
    }
    // `shown` is the position on screen, not the item's index: once the list is scrolled the two
    // differ by the scroll position. Row 1 is hit at y 50 + 25 + 12.5 = 87.5, the middle of its
    // band.
    void clickRow(int shown) {
        double y = 50 + 25 * shown + 12.5;
        stage->pointerMove(150, y);
        stage->pointerDown(150, y);
        stage->pointerUp(150, y);
    }
    static ListItem item(const std::string& label) { return {{"label", std::string(label)}}; }
};

TEST_F(ListTest, AClickSelectsARowAndSendsChangeOnlyOnAChange) {
    list->setDataProvider({item("Ann"), item("Bo"), item("Cy")});
    EXPECT_EQ(list->selectedItem(), nullptr);
    clickRow(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list->selectedIndex(), 1);
    ASSERT_TRUE(list->selectedItem());
    EXPECT_EQ(list->labelOf(*list->selectedItem()), "Bo");
    // A second click on the selected row leaves the count at 1.
    clickRow(1);
    EXPECT_EQ(changes, 1);
    clickRow(2);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list->selectedIndex(), 2);
    // Below the last row: the list, but no row.
    clickRow(3);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list->selectedIndex(), 2);
    // Set by code: no event.
    list->setSelectedIndex(0);
    EXPECT_EQ(changes, 2);
    // An index past the last item clears the selection; it is not clamped to 2.
    list->setSelectedIndex(7);
    EXPECT_EQ(list->selectedIndex(), -1);
}

TEST_F(ListTest, LabelsComeFromTheLabelFieldWhateverItsType) {
    list->setLabelField("name");
    list->setDataProvider({{{"name", std::string("Ann")}}, {{"name", 42}}, {{"name", 2.5}}, {{"name", true}},
                           {{"other", std::string("x")}}, {{"name", "literal"}}});
    std::vector<std::string> shown;
    // The text field in a row is named "label" whatever field the text is read from. All six rows
    // can be fetched, though only four fit the height.
    for (int i = 0; i < 6; ++i) shown.push_back(list->rowAt(i)->child<rt::TextField>("label")->text());
    EXPECT_EQ(shown, (std::vector<std::string>{"Ann", "42", "2.5", "true", "", "literal"}));
}

TEST_F(ListTest, IconsAreScaledIntoTheRow) {
    auto big = icon(50, 50);
    auto wide = icon(84, 21);
    // The icon may be stored as a sprite pointer or as a general display object pointer; both
    // forms are used here.
    list->setDataProvider({{{"label", std::string("A")}, {"icon", big}},
                           {{"label", std::string("B")}, {"pic", rt::DisplayObjectPtr(wide)}},
                           {{"label", std::string("C")}}});
    EXPECT_EQ(big->parent(), list->rowAt(0).get());
    EXPECT_DOUBLE_EQ(big->scaleX(), 21.0 / 50);   // rows of 25 keep 2 px around the icon
    EXPECT_EQ(big->x(), 2);
    // 2 px margin + 21 px icon + 4 px gap = 27. Without an icon the text starts at 4.
    EXPECT_EQ(list->rowAt(0)->child<rt::TextField>("label")->x(), 27);
    EXPECT_EQ(list->rowAt(2)->child<rt::TextField>("label")->x(), 4);
    EXPECT_EQ(wide->parent(), nullptr);   // "pic" is not the icon field yet
    // Takes effect on the items already there, with no new provider. The wide icon is limited by
    // its width: 21 / 84 = 0.25.
    list->setIconField("pic");
    EXPECT_EQ(wide->parent(), list->rowAt(1).get());
    EXPECT_DOUBLE_EQ(wide->scaleX(), 21.0 / 84);
    // Clicking the icon selects its row.
    clickRow(1);
    EXPECT_EQ(list->selectedIndex(), 1);
}

TEST_F(ListTest, AddItemKeepsTheSelectionAndANewProviderClearsIt) {
    list->setDataProvider({item("Ann"), item("Bo")});
    clickRow(0);
    list->addItem(item("Cy"));
    EXPECT_EQ(list->length(), 3u);
    EXPECT_EQ(list->selectedIndex(), 0);
    clickRow(2);
    EXPECT_EQ(list->labelOf(*list->selectedItem()), "Cy");
    list->setDataProvider({item("Dee")});
    EXPECT_EQ(list->selectedItem(), nullptr);
    EXPECT_EQ(list->length(), 1u);
}

TEST_F(ListTest, RowsPastTheHeightAreClippedUntilScrolledIn) {
    list->setDataProvider({item("0"), item("1"), item("2"), item("3"), item("4"), item("5")});
    EXPECT_EQ(list->visibleRows(), 4);
    // Six items less the four that fit leave two steps of scrolling.
    EXPECT_EQ(list->maxScrollPosition(), 2);
    // Row 4 would lie at y 150..175, below the list: the pointer there finds nothing of it.
    clickRow(4);
    EXPECT_EQ(changes, 0);
    stage->pointerWheel(150, 60, -1);   // down one row
    EXPECT_EQ(list->scrollPosition(), 1);
    clickRow(3);   // the fourth row shown is item 4
    EXPECT_EQ(list->selectedIndex(), 4);
    // Clamped to the maximum of 2.
    list->setScrollPosition(99);
    EXPECT_EQ(list->scrollPosition(), 2);
    // One wheel event moves one row here whatever its size: a delta of 3 goes from 2 to 1, not to
    // 0.
    stage->pointerWheel(150, 60, 3);
    EXPECT_EQ(list->scrollPosition(), 1);
}

} // namespace
