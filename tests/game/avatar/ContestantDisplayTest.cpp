// Looks the player does not own on a figure: what a tap on each item does,
// the end of a display with its preloader and fade (or none in a
// glamduel), leashed dogs, catalog looks replacing one another, and
// displays that always end once: with no items, with a failed load, and
// with an earlier look's art arriving late.
#include "tests/game/avatar/StagedFigure.h"

#include "rt/art/ArtPackage.h"
#include "game/data/UserData.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/runway/Runway.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

#include <fstream>
#include <iterator>

using game::AvatarController;
using game::ItemPtr;
using figuretest::item;

namespace {

// A package whose root clip holds a playing clip of two frames.
std::vector<std::uint8_t> animatedArt(const std::string& colour) {
    // The ellipse fills the box from (132, 330) to (184, 360), so its centre is (158, 345), the
    // point where the dog test samples the colour. Moving the shape means moving that sample too.
    nlohmann::json g = nlohmann::json::array({{{"op", "beginFill"}, {"color", colour}, {"alpha", 1}},
                                              {{"op", "ellipse"}, {"x", 132}, {"y", 330}, {"width", 52}, {"height", 30}},
                                              {{"op", "endFill"}}});
    // Both frames draw the same shape, so the sampled colour does not depend on the frame the clip
    // stands on.
    nlohmann::json two = nlohmann::json::array({{{"children", nlohmann::json::array({{{"symbol", "art"}}})}},
                                                {{"children", nlohmann::json::array({{{"symbol", "art"}}})}}});
    // Each root frame gives its child the name "tail", so a lookup by that name works wherever the
    // root has stopped.
    nlohmann::json pkg = {
        {"format", "svart"},
        {"version", 1},
        {"root", "asset"},
        {"symbols",
         {{"asset", {{"type", "clip"}, {"frames", nlohmann::json::array({{{"children", nlohmann::json::array({{{"symbol", "tail"}, {"name", "tail"}}})}}, {{"children", nlohmann::json::array({{{"symbol", "tail"}, {"name", "tail"}}})}}})}}},
          {"tail", {{"type", "clip"}, {"frames", two}}},
          {"art", {{"type", "shape"}, {"graphics", g}}}}}};
    std::string text = pkg.dump();
    return {text.begin(), text.end()};
}

// One row of a catalog look. The file is a bare name such as gown.svart, unlike the addresses from
// itemUrl that the tests give to item().
struct LookItem {
    std::int64_t id;
    const char* category;
    const char* file;
    std::int64_t level;
};

// The text is joined without escaping, so a category or file must not contain an ampersand or an
// angle bracket. The price is fixed, and the title comes from the id: id 7 gives "Item 7".
std::string lookXml(const std::vector<LookItem>& items) {
    std::string x = "<ITEMS>";
    for (const auto& i : items)
        x += "<ITEM><ID>" + std::to_string(i.id) + "</ID><TITLE>Item " + std::to_string(i.id) + "</TITLE><NAME>" +
             i.category + "</NAME><SWF>" + i.file + "</SWF><PRICE>50</PRICE><LEVEL>" + std::to_string(i.level) +
             "</LEVEL></ITEM>";
    return x + "</ITEMS>";
}

// Tests dress the figure by two routes: show() hands it items one at a time and leads to
// ITEMS_LOADED, while catalogLook() hands it a whole look as XML and sends no such event. To
// choose the order in which art arrives, a test sets art.hold, waits until art.pending has the
// expected size and releases entries by index.
class ContestantDisplay : public figuretest::StagedFigure {
protected:
    void SetUp() override {
        StagedFigure::SetUp();
        // The dog test asks for dog_07.svart, but the figure rewrites that to the leashed file, so
        // the animated art is registered under the rewritten name.
        art.files[itemUrl("dogleash_07.svart")] = animatedArt("#2550C0");
        game::UserData::getInstance()->level = 5;
        // The popups, there from the start, so that each request shows its popup.
        std::ifstream in(figuretest::artFolder() + "/popups_4_18.svart", std::ios::binary);
        // A file that cannot be opened gives an empty vector here, not an exception.
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        auto popups = rt::ArtPackage::parse(bytes, "popups_4_18", &error);
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(popups) << error;
        game::Pop_Up::getInstance()->popup_swf_loaded(popups);
    }
    // A new display of these items, as the runway makes one.
    void show(const std::vector<ItemPtr>& items) {
        figure->reset_item_counter();
        figure->remove_all();
        // Each call passes the size of the whole look, which tells the figure how many loads to
        // expect. An empty list makes no call at all, so the empty look is tested through
        // display_with_items instead.
        for (const auto& i : items) figure->display_contestant_item(i, int(items.size()));
    }
    void catalogLook(const std::vector<LookItem>& items) {
        figure->set_boutique_look_items_xml(*rt::XmlDocument::parse(lookXml(items)));
    }
    // The popup the last tap opened ("" for none).
    std::string tappedPopup(double x, double y) {
        auto popups = game::Pop_Up::getInstance();
        // Cleared first, so that a popup from an earlier tap cannot be taken for the result of
        // this one.
        popups->popup.reset();
        tap(x, y);
        return popups->popup ? popups->popup->name() : "";
    }
    // ASSERT_TRUE needs a function returning void, so the shell is left in the view field. The
    // wait matters because callers use the preloader straight afterwards.
    void makeShell() {
        auto main = game::Main::getInstance();
        view = game::MainViewController::create(main);
        main->view = view;
        view->init();
        ASSERT_TRUE(until([&] { return view->preloader() != nullptr; }));
    }

