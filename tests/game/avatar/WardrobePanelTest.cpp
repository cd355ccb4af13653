// The wardrobe panel's sections, modes, menus and own buttons, tapped
// through the stage's hit test on the built room art.
#include "tests/game/avatar/WardrobeFixture.h"

#include "game/events/GameEvent.h"
#include "game/events/Tracker.h"
#include "game/runway/GlamduelController.h"

#include <gtest/gtest.h>

namespace {

using game::GameEvent;
using game::ModelUIController;
using wardrobetest::WardrobeFixture;

using WardrobePanel = WardrobeFixture;

// These names are joined to "closet_menu." by the test that checks no sub-menu is left open. Shoes
// has no entry here: choosing it leaves the sub-category an empty string.
const std::vector<std::string> kSubMenus = {"dresses_menu", "tops_menu",   "bottoms_menu",
                                            "accessories_menu", "jewelry_menu", "pets_menu"};

// The order of the taps carries the test. A first opening must pick dresses and dress_short by
// itself. Choosing shoes then replaces that default, and going through make-up must not bring it
// back.
TEST_F(WardrobePanel, TheFirstClosetOpensOnShortDressesAndLaterOpeningsOnTheChoiceMade) {
    auto panel = makePanel();
    attachModel(panel);
    EXPECT_FALSE(panel->visible()) << "hidden once set up";
    EXPECT_EQ(panel->mode, ModelUIController::MODE_NONE);
    panel->display_closet();
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(panel->selected_menu(), "dresses");
    EXPECT_EQ(panel->selected_sub_category(), "dress_short");
    EXPECT_EQ(panel->current_category, "dress_short");
    // Frame 3 marks the selected button and frame 1 an unselected one, for menus, sub-categories
    // and the mode buttons alike. The background clip differs: it stands on frame 2 in the closet
    // and on frame 1 in make-up.
    EXPECT_EQ(bgFrame("closet_menu.dresses"), 3);
    EXPECT_EQ(bgFrame("closet_menu.dresses_menu.dress_short"), 3);
    EXPECT_EQ(bgFrame("closet_menu.dresses_menu.dress_long"), 1);
    EXPECT_TRUE(shown("closet_menu.dresses_menu"));
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(part("closet_btn"))->currentFrame(), 3);
    EXPECT_FALSE(part("closet_btn")->mouseEnabled()) << "the open mode's button is off";
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(part("shop_btn"))->currentFrame(), 1);
    EXPECT_TRUE(shown("closet_bg") && shown("prev_btn") && shown("next_btn") && shown("close_btn"));
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(part("closet_bg"))->currentFrame(), 2);

    ASSERT_TRUE(tap("closet_menu.shoes"));
    EXPECT_EQ(panel->current_category, "shoes");
    EXPECT_EQ(panel->selected_sub_category(), "");
    // Make-up, then the closet and the shop again: shoes, with no sub-menu showing.
    ASSERT_TRUE(tap("makeup_btn"));
    EXPECT_EQ(panel->mode, ModelUIController::MODE_MAKEUP);
    EXPECT_FALSE(shown("closet_menu"));
    EXPECT_TRUE(shown("makeup_menu"));
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(part("closet_bg"))->currentFrame(), 1);
    // Both item modes share one remembered category, so the closet and then the shop must each
    // come back to shoes. The shop comes last, and its list request is what the wait below looks
    // for.
    for (const char* mode : {"closet_btn", "shop_btn"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(tap(mode));
        EXPECT_EQ(panel->current_category, "shoes");
        EXPECT_EQ(panel->selected_menu(), "shoes");
        EXPECT_TRUE(shown("closet_menu.shoes"));
        for (const auto& sub : kSubMenus) EXPECT_FALSE(shown("closet_menu." + sub)) << sub;
    }
    // The request leaves asynchronously, so its count is waited for before index 0 is read. That
    // first request must already ask for shoes, not for the short dresses the panel opened on.
    ASSERT_TRUE(waitFor([&] { return sent("load_item_category.php") == 1; }));
    EXPECT_EQ(field(requestsTo("load_item_category.php")[0], "category_id"), "8");
}

