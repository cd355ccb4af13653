// The message center: messages, gifts between players, greetings, buying
// for a friend, the free item of the day and the daily gift list.

#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Identity.h"
#include "server/src/Records.h"
#include "server/src/Rules.h"
#include "server/src/ScriptTable.h"
#include "server/src/scripts/Shared.h"

#include <tuple>

namespace svs {

namespace {
// Items that are worn (not premium styles or photo backgrounds).
constexpr const char* kWornItem =
    "i.category NOT IN ('hair_styles', 'eyes', 'lips', 'eyebrows', 'colors', 'backgrounds')";
// Same six names as kWornItem, here for a loaded row instead of a query. giveFreeItem reaches this
// test through isFreeGiftItem, while dailyGifts uses the SQL form, so a name added to only one
// list would make the two disagree about the same item. A category found in neither list counts as
// worn.
bool isWorn(const ItemRow& item) {
    for (const char* c : {"hair_styles", "eyes", "lips", "eyebrows", "colors", "backgrounds"})
        if (item.category == c) return false;
    return true;
}
} // namespace

// Both limits are inclusive on the cheap side: an item priced 150 passes and one priced 151 does
// not. The item query in dailyGifts spells out the same four conditions in SQL, so a change here
// has to be made there too.
bool isFreeGiftItem(const ItemRow& item) {
    return item.level == 0 && item.price <= 150 && !item.restrictions && isWorn(item);
}

namespace {

// Limit passed to idList for one request. markMessages runs one UPDATE per id inside a single
// transaction, so this also bounds how long that transaction holds the database.
constexpr std::size_t kMaxIds = 200;

// Message types whose gift acceptGift puts in the closet. buyForFriend sends "item_gift" and
// giveFreeItem sends "free_item"; a new kind of item gift has to be named here before it can be
// accepted.
bool isItemGift(std::string_view type) { return type == "item_gift" || type == "gift" || type == "free_item"; }
// Message types whose gift acceptGift turns into a user_decor row. A "perfume_gift" can also be
// answered by thankYouGift; both close the message, so only the first of the two answers succeeds.
bool isDecorGift(std::string_view type) {
    return type == "decor_gift" || type == "thank_you_gift" || type == "perfume_gift";
}

// Every id must be one of the caller's messages that is not deleted.
void markMessages(ScriptContext& c, const char* column) {
    auto ids = c.fields.idList("message_ids", kMaxIds);
    // Without this test an empty list would skip the loop and be answered as a success.
    if (ids.empty()) throw FieldError("message_ids", "empty");
    c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        for (auto id : ids) {
            // The column name is joined into the SQL because a name cannot be a bound parameter.
            // It must therefore stay a literal from the code, as in the two calls in
            // addMessageScripts, and never come from a request field. The receiver_id condition
            // keeps a caller from marking another player's messages.
            tx.exec(std::string("UPDATE messages SET ") + column + " = 1 WHERE id = ? AND receiver_id = ? AND deleted = 0",
                    id, who.id);
            // Zero rows means the id is unknown, belongs to someone else or is already deleted. A
            // message that was viewed before still matches, so marking it viewed again succeeds.
            // Deleting is different: if ids held 5 twice, the second UPDATE would find deleted =
            // 1, match nothing and throw.
            if (tx.changes() != 1) throw ScriptError(code::kNoSuchMessage, "no such message");
        }
    });
}

struct OpenMessage {
    std::int64_t id = 0;
    std::string type;
    // Empty where the column is NULL: an item gift carries no decor, and a decor gift carries no
    // item. Callers test the one they need before reading it.
    std::optional<std::int64_t> sender, item, decor;

    // The order must match the SELECT list in openMessage. sender, item and decor share one type,
    // so swapping two of them would still compile and would hand out the wrong thing.
    auto fields() { return std::tie(id, type, sender, item, decor); }
};

