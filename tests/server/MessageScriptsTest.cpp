// The message center: messages, gifts, greetings, buying for a friend, the
// free items and the daily gifts.

#include "server/src/Database.h"
#include "server/src/Rules.h"
#include "tests/server/TestServer.h"

namespace svs::test {
namespace {

// Tests the message scripts with two guests who, on signing in, already find messages waiting:
// gifts, a greeting, a plain message and a request for a free item. A test usually looks up a
// message by type, sends its number or sender to a script, then checks that the status, the
// inboxes and the coins agree. Where no script sets up the needed situation, message and relate
// write it straight into the server's database. The answers depend on state left by earlier calls,
// so the order of the steps within a test matters.
class MessageScripts : public ::testing::Test {
protected:
    void SetUp() override {
        s.guest(p, "Zoe");
        s.guest(q, "Kit");
    }
    json inbox(const std::string& who) {
        return s.envelope(J("load_message_center.php?time=1"), s.ident(who))["data"]["messages"]["inbox"];
    }
    // The first hit in the order the server lists them; a JSON null means that no message has this
    // type, which tests also use to check that one is gone.
    json first(const std::string& who, const std::string& type) {
        for (const auto& m : inbox(who))
            if (m["type"] == type) return m;
        return nullptr;
    }
    // A missing message is recorded as a failure and "0" is returned, so that the test goes on
    // instead of throwing on a null.
    std::string idOf(const std::string& who, const std::string& type) {
        json m = first(who, type);
        EXPECT_FALSE(m.is_null()) << type;
        return m.is_null() ? "0" : std::to_string(m["id"].get<std::int64_t>());
    }
    // Writes what the server itself would: a message from one player to
    // another, a row of the caller's relations.
    std::int64_t account(const Tx& tx, const std::string& key) { return *findAccount(tx, key); }
    // Note the order: sendMessage takes the receiver before the sender. Both accounts must exist,
    // because account dereferences the lookup without a check. item and decor are the attachment;
    // with neither, a request names no particular thing.
    void message(const std::string& from, const std::string& to, const std::string& type,
                 std::optional<std::int64_t> item = std::nullopt, std::optional<std::int64_t> decor = std::nullopt) {
        s.server->database().transaction([&](Tx& tx) {
            sendMessage(tx, account(tx, to), account(tx, from), type, "asks", kStartMs, item, decor);
        });
    }
    // Writes one direction only, from owner to peer, which lets a test tell "on my list" from "on
    // theirs". A table name other than "friends" goes to the A-List.
    void relate(const std::string& table, const std::string& owner, const std::string& peer) {
        s.server->database().transaction([&](Tx& tx) {
            if (table == "friends")
                tx.exec("INSERT INTO friends (account_id, friend_id) VALUES (?, ?)", account(tx, owner), account(tx, peer));
            else
                tx.exec("INSERT INTO a_list (owner_id, member_id, added_ms) VALUES (?, ?, 0)", account(tx, owner),
                        account(tx, peer));
        });
    }
    TestServer s;
    std::string p = "4040", q = "4141";
};

TEST_F(MessageScripts, MessagesCarryTheirSenderAndAttachment) {
    json gift = first(p, "item_gift");
    ASSERT_FALSE(gift.is_null());
    for (const char* key : {"id", "type", "receiver_id", "sender_id", "senderName", "senderPic", "text", "timestamp",
                            "viewed", "Item_ID", "Item_Name", "Item_Desc", "cost", "itemPng"})
        EXPECT_TRUE(gift.contains(key)) << key;
    EXPECT_EQ(gift["receiver_id"], p);
    json plain = first(p, "plain_message");
    ASSERT_FALSE(plain.is_null());
    // The attachment fields are left out for a message without one, not sent empty.
    EXPECT_FALSE(plain.contains("Item_ID"));
    // A decor gift uses the same picture field as an item gift.
    EXPECT_EQ(first(p, "decor_gift")["itemPng"].get<std::string>().find(".png") != std::string::npos, true);
}

TEST_F(MessageScripts, ReadAndDeleteOnlyOwnMessages) {
    std::string mine = idOf(p, "plain_message"), theirs = idOf(q, "plain_message");
    // Rows build on each other. A list with one foreign number is refused as a whole, and one that
    // is empty or not numeric gets -1. The message is deleted next to last, so the same deletion
    // then finds nothing and gets -1020.
    struct Case {
        const char* script;
        std::string ids;
        int status;
    } cases[] = {
        {"read_messages.php", mine, 0},
        {"read_messages.php", mine + "," + theirs, -1020},
        {"read_messages.php", "999999", -1020},
        {"read_messages.php", "1,abc", -1},
        {"read_messages.php", "", -1},
        {"delete_messages.php", theirs, -1020},
        {"delete_messages.php", mine, 0},
        {"delete_messages.php", mine, -1020},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.status(S(c.script), s.with(p, {{"message_ids", c.ids}})), c.status) << c.script << " " << c.ids;
    EXPECT_TRUE(first(p, "plain_message").is_null());
    // Neither the mixed list nor the attempt to delete it may have touched the other player's
    // message.
    EXPECT_FALSE(first(q, "plain_message").is_null()) << "a refused batch changes nothing";
}

TEST_F(MessageScripts, AcceptingGifts) {
    std::string item = idOf(p, "item_gift"), decor = idOf(p, "decor_gift"), plain = idOf(p, "plain_message");
    // The four refusals must leave the gift waiting, since it is accepted right after them. A
    // known type that does not fit the message gets -1020, an unknown one -1.
    EXPECT_EQ(s.status(S("accept_gift.php"), s.with(p, {{"message_id", item}, {"type", "decor"}})), -1020);
    EXPECT_EQ(s.status(S("accept_gift.php"), s.with(p, {{"message_id", plain}, {"type", "item"}})), -1020);
    EXPECT_EQ(s.status(S("accept_gift.php"), s.with(p, {{"message_id", item}, {"type", "hat"}})), -1);
    // The right message and type, but sent by a player who is not its receiver.
    EXPECT_EQ(s.status(S("accept_gift.php"), s.with(q, {{"message_id", item}, {"type", "item"}})), -1020);
    json accepted = s.envelope(S("accept_gift.php"), s.with(p, {{"message_id", item}, {"type", "item"}}));
    ASSERT_EQ(accepted["status"], 0);
    for (const char* key : {"Item_ID", "Cat_Name", "dressuplook_swf", "Closet_category_ID"})
        EXPECT_TRUE(accepted["data"].contains(key)) << key;
    // The closet arrives as a string holding JSON, so the new item is searched for as text.
    EXPECT_NE(s.userData(p)["closet"].get<std::string>().find(
                  "\"Item_ID\":" + std::to_string(accepted["data"]["Item_ID"].get<int>())),
              std::string::npos);
    EXPECT_EQ(s.status(S("accept_gift.php"), s.with(p, {{"message_id", item}, {"type", "item"}})), -1020)
        << "a gift is accepted once";
    json d = s.envelope(S("accept_gift.php"), s.with(p, {{"message_id", decor}, {"type", "decor"}}));
    ASSERT_EQ(d["status"], 0);
    EXPECT_GT(d["data"]["userDecorId"].get<int>(), 0);
    EXPECT_TRUE(d["data"].contains("categoryName") && d["data"].contains("filename"));
}

TEST_F(MessageScripts, ThankYouGiftAnswersAPerfume) {
    // The seeded perfume gives both the player to thank and the bottle to send back.
    json perfume = first(p, "perfume_gift");
    ASSERT_FALSE(perfume.is_null());
    std::string sender = perfume["sender_id"];
    std::string bottle = std::to_string(perfume["Item_ID"].get<int>());
    EXPECT_EQ(s.status(S("send_thank_you_gift.php"), s.with(p, {{"recipient_id", sender}, {"gift_id", "100"}})), -1070)
        << "a rug is no thank-you gift";
    // Picks whichever of two seeded players did not send the perfume, so that the test does not
    // depend on who did.
    std::string other = sender == "100000000001001" ? "100000000001002" : "100000000001001";
    EXPECT_EQ(s.status(S("send_thank_you_gift.php"), s.with(p, {{"recipient_id", other}, {"gift_id", bottle}})), -1020)
        << "that player sent no perfume";
    json thanks = s.envelope(S("send_thank_you_gift.php"), s.with(p, {{"recipient_id", sender}, {"gift_id", bottle}}));
    ASSERT_EQ(thanks["status"], 0);
    EXPECT_EQ(std::to_string(thanks["data"]["decor"]["decorId"].get<int>()), bottle);
    EXPECT_GT(thanks["data"]["userDecorId"].get<int>(), 0);
    EXPECT_FALSE(first(sender, "thank_you_gift").is_null());
    // The perfume is answered by the first thank-you, so the identical call is now refused.
    EXPECT_EQ(s.status(S("send_thank_you_gift.php"), s.with(p, {{"recipient_id", sender}, {"gift_id", bottle}})), -1020);
}

TEST_F(MessageScripts, GreetingAFriendAnswersOnce) {
    json greeting = first(p, "friend_greeting");
    std::string id = std::to_string(greeting["id"].get<int>());
    std::string sender = greeting["sender_id"];
    // Counted beforehand because the sender's inbox may already hold messages; the answer must add
    // exactly one.
    std::size_t before = inbox(sender).size();
    EXPECT_EQ(s.status(S("greet_friend.php"), s.with(p, {{"message_id", id}})), 0);
    EXPECT_EQ(inbox(sender).size(), before + 1);
    EXPECT_EQ(s.status(S("greet_friend.php"), s.with(p, {{"message_id", id}})), -1020);
    // A message of the player's own, but not a greeting, so it cannot be answered this way.
    EXPECT_EQ(s.status(S("greet_friend.php"), s.with(p, {{"message_id", idOf(p, "plain_message")}})), -1020);
}

TEST_F(MessageScripts, BuyingForAFriend) {
    // Without this link the gifts to q would be refused with -1030, and the rows below could not
    // show the other codes.
    relate("a_list", p, q);
    // Two rows succeed, an item for 40 and a piece of decor for 20; the balance check after the
    // loop proves that the refusals cost nothing. An unknown friend gets -1030, oneself as friend
    // or a malformed number -1, an unknown piece of decor -1070.
    struct Case {
        Form fields;
        int status;
    } cases[] = {
        {{{"itemid", "1000"}, {"friend_id", "nobody"}, {"type", "item"}}, -1030},
        {{{"itemid", "1000"}, {"friend_id", q}, {"type", "item"}}, 0},
        {{{"itemid", "1000"}, {"friend_id", p}, {"type", "item"}}, -1},
        {{{"itemid", "1x"}, {"friend_id", q}, {"type", "item"}}, -1},
        {{{"itemid", "99999"}, {"friend_id", q}, {"type", "decor"}}, -1070},
        {{{"itemid", "100"}, {"friend_id", q}, {"type", "decor"}}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(s.status(S("buy_for_friend.php"), s.with(p, c.fields)), c.status);
    EXPECT_EQ(s.coins(p), 2000 - 40 - 20);
    std::string gift = idOf(q, "item_gift");
    // Once the friend has taken the gift, buying the same item for them again gets -6.
    ASSERT_EQ(s.status(S("accept_gift.php"), s.with(q, {{"message_id", gift}, {"type", "item"}})), 0);
    EXPECT_EQ(s.status(S("buy_for_friend.php"), s.with(p, {{"itemid", "1000"}, {"friend_id", q}, {"type", "item"}})), -6);
    // Spends the remaining 1940 coins down to less than the next gift costs. That gift is item
    // 1001, because 1000 would be refused as already owned.
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "1940"}})), "0");
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "190"}})), "0");
    EXPECT_EQ(s.status(S("buy_for_friend.php"), s.with(p, {{"itemid", "1001"}, {"friend_id", q}, {"type", "item"}})),
              -1032);
}

