// Buying items and decor against a loopback server: the price check on the
// shown balance, what is posted, each form of reply, a double tap, and the
// closet and decor inventory afterwards.
#include "tests/game/data/PlayerRequestsFixture.h"

#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Errors.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"

using game::Constants;
using game::DataManager;
using game::UserData;

namespace {

game::ItemPtr item(std::int64_t id, std::int64_t price, std::int64_t level = 1) {
    auto i = std::make_shared<game::Item>();
    i->id = id;
    i->setPrice(price);
    i->level = level;
    i->category = "dresses";
    return i;
}

game::DecorPtr decor(std::int64_t id, std::int64_t price) {
    auto d = std::make_shared<game::Decor>();
    d->id = id;
    d->setPrice(price);
    d->level = 1;
    return d;
}

class Purchases : public gametest::PlayerRequestsFixture {
protected:
    void SetUp() override {
        PlayerRequestsFixture::SetUp();
        ud->fcash = ud->actual_fcash = 100;
        ud->level = ud->actual_level = 3;
        ud->points = 2500;
        ud->closet = std::vector<game::ItemPtr>();
        game::Neighbours::get().visitedBoutiqueOwner = [] { return std::string("owner7"); };
        game::Neighbours::get().queueMyBoutiqueStart = [] {};
        server.reply(json("get_user_balances.php"), {200, R"({"status":-1})"});
    }
    // Sends one purchase and waits for its reply to be handled.
    void buyAndWait(const game::ItemPtr& i) {
        std::size_t n = countOf("buy_item.php");
        dm->buy_item(i);
        ASSERT_TRUE(waitFor([&] { return countOf("buy_item.php") == n + 1 && !dm->buying(i->id, false); }));
        settle();
    }
};

TEST_F(Purchases, APriceUpToTheShownBalanceIsSentAndOneAboveIsNot) {
    server.reply(svc("buy_item.php"), {200, "shopping=false"});
    dm->buy_item(item(1, 101));
    EXPECT_EQ(popups(), std::vector<std::string>{"need_more_cash"});
    buyAndWait(item(2, 100));
    settle();
    EXPECT_EQ(countOf("buy_item.php"), 1u);
    EXPECT_EQ(field(requestsTo("buy_item.php")[0], "itemid"), "2");
}

TEST_F(Purchases, TheResellerIsSentOnlyFromAVisitedBoutique) {
    server.reply(svc("buy_item.php"), {200, "shopping=false"});
    for (const char* s : {"boutique", "boutique_visit", "dressing_room"}) {
        main->current_section = s;
        buyAndWait(item(3, 10));
        auto r = requestsTo("buy_item.php").back();
        EXPECT_EQ(hasField(r, "reseller_id"), std::string(s) == "boutique_visit") << s;
        if (hasField(r, "reseller_id")) {
            EXPECT_EQ(field(r, "reseller_id"), "owner7");
        }
    }
}

TEST_F(Purchases, EachReplyOfTheItemPurchase) {
    // An owned answer for an item the closet lacks, and a body that reads
    // as nothing known, ask for the balances and the server's closet.
    struct Case {
        const char* body;
        std::vector<std::string> popups;
        std::size_t balanceRequests;
        bool filed;
        std::size_t closetRequests;
    };
    std::vector<Case> cases = {
        {"-1032", {"need_more_cash"}, 1, false, 0},
        {"-5", {"alert"}, 0, false, 0},
        {"-6", {"already_own"}, 1, false, 1},
        {"shopping=false", {"already_own"}, 1, false, 1},
        {"shopping=true", {}, 1, true, 0},
        {"<html>oops</html>", {}, 1, false, 1},
        {"", {}, 1, false, 1},
    };
    ud->hooks.checkUserBalances = [this] { dm->check_user_balances(); };
    std::int64_t id = 10;
    for (const auto& c : cases) {
        server.reply(svc("buy_item.php"), {200, c.body});
        game::Pop_Up::resetForTests();
        alerts.clear();
        std::size_t balances = countOf("get_user_balances.php");
        std::size_t closets = countOf("load_user_data.php");
        auto it = item(++id, 50, 3);
        buyAndWait(it);
        EXPECT_EQ(popups(), c.popups) << c.body;
        EXPECT_EQ(countOf("get_user_balances.php"), balances + c.balanceRequests) << c.body;
        EXPECT_EQ(countOf("load_user_data.php"), closets + c.closetRequests) << c.body;
        EXPECT_EQ(ud->owns_id(id), c.filed) << c.body;
    }
    // An owned answer for an item already in the closet asks for nothing.
    server.reply(svc("buy_item.php"), {200, "-6"});
    std::size_t before = countOf("get_user_balances.php") + countOf("load_user_data.php");
    auto owned = item(90, 10);
    ud->add_to_closet(owned);
    buyAndWait(owned);
    EXPECT_EQ(countOf("get_user_balances.php") + countOf("load_user_data.php"), before);
    // -5 tells how many points are missing: 3 x 1000 - 2500.
    server.reply(svc("buy_item.php"), {200, "-5"});
    game::Pop_Up::resetForTests();
    buyAndWait(item(99, 50, 3));
    auto& waiting = game::Pop_Up::getInstance()->pending_popups;
    ASSERT_EQ(waiting.size(), 1u);
    auto text = std::any_cast<std::string>(waiting[0].args.at(0));
    EXPECT_EQ(text, "Oops, you need 500 points to get to the level required to buy this item. You're almost there!");
}

TEST_F(Purchases, ADoubleTapBuysOnceAndTheItemFiledIsTheOneAnswered) {
    server.reply(svc("buy_item.php"), {200, "shopping=true"});
    auto first = item(21, 10), second = item(22, 10);
    ud->buy_item(first);
    dm->buy_item(first);
    dm->buy_item(first);
    EXPECT_TRUE(dm->buying(21, false));
    // The player opens another buy popup before the answer arrives.
    ud->buy_item(second);
    ASSERT_TRUE(waitFor([&] { return ud->owns_id(21); }));
    settle();
    EXPECT_EQ(countOf("buy_item.php"), 1u);
    EXPECT_FALSE(ud->owns_id(22));
    EXPECT_EQ(ud->pending_purchase, second);
    EXPECT_EQ(ud->closet->size(), 1u);
    // Once answered, the same item may be asked for again (the server then says it is owned).
    buyAndWait(first);
    EXPECT_EQ(countOf("buy_item.php"), 2u);
    EXPECT_EQ(ud->closet->size(), 1u);
}

// The server's closet, as the start-up data carry it: a JSON text of closet items.
std::string startupWithCloset(const std::vector<std::int64_t>& ids) {
    std::string items;
    for (auto id : ids) {
        if (!items.empty()) items += ",";
        items += R"({\"Item_ID\":)" + std::to_string(id) +
                 R"(,\"Item_Name\":\"Held\",\"Cat_Name\":\"dresses\",\"dressuplook_swf\":\"x.svart\",\"cost\":50,\"level\":1})";
    }
    return R"({"status":0,"data":{"userData":{"closet":"[)" + items + R"(]"}}})";
}

// Whatever loses the answer, the balances are asked for first, then the
// closet; what the server holds is filed, the lost purchase completes with
// the record the request carried, and a tap meanwhile sends nothing.
TEST_F(Purchases, ALostAnswerBringsTheBalancesAndTheClosetInStep) {
    struct Case {
        const char* what;
        svtest::CannedReply reply;
        bool serverSold;
    };
    svtest::CannedReply cut{200, "shopping=true&padding=0123456789"};
    cut.cutHalfway = true;
    std::vector<Case> cases = {
        {"an HTTP error", {500, "oops"}, true},
        {"a broken transfer", cut, true},
        {"an unknown body", {200, "{<garbage"}, true},
        {"an I/O error, nothing sold", {503, ""}, false},
    };
    ud->hooks.checkUserBalances = [this] { dm->check_user_balances(); };
    std::int64_t id = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        ud->fcash = ud->actual_fcash = 100;
        std::vector<std::int64_t> held = {700 + id};
        if (c.serverSold) held.push_back(id);
        server.reply(svc("buy_item.php"), c.reply);
        server.reply(json("get_user_balances.php"),
                     {200, R"({"status":0,"data":{"points":2500,"level":3,"coins":)" +
                               std::string(c.serverSold ? "50" : "100") + R"(,"mini_level_ups":0}})"});
        svtest::CannedReply closet{200, startupWithCloset(held)};
        closet.delayMs = 300;
        server.reply(json("load_user_data.php"), closet);
        auto it = item(id, 50, 3);
        ud->buy_item(it);
        std::size_t n = countOf("buy_item.php");
        std::size_t closets = countOf("load_user_data.php");
        dm->buy_item(it);
        ASSERT_TRUE(waitFor([&] { return countOf("load_user_data.php") == closets + 1; }));
        dm->buy_item(it); // a second tap while the closet is on its way
        EXPECT_TRUE(dm->buying(id, false));
        ASSERT_TRUE(waitFor([&] { return !dm->buying(id, false); }));
        settle();
        EXPECT_EQ(countOf("buy_item.php"), n + 1) << "bought once";
        EXPECT_EQ(ud->fcash, c.serverSold ? 50 : 100);
        EXPECT_TRUE(ud->owns_id(700 + id)) << "what the server holds is filed";
        EXPECT_EQ(ud->owns_id(id), c.serverSold);
        if (c.serverSold) {
            EXPECT_EQ(ud->closet->back(), it) << "the lost purchase files the record it carried";
            EXPECT_FALSE(ud->pending_purchase);
        } else {
            EXPECT_EQ(ud->pending_purchase, it);
        }
    }
    // The balances were asked for before the closet, every time.
    auto all = server.requests();
    int balances = 0, closets = 0;
    for (const auto& r : all) {
        if (r.path.find("get_user_balances.php") != std::string::npos) ++balances;
        if (r.path.find("load_user_data.php") != std::string::npos) {
            EXPECT_GE(balances, ++closets);
        }
    }
    EXPECT_EQ(closets, int(cases.size()));
}

