// The player's own purchases: an item ("buy_item.php", a bare code or
// form-encoded fields) and a piece of decor ("buy_decor.php", an envelope).
// The article a reply answers is the one its request carried.
#include "data/DataManager.h"
#include "data/Errors.h"
#include "data/ReplyForm.h"
#include "data/UserData.h"
#include "events/Tracker.h"
#include "main/Constants.h"
#include "main/Main.h"
#include "main/Neighbours.h"
#include "ui/Pop_Up.h"
#include "util/Tracer.h"

namespace game {

namespace {

bool affordable(const PurchasableObject& po) {
    if (po.price <= UserData::getInstance()->fcash) return true;
    Pop_Up::getInstance()->display_popup(Pop_Up::NEED_MORE_CASH);
    return false;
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
    send(
        std::move(out),
        [self, item, ended](const std::string& body) {
            ended();
            auto s = self.lock();
            if (!s || getInstance() != s) return;
            auto popups = Pop_Up::getInstance();
            auto code = ReplyForm::bareCode(body);
            if (code && *code == Errors::E_USER_INSUFFICIENT_FUNDS) {
                popups->display_popup(Pop_Up::NEED_MORE_CASH);
                s->check_user_balances();
                return;
            }
            if (code && *code == -5) {
                popups->display_insufficient_level(item);
                return;
            }
            if (code && *code == -6) {
                popups->display_popup(Pop_Up::ALREADY_OWN, {item});
                return;
            }
            auto shopping = ReplyForm::form(body).get("shopping");
            if (shopping && *shopping == "false") {
                popups->display_popup(Pop_Up::ALREADY_OWN, {item});
            } else if (shopping && *shopping == "true") {
                // Files the item and asks for the balances.
                auto user = UserData::getInstance();
                user->do_item_purchase(item);
                if (section() == "boutique" && user->first_time_visit() && !Tracker::first_time_buy_item) {
                    Tracker::first_time_buy_item = true;
                    Tracker::track_first_time(Tracker::BUY_ITEM);
                    if (!user->has_boutique)
                        Neighbours::call(Neighbours::get().queueMyBoutiqueStart, "the my-boutique start");
                }
                popups->HideCloseButton();
            } else {
                Tracer::out("DataManager > buy_item : the reply changes nothing: " + body.substr(0, 200));
            }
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
    out.fields.add("decor_id", std::to_string(decor->id));
    std::weak_ptr<DataManager> self = shared_from_this();
    auto ended = [self, id = decor->id] {
        if (auto s = self.lock()) s->buyingDecor_.erase(id);
    };
    send(
        std::move(out),
        [self, decor, ended](const std::string& body) {
            ended();
            auto s = self.lock();
            if (!s || getInstance() != s) return;
            onEnvelope(
                "buy_decor.php", body,
                [&](const Envelope& e) {
                    const auto& ids = e.data["userDecorIds"];
                    if (!ids.isArray() || ids.size() == 0) {
                        Tracer::out("DataManager > buy_decor : no userDecorIds in the reply");
                        return;
                    }
                    UserData::getInstance()->complete_decor_purchase(decor, ids[0].asInt());
                    Pop_Up::getInstance()->HideCloseButton();
                    s->check_user_balances();
                },
                [&](const Envelope& e) {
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
        },
        ended);
}

} // namespace game
