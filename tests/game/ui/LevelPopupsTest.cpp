// The level popups, the Fast Pass offers and the three-day reward, drawn
// from the built popups package into the shell's layers, with the request
// client posting to a loopback server: what each shows, what its buttons
// buy, and what a level popup carries out of a Fast Pass.
#include "tests/game/ui/ShellViewFixture.h"

#include "rt/art/ArtPackage.h"
#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/Neighbours.h"
#include "game/main/Services.h"
#include "rt/sound/SilentAudio.h"
#include "rt/sound/SoundChannel.h"
#include "game/sound/SoundEffectManager.h"
#include "rt/sound/SoundMixer.h"
#include "game/ui/Pop_Up.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace {

using game::Pop_Up;
using nlohmann::json;

// The package is read once and kept in a function static, so the tests of one process share the
// same object. A failed load is kept too: the EXPECT reports it in whichever test asked first, and
// later callers get the same null, which is why SetUp asserts on it again.
std::shared_ptr<const rt::ArtPackage> builtPopups() {
    static std::shared_ptr<const rt::ArtPackage> pkg = [] {
        std::string error;
        auto p = rt::ArtPackage::fromFile(std::string(SV_BINARY_DIR) + "/art/" + game::Constants::POPUPS_FILENAME +
                                              game::Constants::ART_EXTENSION,
                                          &error);
        EXPECT_TRUE(p) << error;
        return p;
    }();
    return pkg;
}

// Tests vary the id, which they look for in posted requests, and the level, which decides whether
// a Fast Pass is offered. The default price of 100 fits ten times into the fixture's balance of
// 1000, so purchases here do not run out of money.
game::ItemPtr item(std::int64_t id, std::int64_t level, std::int64_t price = 100) {
    auto i = std::make_shared<game::Item>();
    i->id = id;
    i->level = level;
    i->setPrice(price);
    i->category = "dresses";
    return i;
}

// Decor has its own helper because it is bought through another script than items and is looked up
// under a separate flag, as in dm->buying(60, true) against dm->buying(50, false).
game::DecorPtr decor(std::int64_t id, std::int64_t level, std::int64_t price = 100) {
    auto d = std::make_shared<game::Decor>();
    d->id = id;
    d->level = level;
    d->setPrice(price);
    return d;
}

// Puts a level 3 player in front of the real popup art and a canned server. Popups are found by
// their child name in two layers of the view, while alerts, shares and flights are recorded
// through callbacks instead of being carried out.
class LevelPopups : public gametest::ShellViewFixture {
protected:
    // The base fixture comes first because main, view and server are used from here on. The
    // singletons are then filled in, and the popup art is handed over last, before a test displays
    // anything.
    void SetUp() override {
        ShellViewFixture::SetUp();
        game::Constants::createMainConstants("/", false);
        dm = game::DataManager::create(main);
        game::DataManager::user_id = "u1";
        ud = game::UserData::getInstance();
        // The shown and the actual values start out equal. Tests that need them to differ, such as
        // the three-day reward, set them apart themselves.
        ud->fcash = ud->actual_fcash = 1000;
        ud->level = ud->actual_level = 3;
        // 3350 points lie 650 short of the 4000 that level 4 takes, so an item of level 4 brings
        // up the Fast Pass offer at a price of 650.
        ud->points = ud->actual_points = 3350;
        // Five visits make this a returning player; the level-up test sets 1 to get the first
        // visit's welcome.
        ud->set_visits(5);
        ud->closet = std::vector<game::ItemPtr>();
        popups = Pop_Up::getInstance();
        ASSERT_TRUE(builtPopups());
        popups->popup_swf_loaded(builtPopups());
        auto& n = game::Neighbours::get();
        // The callbacks capture this fixture and go into shared Neighbours state, so every SetUp
        // points them at the current test's counters. Two tests replace one of them to let the
        // real effect happen.
        n.alert = [this](const std::string& t) { alerts.push_back(t); };
        n.shareLevel = [this] { ++shares; };
        n.parisLoadZoom = [this] { ++flights; };
        server.reply(json("get_user_balances.php"), {200, R"({"status":-1})"});
        // The default replies let purchases succeed. The decor reply gives 77 as the owned copy's
        // id, a number no test uses for a piece of decor, so a check for owning decor 60 cannot
        // pass by mixing up the two.
        server.reply(svc("buy_points.php"), {200, "0"});
        server.reply(svc("buy_item.php"), {200, "shopping=true"});
        server.reply(svc("buy_decor.php"), {200, R"({"status":0,"data":{"userDecorIds":[77]}})"});
    }
    // Replies are registered under this full path, while countOf and requestsTo are given the bare
    // script name.
    static std::string svc(const std::string& script) { return "/testing/protected/services_ipad/" + script; }

