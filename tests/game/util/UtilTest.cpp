// The utilities: four-state buttons, tooltips made once per text and
// orientation, fit and centre, visible bounds, and the list, text and
// address operations.
#include "rt/core/Loop.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/Timeline.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "rt/ui/Tooltip.h"
#include "game/util/Util.h"

#include <gtest/gtest.h>

namespace {

using game::Util;

// Game state is reset on both sides of each test because the tests change static members such as
// Util::tooltipClass and Constants::START_TIME.
class UtilTest : public ::testing::Test {
protected:
    void SetUp() override { game::GameState::resetForTests(); }
    void TearDown() override { game::GameState::resetForTests(); }
    // Dispatches straight at the object, so the tests need no stage, hit test or pointer position.
    static void send(rt::DisplayObject& o, const std::string& type) {
        rt::MouseEvent e(type, false, 0, 0);
        o.dispatchEvent(e);
    }
    rt::Loop loop{std::make_shared<rt::ManualClock>()};
};

// Three empty frames are enough, since only the frame number is checked. The position is not zero
// so that a shift on press, and the way back, can be told from a reset to the origin.
std::shared_ptr<rt::MovieClip> threeFrameButton() {
    auto tl = std::make_shared<rt::Timeline>();
    tl->frames.resize(3);
    auto b = std::make_shared<rt::MovieClip>();
    b->setTimeline(tl);
    b->setX(10);
    b->setY(20);
    return b;
}

// The frames used are 1 for idle, 2 for hover and 3 for switched on. A release counts as a click
// only after a press, so the first MOUSE_UP leaves frame 1. The press moves the button by 2 on
// both axes, from (10, 20) to (12, 22), and the release takes the shift back. Once on frame 3,
// hovering in and out no longer changes the frame.
TEST_F(UtilTest, ASelectableButtonStaysOnAfterAClickAndAReleaseWithoutPressChangesNothing) {
    auto b = threeFrameButton();
    Util::setupButton(b);
    EXPECT_EQ(b->currentFrame(), 1);
    send(*b, rt::MouseEvent::MOUSE_UP);
    EXPECT_EQ(b->currentFrame(), 1);
    send(*b, rt::MouseEvent::ROLL_OVER);
    EXPECT_EQ(b->currentFrame(), 2);
    send(*b, rt::MouseEvent::MOUSE_DOWN);
    EXPECT_EQ(b->x(), 12);
    EXPECT_EQ(b->y(), 22);
    send(*b, rt::MouseEvent::MOUSE_UP);
    EXPECT_EQ(b->currentFrame(), 3);
    EXPECT_EQ(b->x(), 10);
    send(*b, rt::MouseEvent::ROLL_OVER);
    send(*b, rt::MouseEvent::ROLL_OUT);
    EXPECT_EQ(b->currentFrame(), 3);
    // Not selectable: back to over after a click; a frames clip of its own.
    auto c = threeFrameButton();
    auto bg = threeFrameButton();
    // Here c receives the mouse events while bg shows the states, so c stays on frame 1 throughout
    // and bg ends on frame 2.
    Util::setupButton(c, bg, false);
    send(*c, rt::MouseEvent::MOUSE_DOWN);
    send(*c, rt::MouseEvent::MOUSE_UP);
    EXPECT_EQ(bg->currentFrame(), 2);
    EXPECT_EQ(c->currentFrame(), 1);
    Util::disable_button(c);
    EXPECT_FALSE(c->mouseEnabled());
    // Both flags have to go: with mouseEnabled alone cleared, children of the button could still
    // receive the mouse.
    EXPECT_FALSE(c->mouseChildren());
}

// Each tooltip is stored on the target as "tooltip" plus a number, and tooltip_index holds the
// next free number. The repeated call adds nothing, so the index stays at 1; another orientation
// and then another text bring it to 3, with the newest under "tooltip2".
TEST_F(UtilTest, ATooltipIsMadeOncePerTextAndOrientationAndHoverShowsTheNewest) {
    auto layer = std::make_shared<rt::Sprite>();
    auto target = std::make_shared<rt::Sprite>();
    target->graphics().beginFill(0, 1);
    target->graphics().drawRect(0, 0, 20, 20);
    layer->addChild(target);
    Util::create_tooltip("SOUND ON/OFF", target);
    // Until tooltipClass is set there is nothing to build a tooltip with, and the call leaves the
    // target without one.
    EXPECT_FALSE(target->props().has("tooltip0"));
    std::vector<std::string> skins;
    // The hook stands in for the tooltip factory and records each creation, so the length of skins
    // counts the tooltips really made. It holds skins by reference and is valid only while this
    // test runs.
    Util::tooltipClass = [&](const std::string& text, const std::string& skin) {
        skins.push_back(skin);
        return rt::Tooltip::create(text, skin);
    };
    Util::create_tooltip("SOUND ON/OFF", target);
    Util::create_tooltip("SOUND ON/OFF", target);
    EXPECT_EQ(target->props().value<int>("tooltip_index"), 1);
    Util::create_tooltip("SOUND ON/OFF", target, "right", "top");
    Util::create_tooltip("HOW TO PLAY", target);
    EXPECT_EQ(target->props().value<int>("tooltip_index"), 3);
    EXPECT_EQ(skins, (std::vector<std::string>{"light", "light", "light"}));
    auto first = *target->props().get<std::shared_ptr<rt::Tooltip>>("tooltip0");
    auto newest = *target->props().get<std::shared_ptr<rt::Tooltip>>("tooltip2");
    send(*target, rt::MouseEvent::ROLL_OVER);
    EXPECT_TRUE(newest->showing());
    EXPECT_FALSE(first->showing());
    send(*target, rt::MouseEvent::ROLL_OUT);
    EXPECT_FALSE(newest->showing());
    Util::remove_tooltip(target);
    // After removal the same event that showed the tooltip before must have no effect.
    send(*target, rt::MouseEvent::ROLL_OVER);
    EXPECT_FALSE(newest->showing());
}

TEST_F(UtilTest, FitAndCentreAndTheVisiblePartOfArt) {
    auto art = std::make_shared<rt::Sprite>();
    // A transparent 100 x 80 box with a drawn 30 x 20 part at (10, 40).
    art->graphics().beginFill(0, 0);
    art->graphics().drawRect(0, 0, 100, 80);
    art->graphics().beginFill(0xFF0000, 1);
    art->graphics().drawRect(10, 40, 30, 20);
    // Scale and position are set to show that they do not count: the rectangle comes back in the
    // art's own coordinates, and the transparent fill does not widen it to 100 x 80.
    art->setScaleX(3);
    art->setX(500);
    EXPECT_EQ(Util::getVisibleBoundingRectForAsset(art), (rt::Rectangle{10, 40, 30, 20}));
    auto box = std::make_shared<rt::Sprite>();
    box->graphics().beginFill(0, 1);
    box->graphics().drawRect(0, 0, 100, 50);
    // The smaller ratio wins: 50/100 = 0.5 against 50/50 = 1. The box becomes 50 x 25, which
    // leaves (50 - 25) / 2 = 12.5 above it and nothing at the side.
    Util::scaleAndCenterDisplayObject(box, 50, 50);
    EXPECT_DOUBLE_EQ(box->scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(box->scaleY(), 0.5);
    EXPECT_DOUBLE_EQ(box->x(), 0);
    EXPECT_DOUBLE_EQ(box->y(), 12.5);
}

TEST_F(UtilTest, ListOperations) {
    struct F {
        std::string id;
        int n;
        bool operator==(const F&) const = default;
    };
    std::vector<F> a = {{"7", 1}, {"8", 2}, {"7", 3}};
    // Keys are matched by number and not by spelling, so "7.0" finds "7". Only the first match
    // goes; the later entry with the same id stays.
    Util::remove(a, std::string("7.0"), [](const F& f) { return f.id; });
    EXPECT_EQ(a, (std::vector<F>{{"8", 2}, {"7", 3}}));
    // A key that is not in the list leaves it unchanged.
    Util::remove(a, std::string("9"), [](const F& f) { return f.id; });
    EXPECT_EQ(a.size(), 2u);
    std::vector<int> ints = {1, 2, 1};
    Util::remove(ints, 1);
    EXPECT_EQ(ints, (std::vector<int>{2, 1}));
    auto lookup = Util::make_lookup(std::vector<F>{{"1", 1}, {"1", 2}}, [](const F& f) { return f.id; });
    // With two entries under one key the later one replaces the earlier.
    EXPECT_EQ(lookup.at("1").n, 2);
    auto flags = Util::make_flag_lookup(std::vector<F>{{"3", 1}}, [](const F& f) { return f.id; });
    EXPECT_TRUE(flags.at("3"));
    std::vector<F> into = {{"5", 0}, {"6", 0}};
    // Merging updates entries that exist on both sides and adds none: "6" takes the 9, "5" keeps
    // its 0 and "99" is left out.
    Util::merge(into, std::vector<F>{{"6", 9}, {"99", 9}}, [](const F& f) { return f.id; },
                [](const F& f) { return f.id; }, [](F& to, const F& from) { to.n = from.n; });
    EXPECT_EQ(into, (std::vector<F>{{"5", 0}, {"6", 9}}));
    // Subtraction makes the order of arguments visible: the result 7 is 10 - 3, so the bound 3 is
    // passed after the argument of the call. The other order would give -7.
    auto add = [](int x, int y) { return x - y; };
    EXPECT_EQ(Util::partial(add, 3)(10), 7);
    EXPECT_TRUE(Util::negate([](int x) { return x > 5; })(2));
    // The second argument is the index to start from, so 1 skips the first element.
    EXPECT_EQ(Util::asArray(std::vector<int>{1, 2, 3}, 1), (std::vector<int>{2, 3}));
}

TEST_F(UtilTest, AddressAndTextOperations) {
    // Set to a fixed value because fresh_url appends it to the address.
    game::Constants::START_TIME = 1767604023045;
    EXPECT_EQ(Util::fresh_url("http://h/a.png?x=1"), "http://h/a.png?x=1?1767604023045");
    // A secure address stays secure.
    EXPECT_EQ(Util::url_with_http("https://graph.social.example/7/picture"), "https://graph.social.example/7/picture");
    EXPECT_EQ(Util::replace("ID", "42", "https://h/ID/picture?id=ID"), "https://h/42/picture?id=42");
    // A pattern that does not occur is an error, not an unchanged address. When it does occur,
    // every occurrence is replaced, as in the path and the query above.
    EXPECT_THROW(Util::replace("ID", "42", "https://h/picture"), std::invalid_argument);
}

} // namespace
