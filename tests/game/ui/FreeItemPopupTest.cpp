// The free-item popup on the shell's layers with a small game-assets
// package, and the taking of the offer through the page bridge against a
// loopback server: the text and picture, one build for every opening, the
// popup layer emptied on accepting, and what each answer of the server
// leaves in the closet, the offer and the city's free-item button.
#include "tests/game/ui/ShellViewFixture.h"

#include "game/data/DataManager.h"
#include "game/data/Item.h"
#include "game/data/StartupRequests.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "game/cities/CityNewYork.h"
#include "game/main/HandOver.h"
#include "game/main/Neighbours.h"
#include "game/ui/FreeItemPopup.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using game::FreeItemPopup;
using nlohmann::json;

// One placed child: the symbol to draw and the instance name under which code later looks it up.
json node(const std::string& symbol, const std::string& name) { return {{"symbol", symbol}, {"name", name}}; }
// Wraps the children in a clip of a single frame. The arrays are spelled json::array because a
// braced list of pairs that start with a string would be read as an object.
json clipOf(json children) { return {{"type", "clip"}, {"frames", json::array({{{"children", children}}})}}; }

// Builds the smallest package the popup can work with. The instance names item_txt, item_image and
// accept_btn are what the tests look up, and the holder has no children, so anything found in it
// later was put there at run time. The text starts as "FREE! Item.", which lets a test see that
// the offer's name replaced it.
std::shared_ptr<const rt::ArtPackage> gameAssets() {
    json symbols = {
        {"face", {{"type", "shape"},
                  {"graphics", json::array({{{"op", "beginFill"}, {"color", "#66CC99"}},
                                            {{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 160}, {"height", 46}}})}}},
        {"txt", {{"type", "text"}, {"text", "FREE! Item."}, {"width", 300}, {"height", 44}}},
        {"holder", {{"type", "clip"}}},
        {"button", clipOf(json::array({node("face", "face")}))},
        {"free_item_popup", clipOf(json::array({node("txt", "item_txt"), node("holder", "item_image"),
                                                node("button", "accept_btn")}))},
    };
    return gametest::packageOf(symbols);
}

// Sets up a player with an empty closet and one offer, number 1000, and records the two outward
// effects of the popup: calls that show or hide the city's button, and the view's event for a
// closed popup.
class FreeItem : public gametest::ShellViewFixture {
protected:
    void SetUp() override {
        ShellViewFixture::SetUp();
        // Twice as high as wide, so the height is the side that limits the picture when it is
        // fitted into a square box.
        art.write("model.png", gametest::pngText(200, 400, 0xFFCC3377));
        view->game_assets_loaded(gameAssets());
        dm = game::DataManager::create(main);
        game::DataManager::user_id = "u1";
        user = game::UserData::getInstance();
        // The closet is optional, so it is given an empty list here; the tests read its size and
        // need a value to be present.
        user->closet = std::vector<game::ItemPtr>();
        offer = std::make_shared<game::Item>();
        offer->id = 1000;
        offer->name = "Silk scarf";
        offer->model_png_url = "/swf/model.png";
        game::StartupRequests::free_item() = offer;
        user->daily_sponsored_item = true;
        // Keeps the calls in order, so {false, true} reads as hidden first and shown again later,
        // while an empty list means the button was never addressed.
        game::Neighbours::get().cityFreeItemButton = [this](bool shown) { button.push_back(shown); };
        view->addEventListener(game::MainViewController::CLOSED_POPUP, [this](rt::Event&) { ++closedPopups; });
    }
    // Looks the holder up afresh on each call and gives null while no popup is built, so it can be
    // polled before the popup exists.
    std::shared_ptr<rt::DisplayObjectContainer> imageBox() const {
        auto p = FreeItemPopup::getInstance()->popup;
        return p ? std::dynamic_pointer_cast<rt::DisplayObjectContainer>(p->getChildByName("item_image")) : nullptr;
    }
    // Draining inside the condition lets finished work be delivered between looks; the picture
    // counts as arrived once the holder has a child.
    bool pictureArrived() {
        return waitFor([&] {
            drain();
            auto box = imageBox();
            return box && box->numChildren() > 0;
        });
    }
    // Waits for any request to the path, so it suits only the first acceptance in a test. A test
    // that accepts repeatedly must compare with an earlier count instead. The settling afterwards
    // lets the answer reach the closet and the offer.
    void accept() {
        tap(FreeItemPopup::getInstance()->popup->getChildByName("accept_btn"));
        ASSERT_TRUE(waitFor([&] { return countOf("reward_free_offer_item.php") > 0; }));
        settle();
    }

    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<game::UserData> user;
    game::ItemPtr offer;
    std::vector<bool> button;
    int closedPopups = 0;
};