    // Stays null unless the test calls makeShell().
    std::shared_ptr<game::MainViewController> view;
};

} // namespace

TEST_F(ContestantDisplay, ATapOnAnItemDoesWhatItsRestrictionAndLevelSay) {
    dressable();
    // An empty popup name means that the tap opens none. The purchase flag covers two effects that
    // go together: the item becomes the pending purchase and CLICK_ITEM is sent.
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> restrictions;
        std::int64_t level, id;
        bool hand;
        const char* popup;
        bool purchase;
        bool tooLow;
    };
    // The player is at level 5. A restriction list decides the first row, level -1 the second and
    // id 0 the third, although its level 2 would be within reach. Level 7 against 5 changes the
    // popup but still records the purchase.
    const std::vector<Case> cases = {
        {"not for sale", std::vector<std::string>{"1"}, 0, 101, true, "birthday_dress", false, false},
        {"the player's own look", {}, -1, 102, false, "", false, false},
        {"a welcome look", {}, 2, 0, false, "", false, false},
        {"above the player's level", {}, 7, 104, true, "level_too_low", true, true},
        {"for sale", {}, 3, 105, true, "buy_item", true, false},
    };
    auto userData = game::UserData::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gown = item(c.id, "dress_long", itemUrl("gown.svart"));
        gown->restrictions = c.restrictions;
        gown->level = c.level;
        userData->pending_purchase.reset();
        events.clear();
        show({gown});
        ASSERT_TRUE(settled());
        auto dress = layer("dress_mc");
        EXPECT_EQ(stage->hitTarget(100, 250), dress) << "the layer takes the tap itself";
        EXPECT_EQ(dress->buttonMode() && dress->useHandCursor(), c.hand);
        EXPECT_EQ(tappedPopup(100, 250), c.popup);
        // Compared by pointer: the pending purchase must be this very record, not another with the
        // same id.
        EXPECT_EQ(userData->pending_purchase == gown, c.purchase);
        // Counted by name, because the display's own events land in the same list.
        EXPECT_EQ(count(AvatarController::CLICK_ITEM), c.purchase ? 1u : 0u);
        EXPECT_EQ(figure->level_too_low_clips.size(), c.tooLow ? 1u : 0u);
        if (c.tooLow) {
            figure->check_item_levels();
            EXPECT_EQ(figure->level_too_low_clips.size(), 1u) << "level 5 is still too low";
            // Equal is enough: an item of level 7 stops being too high once the player reaches 7.
            userData->level = 7;
            figure->check_item_levels();
            EXPECT_TRUE(figure->level_too_low_clips.empty());
            // UserData is shared by all the cases, so the next row needs level 5 again.
            userData->level = 5;
        }
    }
}

