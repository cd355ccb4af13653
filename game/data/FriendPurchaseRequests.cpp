// Buying an item or a piece of decor as a gift for a friend
// ("buy_for_friend.php", a reply envelope). The answers open their popups
// here; the asker hears of the end through its callbacks.
#include "game/data/DataManager.h"
#include "game/data/Errors.h"
#include "game/data/ReplyForm.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

const std::string kRefusedText = "Sorry, there was an error when trying to buy this item - please try again!";

} // namespace

void DataManager::buy_for_friend(const std::string& friend_id, const std::shared_ptr<PurchasableObject>& item,
                                 std::function<void()> callback, FailCallback fail_callback) {
    if (!item) return;
    if (item->price > UserData::getInstance()->fcash) {
        Pop_Up::getInstance()->display_popup(Pop_Up::NEED_MORE_CASH);
        if (fail_callback) fail_callback(false);
        return;
    }
    auto out = make_request(Constants::SERVER_SERVICES + "buy_for_friend.php");
    out.once = true; // a purchase: never sent twice
    out.fields.add("itemid", std::to_string(item->id));
    out.fields.add("friend_id", friend_id);
    out.fields.add("type", std::dynamic_pointer_cast<Decor>(item) ? "decor" : "item");
    std::weak_ptr<DataManager> self = shared_from_this();
    // The request died or its answer could not be read: nothing was bought
    // as far as the player can tell, and the friend's request stays.
    auto lost = [fail_callback] {
        if (fail_callback) fail_callback(false);
    };
    send(
        std::move(out),
        [self, callback, fail_callback, lost](const std::string& body) {
            auto s = self.lock();
            if (!s || getInstance() != s) return;
            std::string why;
            if (!ReplyForm::envelope(body, &why)) {
                Tracer::out("DataManager > buy_for_friend.php : undecodable reply: " + why);
                lost();
                return;
            }
            onEnvelope(
                "buy_for_friend.php", body,
                [&](const Envelope&) {
                    s->check_user_balances();
                    Pop_Up::getInstance()->display_popup(Pop_Up::FRIEND_BUY_CONFIRM);
                    if (callback) callback();
                },
                [&](const Envelope& e) {
                    auto popups = Pop_Up::getInstance();
                    if (e.is(Errors::E_USER_INSUFFICIENT_FUNDS)) {
                        popups->display_popup(Pop_Up::NEED_MORE_CASH);
                        s->check_user_balances();
                    } else if (e.is(-6)) {
                        popups->display_popup(Pop_Up::FRIEND_ALREADY_HAS);
                    } else {
                        popups->alert(kRefusedText);
                    }
                    if (fail_callback) fail_callback(std::nullopt);
                });
        },
        lost);
}

} // namespace game