// A selected menu, sub-category or make-up button takes no taps: nothing
// is selected or built again.
TEST_F(WardrobePanel, ASelectedButtonIgnoresTaps) {
    auto panel = makePanel();
    attachModel(panel);
    own(101, "dress_long");
    panel->display_closet();
    // dress_long is used because it is not the first category of its menu. With dress_short
    // selected, a menu that wrongly reopened would land on the same category and the fault would
    // not show.
    ASSERT_TRUE(tap("closet_menu.dresses_menu.dress_long"));
    EXPECT_FALSE(part("closet_menu.dresses_menu.dress_long")->useHandCursor());
    // Kept to compare with the cell found after the repeated taps. A page built again would hold a
    // different cell even though it showed the same dress.
    const auto cell = panel->cells().at(0);

    ASSERT_TRUE(tap("closet_menu.dresses"));
    EXPECT_EQ(panel->selected_sub_category(), "dress_long") << "the menu did not reopen on its first category";
    ASSERT_TRUE(tap("closet_menu.dresses_menu.dress_long"));
    ASSERT_FALSE(panel->cells().empty());
    EXPECT_EQ(panel->cells().at(0), cell) << "the page was not built again";

    ASSERT_TRUE(tap("makeup_btn"));
    ASSERT_TRUE(tap("makeup_menu.eyes"));
    // Counts how often the make-up category was built from the trace output. The trace keeps
    // growing, so only the difference between two counts means anything; each search resumes one
    // character past the last match.
    auto builds = [] {
        const std::string& log = game::Tracer::getOutput();
        std::size_t n = 0;
        for (auto at = log.find("make-up category eyes"); at != std::string::npos;
             at = log.find("make-up category eyes", at + 1))
            ++n;
        return n;
    };
    const std::size_t before = builds();
    ASSERT_TRUE(tap("makeup_menu.eyes"));
    EXPECT_EQ(builds(), before);
    EXPECT_EQ(panel->selected_makeup(), "eyes");
}

// Make-up zooms the model in (not on a first visit); there the make-up
// button toggles the zoom, as the zoom button does; the closet zooms out.
TEST_F(WardrobePanel, MakeUpZoomsInAndItsButtonThenTogglesTheZoom) {
    auto panel = makePanel();
    auto model = attachModel(panel);
    // Moves the loop's clock on by 600 and drains it so that a zoom in progress can end, then
    // reads the model's state. It has to be called after each tap, as reading the state straight
    // away could catch the zoom halfway.
    auto settled = [&] {
        loop->advance(600);
        loop->drain();
        return model->zoomed_in();
    };
    panel->display_closet();
    EXPECT_FALSE(settled());
    // The same button does two things. From another mode it opens make-up and zooms in; once
    // make-up is open, the next taps only switch the zoom, and the mode stays MODE_MAKEUP.
    ASSERT_TRUE(tap("makeup_btn"));
    EXPECT_TRUE(settled());
    ASSERT_TRUE(tap("makeup_btn"));
    EXPECT_FALSE(settled()) << "the make-up button zoomed out";
    EXPECT_EQ(panel->mode, ModelUIController::MODE_MAKEUP);
    ASSERT_TRUE(tap("makeup_btn"));
    EXPECT_TRUE(settled());
    ASSERT_TRUE(tap("zoom_btn"));
    EXPECT_FALSE(settled());
    ASSERT_TRUE(tap("zoom_btn"));
    EXPECT_TRUE(settled());
    ASSERT_TRUE(tap("closet_btn"));
    EXPECT_FALSE(settled());

    // On a first visit make-up leaves the zoom as it is.
    user->visits = 1;
    ASSERT_TRUE(tap("makeup_btn"));
    EXPECT_FALSE(settled());
}