// A look of four: ITEMS_LOADED once after the fourth load, the preloader
// hidden; the figure fades in a frame later, except on a glamduel figure.
TEST_F(ContestantDisplay, ADisplayEndsAfterItsLastLoadAndFadesUnlessInAGlamduel) {
    makeShell();
    struct Case {
        const char* name;
        int figureMode, runwayMode;
        bool fades;
    };
    // The third row keeps the runway in GLAMDUEL but uses a shop figure, and it still fades. Both
    // modes must match before the fade is left out.
    const std::vector<Case> cases = {
        {"runway", AvatarController::MODE_RUNWAY, game::Runway::ALL_LOOKS, true},
        {"glamduel", AvatarController::MODE_RUNWAY, game::Runway::GLAMDUEL, false},
        {"a shop figure", AvatarController::MODE_SHOP, game::Runway::GLAMDUEL, true},
    };
    dressable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        figure->mode = c.figureMode;
        game::Runway::getInstance()->mode = c.runwayMode;
        // 0.4 is neither end of the fade, so an untouched figure can be told from one that was set
        // to 0 or 1.
        clip()->setAlpha(0.4);
        view->show_preloader();
        events.clear();
        art.hold = true;
        // Releases go by index, so entries left from the previous case would shift the numbering.
        art.pending.clear();
        show({item(7, "dress_long", itemUrl("gown.svart")), item(411, "shoes", itemUrl("Sh31.svart")),
              item(9, "hat", itemUrl("hat.svart")), item(12, "necklaces", itemUrl("necklace.svart"))});
        ASSERT_TRUE(until([&] { return art.pending.size() == 4; }));
        // The last item finishes first and the second one last, so the end must depend on the
        // number of loads done, not on which item was loaded. Index 1 stays valid after the other
        // releases.
        for (std::size_t i : {3u, 0u, 2u}) art.release(i);
        ASSERT_TRUE(until([&] { return figure->item_counter == 3; }));
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(view->preloaderShown());
        art.release(1);
        ASSERT_TRUE(until([&] { return !events.empty(); }));
        EXPECT_EQ(events, std::vector<std::string>{AvatarController::ITEMS_LOADED});
        EXPECT_FALSE(view->preloaderShown());
        EXPECT_EQ(clip()->alpha(), c.fades ? 0 : 0.4);
        loop->stepFrames(1);
        EXPECT_EQ(clip()->alpha(), c.fades ? 1 : 0.4);
        EXPECT_EQ(count(AvatarController::FADE_IN_COMPLETE), c.fades ? 1u : 0u);
        // Further frames give a repeated ITEMS_LOADED the chance to show itself.
        loop->stepFrames(2);
        EXPECT_EQ(count(AvatarController::ITEMS_LOADED), 1u);
    }
}

TEST_F(ContestantDisplay, ALeashedDogIsFrozenExceptInAFriendsBoutique) {
    dressable();
    for (const std::string section : {"runway", "boutique_visit"}) {
        SCOPED_TRACE(section);
        game::Main::getInstance()->current_section = section;
        // A fresh record for each section, since the display rewrites its swf and a reused one
        // would already name the leashed file.
        auto dog = item(301, "dogs", itemUrl("dog_07.svart"));
        show({dog});
        EXPECT_EQ(dog->swf, itemUrl("dogleash_07.svart")) << "the record itself is rewritten";
        ASSERT_TRUE(until([&] { return count(AvatarController::ITEMS_LOADED) > 0; }));
        // Without this, the wait in the next section would be met at once by this section's
        // ITEMS_LOADED.
        events.clear();
        auto pet = layer("pet_mc");
        ASSERT_EQ(pet->numChildren(), 1);
        auto root = std::dynamic_pointer_cast<rt::MovieClip>(
            std::dynamic_pointer_cast<rt::Loader>(pet->getChildAt(0))->content());
        ASSERT_TRUE(root);
        auto tail = std::dynamic_pointer_cast<rt::MovieClip>(root->getChildByName("tail"));
        ASSERT_TRUE(tail);
        bool visiting = section == "boutique_visit";
        // The root and its nested tail are both checked, because stopping a clip does not by
        // itself stop the clips inside it.
        EXPECT_EQ(root->isPlaying(), visiting);
        EXPECT_EQ(tail->isPlaying(), visiting);
        EXPECT_EQ(colourAt(158, 345), "#2550C0");
    }
}