    // The popups on screen, bottom to top, the popup layer's then the level-up layer's.
    std::vector<std::string> onScreen() const {
        std::vector<std::string> out;
        for (auto* layer : {view->pop_up_container.get(), view->level_up_container.get()})
            for (auto& c : layer->children()) out.push_back(c->name());
        return out;
    }
    // Searches the popup layer before the level-up layer and answers null when no child has that
    // name or when it is not a MovieClip, so callers assert on the result or pass it to the
    // null-tolerant helpers below.
    std::shared_ptr<rt::MovieClip> shown(const std::string& key) const {
        for (auto* layer : {view->pop_up_container.get(), view->level_up_container.get()})
            for (auto& c : layer->children())
                if (c->name() == key) return std::dynamic_pointer_cast<rt::MovieClip>(c);
        return nullptr;
    }
    static std::shared_ptr<rt::TextField> text(const std::shared_ptr<rt::MovieClip>& p, const char* name) {
        return p ? std::dynamic_pointer_cast<rt::TextField>(p->getChildByName(name)) : nullptr;
    }
    // Gives -1 for a missing popup or child, or one that is not a clip. That matches no expected
    // frame, so the comparison fails with a readable value instead of crashing.
    static int frameOf(const std::shared_ptr<rt::MovieClip>& p, const char* name) {
        auto c = p ? std::dynamic_pointer_cast<rt::MovieClip>(p->getChildByName(name)) : nullptr;
        return c ? c->currentFrame() : -1;
    }
    // A missing child counts as hidden here, the same as one whose visible flag is off.
    static bool visible(const std::shared_ptr<rt::MovieClip>& p, const char* name) {
        auto c = p ? p->getChildByName(name) : nullptr;
        return c && c->visible();
    }
    // The ASSERTs leave this helper but not the test that called it, so a test goes on after a
    // failed tap and its following checks still run.
    void tapChild(const std::string& key, const char* child) {
        auto p = shown(key);
        ASSERT_TRUE(p) << key << " is not on screen";
        auto c = p->getChildByName(child);
        ASSERT_TRUE(c) << key << " has no " << child;
        tap(c);
    }

    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<game::UserData> ud;
    std::shared_ptr<Pop_Up> popups;
    std::vector<std::string> alerts;
    int shares = 0;
    int flights = 0;
};

// --- the Fast Pass for an item ---