// Finds a message that can still be answered. A missing id, another player's message, a deleted
// one and an answered one all give nullopt, so callers report them with the same code. The done =
// 0 condition is what stops a gift from being accepted twice or a greeting from being answered
// twice.
std::optional<OpenMessage> openMessage(const Tx& tx, std::int64_t id, std::int64_t receiver) {
    auto s = tx.prepare("SELECT id, type, sender_id, item_id, decor_id FROM messages WHERE id = ? AND receiver_id = ? "
                        "AND deleted = 0 AND done = 0");
    s.bindAll(id, receiver);
    if (!s.step()) return std::nullopt;
    return s.row<OpenMessage>();
}

// Marks the message as answered, after which openMessage no longer finds it. No receiver is
// checked here, so the id must come from a query that already filtered on the caller.
void closeMessage(const Tx& tx, std::int64_t id) { tx.exec("UPDATE messages SET done = 1 WHERE id = ?", id); }

// Whom the caller may buy a gift for: a friend, a member of the caller's
// A-List, or a player whose request for an item or decor is still open in
// the caller's messages.
bool mayGiftTo(const Tx& tx, std::int64_t caller, std::int64_t peer) {
    // The three tests run in order and stop at the first match. Each reads the relation from the
    // caller's side only: the caller's own friends rows, the list the caller owns, and requests
    // the caller received. A 'free_item_request' is not among the types, so it permits
    // giveFreeItem but not a purchase.
    return tx.count("SELECT COUNT(*) FROM friends WHERE account_id = ? AND friend_id = ?", caller, peer) > 0 ||
           tx.count("SELECT COUNT(*) FROM a_list WHERE owner_id = ? AND member_id = ?", caller, peer) > 0 ||
           tx.count("SELECT COUNT(*) FROM messages WHERE receiver_id = ? AND sender_id = ? AND deleted = 0 AND "
                    "done = 0 AND type IN ('item_request', 'decor_request')",
                    caller, peer) > 0;
}

// The fallback keeps message texts readable when no name is found, as in "A friend says hello!".
std::string nameOf(const Tx& tx, std::int64_t account) {
    return tx.queryText("SELECT name FROM accounts WHERE id = ?", account).value_or("A friend");
}

// Turns a gift message into property. The sender's part was settled when the message was sent, so
// nothing is charged here. Granting the gift and closing its message share one transaction, so the
// same gift cannot be granted again by a repeated request.
Reply acceptGift(ScriptContext& c) {
    std::int64_t messageId = c.fields.integer("message_id", 0, 1'000'000'000'000);
    std::string type = c.fields.text("type", 8, TextKind::Key);
    if (type != "item" && type != "decor") throw FieldError("type", "not item or decor");
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        auto m = openMessage(tx, messageId, who.id);
        if (!m) throw ScriptError(code::kNoSuchMessage, "no such message");
        if (type == "item") {
            // The type in the request only picks the branch; the stored message decides what it
            // really is. Asking for a decor gift as "item" fails here before anything is written,
            // and the message stays open.
            if (!isItemGift(m->type) || !m->item) throw ScriptError(code::kNoSuchMessage, "not an item gift");
            auto item = itemById(tx, *m->item);
            if (!item) throw ScriptError(code::kNoSuchMessage, "the gift is gone");
            // The player may own the item by now: buyForFriend looks only in the closet, so two
            // friends can each buy the same item before either gift is accepted. OR IGNORE lets
            // the second gift close normally and give the same reply.
            tx.exec("INSERT OR IGNORE INTO closet (account_id, item_id, acquired_ms) VALUES (?, ?, ?)", who.id, item->id,
                    c.now);
            closeMessage(tx, m->id);
            tx.exec("UPDATE messages SET deleted = 1 WHERE id = ?", m->id);
            return envelope({{"Item_ID", item->id},
                             {"Cat_Name", item->category},
                             {"dressuplook_swf", item->swf},
                             {"Closet_category_ID", item->closetCategory}});
        }
        if (!isDecorGift(m->type) || !m->decor) throw ScriptError(code::kNoSuchMessage, "not a decor gift");
        auto decor = decorById(tx, *m->decor);
        if (!decor) throw ScriptError(code::kNoSuchDecor, "no such decor");
        // A plain INSERT, unlike the closet: the same decor may be owned several times, and each
        // gift adds a row of its own, starting on floor 0.
        tx.exec("INSERT INTO user_decor (account_id, decor_id, floor) VALUES (?, ?, 0)", who.id, decor->id);
        json data = decorObject(*decor);
        // Read straight after the INSERT, since a later insert would replace the value.
        data["userDecorId"] = tx.lastInsertId();
        closeMessage(tx, m->id);
        tx.exec("UPDATE messages SET deleted = 1 WHERE id = ?", m->id);
        return envelope(data);
    });
}