TEST_F(MessageScripts, AGiftGoesOnlyToAFriendAnAListMemberOrWhoAskedForIt) {
    s.guest("4242", "Ria");
    s.guest("4343", "Lou");
    std::string r = "4242", lou = "4343";
    // Nothing but the receiver changes between calls, so a different status comes from the
    // relation or message added just before.
    auto gift = [&](const std::string& to) {
        return s.status(S("buy_for_friend.php"), s.with(p, {{"itemid", "100"}, {"friend_id", to}, {"type", "decor"}}));
    };
    EXPECT_EQ(gift(q), -1030) << "a stranger";
    // The reverse direction is written first, alone, to show that it does not open the way.
    relate("a_list", q, p);
    EXPECT_EQ(gift(q), -1030) << "being on the stranger's A-List is not enough";
    relate("a_list", p, q);
    EXPECT_EQ(gift(q), 0) << "an A-List member";
    relate("friends", p, r);
    EXPECT_EQ(gift(r), 0) << "a friend";
    message(lou, p, "plain_message");
    EXPECT_EQ(gift(lou), -1030) << "a message that asks for nothing";
    // Asks for decor 100, the piece that gift sends.
    message(lou, p, "decor_request", std::nullopt, 100);
    EXPECT_EQ(gift(lou), 0) << "the sender of an open request";
    // Three of the six gifts went through at 20 each, leaving 1940.
    EXPECT_EQ(s.coins(p), 2000 - 3 * 20);
}

