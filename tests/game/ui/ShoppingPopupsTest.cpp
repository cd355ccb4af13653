// The shopping popups on the shell's layers with a small popups package: the
// buy popup's picture (which addresses load, how a picture is fitted, one
// that arrives too late), the like button on closing, the friend picker and
// its purchase, the friend's requested item, the answers that only close,
// and the board of shops with its locks.
#include "tests/game/ui/ShellViewFixture.h"

#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "game/cities/CityManager.h"
#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Friend.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "game/main/HandOver.h"
#include "game/main/Neighbours.h"
#include "rt/ui/List.h"
#include "game/ui/Pop_Up.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace {

using game::Pop_Up;
using nlohmann::json;

// One child entry of a clip's frame: `symbol` is a key of the package's symbol table and `name` is
// what getChildByName finds. The visible key is written just for hidden children; the rest keep
// the format's default.
json node(const std::string& symbol, const std::string& name, bool visible = true) {
    json n = {{"symbol", symbol}, {"name", name}};
    if (!visible) n["visible"] = false;
    return n;
}

// A clip of a single frame. The explicit json::array matters because nlohmann may read plain
// nested braces that look like name and value pairs as an object.
json clipOf(json children) { return {{"type", "clip"}, {"frames", json::array({{{"children", children}}})}}; }