// Thanks for a perfume: the sender of the perfume gets a thank-you gift and
// the thanking player keeps a copy of it.
Reply thankYouGift(ScriptContext& c) {
    std::string recipientKey = readUserKey(c.fields, "recipient_id");
    std::int64_t giftId = c.fields.integer("gift_id", 0, 1'000'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        std::int64_t recipient = requireAccount(tx, recipientKey);
        // The recipient must have sent the caller a perfume that is still unanswered. With several
        // from the same player the oldest is taken, so each perfume earns one thank-you.
        auto perfume = tx.queryInt("SELECT id FROM messages WHERE receiver_id = ? AND sender_id = ? AND "
                                   "type = 'perfume_gift' AND deleted = 0 AND done = 0 ORDER BY id LIMIT 1",
                                   who.id, recipient);
        if (!perfume) throw ScriptError(code::kNoSuchMessage, "no perfume to thank for");
        // The gift costs no coins, so it is limited to decor of the 'perfumes' subcategory.
        // Otherwise gift_id could name any decor and the caller would keep a copy of it for
        // nothing.
        bool isPerfume = tx.count("SELECT COUNT(*) FROM decor d JOIN decor_subcategories s ON s.id = d.subcategory_id "
                                  "WHERE d.id = ? AND s.name = 'perfumes'",
                                  giftId) > 0;
        auto decor = decorById(tx, giftId);
        if (!decor || !isPerfume) throw ScriptError(code::kNoSuchDecor, "not a thank-you gift");
        closeMessage(tx, *perfume);
        sendMessage(tx, recipient, who.id, "thank_you_gift", nameOf(tx, who.id) + " says thank you!", c.now, std::nullopt,
                    decor->id);
        // This insert follows sendMessage so that lastInsertId in the reply names the caller's
        // user_decor row and not something written while sending.
        tx.exec("INSERT INTO user_decor (account_id, decor_id, floor) VALUES (?, ?, 0)", who.id, decor->id);
        return envelope({{"decor", decorObject(*decor)}, {"userDecorId", tx.lastInsertId()}});
    });
}

Reply greetFriend(ScriptContext& c) {
    std::int64_t messageId = c.fields.integer("message_id", 0, 1'000'000'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        auto m = openMessage(tx, messageId, who.id);
        // The test for a missing message comes first because the others read through m. A sender
        // is required, as the answer is addressed to it.
        if (!m || !m->sender || (m->type != "friend_greeting" && m->type != "friend_joined"))
            throw ScriptError(code::kNoSuchMessage, "no greeting to answer");
        closeMessage(tx, m->id);
        // The answer is a "friend_greeting" too, so the other player can answer it in turn, while
        // the message just closed cannot be answered again.
        sendMessage(tx, *m->sender, who.id, "friend_greeting", nameOf(tx, who.id) + " says hello!", c.now);
        return envelope(json::object());
    });
}

