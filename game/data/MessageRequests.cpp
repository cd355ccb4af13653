// The message center's requests and the gifts between players: loading the
// messages, marking them read or deleted, accepting a gift, thanking for a
// perfume, greeting a friend, giving a friend the free item they asked for,
// and taking today's free offer item. All are reply envelopes.
//
// What a gift adds to the player's belongings is added only once the server
// has agreed and named the same article; a reply that names another one is
// shown as an error and changes nothing.
#include "game/data/DataManager.h"

#include "game/data/Decor.h"
#include "game/data/Errors.h"
#include "game/data/Item.h"
#include "game/data/LooseRead.h"
#include "game/data/ReplyForm.h"
#include "game/data/StartupRequests.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Neighbours.h"
#include "game/messages/MessageCenter.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

const std::string kGiftMismatch = "Error when accepting gift: item IDs do not match";
const std::string kThanksMismatch = "Error when processing gift: item IDs do not match";
const std::string kThanksFailed =
    "Sorry, there was an error when trying to send this thank-you gift - please try again!";

void trace(const std::string& text) { Tracer::out("DataManager > " + text); }
void alert(const std::string& text) { Neighbours::call(Neighbours::get().alert, "the alert popup", text); }

// The reply reaches `step` only while the client that sent it is the current one.
template <class F> auto onSelf(const std::shared_ptr<DataManager>& dm, F step) {
    // The weak pointer lets a pending request outlive its client without keeping it alive. A
    // client that is gone, or was replaced while the request was out, drops the reply silently:
    // `step` does not run, and so neither do the callbacks it would have called.
    return [self = std::weak_ptr<DataManager>(dm), step](const std::string& body) {
        auto s = self.lock();
        if (s && DataManager::getInstance() == s) step(*s, body);
    };
}

// A whole number of the reply: a number or a numeric text; nothing otherwise.
std::optional<std::int64_t> idOf(const rt::JsonValue& v) {
    if (v.isNumber() || v.isString()) {
        std::int64_t n = loose::amount(v);
        // Zero and negative numbers count as no id, so a reply holding 0 ends like one that lacks
        // the field.
        if (n > 0) return n;
    }
    return std::nullopt;
}

// The reply of a request whose asker waits for an end either way: `ok` on
// status 0, else `failed` (the refusal traced first). A body that is no
// envelope ends like a refusal.
void envelopeOrFail(const std::string& script, const std::string& body, const std::function<void(const Envelope&)>& ok,
                    const std::function<void()>& failed) {
    std::string why;
    // Decoded here only to catch a body that is no envelope; onEnvelope gets the raw body again
    // below. The early return keeps such a body from reaching it.
    if (!ReplyForm::envelope(body, &why)) {
        trace(script + " : undecodable reply: " + why);
        if (failed) failed();
        return;
    }
    // `failed` is captured by reference, which holds because the handlers run before onEnvelope
    // returns. A handler kept for later would need its own copy.
    DataManager::onEnvelope(script, body, ok, [&](const Envelope&) {
        if (failed) failed();
    });
}

} // namespace

void DataManager::get_messages() {
    auto out = make_request(Constants::SERVER_JSON + "load_message_center.php" + timeQuery());
    send(std::move(out), onSelf(shared_from_this(), [](DataManager&, const std::string& body) {
        // With no refusal handler given, nothing here touches the message center unless the server
        // agrees.
        onEnvelope("load_message_center.php", body, [](const Envelope& e) {
            MessageCenter::getInstance()->messages_loaded(e.data["messages"]);
        });
    }));
}

void DataManager::read_messages(const std::string& message_ids) {
    auto out = make_request(Constants::SERVER_SERVICES + "read_messages.php");
    out.fields.add("message_ids", message_ids);
    // The ids are captured by value because the caller's string may be gone when the reply
    // arrives. Success is only traced: the messages held on the client are not changed here.
    send(std::move(out), onSelf(shared_from_this(), [message_ids](DataManager&, const std::string& body) {
        onEnvelope("read_messages.php", body, [&](const Envelope&) { trace("read_messages : read " + message_ids); });
    }));
}

void DataManager::delete_messages(const std::string& message_ids) {
    auto out = make_request(Constants::SERVER_SERVICES + "delete_messages.php");
    out.fields.add("message_ids", message_ids);
    send(std::move(out), onSelf(shared_from_this(), [message_ids](DataManager&, const std::string& body) {
        onEnvelope("delete_messages.php", body,
                   [&](const Envelope&) { trace("delete_messages : deleted " + message_ids); });
    }));
}

void DataManager::accept_gift(const std::string& message_id, const std::shared_ptr<PurchasableObject>& item) {
    // Without an article there is neither a type to send nor anything to file when the server
    // agrees, so the request is not made.
    if (!item) {
        trace("accept_gift : message " + message_id + " has no gift; nothing sent");
        return;
    }
    // This one cast decides both the `type` sent and the branch taken on the reply, so the two
    // cannot disagree. Both pointers are captured and keep the record alive until then.
    auto asItem = std::dynamic_pointer_cast<Item>(item);
    auto out = make_request(Constants::SERVER_SERVICES + "accept_gift.php");
    out.fields.add("message_id", message_id);
    out.fields.add("type", asItem ? "item" : "decor");
    send(std::move(out), onSelf(shared_from_this(), [item, asItem](DataManager&, const std::string& body) {
        onEnvelope("accept_gift.php", body, [&](const Envelope& e) {
            const auto& data = e.data;
            auto user = UserData::getInstance();
            if (asItem) {
                auto named = idOf(data["Item_ID"]);
                // For an item with id 57, a reply naming 57 passes; one naming 58, or no id at
                // all, raises the alert and leaves the closet as it was.
                if (!named || *named != asItem->id) {
                    alert(kGiftMismatch);
                    return;
                }
                // The reply's gift data go into the record first, so that the closet receives it
                // already filled in.
                asItem->addAcceptGiftParams(data);
                user->add_to_closet(asItem);
                return;
            }
            // Whatever is not an Item was sent as "decor", so the cast is checked before use.
            // `userDecorId` is the number of the owned piece, not the article's own id, and the
            // inventory needs both.
            auto decor = std::dynamic_pointer_cast<Decor>(item);
            auto piece = idOf(data["userDecorId"]);
            if (!decor || !piece) {
                trace("accept_gift : the reply names no owned piece; the inventory stays");
                return;
            }
            decor->addAcceptGiftParams(data);
            user->accept_decor_gift(decor, *piece);
        });
    }));
}