TEST_F(LevelPopups, TheItemFastPassCostsTheMissingPointsAndNeedsThatMuchZuzadivIder) {
    // With 3350 points the price is 4000 - 3350 = 650: a balance of 600 leads to need_more_cash
    // and posts nothing, while exactly 650 is enough. At 3999 points and a balance of 1 the same
    // limit is met with the smallest price.
    struct Case {
        std::int64_t points, fcash;
        const char* price; // shown
        bool posted;
        std::vector<std::string> after; // on screen after the tap
    };
    // Level 4 is 4000 points.
    std::vector<Case> cases = {
        {3350, 600, "650", false, {"need_more_cash"}},
        {3350, 650, "650", true, {}},
        {3999, 1, "1", true, {}},
        // The points are all there (a pellet still to collect): nothing to buy.
        {4000, 600, "0", false, {}},
    };
    // A running total, because the server counts requests over the whole test and not per case.
    std::size_t posts = 0;
    for (const auto& c : cases) {
        // A fresh Pop_Up drops the purchase left pending by the case before, and has to be given
        // the art again. The view outlives it, so popups still in its layers, such as the first
        // case's need_more_cash, are removed separately.
        game::Pop_Up::resetForTests();
        popups = Pop_Up::getInstance();
        popups->popup_swf_loaded(builtPopups());
        view->removePopups();
        ud->points = c.points;
        // Just the shown balance is lowered; actual_fcash is not touched. The refusal at 600
        // therefore shows that the offer is checked against fcash.
        ud->fcash = c.fcash;
        auto wanted = item(40, 4);
        ud->buy_item(wanted);
        ASSERT_EQ(onScreen(), std::vector<std::string>{"level_too_low"}) << c.points;
        auto p = shown("level_too_low");
        auto price = text(p, "points_txt");
        EXPECT_EQ(price->text(), std::string("*Your Fast Pass to get to this level is ") + c.price + " ZuzadivIder");
        EXPECT_EQ(price->getTextFormat().font.value_or(""), "arial");
        EXPECT_TRUE(price->getTextFormat().bold.value_or(false));
        EXPECT_EQ(frameOf(p, "level_txt"), 1);
        // Held in a variable so that the button outlives its popup and can be tapped a second time
        // after the first tap has closed it.
        auto buy = p->getChildByName("buy_fast_pass");
        tap(buy);
        tap(buy); // the popup is gone: nothing more
        EXPECT_EQ(onScreen(), c.after) << c.points << "/" << c.fcash;
        if (c.posted) ++posts;
        // The count rises when the request arrives, which is before its reply has been handled, so
        // the wait also covers buyingPoints. Where nothing is posted the condition holds at once,
        // and the settle below gives a stray request time to turn up.
        ASSERT_TRUE(waitFor([&] { return countOf("buy_points.php") == posts && !dm->buyingPoints(); }));
        settle(50);
        EXPECT_EQ(countOf("buy_points.php"), posts) << c.points << "/" << c.fcash;
        if (c.posted) {
            EXPECT_EQ(field(requestsTo("buy_points.php").back(), "points"), c.price);
        }
        // Compared by pointer: after an accepted Fast Pass the very item tapped stays pending
        // until a level popup buys it. A purchase that was not posted leaves nothing behind.
        EXPECT_EQ(popups->pending_item_purchase, c.posted ? wanted : nullptr) << c.points << "/" << c.fcash;
    }
    // Skip closes and buys nothing.
    ud->buy_item(item(41, 4));
    tapChild("level_too_low", "skip_btn");
    EXPECT_TRUE(onScreen().empty());
    settle(50);
    EXPECT_EQ(countOf("buy_points.php"), posts);
}

TEST_F(LevelPopups, DuringTheShoppingWelcomeOnlyTheLevelNeededIsNamed) {
    struct Case {
        // The first argument names the kind and the second supplies the level: item and decor both
        // go under "item" and are asked for their own level, while "paris" is given the level as a
        // number.
        Pop_Up::Args args;
        const char* text;
    };
    std::vector<Case> cases = {
        {{std::string("item"), item(42, 4)}, "You need to be level 4 to buy this item."},
        {{std::string("item"), decor(43, 6)}, "You need to be level 6 to buy this item."},
        {{std::string("paris"), std::int64_t(2)}, "You need to be level 2 to fly to Paris."},
    };
    // This flag alone turns LEVEL_TOO_LOW into the first-time popup, which has an ok_btn in place
    // of the Fast Pass offer.
    ud->shopping_welcome = true;
    for (const auto& c : cases) {
        popups->display_popup(Pop_Up::LEVEL_TOO_LOW, c.args);
        ASSERT_EQ(onScreen(), std::vector<std::string>{"level_too_low_first_time"}) << c.text;
        auto field = text(shown("level_too_low_first_time"), "level_txt");
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(field->getTextFormat().size.value_or(0), 30);
        EXPECT_TRUE(field->getTextFormat().bold.value_or(false));
        tapChild("level_too_low_first_time", "ok_btn");
        EXPECT_TRUE(onScreen().empty());
    }
    settle(50);
    EXPECT_EQ(countOf("buy_points.php"), 0u) << "no Fast Pass is offered";
}

