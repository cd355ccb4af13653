// The player's own purchases: an item ("buy_item.php", a bare code or
// form-encoded fields) and a piece of decor ("buy_decor.php", an envelope).
// The article a reply answers is the one its request carried.
//
// A purchase goes on a fresh connection, which the transport never sends
// twice. One whose answer is lost (an I/O error, a dropped connection, a
// body that reads as nothing known) may or may not have been made by the
// server. The client then asks for the balances and, after their report,
// for the closet the server holds; the article stays "being bought" until
// both have ended, so another tap sends nothing meanwhile.
#include "game/data/ClosetReader.h"
#include "game/data/DataManager.h"
#include "game/data/Errors.h"
#include "game/data/ReplyForm.h"
#include "game/data/UserData.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

bool affordable(const PurchasableObject& po) {
    if (po.price <= UserData::getInstance()->fcash) return true;
    Pop_Up::getInstance()->display_popup(Pop_Up::NEED_MORE_CASH);
    return false;
}

enum class ItemAnswer { Funds, Level, Owned, Sold, Unknown };

// The item purchase's answer, tested in this order: the codes, then the
// form field `shopping`.
ItemAnswer itemAnswer(const std::string& body) {
    auto code = ReplyForm::bareCode(body);
    if (code && *code == Errors::E_USER_INSUFFICIENT_FUNDS) return ItemAnswer::Funds;
    if (code && *code == -5) return ItemAnswer::Level;
    if (code && *code == -6) return ItemAnswer::Owned;
    auto shopping = ReplyForm::form(body).get("shopping");
    if (shopping && *shopping == "false") return ItemAnswer::Owned;
    if (shopping && *shopping == "true") return ItemAnswer::Sold;
    return ItemAnswer::Unknown;
}

std::string section() {
    auto main = Main::getInstance();
    return main ? main->current_section : std::string();
}

} // namespace

void DataManager::buy_item(const ItemPtr& item) {
    if (!item || !affordable(*item)) return;
    if (!buyingItems_.insert(item->id).second) {
        Tracer::out("DataManager > buy_item : item " + std::to_string(item->id) + " is being bought already", false);
        return;
    }
    auto out = make_request(Constants::SERVER_SERVICES + "buy_item.php");
    out.once = true;
    out.fields.add("itemid", std::to_string(item->id));
    if (section() == "boutique_visit") {
        auto& owner = Neighbours::get().visitedBoutiqueOwner;
        if (owner) out.fields.add("reseller_id", owner());
        else Neighbours::missing("the visited boutique's owner");
    }
    std::weak_ptr<DataManager> self = shared_from_this();
    auto ended = [self, id = item->id] {
        if (auto s = self.lock()) s->buyingItems_.erase(id);
    };
    auto lost = [self, item, ended] {
        auto s = self.lock();
        if (s && getInstance() == s) s->resyncItemPurchase(item, true, ended);
        else ended();
    };
    send(
        std::move(out),
        [self, item, ended, lost](const std::string& body) {
            auto s = self.lock();
            if (!s || getInstance() != s) return ended();
            auto popups = Pop_Up::getInstance();
            auto user = UserData::getInstance();
            switch (itemAnswer(body)) {
            case ItemAnswer::Unknown:
                Tracer::out("DataManager > buy_item : the reply reads as nothing known: " + body.substr(0, 200));
                return lost();
            case ItemAnswer::Funds:
                ended();
                popups->display_popup(Pop_Up::NEED_MORE_CASH);
                return s->check_user_balances();
            case ItemAnswer::Level:
                ended();
                return popups->display_insufficient_level(item);
            case ItemAnswer::Owned:
                popups->display_popup(Pop_Up::ALREADY_OWN, {item});
                // The server holds an item the closet lacks (an earlier
                // answer was lost): the closet catches up.
                if (!user->owns_id(item->id)) return s->resyncItemPurchase(item, false, ended);
                return ended();
            case ItemAnswer::Sold:
                ended();
                // Files the item and asks for the balances.
                user->do_item_purchase(item);
                if (section() == "boutique" && user->first_time_visit() && !Tracker::first_time_buy_item) {
                    Tracker::first_time_buy_item = true;
                    Tracker::track_first_time(Tracker::BUY_ITEM);
                    if (!user->has_boutique)
                        Neighbours::call(Neighbours::get().queueMyBoutiqueStart, "the my-boutique start");
                }
                return popups->HideCloseButton(item);
            }
        },
        lost);
}

