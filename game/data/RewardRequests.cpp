// The balance, reward and Fast Pass requests of the request client. A
// rewarded request stores the reward it expects in UserData before it asks
// for the balances, so that the report finds it and pays it out as a pellet.
#include "game/data/DataManager.h"
#include "game/data/Errors.h"
#include "game/data/LooseRead.h"
#include "game/data/ReplyForm.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/main/ScreenController.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"
#include "rt/data/Text.h"

namespace game {

namespace {

void alert(const std::string& text) { Neighbours::call(Neighbours::get().alert, "the alert popup", text); }

// Runs `step` on the client that sent the request, when it is still the current one.
template <class F> auto onSelf(const std::shared_ptr<DataManager>& dm, F step) {
    return [self = std::weak_ptr<DataManager>(dm), step](const std::string& body) {
        auto s = self.lock();
        if (s && DataManager::getInstance() == s) step(*s, body);
    };
}

} // namespace

void DataManager::check_user_balances(std::function<void()> ended) {
    auto out = make_request(Constants::SERVER_JSON + "get_user_balances.php" + timeQuery());
    auto report = onSelf(shared_from_this(), [](DataManager&, const std::string& body) {
        onEnvelope("get_user_balances.php", body, [](const Envelope& e) {
            const auto& d = e.data;
            UserData::getInstance()->checked_user_balances(loose::amount(d["points"]), loose::amount(d["level"]),
                                                           loose::amount(d["coins"]),
                                                           loose::amount(d["mini_level_ups"]));
        });
    });
    send(
        std::move(out),
        [report, ended](const std::string& body) {
            report(body);
            if (ended) ended();
        },
        ended);
}

void DataManager::credit_user(const std::string& reason, std::int64_t amount) {
    Outgoing out;
    out.script = "credit_user.php";
    out.url = Constants::SERVER_SERVICES + out.script;
    out.fields.add("user_id", user_id);
    out.fields.add("client_key", client_key.value_or("null"));
    out.fields.add("session", fb_session.value_or("null"));
    out.fields.add("reason", reason);
    if (amount != -1) out.fields.add("credit_amount", std::to_string(amount));
    out.once = true; // a credit: never repeated by the transport
    send(std::move(out), onSelf(shared_from_this(), [](DataManager& dm, const std::string& body) {
        onEnvelope("credit_user.php", body, [&dm](const Envelope& e) {
            UserData::getInstance()->pending_fcash_reward = loose::amount(e.data["credit_amount"]);
            dm.check_user_balances();
        });
    }));
}

void DataManager::earn_experience(std::int64_t code, std::int64_t reward) {
    auto out = make_request(Constants::SERVER_SERVICES + "earn_experience.php");
    out.once = true; // earns points: never repeated by the transport
    out.fields.add("code", std::to_string(code));
    send(std::move(out), onSelf(shared_from_this(), [reward](DataManager& dm, const std::string& body) {
        onEnvelope(
            "earn_experience.php", body,
            [&dm, reward](const Envelope&) {
                UserData::getInstance()->pending_points_reward = reward;
                dm.check_user_balances();
            },
            [](const Envelope& e) {
                if (e.is(Errors::E_NO_FB_SESSION)) alert(Errors::SESSION_EXPIRED_TEXT);
                else if (e.is(Errors::E_INVALID_REWARD_CODE)) alert("Oops! Invalid reward code");
            });
    }));
}

void DataManager::buy_points(std::int64_t points) {
    if (points <= 0) {
        Tracer::out("DataManager > buy_points : " + std::to_string(points) + " points is nothing to buy; not sent");
        return;
    }
    if (buyingPoints_) {
        // The points the first one buys may be all that was missing.
        Tracer::out("DataManager > buy_points : a Fast Pass is on its way already; not sent");
        return;
    }
    auto out = make_request(Constants::SERVER_SERVICES + "buy_points.php");
    out.once = true; // a Fast Pass is paid for: never sent twice
    out.fields.add("points", std::to_string(points));
    std::weak_ptr<DataManager> self = shared_from_this();
    auto ended = [self] {
        if (auto s = self.lock()) s->buyingPoints_ = false;
    };
    // A refused Fast Pass leaves nothing waiting to be bought or flown to after it.
    auto refused = [] {
        UserData::getInstance()->pending_purchase.reset();
        auto popups = Pop_Up::getInstance();
        popups->pending_item_purchase.reset();
        popups->pending_flight = false;
    };
    auto onBody = onSelf(shared_from_this(), [refused](DataManager& dm, const std::string& body) {
        // An empty body says nothing: only a written 0 is a bought Fast Pass.
        bool empty = rt::trimmed(body).empty();
        std::optional<double> code;
        if (!empty) code = ReplyForm::bareCode(body);
        if (code && *code == 0) {
            UserData::getInstance()->pending_points_purchase = true;
            dm.check_user_balances();
            return;
        }
        refused();
        if (code && *code == Errors::E_USER_INSUFFICIENT_FUNDS) Pop_Up::getInstance()->display_popup(Pop_Up::NEED_MORE_CASH);
        else if (code && *code == Errors::E_NO_FB_SESSION) alert(Errors::SESSION_EXPIRED_TEXT);
        else alert("buy points - general error");
        // An answer that is none of the codes may follow a sale the server
        // made: the balances show what it holds.
        if (!code || (*code != Errors::E_USER_INSUFFICIENT_FUNDS && *code != Errors::E_NO_FB_SESSION && *code != -1))
            dm.check_user_balances();
    });
    buyingPoints_ = true;
    send(
        std::move(out),
        [ended, onBody](const std::string& body) {
            ended();
            onBody(body);
        },
        [self, ended, refused] {
            ended();
            refused();
            // The request may have reached the server before the connection died.
            auto s = self.lock();
            if (s && getInstance() == s) s->check_user_balances();
        });
}

void DataManager::show_like_button() {
    auto out = make_request(Constants::SERVER_SERVICES + "show_like_button.php");
    send(std::move(out), onSelf(shared_from_this(), [](DataManager& dm, const std::string& body) {
        onEnvelope(
            "show_like_button.php", body,
            [&dm](const Envelope& e) {
                auto user = UserData::getInstance();
                user->pending_fcash_reward = loose::amount(e.data["reward"]);
                dm.check_user_balances();
                auto main = Main::getInstance();
                if (main && (main->current_section == "my_boutique" || main->current_section == "boutique_visit") &&
                    main->screen_controller)
                    main->screen_controller->hide_heart_btn();
                user->show_like_button = false;
            },
            [](const Envelope& e) {
                if (e.is(Errors::E_NO_FB_SESSION)) alert(Errors::SESSION_EXPIRED_TEXT);
                else if (e.is(Errors::E_ALREADY_REWARDED)) alert("Oops!  You already received this reward");
            });
    }));
}

} // namespace game
