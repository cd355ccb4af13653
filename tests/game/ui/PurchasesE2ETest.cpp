// End to end, headless, against a seeded local server and the built art: a
// returning player buys through the buy popup that UserData.buy_item opens,
// its buttons tapped through the real hit test. Each refusal comes from the
// server's own state; an I/O error and a reply lost after the server stored
// the purchase leave the shown balances and the closet equal to the
// server's, without a restart.
#include "tests/game/ui/LaunchedGame.h"

namespace {

using PurchasesE2E = uitest::LaunchedGame;

TEST_F(PurchasesE2E, BuyingTakesThePriceFilesTheItemAndEachRefusalComesFromTheServersState) {
    ASSERT_TRUE(launchToBoutique());
    auto user = game::UserData::getInstance();
    const std::int64_t start = serverCoins();
    expectInStep("at the start");

    // A purchase: the popup shows the catalog's article, a double tap buys
    // it once, the bought badge shows, and the top bar the server's balance.
    auto blouse = catalogItem(1032);
    ASSERT_TRUE(open(blouse));
    EXPECT_EQ(text("buy_item", "header_text"), "Ruby Blouse");
    EXPECT_EQ(text("buy_item", "buy_fcash_btn.price_txt"), "68");
    ASSERT_TRUE(tap("buy_item", "buy_fcash_btn"));
    ASSERT_TRUE(tap("buy_item", "buy_fcash_btn"));
    ASSERT_TRUE(runUntil([&] { return !buying(blouse) && visible("buy_item", "mc_Added"); }));
    EXPECT_FALSE(visible("buy_item", "buy_fcash_btn"));
    ASSERT_TRUE(waitInStep());
    ASSERT_TRUE(step("shot " + std::string(SV_BINARY_DIR) + "/buy_popup_bought.png"));
    expectInStep("after the purchase");
    EXPECT_EQ(serverCoins(), start - 68) << "bought once";
    EXPECT_TRUE(user->owns(blouse));
    EXPECT_EQ(user->closet->back(), blouse);
    ASSERT_TRUE(tap("buy_item", "mc_Added"));
    ASSERT_TRUE(runUntil([&] { return !showing("buy_item"); }));

    // Not enough ZuzadivIder on the server (spent elsewhere): the server
    // refuses, "need_more_cash" opens and the balances follow the server.
    sql->exec("UPDATE accounts SET coins = 50 WHERE id = " + std::to_string(me));
    auto coat = catalogItem(1160);
    ASSERT_TRUE(open(coat));
    ASSERT_TRUE(tap("buy_item", "buy_fcash_btn"));
    ASSERT_TRUE(runUntil([&] { return showing("need_more_cash"); }));
    ASSERT_TRUE(waitInStep());
    expectInStep("after the server refused");
    EXPECT_FALSE(user->owns(coat));
    ASSERT_TRUE(tap("need_more_cash", "close_mc"));
    ASSERT_TRUE(runUntil([&] { return !showing("need_more_cash"); }));
    // Now the shown balance itself is short: refused at once.
    ASSERT_TRUE(tap("buy_item", "buy_fcash_btn"));
    EXPECT_TRUE(showing("need_more_cash"));
    EXPECT_FALSE(buying(coat)) << "nothing was sent";
    ASSERT_TRUE(tap("need_more_cash", "close_mc"));
    ASSERT_TRUE(runUntil([&] { return !showing("need_more_cash"); }));
    ASSERT_TRUE(tap("buy_item", "close_mc"));
    ASSERT_TRUE(runUntil([&] { return !showing("buy_item"); }));
    sql->exec("UPDATE accounts SET coins = 500 WHERE id = " + std::to_string(me));
    game::DataManager::getInstance()->check_user_balances();
    ASSERT_TRUE(waitInStep());

    // A level below the item's: the Fast Pass offer instead of the buy popup.
    auto emerald = catalogItem(1037);
    ASSERT_EQ(emerald->level, 2);
    ASSERT_EQ(user->level, 1);
    ASSERT_TRUE(open(emerald, "level_too_low"));
    game::Pop_Up::getInstance()->remove_current_pop_up();

    // An item the server holds and the client does not know of yet (a gift
    // taken on another device): "already_own", and the closet catches up.
    sql->exec("INSERT INTO closet (account_id, item_id, acquired_ms) VALUES (" + std::to_string(me) + ", 1035, 1)");
    auto onyx = catalogItem(1035);
    ASSERT_TRUE(open(onyx));
    EXPECT_TRUE(visible("buy_item", "buy_fcash_btn"));
    ASSERT_TRUE(tap("buy_item", "buy_fcash_btn"));
    ASSERT_TRUE(runUntil([&] { return showing("already_own") && !buying(onyx); }));
    ASSERT_TRUE(waitInStep());
    expectInStep("after already_own");
    EXPECT_EQ(serverCoins(), 500) << "nothing was taken";
    ASSERT_TRUE(tap("already_own", "skip_mc"));
}

TEST_F(PurchasesE2E, AnIOErrorOrALostReplyLeavesTheBalancesAndTheClosetAsTheServerHoldsThem) {
    ASSERT_TRUE(launchToBoutique());
    auto user = game::UserData::getInstance();
    const std::int64_t start = serverCoins();

    // A broken transfer: nothing was sold, nothing is lost, and the next
    // tap, without a restart, buys.
    auto blouse = catalogItem(1032);
    ASSERT_TRUE(server->setFault("buy_item.php", "close@1"));
    ASSERT_TRUE(open(blouse));
    ASSERT_TRUE(tap("buy_item", "buy_fcash_btn"));
    ASSERT_TRUE(runUntil([&] { return !buying(blouse); }));
    ASSERT_TRUE(waitInStep());
    expectInStep("after the I/O error");
    EXPECT_EQ(serverCoins(), start);
    EXPECT_TRUE(visible("buy_item", "buy_fcash_btn")) << "the popup still offers the purchase";
    ASSERT_TRUE(tap("buy_item", "buy_fcash_btn"));
    ASSERT_TRUE(runUntil([&] { return !buying(blouse) && visible("buy_item", "mc_Added"); }));
    ASSERT_TRUE(waitInStep());
    expectInStep("after the second tap");
    EXPECT_EQ(serverCoins(), start - 68);
    ASSERT_TRUE(tap("buy_item", "mc_Added"));

    // The server sells and stores the sale, and its answer is lost.
    auto coat = catalogItem(1160);
    ASSERT_TRUE(server->setFault("buy_item.php", "drop@1"));
    ASSERT_TRUE(open(coat));
    ASSERT_TRUE(tap("buy_item", "buy_fcash_btn"));
    ASSERT_TRUE(runUntil([&] { return !buying(coat); }));
    EXPECT_TRUE(serverCloset().count(coat->id)) << "the server made the sale";
    ASSERT_TRUE(waitInStep());
    expectInStep("after the lost reply");
    EXPECT_EQ(serverCoins(), start - 68 - 60);
    EXPECT_TRUE(user->owns(coat));
    EXPECT_TRUE(visible("buy_item", "mc_Added")) << "the purchase completed as its answer would have";
    EXPECT_FALSE(showing("already_own")) << "the request was not sent again";
    EXPECT_FALSE(user->pending_purchase);
    ASSERT_TRUE(tap("buy_item", "mc_Added"));

    // A piece of decor, which may be bought any number of times: its lost
    // answer buys one piece, and the balances follow the server.
    auto perfume = catalogDecor(156, 20);
    ASSERT_TRUE(perfume);
    ASSERT_TRUE(server->setFault("buy_decor.php", "drop@1"));
    user->buy_decor(perfume);
    ASSERT_TRUE(runUntil([&] { return showing("buy_item"); }));
    ASSERT_TRUE(step("frames 60"));
    ASSERT_TRUE(tap("buy_item", "buy_fcash_btn"));
    ASSERT_TRUE(runUntil([&] { return !game::DataManager::getInstance()->buying(perfume->id, true); }));
    EXPECT_EQ(sql->number("SELECT COUNT(*) FROM user_decor WHERE decor_id = 156 AND account_id = " + std::to_string(me)), 1)
        << "bought once";
    ASSERT_TRUE(waitInStep());
    expectInStep("after the lost decor reply");
    EXPECT_EQ(serverCoins(), start - 68 - 60 - 30);
    // The next ordinary report keeps them so.
    game::DataManager::getInstance()->check_user_balances();
    ASSERT_TRUE(step("frames 30"));
    ASSERT_TRUE(runUntil([&] { return game::DataManager::getInstance()->inFlight() == 0; }));
    expectInStep("after the next balance report");
}

} // namespace