// --- the Fast Pass for the flight ---

TEST_F(LevelPopups, TheFlightFastPassAsksForTheMissingPointsWhateverTheBalance) {
    // The flight takes level 2, at 2000 points: 2000 - 1999 = 1 and 2000 - 1850 = 150. The two
    // cases also cover the singular and the plural of "point", and the texts hold non-breaking
    // spaces that must match exactly.
    struct Case {
        std::int64_t points;
        const char* text;
        const char* posted;
    };
    std::vector<Case> cases = {
        {1999, "Oops, you need 1 point to\u00a0fly to\u00a0Dudazaz Oduzu!", "1"},
        {1850, "Oops, you need 150 points to\u00a0fly to\u00a0Dudazaz Oduzu!", "150"},
    };
    ud->level = ud->actual_level = 1;
    ud->fcash = 0; // the server decides
    std::size_t n = 0;
    for (const auto& c : cases) {
        ud->points = c.points;
        // Cleared for every case so that the check after the tap proves that this tap set it.
        popups->pending_flight = false;
        popups->display_popup(Pop_Up::PARIS_LEVEL_LOW);
        EXPECT_EQ(text(shown("paris_insufficient_level"), "points_txt")->text(), c.text);
        tapChild("paris_insufficient_level", "buy_fast_pass");
        EXPECT_TRUE(onScreen().empty());
        EXPECT_TRUE(popups->pending_flight);
        ++n;
        ASSERT_TRUE(waitFor([&] { return countOf("buy_points.php") == n && !dm->buyingPoints(); }));
        EXPECT_EQ(field(requestsTo("buy_points.php").back(), "points"), c.posted);
    }
    // Its close button buys nothing.
    popups->pending_flight = false;
    popups->display_popup(Pop_Up::PARIS_LEVEL_LOW);
    tapChild("paris_insufficient_level", "close_mc");
    EXPECT_TRUE(onScreen().empty());
    EXPECT_FALSE(popups->pending_flight);
}

// --- what a level popup carries out ---

TEST_F(LevelPopups, ALevelPopupCarriesOutWhatTheFastPassWasFor) {
    // The purchase numbers are what this one case adds. They are summed into running totals below
    // because the server's counts carry on from case to case, whereas flights is set back to 0
    // each time.
    struct Case {
        const char* name;
        std::string key;
        std::shared_ptr<game::PurchasableObject> pending;
        bool flight;
        std::size_t items, decor; // purchases posted
        int flights;
        bool flightStillPending;
    };
    // Four of these cases buy something at 100 apiece, 400 in all out of the balance of 1000, so
    // no purchase is held up for lack of money. When an item and the flight are both pending, the
    // item goes first and the flight stays pending for a later level popup.
    std::vector<Case> cases = {
        {"nothing pending only congratulates", Pop_Up::LEVEL_5, nullptr, false, 0, 0, 0, false},
        {"an item", Pop_Up::LEVEL_5, item(50, 5), false, 1, 0, 0, false},
        {"decor buys as decor", Pop_Up::LEVEL_6, decor(60, 6), false, 0, 1, 0, false},
        {"the flight", Pop_Up::LEVEL_PARIS, nullptr, true, 0, 0, 1, false},
        {"the item first, the flight waits", Pop_Up::LEVEL_7, item(70, 7), true, 1, 0, 0, true},
        {"the level-up popup too", Pop_Up::LEVEL_UP, item(100, 10), false, 1, 0, 0, false},
    };
    std::size_t items = 0, decorBought = 0;
    for (const auto& c : cases) {
        view->removePopups();
        flights = 0;
        // What the Fast Pass would have left behind is set directly, so this test depends on
        // neither the offer popups nor buy_points.php.
        popups->pending_item_purchase = c.pending;
        popups->pending_flight = c.flight;
        popups->display_popup(c.key);
        ASSERT_TRUE(shown(c.key)) << c.name;
        items += c.items;
        decorBought += c.decor;
        // Waits for the totals and for every purchase used in the cases to be finished, since
        // ownership is checked below and depends on the reply having been handled. The second
        // argument of buying tells decor from items.
        ASSERT_TRUE(waitFor([&] {
            return countOf("buy_item.php") == items && countOf("buy_decor.php") == decorBought &&
                   !dm->buying(50, false) && !dm->buying(70, false) && !dm->buying(100, false) && !dm->buying(60, true);
        })) << c.name;
        settle(50);
        EXPECT_EQ(countOf("buy_item.php"), items) << c.name;
        EXPECT_EQ(countOf("buy_decor.php"), decorBought) << c.name;
        EXPECT_EQ(flights, c.flights) << c.name;
        // The pending purchase is used up by the popup that carries it out, so the next level
        // popup does not buy it again.
        EXPECT_FALSE(popups->pending_item_purchase) << c.name;
        EXPECT_EQ(popups->pending_flight, c.flightStillPending) << c.name;
        // The mark is set just when the popup has started a flight; the next test shows what it
        // does, keeping the popup up through the section changes.
        EXPECT_EQ(shown(c.key)->props().flag("no_remove"), c.flights > 0) << c.name;
        // The bought state belongs to the buy popup, not to the level popup.
        EXPECT_TRUE(visible(shown(c.key), "skip_mc")) << c.name;
        if (c.pending && c.items) {
            EXPECT_TRUE(ud->owns(c.pending)) << c.name;
        }
        if (c.pending && c.decor) {
            EXPECT_TRUE(ud->owns_decor_id(c.pending->id)) << c.name;
        }
    }
    EXPECT_EQ(field(requestsTo("buy_item.php")[0], "itemid"), "50");
    EXPECT_EQ(field(requestsTo("buy_decor.php")[0], "decor_id"), "60");
}