TEST_F(Purchases, DecorBoughtTwiceIsOneArticleWithTwoInstances) {
    server.reply(svc("buy_decor.php"), {200, R"({"status":0,"data":{"userDecorIds":[501]}})"});
    auto d = decor(7, 20);
    dm->buy_decor(d);
    ASSERT_TRUE(waitFor([&] { return ud->owns_decor_id(7); }));
    server.reply(svc("buy_decor.php"), {200, R"({"status":0,"data":{"userDecorIds":["502"]}})"});
    auto again = decor(7, 20);
    dm->buy_decor(again);
    ASSERT_TRUE(waitFor([&] { return ud->decor_inventory[7]->userDecors.size() == 2; }));
    EXPECT_EQ(ud->decor_inventory.size(), 1u);
    EXPECT_EQ(ud->decor_inventory[7], d) << "the second purchase's record is not stored";
    EXPECT_EQ(d->userDecors[0]->id, 501);
    EXPECT_EQ(d->userDecors[1]->id, 502);
    EXPECT_EQ(d->userDecors[1]->decor(), d);
    EXPECT_EQ(d->userDecors[1]->floor, 0);
}

TEST_F(Purchases, DecorRefusals) {
    struct Case {
        const char* reply;
        std::vector<std::string> popups;
        std::vector<std::string> alerts;
        std::size_t balanceRequests;
    };
    std::vector<Case> cases = {
        {R"({"status":-1070})", {}, {"Oops!  The decor item requested - id 8 - does not exist!"}, 0},
        {R"({"status":-1032})", {"need_more_cash"}, {}, 1},
        {R"({"status":-9999})", {}, {game::Errors::SESSION_EXPIRED_TEXT}, 0},
        {R"({"status":0,"data":{}})", {}, {}, 1},
        {R"({"status":-1})", {}, {}, 0},
    };
    for (const auto& c : cases) {
        server.reply(svc("buy_decor.php"), {200, c.reply});
        game::Pop_Up::resetForTests();
        alerts.clear();
        std::size_t n = countOf("buy_decor.php");
        std::size_t balances = countOf("get_user_balances.php");
        dm->buy_decor(decor(8, 20));
        ASSERT_TRUE(waitFor([&] { return countOf("buy_decor.php") == n + 1 && !dm->buying(8, true); }));
        settle();
        EXPECT_EQ(popups(), c.popups) << c.reply;
        EXPECT_EQ(alerts, c.alerts) << c.reply;
        EXPECT_FALSE(ud->owns_decor_id(8)) << c.reply;
        EXPECT_EQ(countOf("get_user_balances.php"), balances + c.balanceRequests) << c.reply;
    }
    // A lost answer, or a success that names no piece, may have been paid
    // for: the balances are asked for, and the decor stays "being bought"
    // until their report.
    for (svtest::CannedReply lost : {svtest::CannedReply{500, "oops"}, svtest::CannedReply{200, "not json"},
                                     svtest::CannedReply{200, R"({"status":0,"data":{}})"}}) {
        server.reply(svc("buy_decor.php"), lost);
        svtest::CannedReply report{200, R"({"status":0,"data":{"points":2500,"level":3,"coins":80,"mini_level_ups":0}})"};
        report.delayMs = 200;
        server.reply(json("get_user_balances.php"), report);
        ud->fcash = ud->actual_fcash = 100;
        std::size_t n = countOf("buy_decor.php");
        std::size_t balances = countOf("get_user_balances.php");
        auto d = decor(9, 20);
        dm->buy_decor(d);
        ASSERT_TRUE(waitFor([&] { return countOf("get_user_balances.php") == balances + 1; })) << lost.body;
        dm->buy_decor(d);
        ASSERT_TRUE(waitFor([&] { return !dm->buying(9, true); })) << lost.body;
        settle();
        EXPECT_EQ(countOf("buy_decor.php"), n + 1) << lost.body;
        EXPECT_EQ(ud->fcash, 80) << lost.body;
        EXPECT_FALSE(ud->owns_decor_id(9)) << lost.body;
    }
}

TEST_F(Purchases, WhichPopupABuyOpens) {
    auto owned = item(30, 10, 10);
    ud->add_to_closet(owned);
    ud->buy_item(owned);                  // owned, level 10 for a level-3 player
    ud->buy_item(item(31, 10, 10));       // not owned, level too low
    ud->buy_item(item(32, 10, 3));        // level enough
    auto d = decor(40, 5);
    d->level = 2;
    ud->buy_decor(d);
    ud->add_to_decor_inventory(d, 1);
    ud->buy_decor(d);                     // owned decor may be bought again
    EXPECT_EQ(popups(), (std::vector<std::string>{"buy_item", "level_too_low", "buy_item", "buy_item", "buy_item"}));
    // An item already in the closet is not filed twice.
    ud->add_to_closet(item(30, 10));
    EXPECT_EQ(ud->closet->size(), 1u);
}

} // namespace