// Each new model in the dressing room shifts the button by -25 and 60, so two models give -50 and
// 120. Attaching a known model again adds nothing, and in the boutique the button stays where it
// is.
TEST_F(WardrobePanel, TheEnterLookButtonMovesOncePerModelOnlyInTheDressingRoom) {
    struct Case {
        std::string section;
        int models;     // distinct model views attached
        bool reattach;  // the first attached again
        double dx, dy;
    };
    const std::vector<Case> cases = {
        {game::Constants::SECTION_DRESSING_ROOM, 1, false, -25, 60},
        {game::Constants::SECTION_DRESSING_ROOM, 1, true, -25, 60},
        {game::Constants::SECTION_DRESSING_ROOM, 2, false, -50, 120},
        {game::Constants::SECTION_MY_BOUTIQUE, 2, true, 0, 0},
    };
    auto button = part("enter_look_btn");
    const double x0 = button->x(), y0 = button->y();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section + " " + std::to_string(c.models));
        // The button belongs to the room art and outlives each panel, so it is put back before
        // every case. Without this the shifts of earlier cases would add up.
        button->setX(x0);
        button->setY(y0);
        // The section is held twice, as a name on main and as a number given to the panel. Both
        // are set to the same room before any model is attached, since attaching is what moves the
        // button.
        main->current_section = c.section;
        auto panel = makePanel(c.section == game::Constants::SECTION_DRESSING_ROOM
                                   ? ModelUIController::SECTION_DRESSING_ROOM
                                   : ModelUIController::SECTION_BOUTIQUE);
        auto first = attachModel(panel);
        for (int i = 1; i < c.models; ++i) attachModel(panel);
        if (c.reattach) panel->set_model(first);
        EXPECT_DOUBLE_EQ(button->x(), x0 + c.dx);
        EXPECT_DOUBLE_EQ(button->y(), y0 + c.dy);
        panel->destroy();
    }
}

// Three entries in a row on one panel: with nothing worn, the first look of a first visit, and the
// one after it. Each depends on the state the one before left behind.
TEST_F(WardrobePanel, EnteringALookChecksTheOutfitAndKeepsTheFirstVisitsFirstLookFromTheServer) {
    auto panel = makePanel();
    auto model = attachModel(panel);
    panel->display_closet();

    // Nothing worn: the button goes, the alert opens, nothing is sent.
    panel->show_enter_contest();
    ASSERT_TRUE(tap("enter_look_btn"));
    EXPECT_FALSE(part("enter_look_btn")->visible());
    EXPECT_EQ(alertText(), "Oops!  Dress up your model first, then enter your look!");
    EXPECT_EQ(std::count(events.begin(), events.end(), GameEvent::DRESSING_ROOM_ENTERED_CONTEST), 0);

    // The first visit's first look: tracked once, the confirmation, no upload.
    user->visits = 1;
    auto dress = own(201, "dress_short");
    panel->select_closet_category("dress_short");
    // Putting on the dress is what brings back the button that the refused entry hid. The first
    // look kept below must then hold just this item, 201.
    ASSERT_TRUE(tap(panel->cells().at(0)));
    ASSERT_TRUE(part("enter_look_btn")->visible());
    ASSERT_TRUE(tap("enter_look_btn"));
    EXPECT_TRUE(game::Tracker::first_time_enter_look);
    EXPECT_EQ(popups().back(), game::Pop_Up::ENTER_LOOK_CONFIRM);
    auto& duel = game::GlamduelController::getInstance();
    ASSERT_TRUE(duel.first_look);
    EXPECT_EQ(duel.first_look->items.size(), 1u);
    EXPECT_EQ(duel.first_look->items.at(0)->id, 201);
    EXPECT_EQ(duel.first_look->styles, model->avatar_controller->styles);
    // The next entry goes to the server.
    ASSERT_TRUE(tap("enter_look_btn"));
    ASSERT_TRUE(waitFor([&] { return sent("png_encoder.php") == 1; }));
    // The tracker's call goes on a connection of its own: it can arrive later.
    auto entryTracked = [&] {
        auto t = requestsTo("track.php");
        return std::any_of(t.begin(), t.end(), [](const auto& r) { return field(r, "event") == "enter_contest"; });
    };
    ASSERT_TRUE(waitFor(entryTracked));
    auto tracked = requestsTo("track.php");
    EXPECT_EQ(std::count_if(tracked.begin(), tracked.end(),
                            [](const auto& r) { return field(r, "event") == "enter_contest"; }),
              1);
    EXPECT_EQ(field(tracked.back(), "target"), "first_time");
    // Two of the three taps count: the look kept locally announces itself just as the uploaded one
    // does, while the refused entry announces nothing.
    EXPECT_EQ(std::count(events.begin(), events.end(), GameEvent::DRESSING_ROOM_ENTERED_CONTEST), 2);
}