TEST_F(FreeItem, TheOfferShowsItsNameAndPictureAndIsBuiltOnce) {
    auto popups = FreeItemPopup::getInstance();
    popups->open_popup();
    auto popup = popups->popup;
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->parent(), view->pop_up_container.get());
    EXPECT_TRUE(view->pop_up_blocker->visible());
    auto txt = std::dynamic_pointer_cast<rt::TextField>(popup->getChildByName("item_txt"));
    ASSERT_TRUE(txt);
    EXPECT_EQ(txt->text(), "FREE! Silk scarf.");
    EXPECT_EQ(txt->defaultTextFormat().font, "gill_sans_bold");
    EXPECT_EQ(txt->defaultTextFormat().bold, true);
    EXPECT_TRUE(txt->embedFonts());
    ASSERT_TRUE(pictureArrived());
    auto picture = imageBox()->getChildAt(0);
    EXPECT_LE(picture->width(), FreeItemPopup::IMAGE_BOX + 0.01);
    // The source is 200 by 400, so a proportional fit to the box's height makes the width half of
    // the box. That is why the width has only an upper bound here.
    EXPECT_NEAR(picture->height(), FreeItemPopup::IMAGE_BOX, 0.01) << "a tall picture fills the frame's height";

    // Closed by a section change and opened again: the same clip, one picture.
    view->removePopups();
    // Removal takes the clip off the layer but the popup object keeps it, so the second opening
    // must put the same clip back. Settling before the count gives a second load the chance to add
    // a duplicate picture, which the check for one child would catch.
    popups->open_popup();
    settle();
    drain();
    EXPECT_EQ(popups->popup, popup);
    EXPECT_EQ(popup->parent(), view->pop_up_container.get());
    EXPECT_EQ(imageBox()->numChildren(), 1);
}

TEST_F(FreeItem, NoOfferOrNoArtShowsNothingAndAMissingPictureStillShowsTheOffer) {
    // With no offer the clip is not even built, which leaves the next opening in this test to
    // build it with the missing picture's address.
    game::StartupRequests::free_item().reset();
    FreeItemPopup::getInstance()->open_popup();
    EXPECT_FALSE(FreeItemPopup::getInstance()->popup);
    EXPECT_EQ(view->pop_up_container->numChildren(), 0);

    game::StartupRequests::free_item() = offer;
    offer->model_png_url = "/swf/missing.png";
    FreeItemPopup::getInstance()->open_popup();
    settle();
    drain();
    ASSERT_TRUE(FreeItemPopup::getInstance()->popup);
    EXPECT_EQ(imageBox()->numChildren(), 0);
    server.reply("/testing/protected/services_ipad/reward_free_offer_item.php", {200, R"({"status":0,"data":{}})"});
    accept();
    EXPECT_TRUE(user->owns_id(1000)) << "accepting works without the picture";
}