Reply buyForFriend(ScriptContext& c) {
    std::string itemText = c.fields.text("itemid", 12, TextKind::Digits);
    auto articleId = parseInteger(itemText);
    // The field is read as digit text, so the conversion is checked separately and a failure is
    // reported against the field itself.
    if (!articleId) throw FieldError("itemid", "not a whole number");
    std::string friendKey = readUserKey(c.fields, "friend_id");
    std::string type = c.fields.text("type", 8, TextKind::Key);
    if (type != "item" && type != "decor") throw FieldError("type", "not item or decor");
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        std::int64_t buddy = requireAccount(tx, friendKey);
        if (buddy == who.id) throw ScriptError(code::kGeneral, "a gift for oneself");
        // Checked before the article is looked up or any coins move, so a stranger cannot be sent
        // purchases.
        if (!mayGiftTo(tx, who.id, buddy)) throw ScriptError(code::kNoSuchUser, "not a friend of the caller");
        std::string from = nameOf(tx, who.id);
        if (type == "item") {
            auto item = itemById(tx, *articleId);
            if (!item || hasRestriction(*item, "1")) throw ScriptError(code::kGeneral, "not for sale");
            // It is the receiver's closet that counts here, not the buyer's. A gift still waiting
            // in the receiver's messages is not seen by this test.
            if (tx.count("SELECT COUNT(*) FROM closet WHERE account_id = ? AND item_id = ?", buddy, item->id) > 0)
                throw ScriptError(-6, "the friend owns it already");
            // The caller pays now, but the item enters the friend's closet only when acceptGift
            // runs. All refusals above come first, so a rejected purchase costs nothing.
            spendCoins(tx, who.id, item->price);
            sendMessage(tx, buddy, who.id, "item_gift", from + " bought you a gift!", c.now, item->id);
        } else {
            auto decor = decorById(tx, *articleId);
            if (!decor || !decor->available) throw ScriptError(code::kNoSuchDecor, "no such decor");
            spendCoins(tx, who.id, decor->cost);
            // nullopt fills the item argument so that the id lands in the decor one. acceptGift
            // refuses a decor gift whose decor is empty.
            sendMessage(tx, buddy, who.id, "decor_gift", from + " bought you a gift!", c.now, std::nullopt, decor->id);
        }
        return envelope(json::object());
    });
}

// A free item goes only to a player who asked the caller for it: the
// request must be open and, when it names an item, name this one. Giving
// answers the request.
Reply giveFreeItem(ScriptContext& c) {
    std::int64_t itemId = c.fields.integer("item_id", 0, 1'000'000'000);
    std::string recipientKey = readUserKey(c.fields, "recipient_id");
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        std::int64_t recipient = requireAccount(tx, recipientKey);
        if (recipient == who.id) throw ScriptError(code::kGeneral, "a gift for oneself");
        auto item = itemById(tx, itemId);
        if (!item || !isFreeGiftItem(*item)) throw ScriptError(code::kGeneral, "not a free item");
        // A request without an item accepts any free item; one that names an item accepts only
        // that one. The oldest match is answered, even if a later request names this item exactly.
        auto request = tx.queryInt("SELECT id FROM messages WHERE receiver_id = ? AND sender_id = ? AND "
                                   "type = 'free_item_request' AND deleted = 0 AND done = 0 AND "
                                   "(item_id IS NULL OR item_id = ?) ORDER BY id LIMIT 1",
                                   who.id, recipient, item->id);
        if (!request) throw ScriptError(code::kNoSuchMessage, "no request for this free item from that player");
        std::int64_t day = dayIndex(c.now);
        // The count is read before it is raised: with a limit of N, the Nth gift of the day sees N
        // - 1 and passes, and the next one sees N and is refused.
        if (dailyCount(tx, who.id, counter::kFreeGifts, day) >= rule::kFreeGiftsPerDay)
            throw ScriptError(code::kDailyLimit, "no more free gifts today");
        // Raised only after every check has passed, so a refused attempt does not use up the day's
        // allowance.
        bumpDaily(tx, who.id, counter::kFreeGifts, day);
        closeMessage(tx, *request);
        sendMessage(tx, recipient, who.id, "free_item", nameOf(tx, who.id) + " sent you a free item!", c.now, item->id);
        return envelope(json::object());
    });
}