// Follows the one popup marked no_remove through two section changes and an alert, after which it
// must still be alone on screen with the blocker behind it.
TEST_F(LevelPopups, TheFlightsLevelPopupStaysThroughTheFlightUntilItsOwnButtonsCloseIt) {
    popups->pending_flight = true;
    // Replaces the counting callback with one that also changes the section. It runs inside
    // display_popup, as the count of 1 right after that call shows, so the popup has to survive a
    // section change while it is still being displayed.
    game::Neighbours::get().parisLoadZoom = [this] {
        ++flights;
        main->set_section(game::Constants::SECTION_PARIS_ZOOM, false);
    };
    popups->display_popup(Pop_Up::LEVEL_PARIS);
    EXPECT_EQ(flights, 1);
    popups->alert("something else");
    main->set_section(game::Constants::SECTION_PARIS, false);
    EXPECT_EQ(onScreen(), std::vector<std::string>{"level_paris"});
    EXPECT_TRUE(view->pop_up_blocker->visible());
    tapChild("level_paris", "skip_mc");
    EXPECT_TRUE(onScreen().empty());

    // Share closes and shares; it buys nothing of its own.
    popups->display_popup(Pop_Up::LEVEL_4);
    // Keeping the button alive allows a second tap on the closed popup, which must not share
    // again: shares ends at 1.
    auto share = shown(Pop_Up::LEVEL_4)->getChildByName("share_mc");
    tap(share);
    tap(share);
    EXPECT_TRUE(onScreen().empty());
    EXPECT_EQ(shares, 1);
    // Still 1 after a second level popup, because the first one used up the pending flight.
    EXPECT_EQ(flights, 1);
}

// --- the level-up popup ---