// A catalog look replaces the one before layer by layer; a layer it does
// not use is emptied after its last load; each item is for sale whatever
// its level; the late art of the look before is dropped.
TEST_F(ContestantDisplay, ACatalogLookLeavesNothingOfTheLookBefore) {
    dressable(AvatarController::MODE_SHOP);
    catalogLook({{7, "dress_long", "gown.svart", 0}, {411, "shoes", "Sh31.svart", 0}, {12, "necklaces", "necklace.svart", 0},
                 {13, "purse", "purse.svart", 0}, {9, "hat", "hat.svart", 0}});
    ASSERT_TRUE(settled());
    EXPECT_EQ(colourAt(155, 235), "#9B59B6");
    EXPECT_EQ(colourAt(100, 116), "#C9A227");

    // Turned on only after the first look has settled, so indexes 0 to 2 are the second look's
    // three loads.
    art.hold = true;
    // The necklace and purse layers have no item here, and the dress has level 99 against the
    // player's 5 for the tap further down.
    catalogLook({{8, "dress_short", "mini.svart", 99}, {411, "shoes", "Sh31.svart", 0}, {9, "hat", "hat.svart", 0}});
    ASSERT_TRUE(until([&] { return art.pending.size() == 3; }));
    art.release(0);
    art.release(2);
    ASSERT_TRUE(until([&] { return figure->item_counter == 2; }));
    EXPECT_EQ(layer("purse_mc")->numChildren(), 1) << "emptied only after the last load";
    art.release(1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(layer("purse_mc")->numChildren(), 0);
    EXPECT_EQ(layer("necklaces_mc")->numChildren(), 0);
    EXPECT_EQ(colourAt(100, 150), "#2550C0");
    EXPECT_NE(colourAt(100, 300), "#C0143C") << "the gown's hem is gone";
    EXPECT_TRUE(events.empty()) << "a catalog look neither announces its end nor fades";
    EXPECT_EQ(clip()->alpha(), 1);

    EXPECT_EQ(tappedPopup(100, 150), "level_too_low");
    ASSERT_TRUE(game::UserData::getInstance()->pending_purchase);
    EXPECT_EQ(game::UserData::getInstance()->pending_purchase->id, 8);
    EXPECT_EQ(count(AvatarController::CLICK_ITEM), 1u);

    // Look A still loading when look B comes: A's art never shows.
    art.pending.clear();
    // The second call follows without a wait, so indexes 0 and 1 belong to the first look and 2 to
    // the second. Releasing 2 first makes the others arrive late; if they counted, item_counter
    // would reach 3 instead of 1.
    catalogLook({{7, "dress_long", "gown.svart", 0}, {13, "purse", "purse.svart", 0}});
    catalogLook({{8, "dress_short", "mini.svart", 0}});
    ASSERT_TRUE(until([&] { return art.pending.size() == 3; }));
    art.release(2);
    ASSERT_TRUE(until([&] { return figure->item_counter == 1; }));
    art.release(0);
    art.release(1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(figure->item_counter, 1) << "the look before counts for nothing";
    EXPECT_EQ(colourAt(100, 150), "#2550C0");
    EXPECT_EQ(layer("purse_mc")->numChildren(), 0);
    EXPECT_EQ(layer("dress_mc")->numChildren(), 1);
}

// Every display ends, once: a look with no items at once, a failed load
// counted (and traced), and an earlier look's late loads neither shown nor
// counted.
TEST_F(ContestantDisplay, EveryDisplayEndsOnce) {
    makeShell();
    dressable();
    view->show_preloader();
    figure->remove_all();
    // Nothing is waited for before the checks, so the event and the hidden preloader must come
    // from within this call.
    figure->display_with_items({});
    EXPECT_EQ(events, std::vector<std::string>{AvatarController::ITEMS_LOADED});
    EXPECT_FALSE(view->preloaderShown());
    loop->stepFrames(1);
    EXPECT_EQ(count(AvatarController::FADE_IN_COMPLETE), 1u);

    events.clear();
    view->show_preloader();
    // One failure among three items: the count must still reach three, or the wait below would
    // never be met.
    figure->display_with_items({item(7, "dress_long", itemUrl("gown.svart")), item(14, "hat", itemUrl("gone.svart")),
                                item(15, "eyes", itemUrl("eyes17.svart"))});
    ASSERT_TRUE(until([&] { return count(AvatarController::ITEMS_LOADED) == 1; }));
    EXPECT_FALSE(view->preloaderShown());
    EXPECT_NE(game::Tracer::getOutput().find("the art for hat_mc did not load; it counts as loaded"), std::string::npos);
    EXPECT_EQ(layer("hat_mc")->numChildren(), 0);
    EXPECT_FALSE(layer("hat_mc")->useHandCursor()) << "nothing to buy where the hat failed";

    events.clear();
    art.hold = true;
    art.pending.clear();
    show({item(7, "dress_long", itemUrl("gown.svart")), item(9, "hat", itemUrl("hat.svart"))});
    show({item(8, "dress_short", itemUrl("mini.svart")), item(411, "shoes", itemUrl("Sh31.svart"))});
    ASSERT_TRUE(until([&] { return art.pending.size() == 4; }));
    // Three loads finish here, more than the second look's two. If the earlier look's loads
    // counted, the display would already have ended.
    art.release(2);
    art.release(0);
    art.release(1);
    // loads_in_flight covers both displays, so 4 minus 3 leaves 1. Waiting for it ensures that the
    // late loads were handled before the empty event list is checked.
    ASSERT_TRUE(until([&] { return figure->loads_in_flight() == 1; }));
    EXPECT_TRUE(events.empty()) << "the earlier look's loads do not count";
    art.release(3);
    ASSERT_TRUE(settled());
    loop->stepFrames(1);
    // The whole list is compared, so an extra event from the replaced look would fail here.
    EXPECT_EQ(events, (std::vector<std::string>{AvatarController::ITEMS_LOADED, AvatarController::FADE_IN_COMPLETE}));
    EXPECT_EQ(colourAt(100, 150), "#2550C0");
    EXPECT_EQ(layer("hat_mc")->numChildren(), 0);
    EXPECT_EQ(layer("dress_mc")->numChildren(), 1);
}