Reply rewardFreeOffer(ScriptContext& c) {
    std::int64_t itemId = c.fields.integer("item_id", 0, 1'000'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        auto offer = freeOfferItem(tx, c.now);
        // The server works out the offer and the client's id must agree with it. A client still
        // showing yesterday's offer is refused instead of receiving a different item.
        if (!offer || offer->id != itemId) throw ScriptError(code::kGeneral, "not today's free offer");
        std::int64_t day = dayIndex(c.now);
        if (dailyCount(tx, who.id, counter::kFreeOffer, day) > 0)
            throw ScriptError(code::kDailyLimit, "today's offer was taken");
        bumpDaily(tx, who.id, counter::kFreeOffer, day);
        // A player who already owns the item still uses up the day's offer: the counter has been
        // raised, and OR IGNORE leaves the closet as it was.
        tx.exec("INSERT OR IGNORE INTO closet (account_id, item_id, acquired_ms) VALUES (?, ?, ?)", who.id, itemId,
                c.now);
        return envelope(json::object());
    });
}

// Eight gifts of the day: four items, four decor, changing daily.
Reply dailyGifts(ScriptContext& c) {
    // No caller is asked for and nothing is written; the day alone drives the choice, so everyone
    // gets the same gifts on the same day.
    return c.db.read([&](Tx& tx) {
        std::int64_t day = dayIndex(c.now);
        json items = json::array(), decors = json::array();
        // The day shifts a repeatable shuffle. Where id + day is 1, 2 and 3, the sort keys are
        // 856, 703 and 550, so the third item comes first. Items whose ids differ by a multiple of
        // 1009 get equal keys, and the id then settles the order. With fewer than four matching
        // items the list is simply shorter.
        auto s = tx.prepare(std::string("SELECT ") + kItemColumns +
                            " FROM items i WHERE i.level = 0 AND i.price <= 150 AND i.restrictions IS NULL AND " +
                            kWornItem + " ORDER BY ((i.id + ?) * 7919) % 1009, i.id LIMIT 4");
        s.bindAll(day);
        while (s.step()) items.push_back(itemObject(s.row<ItemRow>()));
        // The same shuffle for decor, but with conditions of its own: it has to be available, and
        // no price limit applies.
        auto d = tx.prepare(std::string("SELECT ") + kDecorColumns + " FROM " + kDecorFrom +
                            " WHERE d.level = 0 AND d.available = 1 AND d.restrictions IS NULL "
                            "ORDER BY ((d.id + ?) * 7919) % 1009, d.id LIMIT 4");
        d.bindAll(day);
        while (d.step()) decors.push_back(decorObject(d.row<DecorRow>()));
        return bareJson({{"gifts", {{"items", items}, {"decors", decors}}}});
    });
}

} // namespace

// The ReplyForm given for a script has to fit what its handler builds: dailyGifts returns bareJson
// and is registered as Bare, while the others return an envelope.
void addMessageScripts(ScriptTable& t) {
    t.add(folder::kJson, "load_message_center.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        return c.db.read([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            return envelope({{"messages", messageList(tx, who.id, c.resourceRoot())}});
        });
    });
    t.add(folder::kServices, "read_messages.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        // Reading and deleting differ only in the column that is set, so both follow the same
        // rules about ownership and repeated ids.
        markMessages(c, "viewed");
        return envelope(json::object());
    });
    t.add(folder::kServices, "delete_messages.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        markMessages(c, "deleted");
        return envelope(json::object());
    });
    t.add(folder::kServices, "accept_gift.php", ReplyForm::Envelope, kPost, acceptGift);
    t.add(folder::kServices, "send_thank_you_gift.php", ReplyForm::Envelope, kPost, thankYouGift);
    t.add(folder::kServices, "greet_friend.php", ReplyForm::Envelope, kPost, greetFriend);
    t.add(folder::kServices, "buy_for_friend.php", ReplyForm::Envelope, kPost, buyForFriend);
    t.add(folder::kServices, "give_free_item.php", ReplyForm::Envelope, kPost, giveFreeItem);
    t.add(folder::kServices, "reward_free_offer_item.php", ReplyForm::Envelope, kPost, rewardFreeOffer);
    t.add(folder::kJson, "get_daily_gifts.php", ReplyForm::Bare, kPost, dailyGifts);
}

} // namespace svs