TEST_F(FreeItem, AcceptingEmptiesThePopupLayerAndTheClosetGetsTheItemOnlyWhenTheServerAgrees) {
    // An answer with a readable status ends the offer whatever the status is, but only status 0
    // adds the item. Without such an answer, as with plain markup or an HTTP error, the offer, the
    // daily flag and the button all come back so that the player can try again.
    struct Case {
        const char* what;
        svtest::CannedReply reply;
        bool inCloset;
        bool offerKept;
        std::vector<bool> button; // the city's free-item button: hidden at once, shown again
    } cases[] = {
        {"accepted", {200, R"({"status":0,"data":{}})"}, true, false, {false}},
        {"taken already today", {200, R"({"status":-1002,"data":{}})"}, false, false, {false}},
        {"not today's offer", {200, R"({"status":-1,"data":{}})"}, false, false, {false}},
        {"no envelope", {200, "<html>"}, false, true, {false, true}},
        {"an HTTP error", {502, ""}, false, true, {false, true}},
    };
    for (const auto& c : cases) {
        // The popup is built once and the previous case may have used up the offer, filled the
        // closet or cleared the flag, so all of them are restored before each round.
        FreeItemPopup::resetForTests();
        game::StartupRequests::free_item() = offer;
        user->closet = std::vector<game::ItemPtr>();
        user->daily_sponsored_item = true;
        button.clear();
        closedPopups = 0;
        // The button is only addressed while the city is on screen; in another section the
        // recorded list would stay empty.
        main->current_section = "city";
        server.reply("/testing/protected/services_ipad/reward_free_offer_item.php", c.reply);
        // Earlier rounds have left requests in the log, so the wait below needs this starting
        // count to recognise its own.
        std::size_t sent = countOf("reward_free_offer_item.php");

        // A second, unrelated popup lies on the layer, so accepting has to clear two children. The
        // single closing event expected below shows that it is sent once for the whole layer, not
        // once per popup.
        auto other = std::make_shared<rt::Sprite>();
        view->addPopup(other);
        FreeItemPopup::getInstance()->open_popup();
        tap(FreeItemPopup::getInstance()->popup->getChildByName("accept_btn"));
        EXPECT_EQ(view->pop_up_container->numChildren(), 0) << c.what << ": the other popup goes too";
        EXPECT_EQ(closedPopups, 1) << c.what;
        EXPECT_FALSE(user->owns_id(1000)) << c.what << ": nothing before the server answers";
        // The flag drops at the tap, before any answer. For the two failing answers it must be
        // true again by the end, which the later check against offerKept covers.
        EXPECT_FALSE(user->daily_sponsored_item) << c.what;
        ASSERT_TRUE(waitFor([&] { return countOf("reward_free_offer_item.php") > sent; })) << c.what;
        settle();
        EXPECT_EQ(field(requestsTo("reward_free_offer_item.php").back(), "item_id"), "1000") << c.what;
        EXPECT_EQ(user->owns_id(1000), c.inCloset) << c.what;
        EXPECT_EQ(user->closet->size(), c.inCloset ? 1u : 0u) << c.what;
        EXPECT_EQ(dm->free_item() != nullptr, c.offerKept) << c.what;
        EXPECT_EQ(user->daily_sponsored_item, c.offerKept) << c.what;
        EXPECT_EQ(button, c.button) << c.what;
    }
}

TEST_F(FreeItem, ATakenOfferDoesNotBringTheButtonBackAndOutsideTheCityOnlyTheButtonStepIsSkipped) {
    server.reply("/testing/protected/services_ipad/reward_free_offer_item.php", {200, R"({"status":0,"data":{}})"});
    main->current_section = "runway";
    FreeItemPopup::getInstance()->open_popup();
    accept();
    EXPECT_TRUE(user->owns_id(1000));
    EXPECT_EQ(countOf("reward_free_offer_item.php"), 1u);
    EXPECT_TRUE(button.empty()) << "no city on screen";

    // Back in the city, the change of day shows the button only for an offer still there.
    auto city = game::CityNewYork::getInstance();
    // A bare clip with one hidden button is enough of a city for this test, as only the button's
    // visibility is looked at.
    city->mc = std::make_shared<rt::MovieClip>();
    auto btn = std::make_shared<rt::MovieClip>();
    btn->setName("free_item_btn");
    btn->setVisible(false);
    city->mc->addChild(btn);
    main->current_section = "city";
    // From here the program's own hook replaces the recorder, so the real button changes and the
    // recorded list no longer grows.
    game::Neighbours::get().cityFreeItemButton = nullptr;
    game::HandOver::plug(game::Neighbours::get());
    user->refresh_daily_vars();
    EXPECT_FALSE(btn->visible()) << "the offer was taken";
    FreeItemPopup::getInstance()->open_popup();
    EXPECT_EQ(view->pop_up_container->numChildren(), 0) << "nothing to offer";
    // The player already owns item 1000 at this point, and the button must still appear: what
    // decides is whether an offer is present, not what the closet holds.
    game::StartupRequests::free_item() = offer;
    user->refresh_daily_vars();
    EXPECT_TRUE(btn->visible()) << "an offer still there";
}

} // namespace