TEST_F(MessageScripts, FreeItemsHaveTheirLimits) {
    // A house player asked the new player for a scarf.
    json asked = first(p, "free_item_request");
    ASSERT_FALSE(asked.is_null());
    std::string asker = asked["sender_id"], scarf = std::to_string(asked["Item_ID"].get<int>());
    // p is the giver throughout; the status shows whether the receiver had an open request.
    auto give = [&](const std::string& item, const std::string& to) {
        return s.status(S("give_free_item.php"), s.with(p, {{"item_id", item}, {"recipient_id", to}}));
    };
    // None of these may use up the request, which the next call still needs. The last row shows
    // that a request naming an item is not met by another one.
    struct Case {
        const char* what;
        std::string item, to;
        int status;
    } refused[] = {
        {"not a free item", "1006", asker, -1},
        {"no such player", scarf, "x", -1030},
        {"a player who did not ask", scarf, q, -1020},
        {"another item than the one asked for", "1000", asker, -1020},
    };
    for (const auto& c : refused) EXPECT_EQ(give(c.item, c.to), c.status) << c.what;
    EXPECT_EQ(give(scarf, asker), 0);
    // The first gift closed the request, so the same call finds none open.
    EXPECT_EQ(give(scarf, asker), -1020) << "the request is answered";
    EXPECT_EQ(first(asker, "free_item")["Item_ID"].get<int>(), std::stoi(scarf));

    // Five free items a day, whoever asks.
    for (int i = 0; i < 5; ++i) message(q, p, "free_item_request");
    // The scarf was the first gift of the day and these four make five. Five requests were
    // written, so one is still open for the next call, and -1002 comes from the daily limit, not
    // from a missing request.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(give("1000", q), 0) << i;
    EXPECT_EQ(give("1000", q), -1002);
    EXPECT_FALSE(first(q, "free_item").is_null());
    EXPECT_EQ(s.coins(p), 2000) << "free";

    EXPECT_EQ(s.status(S("reward_free_offer_item.php"), s.with(p, {{"item_id", "1000"}})), -1);
}

TEST_F(MessageScripts, DailyGiftsChangeWithTheDay) {
    json today = json::parse(s.body(J("get_daily_gifts.php"), s.ident(p)));
    ASSERT_EQ(today["gifts"]["items"].size(), 4u);
    ASSERT_EQ(today["gifts"]["decors"].size(), 4u);
    EXPECT_TRUE(today["gifts"]["decors"][0].contains("decorId"));
    // One day on the server's clock is enough to change the selection, with no other request in
    // between.
    s.clock.advance(kMsPerDay);
    json tomorrow = json::parse(s.body(J("get_daily_gifts.php"), s.ident(p)));
    EXPECT_NE(today["gifts"]["items"], tomorrow["gifts"]["items"]);
}

} // namespace
} // namespace svs::test