// The button goes only when both conditions hold: at most one visit and an fcash of 0. A balance
// of 5 on visit 1 brings it back, and so does a fifth visit with a balance of 0.
TEST_F(WardrobePanel, AFirstVisitWithoutZuzadivIderHasNoShopButton) {
    struct Case {
        std::int64_t visits, fcash;
        bool shop;
    };
    for (const auto& c : std::vector<Case>{{1, 0, false}, {0, 0, false}, {1, 5, true}, {5, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.visits) + " visits, " + std::to_string(c.fcash));
        // The button is shared by all the cases, so it is shown again first. Otherwise a case
        // could find it hidden by the panel before it.
        part("shop_btn")->setVisible(true);
        user->visits = c.visits;
        user->fcash = c.fcash;
        auto panel = makePanel();
        attachModel(panel);
        panel->display_closet();
        EXPECT_EQ(shown("shop_btn"), c.shop);
        panel->destroy();
    }
}

// The more-items cell: on a first visit the board of shops (tracked once,
// only in the dressing room), otherwise shop mode.
TEST_F(WardrobePanel, TheMoreItemsCellOpensTheShopsOnAFirstVisitAndTheShopModeOtherwise) {
    struct Case {
        std::int64_t visits;
        int section;
        std::size_t tracked;
        bool shopMode;
    };
    const std::vector<Case> cases = {
        {1, ModelUIController::SECTION_DRESSING_ROOM, 1, false},
        {1, ModelUIController::SECTION_BOUTIQUE, 0, false},
        {4, ModelUIController::SECTION_DRESSING_ROOM, 0, true},
    };
    // The server's record of requests runs on through all the cases. Each case therefore compares
    // its total with the one the case before it ended on.
    std::size_t trackedBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.visits) + " visits, section " + std::to_string(c.section));
        // This flag is static and would otherwise carry over from one case to the next, so that a
        // later first visit could no longer be tracked.
        game::Tracker::first_time_add_more_items = false;
        const auto earlier = popups();
        const auto boards = std::count(earlier.begin(), earlier.end(), game::Pop_Up::BOUTIQUE_DIRECTORY);
        user->visits = c.visits;
        auto panel = makePanel(c.section);
        attachModel(panel);
        panel->display_closet();
        // Nothing is owned, so the more-items cell is the only one and stands at index 0, where
        // the taps below expect it.
        ASSERT_EQ(wardrobetest::WardrobeFixture::cellNames(*panel), std::vector<std::string>{"more"});
        ASSERT_TRUE(tap(panel->cells().at(0)));
        // The second tap separates two rules: the board opens on both taps, giving 2, while
        // tracking happens once at most. In shop mode the first tap has already replaced the
        // closet's grid, so there is no second.
        if (!c.shopMode) {
            ASSERT_TRUE(tap(panel->cells().at(0)));
        }
        EXPECT_EQ(panel->mode, c.shopMode ? ModelUIController::MODE_SHOP : ModelUIController::MODE_CLOSET);
        const auto asked = popups();
        EXPECT_EQ(std::count(asked.begin(), asked.end(), game::Pop_Up::BOUTIQUE_DIRECTORY) - boards, c.shopMode ? 0 : 2);
        // Gives tracker calls time to arrive. Without the wait, a count of 0 could just mean that
        // a call was still on its way.
        settle();
        auto tracks = requestsTo("track.php");
        std::size_t more = 0;
        for (const auto& r : tracks)
            if (field(r, "event") == "add_more_items") ++more;
        EXPECT_EQ(more - trackedBefore, c.tracked);
        trackedBefore = more;
        panel->destroy();
    }
}

// The same button has two outcomes. The boutique's panel hides itself and sends MODEL_UI_CLOSED
// once, while the dressing room's panel changes main's section to the boutique.
TEST_F(WardrobePanel, TheCloseButtonHidesTheBoutiquesPanelAndLeavesTheDressingRoom) {
    auto panel = makePanel(ModelUIController::SECTION_BOUTIQUE);
    attachModel(panel);
    int closed = 0;
    panel->addEventListener(ModelUIController::MODEL_UI_CLOSED, [&](rt::Event&) { ++closed; });
    panel->display_closet();
    EXPECT_FALSE(shown("reset_btn")) << "no reset in the boutique";
    ASSERT_TRUE(tap("close_btn"));
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(panel->mode, ModelUIController::MODE_NONE);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(main->current_section, game::Constants::SECTION_DRESSING_ROOM);
    panel->destroy();

    auto room = makePanel(ModelUIController::SECTION_DRESSING_ROOM);
    attachModel(room);
    room->display_closet();
    EXPECT_TRUE(shown("reset_btn"));
    // Hiding the button is remembered, so opening the closet again does not bring it back. Setting
    // close_btn_visible is followed by another display_closet, which applies it to the button.
    room->hide_close_btn();
    room->display_closet();
    EXPECT_FALSE(shown("close_btn")) << "kept hidden";
    room->close_btn_visible = true;
    room->display_closet();
    ASSERT_TRUE(tap("close_btn"));
    EXPECT_EQ(main->current_section, game::Constants::SECTION_MY_BOUTIQUE);
}