TEST_F(LevelPopups, TheLevelUpPopupForALevelAndForTheWelcome) {
    // No argument or false congratulates on a level, and true is the welcome. The bottom frame
    // follows from it: 1 for a plain level, 2 for false, 3 for a returning welcome and 4 for the
    // first visit's.
    struct Case {
        const char* name;
        Pop_Up::Args args;
        std::int64_t level, offline, visits;
        std::string text;
        int bottom;
        bool welcomeShown, congratulated;
    };
    // A level is announced with the fixed 25. The welcome names the offline reward instead, here
    // 40, and with a reward of 0 it has no text and hides the congratulations, share and skip
    // children.
    std::vector<Case> cases = {
        {"a level", {}, 12, 0, 5, "You have reached Level 12 and earned 25 Zuzadiv Ider !", 1, false, true},
        {"the second city's level", {false}, 2, 0, 5, "You have reached Level 2 and earned 25 Zuzadiv Ider !", 2,
         false, true},
        {"the welcome with an offline reward", {true}, 7, 40, 5, "You are now Level 7, and have earned 40 Zuzadiv Ider !",
         3, false, true},
        {"the returning welcome", {true}, 7, 0, 5, "", 3, false, false},
        {"the first visit's welcome", {true}, 1, 0, 1, "", 4, true, false},
    };
    for (const auto& c : cases) {
        ud->level = c.level;
        ud->offline_leveling_reward = c.offline;
        ud->set_visits(c.visits);
        popups->display_popup(Pop_Up::LEVEL_UP, c.args);
        auto p = shown(Pop_Up::LEVEL_UP);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->parent(), view->level_up_container.get()) << c.name;
        // At the middle of the stage.
        EXPECT_EQ(p->x() + view->level_up_container->x(), game::Constants::STAGE_WIDTH / 2.0) << c.name;
        EXPECT_EQ(p->y() + view->level_up_container->y(), game::Constants::SCREEN_HEIGHT / 2.0) << c.name;
        EXPECT_EQ(text(p, "level_txt")->text(), c.text) << c.name;
        EXPECT_EQ(frameOf(p, "bottom_text"), c.bottom) << c.name;
        EXPECT_EQ(visible(p, "welcome_mc"), c.welcomeShown) << c.name;
        for (const char* child : {"congratulations_mc", "share_mc", "skip_mc"})
            EXPECT_EQ(visible(p, child), c.congratulated) << c.name << " " << child;
        // Without the congratulations the thanks line is placed at -135.
        if (!c.congratulated) {
            EXPECT_EQ(p->getChildByName("thanks_txt")->y(), -135) << c.name;
        }
        // The section changes leave it; its close button closes it.
        main->set_section(game::Constants::SECTION_CITY, false);
        ASSERT_TRUE(shown(Pop_Up::LEVEL_UP)) << c.name;
        // Closed with close_mc because skip_mc is hidden in the two cases that do not
        // congratulate.
        tapChild(Pop_Up::LEVEL_UP, "close_mc");
        EXPECT_TRUE(onScreen().empty()) << c.name;
    }
}

// --- the server's refusals ---

TEST_F(LevelPopups, AFastPassTheServerRefusesCarriesNothingOutLater) {
    // The lists are what the player gets to see: -1032 brings up need_more_cash, -1 raises an
    // alert, and an HTTP 500 shows nothing. In all three what was waiting for the Fast Pass must
    // be forgotten.
    struct Case {
        svtest::CannedReply reply;
        std::vector<std::string> popups, alerts;
    };
    std::vector<Case> cases = {
        {{200, "-1032"}, {"need_more_cash"}, {}},
        {{200, "-1"}, {}, {"buy points - general error"}},
        {{500, "down"}, {}, {}},
    };
    std::size_t n = 0;
    for (const auto& c : cases) {
        view->removePopups();
        alerts.clear();
        server.reply(svc("buy_points.php"), c.reply);
        // The balance of 1000 covers the 650, so the offer does not stop the purchase itself and
        // the refusal comes from the server.
        ud->buy_item(item(45, 4));
        tapChild("level_too_low", "buy_fast_pass");
        popups->display_popup(Pop_Up::PARIS_LEVEL_LOW);
        tapChild("paris_insufficient_level", "buy_fast_pass"); // not sent: one Fast Pass at a time
        ASSERT_TRUE(popups->pending_item_purchase);
        EXPECT_EQ(popups->pending_item_purchase->id, 45);
        EXPECT_FALSE(popups->pending_flight) << "the second one waits for nothing";
        // Set by hand because the second Fast Pass was not sent and so left no flight pending; the
        // failed reply has to clear both kinds.
        popups->pending_flight = true; // as if both were on their way
        ++n;
        ASSERT_TRUE(waitFor([&] { return countOf("buy_points.php") == n && !dm->buyingPoints(); })) << c.reply.body;
        settle(50);
        EXPECT_EQ(countOf("buy_points.php"), n) << c.reply.body;
        EXPECT_EQ(onScreen(), c.popups) << c.reply.body;
        EXPECT_EQ(alerts, c.alerts) << c.reply.body;
        EXPECT_FALSE(popups->pending_item_purchase) << c.reply.body;
        EXPECT_FALSE(popups->pending_flight) << c.reply.body;
        // A level popup reached some other way buys nothing and flies nowhere.
        popups->display_popup(Pop_Up::LEVEL_5);
        settle(50);
        EXPECT_EQ(countOf("buy_item.php"), 0u) << c.reply.body;
        EXPECT_EQ(flights, 0) << c.reply.body;
    }
}