void DataManager::send_thank_you_gift(const std::string& recipient_id, std::int64_t id, std::function<void()> callback,
                                      std::function<void()> fail_callback) {
    auto out = make_request(Constants::SERVER_SERVICES + "send_thank_you_gift.php");
    out.fields.add("recipient_id", recipient_id);
    out.fields.add("gift_id", std::to_string(id));
    // One ending shared by a refusal, an undecodable body and a failed send. It holds its own copy
    // of the callback, since it runs after this method has returned. The caller's callback comes
    // before the alert.
    auto failed = [fail_callback] {
        if (fail_callback) fail_callback();
        alert(kThanksFailed);
    };
    send(
        std::move(out),
        onSelf(shared_from_this(),
               [id, callback, failed](DataManager&, const std::string& body) {
                   envelopeOrFail(
                       "send_thank_you_gift.php", body,
                       [&](const Envelope& e) {
                           auto decor = Decor::parseServerData(e.data["decor"]);
                           // The null test must come first, because a decor that could not be
                           // parsed has no id to compare.
                           if (!decor || decor->id != id) {
                               alert(kThanksMismatch);
                               return;
                           }
                           // The thank-you counts as sent once the article matches, so the
                           // callback runs even when the reply names no owned piece. In that case
                           // only the inventory entry is left out.
                           if (callback) callback();
                           if (auto piece = idOf(e.data["userDecorId"]))
                               UserData::getInstance()->add_to_decor_inventory(decor, *piece);
                           else trace("send_thank_you_gift : the reply names no owned piece; the inventory stays");
                       },
                       failed);
               }),
        failed);
}

void DataManager::greet_friend(std::int64_t message_id) {
    auto out = make_request(Constants::SERVER_SERVICES + "greet_friend.php");
    out.fields.add("message_id", std::to_string(message_id));
    // The body is not decoded, so a refusal is traced as "answered" too. The handler uses nothing
    // of the client, which is why it goes without onSelf.
    send(std::move(out), [message_id](const std::string&) {
        trace("greet_friend : message " + std::to_string(message_id) + " answered");
    });
}

void DataManager::give_to_friend(const std::string& recipient_id, std::int64_t item_id, std::function<void()> callback,
                                 std::function<void()> fail_callback) {
    auto out = make_request(Constants::SERVER_SERVICES + "give_free_item.php");
    out.fields.add("item_id", std::to_string(item_id));
    out.fields.add("recipient_id", recipient_id);
    // Unlike the thank-you gift, a failure shows no alert here; telling the player is left to
    // `fail_callback`. The test is needed because calling an empty std::function throws.
    auto failed = [fail_callback] {
        if (fail_callback) fail_callback();
    };
    send(std::move(out), onSelf(shared_from_this(), [callback, failed](DataManager&, const std::string& body) {
             envelopeOrFail(
                 "give_free_item.php", body,
                 [&](const Envelope&) {
                     if (callback) callback();
                 },
                 failed);
         }),
         failed);
}

// Ends in one of three ways: `accepted` when the server agrees, `refused(true)` when it answers
// with a refusal, and `refused(false)` when no readable answer came. With false the server may
// still have granted the item, so the caller should not treat the two refusals alike.
void DataManager::reward_free_offer_item(std::int64_t item_id, std::function<void()> accepted,
                                         std::function<void(bool)> refused) {
    auto out = make_request(Constants::SERVER_SERVICES + "reward_free_offer_item.php");
    out.fields.add("item_id", std::to_string(item_id));
    auto lost = [refused] {
        if (refused) refused(false);
    };
    send(
        std::move(out),
        onSelf(shared_from_this(),
               [item_id, accepted, refused, lost](DataManager&, const std::string& body) {
                   std::string why;
                   // The body is checked here rather than through envelopeOrFail, whose single
                   // `failed` takes no argument and would merge an unreadable reply with a
                   // refusal.
                   if (!ReplyForm::envelope(body, &why)) {
                       trace("reward_free_offer_item.php : undecodable reply: " + why);
                       lost();
                       return;
                   }
                   onEnvelope(
                       "reward_free_offer_item.php", body,
                       [&](const Envelope&) {
                           trace("reward_free_offer_item : item " + std::to_string(item_id) + " taken");
                           if (accepted) accepted();
                       },
                       [&](const Envelope&) {
                           // The envelope was readable, so this is the server's own decision and
                           // not a lost answer.
                           if (refused) refused(true);
                       });
               }),
        lost);
}

// Empties the stored offer. The request above does not do so itself, even on success.
void DataManager::clear_free_item() { StartupRequests::free_item().reset(); }

} // namespace game