// Destroying any panel leaves no current panel; a purchase then reaches none.
TEST_F(WardrobePanel, DestroyingAnyPanelLeavesNoCurrentPanel) {
    auto older = makePanel();
    auto newer = makePanel();
    auto model = attachModel(newer);
    newer->display_closet();
    EXPECT_EQ(ModelUIController::current_instance(), newer);
    // The panel destroyed here is not the current one, yet the current instance is cleared as
    // well. The newer panel still has its model and stays open, but the purchase below no longer
    // reaches it.
    older->destroy();
    EXPECT_EQ(ModelUIController::current_instance(), nullptr);
    user->do_item_purchase(article(301, "dress_short"));
    EXPECT_EQ(model->avatar_controller->get_avatar_item_ids(), "") << "no panel put it on";
}

// Opened before a model is attached, no mode dresses or zooms anything.
TEST_F(WardrobePanel, AModeOpenedWithoutAModelDressesAndZoomsNothing) {
    auto panel = makePanel();
    own(401, "dress_short");
    panel->display_closet();
    // The owned dress and the more-items cell. The dress comes first, so tapping index 0 tries to
    // put it on.
    ASSERT_EQ(panel->cells().size(), 2u);
    ASSERT_TRUE(tap(panel->cells().at(0)));
    ASSERT_TRUE(tap("zoom_btn"));
    ASSERT_TRUE(tap("makeup_btn"));
    ASSERT_TRUE(tap("makeup_btn"));
    panel->submit_look();
    panel->closet_item_purchased(article(402, "shoes"));
    panel->show_dressing_room_default();
    // Stray requests get time to arrive before their counts are checked to be 0.
    settle();
    EXPECT_EQ(sent("update_my_boutique_model.php"), 0u);
    EXPECT_EQ(sent("png_encoder.php"), 0u);
    // Just the two mode openings are announced. Tapping the dress, tapping make-up a second time
    // and submitting the look add no event.
    EXPECT_TRUE(events.size() == 2 && events[0] == GameEvent::DRESSING_ROOM_DISPLAY_CLOSET &&
                events[1] == GameEvent::DRESSING_ROOM_DISPLAY_MAKEUP);
    EXPECT_NE(game::Tracer::getOutput().find("no model attached"), std::string::npos);
}

// The tutorial's events come from the dressing room's panel only; shop mode sends none.
TEST_F(WardrobePanel, GameEventsComeOnlyFromTheDressingRoomsPanel) {
    for (int section : {ModelUIController::SECTION_DRESSING_ROOM, ModelUIController::SECTION_BOUTIQUE}) {
        SCOPED_TRACE(section);
        game::DressingRoom::resetForTests();
        // The closet is emptied so that each pass owns the one dress, and cell 0 is that dress
        // both times.
        user->closet->clear();
        own(501, "dress_short");
        auto panel = makePanel(section);
        attachModel(panel);
        panel->display_closet();
        // The dress has to be worn before the look is entered below, because an entry with nothing
        // worn is refused and sends no event.
        ASSERT_TRUE(tap(panel->cells().at(0)));
        ASSERT_TRUE(tap("shop_btn"));
        ASSERT_TRUE(tap("makeup_btn"));
        ASSERT_TRUE(tap("enter_look_btn"));
        // The whole list is compared, which checks the order too and shows that the tap on the
        // shop between the dress and make-up added nothing.
        if (section == ModelUIController::SECTION_DRESSING_ROOM)
            EXPECT_EQ(events, (std::vector<std::string>{GameEvent::DRESSING_ROOM_DISPLAY_CLOSET,
                                                        GameEvent::DRESSING_ROOM_ADD_ITEM,
                                                        GameEvent::DRESSING_ROOM_DISPLAY_MAKEUP,
                                                        GameEvent::DRESSING_ROOM_ENTERED_CONTEST}));
        else
            EXPECT_TRUE(events.empty());
        settle();
        panel->destroy();
    }
}

} // namespace