// Two separate fields are at work: pending_item_purchase belongs to the Fast Pass, while
// pending_purchase follows the latest item tapped. The level popup must buy from the first.
TEST_F(LevelPopups, TheFastPassBuysItsOwnItemNotOneTappedSince) {
    // Item 46 needs level 4 and goes through the Fast Pass; item 47 needs level 1, so the level 3
    // player gets its ordinary buy popup.
    auto wanted = item(46, 4), tappedSince = item(47, 1);
    ud->buy_item(wanted);
    tapChild("level_too_low", "buy_fast_pass");
    // Item 47 is tapped after the points purchase has been noted in the user data, and before a
    // level popup has carried out the first wish.
    ASSERT_TRUE(waitFor([&] { return ud->pending_points_purchase; }));
    ud->buy_item(tappedSince); // its buy popup, not confirmed
    EXPECT_EQ(ud->pending_purchase, tappedSince);
    popups->display_popup(Pop_Up::LEVEL_4);
    ASSERT_TRUE(waitFor([&] { return countOf("buy_item.php") == 1 && !dm->buying(46, false); }));
    EXPECT_EQ(field(requestsTo("buy_item.php")[0], "itemid"), "46");
    EXPECT_TRUE(ud->owns(wanted));
    EXPECT_FALSE(ud->owns(tappedSince));
}

// Level 5 takes 5000 points, so 4200 leaves 800 missing and 4999 leaves 1, which also switches the
// text to the singular.
TEST_F(LevelPopups, TheServersLevelRefusalSaysHowManyPointsAreMissing) {
    struct Case {
        std::int64_t points;
        const char* text;
    };
    std::vector<Case> cases = {
        {4200, "Oops, you need 800 points to get to the level required to buy this item. You're almost there!"},
        {4999, "Oops, you need 1 point to get to the level required to buy this item. You're almost there!"},
    };
    // Sends the alert on to the real popup instead of the recording list, so that the text can be
    // read from the field the player sees.
    game::Neighbours::get().alert = [this](const std::string& t) { popups->alert(t); };
    for (const auto& c : cases) {
        view->removePopups();
        ud->points = c.points;
        popups->display_insufficient_level(item(48, 5));
        ASSERT_TRUE(shown(Pop_Up::ALERT));
        EXPECT_EQ(text(shown(Pop_Up::ALERT), "content_text")->text(), c.text);
    }
}

// --- the three-day reward ---

std::shared_ptr<const rt::ArtPackage> pelletAssets() {
    // Builds two one-frame clips around a 20 by 20 square centred on the origin. Their child is a
    // plain shape and not a clip, which the wrapper check in the next test relies on.
    json dot = {{"type", "shape"},
                {"graphics", json::array({{{"op", "rect"}, {"x", -10}, {"y", -10}, {"width", 20}, {"height", 20}}})}};
    json symbols = {{"dot", dot}};
    for (const char* n : {"pellet_fcash", "pellet_xp"})
        symbols[n] = {{"type", "clip"}, {"frames", json::array({{{"children", json::array({{{"symbol", "dot"}}})}}})}};
    return gametest::packageOf(symbols);
}

