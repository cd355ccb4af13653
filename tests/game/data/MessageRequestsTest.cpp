// The message and gift requests against a loopback server: what each posts,
// and for each reply (success, a refusal, a reply naming another article, a
// body that is no envelope, an HTTP error) what reaches the player's
// belongings, the callbacks and the alerts.
#include "tests/game/data/PlayerRequestsFixture.h"

#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/StartupRequests.h"
#include "game/data/UserData.h"
#include "game/data/UserDecor.h"
#include "game/messages/MessageCenter.h"

#include <optional>

using game::DataManager;

namespace {

// Compared word for word. The two mismatch texts are close, and telling them apart shows which of
// the two gift requests raised the alert.
const std::string kGiftMismatch = "Error when accepting gift: item IDs do not match";
const std::string kThanksMismatch = "Error when processing gift: item IDs do not match";
const std::string kThanksFailed =
    "Sorry, there was an error when trying to send this thank-you gift - please try again!";

// The id matches the Item_ID "17" in the accepted reply. The category is left unset, so a value
// found there later came from the server.
game::ItemPtr gown(std::int64_t id = 17) {
    auto i = std::make_shared<game::Item>();
    i->id = id;
    i->name = "Gown";
    return i;
}

// The default id is also the gift id and decorId of the thank-you tests, and the key under which
// pieces() is asked.
game::DecorPtr lamp(std::int64_t id = 26) {
    auto d = std::make_shared<game::Decor>();
    d->id = id;
    d->name = "Lamp";
    return d;
}

// The data text is pasted in unquoted, so it must itself be valid JSON: env(-1) gives
// {"status":-1,"data":{},"message":"m"}.
std::string env(int status, const std::string& data = "{}") {
    return R"({"status":)" + std::to_string(status) + R"(,"data":)" + data + R"(,"message":"m"})";
}

class MessageRequests : public gametest::PlayerRequestsFixture {
protected:
    void SetUp() override {
        PlayerRequestsFixture::SetUp();
        // An empty closet, so an item owned later can only have come from the reply under test.
        ud->closet = std::vector<game::ItemPtr>();
    }
    // Waits until `script` has been answered `n` times and the reply handled.
    void answered(const std::string& script, std::size_t n = 1) {
        // The count runs over the whole test, so callers in a loop pass the earlier count plus
        // one. A request counts as soon as the server has it; waiting for nothing in flight makes
        // sure that the client has its answer too.
        ASSERT_TRUE(waitFor([&] { return countOf(script) >= n && dm->inFlight() == 0; }));
        loop->drain();
    }
    // An unknown decor and a null entry both count as 0. It looks up with find, because indexing
    // would insert an entry and spoil later checks that the inventory is empty.
    std::size_t pieces(std::int64_t decorId) const {
        auto it = ud->decor_inventory.find(decorId);
        return it == ud->decor_inventory.end() || !it->second ? 0 : it->second->userDecors.size();
    }
    // The callbacks that ran: "done", "failed".
    std::vector<std::string> ends;
    // Appends instead of setting a flag, so a callback that ran twice, or both callbacks running,
    // shows up in the comparison.
    std::function<void()> done() {
        return [this] { ends.push_back("done"); };
    }
    std::function<void()> failed() {
        return [this] { ends.push_back("failed"); };
    }
};

TEST_F(MessageRequests, EachRequestPostsItsScriptAndFields) {
    // Every script answers with a refusal, so nothing is filed and the test can look at the posted
    // fields alone.
    for (const char* s : {"read_messages.php", "delete_messages.php", "accept_gift.php", "send_thank_you_gift.php",
                          "greet_friend.php", "give_free_item.php", "reward_free_offer_item.php"})
        server.reply(svc(s), {200, env(-1)});
    server.reply(json("load_message_center.php"), {200, env(-1)});
    dm->get_messages();
    dm->read_messages("4,5");
    dm->delete_messages("6");
    dm->accept_gift("7", gown());
    dm->accept_gift("8", lamp());
    // Both callbacks are empty and the reply is a refusal, so the client has to check a callback
    // before calling it.
    dm->send_thank_you_gift("friend9", 26, {}, {});
    dm->greet_friend(10);
    dm->give_to_friend("friend11", 1000, {}, {});
    dm->reward_free_offer_item(12);
    answered("reward_free_offer_item.php");
    // Nine calls were made above, with accept_gift.php used twice. The requests may arrive in
    // another order than they were made, so the last script being answered is not enough.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() >= 9; }));
    struct Case {
        std::string script, field, value;
    } cases[] = {
        {"read_messages.php", "message_ids", "4,5"},     {"delete_messages.php", "message_ids", "6"},
        {"send_thank_you_gift.php", "recipient_id", "friend9"}, {"send_thank_you_gift.php", "gift_id", "26"},
        {"greet_friend.php", "message_id", "10"},        {"give_free_item.php", "recipient_id", "friend11"},
        {"give_free_item.php", "item_id", "1000"},       {"reward_free_offer_item.php", "item_id", "12"},
    };
    for (const auto& c : cases) {
        auto sent = requestsTo(c.script);
        ASSERT_EQ(sent.size(), 1u) << c.script;
        EXPECT_EQ(field(sent[0], c.field), c.value) << c.script;
        EXPECT_EQ(field(sent[0], "user_id"), "u1") << c.script;
    }
    auto gifts = requestsTo("accept_gift.php");
    ASSERT_EQ(gifts.size(), 2u);
    // The two gifts are told apart by message id, not by position: "7" carried the gown and must
    // say item, "8" the lamp and must say decor.
    for (const auto& g : gifts)
        EXPECT_EQ(field(g, "type"), field(g, "message_id") == "7" ? "item" : "decor") << "the kind of the gift";
    auto list = requestsTo("load_message_center.php");
    ASSERT_EQ(list.size(), 1u);
    // Searching backwards from position 0 matches only at the start, so this tests the prefix and
    // leaves the changing value open.
    EXPECT_EQ(list[0].query.rfind("time=", 0), 0u) << "a cache-breaker";
}

TEST_F(MessageRequests, TheMessageListReachesTheMessageCenter) {
    auto center = game::MessageCenter::getInstance();
    std::vector<std::string> shown;
    // Reads through to the first inbox entry, which shows that the hook gets the content of
    // "messages" and not the envelope around it.
    center->show_message_list = [&](const rt::JsonValue& list) { shown.push_back(list["inbox"][0]["type"].asText()); };
    server.reply(json("load_message_center.php"),
                 {200, env(0, R"({"messages":{"inbox":[{"id":913,"type":"item_gift"}]}})")});
    dm->get_messages();
    answered("load_message_center.php");
    EXPECT_EQ(shown, std::vector<std::string>{"item_gift"});
    EXPECT_EQ(center->messages["inbox"][0]["id"].asInt(), 913);

    // A refusal, and a list that arrives after the client that asked was replaced, change nothing.
    server.reply(json("load_message_center.php"), {200, env(-1020)});
    dm->get_messages();
    answered("load_message_center.php", 2);
    // The 200 ms delay keeps this request open while the client is replaced below. Its list is
    // empty, so if it were taken over, the stored inbox entry would be lost.
    server.reply(json("load_message_center.php"), {200, env(0, R"({"messages":{}})"), "text/plain", 200});
    dm->get_messages();
    dm = DataManager::create(main);
    // answered() would ask the new client, which has nothing in flight, so a fixed wait longer
    // than the delay is used.
    settle(500);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(center->messages["inbox"][0]["id"].asInt(), 913);
}

TEST_F(MessageRequests, AcceptingAGiftFilesWhatTheServerNamed) {
    // Item_ID is text here and a number in the mismatch case below; both forms must be read as
    // ids.
    const std::string item = R"({"Item_ID":"17","Cat_Name":"Dresses","dressuplook_swf":"gown.svart","Closet_category_ID":3})";
    // Only a reply without the expected item id raises an alert. Refusals, unreadable bodies and a
    // decor reply without userDecorId file nothing and stay silent.
    struct Case {
        const char* what;
        bool decor;
        svtest::CannedReply reply;
        bool filed;
        std::vector<std::string> alerts;
    } cases[] = {
        {"an item gift", false, {200, env(0, item)}, true, {}},
        {"another item named", false, {200, env(0, R"({"Item_ID":18,"Cat_Name":"Dresses"})")}, false, {kGiftMismatch}},
        {"no item named", false, {200, env(0)}, false, {kGiftMismatch}},
        {"a refusal", false, {200, env(-1020)}, false, {}},
        {"no envelope", false, {200, "<html>"}, false, {}},
        {"an HTTP error", false, {500, "oops"}, false, {}},
        {"a decor gift", true, {200, env(0, R"({"categoryName":"Lights","filename":"Lamp01","userDecorId":"501"})")}, true,
         {}},
        {"a decor gift without its piece", true, {200, env(0, R"({"categoryName":"Lights","filename":"Lamp01"})")}, false,
         {}},
        {"a refused decor gift", true, {200, env(-1070)}, false, {}},
    };
    for (const auto& c : cases) {
        // Emptied for each case, or the gown filed by the first one would make the later failures
        // look like successes.
        ud->closet = std::vector<game::ItemPtr>();
        ud->decor_inventory.clear();
        alerts.clear();
        server.reply(svc("accept_gift.php"), c.reply);
        std::size_t n = countOf("accept_gift.php");
        // Fresh records each time, because an accepted reply fills in the very object that was
        // passed.
        auto g = gown();
        auto d = lamp();
        if (c.decor) dm->accept_gift("33", d);
        else dm->accept_gift("33", g);
        answered("accept_gift.php", n + 1);
        EXPECT_EQ(alerts, c.alerts) << c.what;
        if (c.decor) {
            EXPECT_EQ(pieces(26), c.filed ? 1u : 0u) << c.what;
            if (c.filed) {
                // The text "501" in the reply becomes the numeric id of the piece.
                EXPECT_EQ(ud->decor_inventory[26]->userDecors[0]->id, 501) << c.what;
                EXPECT_EQ(ud->decor_inventory[26]->category, "Lights") << c.what;
            }
        } else {
            EXPECT_EQ(ud->owns_id(17), c.filed) << c.what;
            if (c.filed) {
                // The reply says "Dresses" and the item keeps it in lower case, whereas the decor
                // category "Lights" above stays as sent.
                EXPECT_EQ(g->category, "dresses") << "completed from the reply";
            }
        }
    }
}

TEST_F(MessageRequests, AThankYouGiftEndsInOneCallbackOrKeepsTheRowWaiting) {
    // decorId must equal the gift id 26 that was asked for; userDecorId names the single piece
    // that is filed.
    const std::string perfume = R"({"decor":{"decorId":26,"filename":"Perfume01","name":"Rose"},"userDecorId":777})";
    // A reply naming another decor is the one case that runs neither callback: it only raises the
    // mismatch alert. The other failures run failed once and show the general text.
    struct Case {
        const char* what;
        svtest::CannedReply reply;
        std::vector<std::string> ends;
        std::vector<std::string> alerts;
        std::size_t pieces;
    } cases[] = {
        {"thanked", {200, env(0, perfume)}, {"done"}, {}, 1},
        {"another decor named", {200, env(0, R"({"decor":{"decorId":27},"userDecorId":778})")}, {}, {kThanksMismatch}, 0},
        {"no perfume to thank for", {200, env(-1020)}, {"failed"}, {kThanksFailed}, 0},
        {"no envelope", {200, "garbage"}, {"failed"}, {kThanksFailed}, 0},
        {"an HTTP error", {503, ""}, {"failed"}, {kThanksFailed}, 0},
    };
    for (const auto& c : cases) {
        ends.clear();
        alerts.clear();
        ud->decor_inventory.clear();
        server.reply(svc("send_thank_you_gift.php"), c.reply);
        std::size_t n = countOf("send_thank_you_gift.php");
        dm->send_thank_you_gift("friend9", 26, done(), failed());
        answered("send_thank_you_gift.php", n + 1);
        EXPECT_EQ(ends, c.ends) << c.what;
        EXPECT_EQ(alerts, c.alerts) << c.what;
        EXPECT_EQ(pieces(26), c.pieces) << c.what;
    }
    // The last case failed and left nothing, so the piece checked below can only come from the
    // request that follows.
    EXPECT_TRUE(ud->decor_inventory.empty());
    server.reply(svc("send_thank_you_gift.php"), {200, env(0, perfume)});
    dm->send_thank_you_gift("friend9", 26, done(), failed());
    // Five cases and this request make six answers in all.
    answered("send_thank_you_gift.php", 6);
    EXPECT_EQ(ud->decor_inventory[26]->userDecors.at(0)->id, 777);
}

TEST_F(MessageRequests, GivingAFreeItemAndTakingTheOfferEndEitherWay) {
    // Both requests get the same reply but report it differently: giving has one failure callback
    // for everything, while the offer's passes true for a refusal by the server and false when no
    // usable answer came.
    struct Case {
        const char* what;
        svtest::CannedReply reply;
        std::string give;     // the give callback that ran
        std::string offer;    // accepted, taken (refused by the server), lost
    } cases[] = {
        {"success", {200, env(0)}, "done", "accepted"},
        {"a refusal", {200, env(-1002)}, "failed", "taken"},
        {"no envelope", {200, "{"}, "failed", "lost"},
        {"an HTTP error", {500, "x"}, "failed", "lost"},
    };
    for (const auto& c : cases) {
        ends.clear();
        // Starts empty, so an offer that ran neither callback fails the comparison too.
        std::string offer;
        server.reply(svc("give_free_item.php"), c.reply);
        server.reply(svc("reward_free_offer_item.php"), c.reply);
        // One count serves both scripts, since each round sends exactly one request to each.
        std::size_t n = countOf("give_free_item.php");
        dm->give_to_friend("friend11", 1000, done(), failed());
        // The lambdas refer to the local offer, so both replies must be handled before this round
        // ends; the two waits below see to that.
        dm->reward_free_offer_item(
            12, [&] { offer = "accepted"; }, [&](bool taken) { offer = taken ? "taken" : "lost"; });
        answered("give_free_item.php", n + 1);
        answered("reward_free_offer_item.php", n + 1);
        EXPECT_EQ(ends, std::vector<std::string>{c.give}) << c.what;
        EXPECT_EQ(offer, c.offer) << c.what;
    }
}

} // namespace