// The popups the shopping set-ups fill, with the children they use.
std::shared_ptr<const rt::ArtPackage> shoppingPopups() {
    // The child names have to match those the popup set-ups look up. Children that start hidden,
    // such as mc_Added, let a test see that code showed them. list_box is an empty clip in which
    // the picker places its List.
    json symbols = {
        {"dot", {{"type", "shape"},
                 {"graphics", json::array({{{"op", "beginFill"}, {"color", "#CC3366"}},
                                           {{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}})}}},
        {"txt", {{"type", "text"}, {"text", ""}, {"width", 200}, {"height", 30}}},
        {"empty", {{"type", "clip"}}},
        {"btn", clipOf(json::array({node("dot", "face"), node("txt", "price_txt")}))},
        {"buy_item", clipOf(json::array({node("txt", "header_text"), node("txt", "content_text"),
                                         node("btn", "buy_fcash_btn"), node("btn", "buy_fcash_tip", false),
                                         node("txt", "own_txt", false), node("btn", "mc_Added", false),
                                         node("empty", "swfContainer"), node("btn", "close_mc")}))},
        {"already_own", clipOf(json::array({node("btn", "skip_mc"), node("btn", "buy_for_friend")}))},
        {"friend_buy", clipOf(json::array({node("txt", "header_text"), node("empty", "swfContainer"),
                                           node("empty", "list_box"), node("btn", "buy_fcash_btn"),
                                           node("btn", "close_mc")}))},
        {"friend_message_buy", clipOf(json::array({node("btn", "close_mc"), node("txt", "header_text"),
                                                   node("empty", "image"), node("btn", "buy_fcash_btn")}))},
        {"friend_buy_confirm", clipOf(json::array({node("btn", "ok_btn")}))},
        {"friend_already_has", clipOf(json::array({node("btn", "ok_btn")}))},
        {"birthday_dress", clipOf(json::array({node("btn", "skip_mc")}))},
        {"need_more_cash", clipOf(json::array({node("btn", "close_mc")}))},
        {"alert", clipOf(json::array({node("txt", "content_text"), node("btn", "ok_mc")}))},
    };
    // The locks start hidden, so a lock seen later was shown by the board's set-up. dressing_room
    // and couture have tiles here although the board must not treat them as shops, and "pets" from
    // the city list has no tile.
    json board = json::array({node("btn", "close_mc")});
    for (const char* shop : {"dresses", "emporio", "giorgios", "resort", "couture", "dressing_room"}) {
        board.push_back(node("btn", shop));
        board.push_back(node("btn", std::string(shop) + "_lock", false));
    }
    symbols["boutique_directory"] = clipOf(board);
    return gametest::packageOf(symbols);
}

// A package whose root shows a 40 x 20 box at (10, 30): its visible part
// does not start at the origin.
std::string offsetArt() {
    // The shape is drawn away from the origin, so a fit that used the size alone and forgot the
    // offset would put the picture in the wrong place.
    json box = {{"type", "shape"},
                {"graphics", json::array({{{"op", "beginFill"}, {"color", "#2255AA"}},
                                          {{"op", "rect"}, {"x", 10}, {"y", 30}, {"width", 40}, {"height", 20}}})}};
    json kid = json::array({{{"symbol", "box"}}});
    json clip = {{"type", "clip"}, {"frames", json::array({{{"children", kid}}})}};
    json pkg = {{"format", "svart"}, {"version", 1}, {"name", "art"}, {"root", "main"},
                {"symbols", {{"main", clip}, {"asset", clip}, {"box", box}}}};
    return pkg.dump();
}

// The default price of 40 is well under the fixture's balance of 500, so purchases get past the
// client's check.
game::ItemPtr item(std::int64_t id, const std::string& swf, std::int64_t price = 40) {
    auto i = std::make_shared<game::Item>();
    i->id = id;
    i->name = "Silk scarf";
    i->swf = swf;
    i->setPrice(price);
    return i;
}

game::DecorPtr decor(std::int64_t id, const std::string& swf) {
    auto d = std::make_shared<game::Decor>();
    d->id = id;
    d->name = "Floor lamp";
    d->swf = swf;
    d->setPrice(25);
    return d;
}

game::FriendPtr buddy(const std::string& id, const std::string& name) {
    auto f = std::make_shared<game::Friend>();
    f->user_id = id;
    f->name = name;
    return f;
}

// Opens popups directly on the shell's layers with scripted replies in place of a server. Most
// tests open a popup, tap its children, then let loads or replies arrive and look at what is left
// on the layer.
class ShoppingPopups : public gametest::ShellViewFixture {
protected:
    void SetUp() override {
        ShellViewFixture::SetUp();
        // 81 x 91 is half the 162 x 182 area pictures are fitted into, and 54 x 91 is narrower.
        // square.jpg holds the same PNG data as square.png, so where the two behave differently it
        // is the address that decides.
        art.write("square.png", gametest::pngText(81, 91, 0xFF33AA55));
        art.write("tall.png", gametest::pngText(54, 91, 0xFF33AA55));
        art.write("square.jpg", gametest::pngText(81, 91, 0xFF33AA55));
        art.write("offset.svart", offsetArt());
        popups = Pop_Up::getInstance();
        // Handing the package over here lets display_popup build a popup at once, which open()
        // depends on when it returns the current popup.
        popups->popup_swf_loaded(shoppingPopups());
        popups->addEventListener(Pop_Up::LIKE_BTN_HIDDEN, [this](rt::Event&) { ++likeHidden; });
        view->addEventListener(game::MainViewController::CLOSED_POPUP, [this](rt::Event&) { ++closedPopups; });
        dm = game::DataManager::create(main);
        user = game::UserData::getInstance();
        // Shown and actual values are equal, so nothing is waiting to be collected unless a test
        // sets them apart.
        user->fcash = user->actual_fcash = 500;
        user->level = user->actual_level = 5;
        user->visits = 10;
        // The closet is optional; an empty list means loaded with nothing owned, which is
        // different from having no closet yet.
        user->closet = std::vector<game::ItemPtr>();
        // The default answer is a completed gift. Tests that need a refusal replace it for the
        // same path.
        server.reply("/testing/protected/services_ipad/buy_for_friend.php", {200, R"({"status":0,"data":{}})"});
    }
    void TearDown() override {
        // These singletons outlive a test. Without the reset, the cities, the closet or the
        // plugged hooks of one test would reach the next.
        game::CityManager::resetForTests();
        game::UserData::resetForTests();
        ShellViewFixture::TearDown();
    }
    // Returns the popup on top after the call. The caller's pointer keeps the clip alive once it
    // is closed, which is how tests look into a closed popup.
    std::shared_ptr<rt::MovieClip> open(const std::string& key, Pop_Up::Args args = {}) {
        popups->display_popup(key, std::move(args));
        return popups->popup;
    }
    // Names run from the bottom layer to the top, so a list ending in "alert" says that the alert
    // lies over the rest.
    std::vector<std::string> shown() const {
        std::vector<std::string> n;
        for (auto& c : view->pop_up_container->children()) n.push_back(c->name());
        return n;
    }
    static std::shared_ptr<rt::DisplayObjectContainer> box(const std::shared_ptr<rt::MovieClip>& p,
                                                           const char* name = "swfContainer") {
        return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(p->getChildByName(name));
    }
    static std::string text(const std::shared_ptr<rt::DisplayObjectContainer>& c, const char* name) {
        auto f = std::dynamic_pointer_cast<rt::TextField>(c->getChildByName(name));
        return f ? f->text() : "(none)";
    }
    // Null if the set-up built no list, so a test can assert on it before using the rows.
    static std::shared_ptr<rt::List> listOf(const std::shared_ptr<rt::MovieClip>& picker) {
        auto frame = box(picker, "list_box");
        return frame ? std::dynamic_pointer_cast<rt::List>(frame->getChildByName("list")) : nullptr;
    }
    // The condition is never true, so the full 100 ms pass. That gives a request that should not
    // have been sent the time to show up.
    void replies() { waitFor([] { return false; }, 100); }

    std::shared_ptr<Pop_Up> popups;
    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<game::UserData> user;
    int likeHidden = 0;
    int closedPopups = 0;
};

// --- the buy popup's picture ---

TEST_F(ShoppingPopups, WhichAddressesBringAPictureToTheBuyPopupAndTheFriendPicker) {
    // One address has two expectations, since the buy popup is stricter than the picker: a .jpg
    // address fills the picker's box and not the buy popup's.
    struct Case {
        const char* swf;
        bool inBuyPopup;
        bool inPicker;
    };
    // The last row ends in .png, so its extension would pass; what has to stop it in both popups
    // is its place outside the art.
    const Case cases[] = {
        {"/swf/square.png", true, true},
        {"/swf/offset.svart", true, true},
        {"/swf/square.jpg", false, true},   // the picker loads any address
        {"/swf/missing.png", false, false}, // a failed load leaves the box empty
        {"", false, false},
        {"file:///etc/passwd.png", false, false}, // only the art's own places
    };
    for (const auto& c : cases) {
        auto buy = open(Pop_Up::BUY_ITEM, {item(1, c.swf)});
        auto picker = open(Pop_Up::FRIEND_BUY, {item(1, c.swf)});
        // Loads finish while the loop drains, so the boxes can be judged only after this,
        // including those that must stay empty.
        drain();
        EXPECT_EQ(box(buy)->numChildren(), c.inBuyPopup ? 1 : 0) << c.swf;
        EXPECT_EQ(box(picker)->numChildren(), c.inPicker ? 1 : 0) << c.swf;
        // Two popups were opened, so two are removed, and the layer is emptied to start the next
        // address from nothing.
        popups->remove_current_pop_up();
        popups->remove_current_pop_up();
        view->pop_up_container->removeChildren();
    }
}

TEST_F(ShoppingPopups, APictureIsFittedByItsVisiblePartIntoTheBoxWithItsMargin) {
    // scale, x and y belong to the holder clip, pictureX and pictureY to the picture inside it.
    struct Case {
        const char* swf;
        double scale, x, y, pictureX, pictureY;
    };
    // The scale is the smaller of 162 / width and 182 / height, and the margin is 5. For 54 x 91
    // that is min(3, 2) = 2, so 108 wide with 54 left over and x = 32. For 40 x 20 it is min(4.05,
    // 9.1) = 4.05, so 81 high and y = 55.5.
    const Case cases[] = {
        // 81 x 91 fills 162 x 182 at twice its size.
        {"/swf/square.png", 2, 5, 5, 0, 0},
        // 54 x 91: the height decides, centred across.
        {"/swf/tall.png", 2, 5 + (162 - 108) / 2.0, 5, 0, 0},
        // The visible 40 x 20 at (10, 30): moved to the corner, the width decides.
        {"/swf/offset.svart", 162 / 40.0, 5, 5 + (182 - 20 * (162 / 40.0)) / 2, -10, -30},
    };
    for (const auto& c : cases) {
        auto p = open(Pop_Up::BUY_ITEM, {item(2, c.swf)});
        drain();
        ASSERT_EQ(box(p)->numChildren(), 1) << c.swf;
        // The fit is split over two objects: the holder carries scale and position, and the
        // picture is shifted in unscaled units. A shift of -10 under a scale of 4.05 moves it by
        // 40.5, just what brings its visible edge to the holder's corner.
        auto holder = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(box(p)->getChildAt(0));
        ASSERT_TRUE(holder);
        EXPECT_NEAR(holder->scaleX(), c.scale, 1e-9) << c.swf;
        EXPECT_NEAR(holder->scaleY(), c.scale, 1e-9) << c.swf;
        EXPECT_NEAR(holder->x(), c.x, 1e-9) << c.swf;
        EXPECT_NEAR(holder->y(), c.y, 1e-9) << c.swf;
        auto picture = holder->getChildAt(0);
        EXPECT_NEAR(picture->x(), c.pictureX, 1e-9) << c.swf;
        EXPECT_NEAR(picture->y(), c.pictureY, 1e-9) << c.swf;
        popups->remove_current_pop_up();
    }
}

TEST_F(ShoppingPopups, DecorComesFromTheArtCacheAtOnceWhenCached) {
    auto first = open(Pop_Up::BUY_ITEM, {decor(5, "/swf/offset.svart")});
    // Nothing has drained the loop yet, so the art is still on its way and the box must be empty.
    EXPECT_EQ(box(first)->numChildren(), 0) << "the first load takes its time";
    drain();
    EXPECT_EQ(box(first)->numChildren(), 1);
    popups->remove_current_pop_up();
    auto again = open(Pop_Up::BUY_ITEM, {decor(5, "/swf/offset.svart")});
    // No drain stands between opening and this check, so the picture can have come from the cache
    // alone.
    EXPECT_EQ(box(again)->numChildren(), 1) << "cached art arrives before the set-up returns";
    // The owned decor keeps its buy button.
    user->add_to_decor_inventory(decor(5, "/swf/offset.svart"), 1);
    // Decor may be bought more than once, so owning a piece must not take the buy button away.
    auto owned = open(Pop_Up::BUY_ITEM, {decor(5, "/swf/offset.svart")});
    EXPECT_TRUE(owned->getChildByName("buy_fcash_btn")->visible());
}

TEST_F(ShoppingPopups, APictureArrivingAfterThePopupClosedIsDropped) {
    // An item and a decor, because their pictures come by different ways and both have to notice
    // that the popup is gone.
    for (Pop_Up::Args args : {Pop_Up::Args{item(3, "/swf/square.png")}, Pop_Up::Args{decor(6, "/swf/offset.svart")}}) {
        auto p = open(Pop_Up::BUY_ITEM, args);
        // The tap comes before the drain, so the picture is still loading when the popup closes.
        tap(p->getChildByName("close_mc"));
        EXPECT_FALSE(p->parent());
        drain();
        // `p` still holds the closed clip, so an late picture would be seen in its box.
        EXPECT_EQ(box(p)->numChildren(), 0);
    }
    // Also when a section change took the popup away.
    auto p = open(Pop_Up::BUY_ITEM, {item(4, "/swf/tall.png")});
    // This way of closing does not pass through the popup's own close button, so the check on
    // arrival cannot depend on that button's handler.
    view->removePopups();
    drain();
    EXPECT_EQ(box(p)->numChildren(), 0);
}

// --- closing the buy popup ---

TEST_F(ShoppingPopups, TheCloseButtonAndTheBoughtBadgeHideTheLikeButtonAndCloseOnce) {
    for (const char* control : {"close_mc", "mc_Added"}) {
        // The counters are reset per control; otherwise the second round would see the first
        // round's events.
        likeHidden = closedPopups = 0;
        auto p = open(Pop_Up::BUY_ITEM, {item(7, "")});
        popups->HideCloseButton();
        // HideCloseButton has to leave the buy popup alone, or the player would have no way to
        // close it without buying.
        EXPECT_TRUE(p->getChildByName("close_mc")->visible()) << control;
        // mc_Added is still hidden here. The test's tap() sends the click straight to the object
        // without a hit test, so visibility does not matter.
        auto c = p->getChildByName(control);
        tap(c);
        // The second tap reaches a popup that is already closed. Handling it again would raise
        // both counters to 2.
        tap(c);
        EXPECT_FALSE(p->parent()) << control;
        EXPECT_EQ(likeHidden, 1) << control;
        EXPECT_EQ(closedPopups, 1) << control;
    }
    // Other popups' close buttons leave the like button alone.
    likeHidden = 0;
    tap(open(Pop_Up::NEED_MORE_CASH)->getChildByName("close_mc"));
    EXPECT_EQ(likeHidden, 0);
}

// A purchase answered after its popup closed and another article's buy popup
// opened: only the answered article's popup shows the bought badge.
TEST_F(ShoppingPopups, ALateAnswerMarksOnlyItsOwnArticlesPopupAsBought) {
    // The two services answer in different forms: the item purchase in name=value text, the decor
    // purchase in JSON with the new piece's id.
    server.reply("/testing/protected/services_ipad/buy_item.php", {200, "shopping=true"});
    server.reply("/testing/protected/services_ipad/buy_decor.php", {200, R"({"status":0,"data":{"userDecorIds":[501]}})"});
    // Both halves are needed: the badge shown and the buy button gone.
    auto bought = [](const std::shared_ptr<rt::MovieClip>& p) {
        return p->getChildByName("mc_Added")->visible() && !p->getChildByName("buy_fcash_btn")->visible();
    };
    struct Case {
        const char* what;
        Pop_Up::Args answered, openMeanwhile;
    };
    // The last two rows use one id for an item and a decor, so comparing ids alone would mark the
    // wrong popup. Ids differ between rows so that a purchase in one does not make the article
    // owned in the next.
    std::vector<Case> cases = {
        {"another item", {item(61, "")}, {item(62, "")}},
        {"decor with the item's id", {item(63, "")}, {decor(63, "")}},
        {"an item with the decor's id", {decor(64, "")}, {item(64, "")}},
    };
    for (const auto& c : cases) {
        auto first = open(Pop_Up::BUY_ITEM, c.answered);
        // The order makes the answer late: buy, close, open the other popup, and then let the
        // reply arrive.
        tap(first->getChildByName("buy_fcash_btn"));
        tap(first->getChildByName("close_mc"));
        auto other = open(Pop_Up::BUY_ITEM, c.openMeanwhile);
        replies();
        EXPECT_FALSE(bought(other)) << c.what;
        // Its own purchase marks it.
        tap(other->getChildByName("buy_fcash_btn"));
        replies();
        EXPECT_TRUE(bought(other)) << c.what;
        tap(other->getChildByName("close_mc"));
    }
}

// --- the friend picker ---

TEST_F(ShoppingPopups, AlreadyOwnOffersTheFriendPickerWhichBuysForTheChosenFriend) {
    user->app_friends = std::vector<game::FriendPtr>{buddy("f1", "Ann Lee"), buddy("f2", "Bea Roy")};
    auto scarf = item(8, "/swf/square.png", 40);
    auto owned = open(Pop_Up::ALREADY_OWN, {scarf});
    tap(owned->getChildByName("buy_for_friend"));
    // The picker takes the place of "already_own", which must not be left beneath it.
    EXPECT_EQ(shown(), std::vector<std::string>{"friend_popup"});
    auto picker = popups->popup;
    EXPECT_EQ(text(picker, "header_text"), "Silk scarf");
    auto buy = box(picker, "buy_fcash_btn");
    EXPECT_EQ(text(buy, "price_txt"), "40");
    auto list = listOf(picker);
    ASSERT_TRUE(list);
    // The list takes each row's text and icon from the named fields of its data, and the row's id
    // travels along to tell which friend was chosen.
    EXPECT_EQ(list->labelField(), "name");
    EXPECT_EQ(list->iconField(), "iconSource");
    EXPECT_EQ(list->rowHeight(), 60);
    ASSERT_EQ(list->length(), 2u);
    EXPECT_EQ(list->labelOf(list->dataProvider()[0]), "Ann Lee");
    // The chosen row's id becomes the friend_id of the request, so it has to stay with its name:
    // row 1 is f2.
    EXPECT_EQ(std::any_cast<std::string>(list->dataProvider()[1].at("id")), "f2");
    auto icon = std::any_cast<std::shared_ptr<rt::DisplayObject>>(list->dataProvider()[0].at("iconSource"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::DisplayObjectContainer>(icon)->getChildByName("picture"));

    // No friend chosen: the alert on top, the picker stays, nothing is sent.
    tap(buy);
    EXPECT_EQ(shown(), (std::vector<std::string>{"friend_popup", "alert"}));
    EXPECT_EQ(text(popups->popup, "content_text"), "Oops!  Please select a friend first!");
    tap(popups->popup->getChildByName("ok_mc"));
    // Waiting first gives the zero count below its meaning, since a request sent by mistake would
    // have arrived by then.
    replies();
    EXPECT_EQ(countOf("buy_for_friend.php"), 0u);

    // A friend chosen by a tap on the row: the picker closes and the gift is bought.
    tap(list->rowAt(1));
    // The tap has to set the selection, because the buy button reads the chosen friend from the
    // list.
    EXPECT_EQ(list->selectedIndex(), 1);
    tap(buy);
    // The picker closes on the tap itself, before the server has answered; the confirmation comes
    // later as its own popup.
    EXPECT_FALSE(picker->parent());
    ASSERT_TRUE(waitFor([&] { return shown() == std::vector<std::string>{"friend_buy_confirm"}; }));
    auto sent = requestsTo("buy_for_friend.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "itemid"), "8");
    EXPECT_EQ(field(sent[0], "friend_id"), "f2");
    EXPECT_EQ(field(sent[0], "type"), "item");
    tap(popups->popup->getChildByName("ok_btn"));
    EXPECT_TRUE(shown().empty());
}

TEST_F(ShoppingPopups, APickerWithoutFriendsAlwaysAsksForOneAndAGivenPictureIsShownAsItIs) {
    user->app_friends = std::vector<game::FriendPtr>();
    auto picture = std::make_shared<rt::Sprite>();
    // An odd position marks the picture: had it been fitted like a loaded one, x would no longer
    // be 12.
    picture->setX(12);
    // The arguments are stored as std::any, which matches exact types. The sprite is therefore
    // passed as a DisplayObject pointer, since a Sprite pointer would not be found by a cast to
    // the base.
    auto picker = open(Pop_Up::FRIEND_BUY, {decor(9, "/swf/offset.svart"), std::shared_ptr<rt::DisplayObject>(picture)});
    drain();
    EXPECT_EQ(listOf(picker)->length(), 0u);
    // One child after the drain means the decor's own art was not loaded in addition to the given
    // picture.
    ASSERT_EQ(box(picker)->numChildren(), 1);
    EXPECT_EQ(box(picker)->getChildAt(0), picture);
    EXPECT_EQ(picture->x(), 12);
    // Two rounds show that closing the alert leaves the picker working and still asking for a
    // friend.
    for (int i = 0; i < 2; ++i) {
        tap(box(picker, "buy_fcash_btn"));
        EXPECT_EQ(popups->popup->name(), "alert");
        tap(popups->popup->getChildByName("ok_mc"));
    }
    EXPECT_EQ(shown(), std::vector<std::string>{"friend_popup"});
    // A decor gift is sent as decor.
    user->app_friends = std::vector<game::FriendPtr>{buddy("f3", "Cy Dunn")};
    auto second = open(Pop_Up::FRIEND_BUY, {decor(9, "/swf/offset.svart")});
    // Selecting by index has the same result for the buy button as a tap on the row.
    listOf(second)->setSelectedIndex(0);
    tap(box(second, "buy_fcash_btn"));
    ASSERT_TRUE(waitFor([&] { return countOf("buy_for_friend.php") == 1; }));
    EXPECT_EQ(field(requestsTo("buy_for_friend.php")[0], "type"), "decor");
}

// --- a friend's requested item ---

TEST_F(ShoppingPopups, AFriendsRequestedItemIsBoughtOrLeftForLater) {
    int completed = 0;
    std::vector<std::optional<bool>> failed;
    // The callbacks travel as std::any too, so they need these exact types; a bare lambda would
    // have a type of its own and not be recognised.
    std::function<void()> complete = [&] { ++completed; };
    game::DataManager::FailCallback fail = [&](std::optional<bool> a) { failed.push_back(a); };
    auto request = [&] {
        // In order: the friend, the article, the picture's address and the two callbacks. The
        // picture's address differs from the item's, so the test sees which of the two is shown.
        return open(Pop_Up::FRIEND_MESSAGE_BUY,
                    {std::string("f4"), item(10, "/swf/boutique.svart", 30), std::string("/swf/tall.png"), complete, fail});
    };

    // Closed: nothing bought, the request kept, answered once.
    auto p = request();
    EXPECT_EQ(text(p, "header_text"), "Silk scarf");
    EXPECT_EQ(text(box(p, "buy_fcash_btn"), "price_txt"), "30");
    drain();
    auto image = box(p, "image");
    ASSERT_EQ(image->numChildren(), 1);
    auto picture = image->getChildAt(0);
    // The same fit as in the buy popup but without the margin: 54 x 91 at scale 2 is 108 wide, so
    // x is 27 and y is 0 in place of 32 and 5.
    EXPECT_NEAR(picture->scaleX(), 2, 1e-9);
    EXPECT_NEAR(picture->x(), (162 - 108) / 2.0, 1e-9);
    EXPECT_NEAR(picture->y(), 0, 1e-9);
    tap(p->getChildByName("close_mc"));
    // The second tap must not answer again; the caller would hear of one request twice.
    tap(p->getChildByName("close_mc"));
    EXPECT_FALSE(p->parent());
    // false keeps the friend's request for later, in contrast to the refusal below, which passes
    // no flag.
    EXPECT_EQ(failed, (std::vector<std::optional<bool>>{false}));
    EXPECT_EQ(closedPopups, 1);

    // Bought: the popup closes and the request's own callbacks hear the answer.
    struct Case {
        const char* reply;
        const char* popup;
        int completed;
        std::vector<std::optional<bool>> failed;
    };
    // Status 0 runs the complete callback. Status -6 says the friend has the item already, so the
    // fail callback runs without a flag and the request is not kept.
    const Case cases[] = {
        {R"({"status":0,"data":{}})", "friend_buy_confirm", 1, {}},
        {R"({"status":-6})", "friend_already_has", 0, {std::nullopt}},
    };
    for (const auto& c : cases) {
        completed = 0;
        failed.clear();
        server.reply("/testing/protected/services_ipad/buy_for_friend.php", {200, c.reply});
        // Requests add up over the rows, so the count is compared with its value before this one.
        std::size_t before = countOf("buy_for_friend.php");
        auto q = request();
        tap(box(q, "buy_fcash_btn"));
        // Checked before any reply is awaited: the popup closes on the tap, not on the answer.
        EXPECT_FALSE(q->parent()) << c.reply;
        ASSERT_TRUE(waitFor([&] { return !shown().empty(); })) << c.reply;
        EXPECT_EQ(shown(), std::vector<std::string>{c.popup}) << c.reply;
        EXPECT_EQ(completed, c.completed) << c.reply;
        EXPECT_EQ(failed, c.failed) << c.reply;
        EXPECT_EQ(countOf("buy_for_friend.php"), before + 1);
        EXPECT_EQ(field(requestsTo("buy_for_friend.php").back(), "friend_id"), "f4");
        tap(popups->popup->getChildByName("ok_btn"));
    }
}

TEST_F(ShoppingPopups, AnswersThatOnlyClose) {
    const std::pair<const char*, const char*> cases[] = {{"friend_buy_confirm", "ok_btn"},
                                                         {"friend_already_has", "ok_btn"},
                                                         {"birthday_dress", "skip_mc"},
                                                         {"need_more_cash", "close_mc"},
                                                         {"already_own", "skip_mc"}};
    for (const auto& [key, control] : cases) {
        auto p = open(key, {item(11, "")});
        // Button mode is switched on by the set-up, so this shows that the control was wired and
        // not just that the package contains it.
        ASSERT_TRUE(p->getChildByName(control)->buttonMode()) << key;
        tap(p->getChildByName(control));
        EXPECT_TRUE(shown().empty()) << key;
    }
}

// --- the board of shops ---

class BoardOfShops : public ShoppingPopups {
protected:
    void SetUp() override {
        ShoppingPopups::SetUp();
        // emporio has a level and a mini level, giorgios a mini level of 0, and resort an empty
        // one, which counts as none. couture is closed and the dressing room has order -1, so
        // neither is a shop of the board. pets has no level and no tile.
        auto doc = rt::XmlDocument::parse(R"(<list>
          <CITY ID="1"><NAME>New York</NAME><BOUTIQUES>
            <BOUTIQUE ID="1"><NAME>Dresses</NAME><ORDER>1</ORDER><LEVEL>0</LEVEL><MINILEVEL>0</MINILEVEL>
              <SHORT_NAME>dresses</SHORT_NAME><IS_OPEN>1</IS_OPEN></BOUTIQUE>
            <BOUTIQUE ID="3"><NAME>Emporio</NAME><ORDER>3</ORDER><LEVEL>3</LEVEL><MINILEVEL>2</MINILEVEL>
              <SHORT_NAME>emporio</SHORT_NAME><IS_OPEN>1</IS_OPEN></BOUTIQUE>
            <BOUTIQUE ID="6"><NAME>Pets</NAME><ORDER>6</ORDER><SHORT_NAME>pets</SHORT_NAME><IS_OPEN>1</IS_OPEN></BOUTIQUE>
            <BOUTIQUE ID="8"><NAME>Dressing Room</NAME><ORDER>-1</ORDER><LEVEL>4</LEVEL><MINILEVEL></MINILEVEL>
              <SHORT_NAME>dressing_room</SHORT_NAME><IS_OPEN>1</IS_OPEN></BOUTIQUE></BOUTIQUES></CITY>
          <CITY ID="2"><NAME>Dudazaz Oduzu</NAME><BOUTIQUES>
            <BOUTIQUE ID="11"><NAME>Giorgio's</NAME><ORDER>11</ORDER><LEVEL>2</LEVEL><MINILEVEL>0</MINILEVEL>
              <SHORT_NAME>giorgios</SHORT_NAME><IS_OPEN>1</IS_OPEN></BOUTIQUE>
            <BOUTIQUE ID="12"><NAME>Resort</NAME><ORDER>12</ORDER><LEVEL>2</LEVEL><MINILEVEL></MINILEVEL>
              <SHORT_NAME>resort</SHORT_NAME><IS_OPEN>1</IS_OPEN></BOUTIQUE>
            <BOUTIQUE ID="13"><NAME>Haute Couture</NAME><ORDER>13</ORDER><LEVEL>9</LEVEL><MINILEVEL></MINILEVEL>
              <SHORT_NAME>couture</SHORT_NAME><IS_OPEN>0</IS_OPEN></BOUTIQUE></BOUTIQUES></CITY></list>)");
        ASSERT_TRUE(doc);
        // The board reads its shops from the CityManager, so the list has to be loaded before a
        // board is opened.
        game::CityManager::getInstance()->loaded_cities_data(*doc);
        game::Neighbours::get().setupBoutiqueByName = [this](const std::string& name) { opened.push_back(name); };
    }
    bool locked(const std::shared_ptr<rt::MovieClip>& board, const std::string& shop) {
        return board->getChildByName(shop + "_lock")->visible();
    }
    std::vector<std::string> opened;
};

TEST_F(BoardOfShops, LocksFollowTheLevelOrTheMiniLevelWhichDecidesWhenTheShopHasBoth) {
    struct Case {
        std::int64_t level, mini;
        bool emporio, giorgios, resort;
    };
    // At 5/1 emporio stays locked, since its mini level 2 is above 1 although level 3 is reached.
    // At 1/2 it opens with the level still too low. resort has no mini level, so at level 1 its
    // level 2 locks it whatever the mini level is.
    const Case cases[] = {
        // emporio: level 3 and mini level 2; giorgios: level 2, mini level 0; resort: level 2 only.
        {5, 1, true, false, false},
        {5, 2, false, false, false},
        {1, 2, false, false, true},
        {1, 0, true, false, true},
    };
    for (const auto& c : cases) {
        user->level = c.level;
        user->mini_level = c.mini;
        // A new board is opened per row because opening it sets the locks from the user's current
        // levels.
        auto board = open(Pop_Up::BOUTIQUE_DIRECTORY);
        EXPECT_EQ(locked(board, "emporio"), c.emporio) << c.level << "/" << c.mini;
        EXPECT_EQ(locked(board, "giorgios"), c.giorgios) << c.level << "/" << c.mini;
        EXPECT_EQ(locked(board, "resort"), c.resort) << c.level << "/" << c.mini;
        EXPECT_FALSE(locked(board, "dresses"));
        popups->remove_current_pop_up();
    }
}

TEST_F(BoardOfShops, ATileOpensItsShopEvenLockedAndClosesTheBoard) {
    user->level = 5;
    user->mini_level = 1;
    auto board = open(Pop_Up::BOUTIQUE_DIRECTORY);
    ASSERT_TRUE(locked(board, "emporio"));
    // The dressing room and a closed shop are no tiles of the board.
    for (const char* notAShop : {"dressing_room", "couture"}) {
        // Both have a tile in the art, so a missing tile cannot be why nothing happens: the board
        // must not have wired them.
        tap(board->getChildByName(notAShop));
        EXPECT_TRUE(board->parent()) << notAShop;
    }
    EXPECT_TRUE(opened.empty());
    tap(board->getChildByName("emporio"));
    EXPECT_EQ(opened, std::vector<std::string>{"emporio"});
    EXPECT_FALSE(board->parent());
    EXPECT_EQ(closedPopups, 1);

    // The shop's section change closing the board first leaves nothing to close twice.
    game::Neighbours::get().setupBoutiqueByName = [this](const std::string& name) {
        opened.push_back(name);
        // Entering a shop changes the section, which removes the popups while the tap is still
        // being handled. The board's own closing then finds itself gone, and the count of 1 shows
        // it was reported once.
        view->removePopups();
    };
    auto again = open(Pop_Up::BOUTIQUE_DIRECTORY);
    closedPopups = 0;
    tap(again->getChildByName("giorgios"));
    EXPECT_EQ(opened.back(), "giorgios");
    EXPECT_EQ(closedPopups, 1);

    // Without a shop manager the tap is traced and the board still closes.
    game::Neighbours::get().setupBoutiqueByName = nullptr;
    // The entry is now an empty std::function, and calling one throws, so the board has to test it
    // before the call and close either way.
    auto third = open(Pop_Up::BOUTIQUE_DIRECTORY);
    tap(third->getChildByName("dresses"));
    EXPECT_FALSE(third->parent());
}

TEST_F(BoardOfShops, AnOpenBoardShowsItsLocksAnewWhenTheMiniLevelRises) {
    // Plugging fills the user's hooks, among them updateShopLocks. Without it a rise of the mini
    // level would not reach the open board.
    game::HandOver::plug(user->hooks);
    main->current_section = "boutique";
    user->level = user->actual_level = 5;
    // Shown and actual mini level start equal, so the rise below is the one change there is to
    // collect.
    user->mini_level = user->actual_mini_level = 1;
    auto board = open(Pop_Up::BOUTIQUE_DIRECTORY);
    ASSERT_TRUE(locked(board, "emporio"));
    // The server's mini level has risen; collecting points shows it, and the board follows.
    user->actual_mini_level = 2;
    // Adding 0 points still brings the shown mini level up to the actual one, so 1 becomes 2 and
    // emporio's lock goes on the same board, without opening it again.
    user->add_points(0);
    EXPECT_EQ(user->mini_level, 2);
    EXPECT_FALSE(locked(board, "emporio"));
    // A closed board is left alone.
    popups->remove_pop_up(board->getChildByName("close_mc"));
    // A mini level of 0 would lock emporio, which needs 2, if the closed board were still updated.
    // Its lock staying hidden shows that the hook passed it by.
    user->mini_level = 0;
    ASSERT_TRUE(user->hooks.updateShopLocks);
    user->hooks.updateShopLocks();
    EXPECT_FALSE(locked(board, "emporio"));
}

} // namespace