// The reward is paid on day 3 exactly: day 9 shows the same third frame but brings no chime and no
// pellet.
TEST_F(LevelPopups, TheThreeDayRewardShowsItsDayAndPaysOnTheThird) {
    auto audio = std::make_shared<rt::SilentAudio>();
    // Whatever sound is asked for, the loader answers at once with the same 16 bytes. The length 4
    // given to std::string keeps the zero bytes, where a plain C string would end at the first
    // one.
    auto mixer = rt::SoundMixer::create(audio, [](const std::string&, auto ok, auto) {
        std::string wav = std::string("RIFF") + std::string("\x24\x00\x00\x00", 4) + "WAVEfmt ";
        ok(std::vector<std::uint8_t>(wav.begin(), wav.end()));
    });
    // The mixer and the pellet art go in before the first popup, because displaying day 3 both
    // plays the chime and creates the pellet.
    game::Services::getInstance().sound = mixer;
    view->game_assets_loaded(pelletAssets());
    main->current_section = game::Constants::SECTION_CITY;
    struct Case {
        std::int64_t days;
        int frame;
        bool paid;
    };
    std::vector<Case> cases = {{1, 1, false}, {2, 2, false}, {3, 3, true}, {9, 3, false}};
    // What each day's boxes look like: the colour inside each of the three.
    std::map<std::int64_t, std::string> looks;
    for (const auto& c : cases) {
        while (view->game_element_container->numChildren() > 0) view->game_element_container->removeChildAt(0);
        ud->three_day_reward_days = c.days;
        // The start-up withholds the day's 30 from the shown balance.
        ud->actual_fcash = 1030;
        // On day 3 the shown balance lags 30 behind the actual 1030, and tapping the pellet closes
        // that gap. On the other days the two are equal from the start.
        ud->fcash = c.paid ? 1000 : 1030;
        popups->display_popup(Pop_Up::THREE_DAY_REWARD);
        auto p = shown(Pop_Up::THREE_DAY_REWARD);
        ASSERT_TRUE(p);
        EXPECT_EQ(frameOf(p, "bg"), c.frame) << c.days;
        EXPECT_EQ(frameOf(p, "text"), c.frame) << c.days;
        // The background is drawn into a transparent bitmap and read at x = 15, 141 and 267, one
        // point in each box. The three colours joined make a string that can be compared between
        // days.
        rt::BitmapData boxes(380, 130, true, 0u);
        boxes.draw(*p->getChildByName("bg"));
        for (int box = 0; box < 3; ++box) looks[c.days] += std::to_string(boxes.getPixel32(box * 126 + 15, 100)) + ",";
        auto chime = game::SoundEffectManager::getInstance().newestChannel("Chime.mp3");
        EXPECT_EQ(bool(chime), c.paid) << c.days;
        if (chime) {
            EXPECT_DOUBLE_EQ(chime->volume(), 0.75);
        }
        // An ASSERT, since the pellet is fetched by index 0 just below.
        ASSERT_EQ(view->game_element_container->numChildren(), c.paid ? 1 : 0) << c.days;
        if (c.paid) {
            auto pellet = std::static_pointer_cast<rt::MovieClip>(view->game_element_container->getChildAt(0));
            EXPECT_EQ(pellet->props().value<std::int64_t>("cash_gain"), 30);
            EXPECT_FALSE(std::dynamic_pointer_cast<rt::MovieClip>(pellet->getChildAt(0)))
                << "at scale 1 the pellet is the symbol itself, in no wrapper";
            tap(pellet);
            EXPECT_EQ(ud->fcash, ud->actual_fcash);
        }
        tapChild(Pop_Up::THREE_DAY_REWARD, "ok_btn");
        EXPECT_TRUE(onScreen().empty());
        // Drops the sound channels of this case; otherwise day 9 would find the chime that day 3
        // played.
        game::SoundEffectManager::resetForTests();
    }
    // The mixer was put into the shared services, so it is taken out again before other tests run.
    game::Services::getInstance().sound.reset();
    // Each day of the streak looks different.
    EXPECT_NE(looks[1], looks[2]);
    EXPECT_NE(looks[2], looks[3]);
    EXPECT_NE(looks[1], looks[3]);
    // Days past the third keep the third day's look.
    EXPECT_EQ(looks[3], looks[9]);
}

} // namespace