void DataManager::resyncItemPurchase(const ItemPtr& item, bool answerLost, std::function<void()> ended) {
    Tracer::out("DataManager > buy_item : item " + std::to_string(item->id) +
                (answerLost ? ": the answer was lost" : ": owned by the server, not in the closet") +
                "; the balances and the closet are asked for");
    std::weak_ptr<DataManager> self = shared_from_this();
    // The balances first: the start-up data also close the server's count
    // of mini level-ups, which the balance report must carry.
    check_user_balances([self, item, answerLost, ended] {
        auto s = self.lock();
        if (!s || getInstance() != s) return ended();
        s->refresh_closet(
            [item, answerLost](const std::vector<ItemPtr>& lacking) {
                auto user = UserData::getInstance();
                for (const auto& held : lacking) {
                    if (held->id != item->id) {
                        user->add_to_closet(held);
                        continue;
                    }
                    // The server sold the item: the purchase completes as
                    // its answer would have made it.
                    bool shown = answerLost && user->pending_purchase == item;
                    if (answerLost) user->do_item_purchase(item);
                    else user->add_to_closet(item);
                    if (shown) Pop_Up::getInstance()->HideCloseButton(item);
                }
            },
            ended);
    });
}

void DataManager::refresh_closet(std::function<void(const std::vector<ItemPtr>&)> lacking,
                                 std::function<void()> ended) {
    auto out = make_request(Constants::SERVER_JSON + "load_user_data.php" + timeQuery());
    std::weak_ptr<DataManager> self = shared_from_this();
    send(
        std::move(out),
        [self, lacking, ended](const std::string& body) {
            auto s = self.lock();
            if (s && getInstance() == s)
                onEnvelope("load_user_data.php", body, [&](const Envelope& e) {
                    const auto& text = e.data["userData"]["closet"];
                    std::string why = "no closet text";
                    auto items = text.isString() ? ClosetReader::read(text.string(), &why) : std::nullopt;
                    if (!items) {
                        Tracer::out("DataManager > refresh_closet : the closet cannot be read: " + why);
                        return;
                    }
                    auto user = UserData::getInstance();
                    std::vector<ItemPtr> missing;
                    for (const auto& i : *items)
                        if (i && !user->owns_id(i->id)) missing.push_back(i);
                    if (lacking) lacking(missing);
                });
            if (ended) ended();
        },
        ended);
}

void DataManager::buy_decor(const DecorPtr& decor) {
    if (!decor || !affordable(*decor)) return;
    if (!buyingDecor_.insert(decor->id).second) {
        Tracer::out("DataManager > buy_decor : decor " + std::to_string(decor->id) + " is being bought already", false);
        return;
    }
    auto out = make_request(Constants::SERVER_SERVICES + "buy_decor.php");
    out.once = true;
    out.fields.add("decor_id", std::to_string(decor->id));
    std::weak_ptr<DataManager> self = shared_from_this();
    auto ended = [self, id = decor->id] {
        if (auto s = self.lock()) s->buyingDecor_.erase(id);
    };
    // A lost answer: the balance report shows whether the piece was paid
    // for; the owned pieces come with the boutique layout.
    auto lost = [self, decor, ended] {
        auto s = self.lock();
        if (!s || getInstance() != s) return ended();
        Tracer::out("DataManager > buy_decor : decor " + std::to_string(decor->id) +
                    ": the answer was lost; the balances are asked for");
        s->check_user_balances(ended);
    };
    send(
        std::move(out),
        [self, decor, ended, lost](const std::string& body) {
            auto s = self.lock();
            if (!s || getInstance() != s) return ended();
            if (!ReplyForm::envelope(body)) {
                Tracer::out("DataManager > buy_decor : the reply reads as nothing known: " + body.substr(0, 200));
                return lost();
            }
            bool answered = false;
            onEnvelope(
                "buy_decor.php", body,
                [&](const Envelope& e) {
                    const auto& ids = e.data["userDecorIds"];
                    if (!ids.isArray() || ids.size() == 0) {
                        Tracer::out("DataManager > buy_decor : no userDecorIds in the reply");
                        return;
                    }
                    answered = true;
                    ended();
                    UserData::getInstance()->complete_decor_purchase(decor, ids[0].asInt());
                    Pop_Up::getInstance()->HideCloseButton(decor);
                    s->check_user_balances();
                },
                [&](const Envelope& e) {
                    answered = true;
                    ended();
                    if (e.is(-1070))
                        Neighbours::call(Neighbours::get().alert, "the alert popup",
                                         "Oops!  The decor item requested - id " + std::to_string(decor->id) +
                                             " - does not exist!");
                    else if (e.is(Errors::E_USER_INSUFFICIENT_FUNDS)) {
                        Pop_Up::getInstance()->display_popup(Pop_Up::NEED_MORE_CASH);
                        s->check_user_balances();
                    } else if (e.is(Errors::E_NO_FB_SESSION))
                        Neighbours::call(Neighbours::get().alert, "the alert popup", Errors::SESSION_EXPIRED_TEXT);
                });
            // A success that names no piece: it may have been paid for.
            if (!answered) lost();
        },
        lost);
}

} // namespace game
