// The A-List and team requests of the request client (reply envelopes in
// the services folder). The A-List the player holds follows each accepted
// change; rewards are stored in UserData before the balances are asked
// for, so that the report pays them out as pellets.
#include "game/data/DataManager.h"
#include "game/data/Errors.h"
#include "game/data/ReplyForm.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

using Callback = std::function<void()>;

// Callers may pass an empty callback, and calling an empty std::function would throw.
void run(const Callback& fn) {
    if (fn) fn();
}

void alert(const std::string& text) { Neighbours::call(Neighbours::get().alert, "the alert popup", text); }

// Decodes the envelope on the client that sent the request, while it is
// still the current one; a body that is no envelope ends with a trace line.
void onReply(const std::weak_ptr<DataManager>& self, const std::string& script, const std::string& body,
             const std::function<void(DataManager&, const Envelope&)>& ok,
             const std::function<void(DataManager&, const Envelope&)>& failed) {
    auto s = self.lock();
    // A reply for a client that is gone or has been replaced is dropped without running either
    // handler, so it cannot change the present player's data.
    if (!s || DataManager::getInstance() != s) return;
    // Both lambdas refer to this function's locals, so they are valid only while this call lasts.
    DataManager::onEnvelope(
        script, body, [&](const Envelope& e) { ok(*s, e); }, [&](const Envelope& e) { failed(*s, e); });
}

// Whether the body is an envelope at all; when it is not, `lost` runs (the
// answers a message row waits for end either way).
bool readable(const std::string& script, const std::string& body, const Callback& lost) {
    std::string why;
    // A refusal is still an envelope and passes here; only a body that cannot be decoded counts as
    // lost. Callers run this before onReply, so the lost callback does not depend on the client
    // still being the current one.
    if (ReplyForm::envelope(body, &why)) return true;
    Tracer::out("DataManager > " + script + " : undecodable reply: " + why);
    run(lost);
    return false;
}

} // namespace

void DataManager::add_to_a_list(const std::string& uid, const std::string& username, Callback success_callback,
                                Callback fail_callback, bool buy) {
    // The whole request is remembered before it is sent, so that after a limit refusal
    // buy_a_list_invite can repeat it with the same callbacks.
    last_invite = Invite{uid, username, success_callback, fail_callback};
    // Either source makes this a paid addition. The field is set by buy_a_list_invite and not
    // cleared there, so additions that follow are sent as paid too while it stays set.
    bool bought = buy || buy_invites_over_limit;
    auto out = make_request(Constants::SERVER_SERVICES + "add_to_a_list.php");
    out.fields.add("target_id", uid);
    if (bought) out.fields.add("buy", "true");
    std::weak_ptr<DataManager> self = weak_from_this();
    send(std::move(out), [self, uid, username, success_callback, fail_callback, bought](const std::string& body) {
        // Shared by the accepted reply and the "already on the list" refusal. The held list
        // changes before the callback runs, so a screen that redraws in it sees the new entry.
        // Balances are asked for only when the addition was paid.
        auto added = [&](DataManager& dm, bool refresh) {
            UserData::getInstance()->add_to_a_list(uid, username);
            run(success_callback);
            if (refresh) dm.check_user_balances();
        };
        onReply(
            self, "add_to_a_list.php", body, [&](DataManager& dm, const Envelope&) { added(dm, bought); },
            [&](DataManager& dm, const Envelope& e) {
                // The server already has the entry, so the wish is fulfilled: the held list
                // catches up and the caller gets success. No balance is asked for, even for a paid
                // request.
                if (e.is(Errors::E_ALREADY_ON_A_LIST)) {
                    added(dm, false);
                } else if (e.is(Errors::E_MAX_A_LIST_ADDITIONS)) {
                    // last_invite still holds this addition, so it can be bought afterwards.
                    Pop_Up::getInstance()->display_popup(Pop_Up::A_LIST_LIMIT);
                    run(fail_callback);
                }
                // Any other refusal leaves the asking screen as it was.
            });
    });
}

void DataManager::buy_a_list_invite() {
    if (!last_invite) {
        Tracer::out("DataManager > buy_a_list_invite : no addition to buy");
        return;
    }
    // Compared with the balance held here, before a request is made; having exactly the price is
    // enough.
    if (UserData::getInstance()->fcash < Constants::COST_A_LIST_INVITE) {
        Pop_Up::getInstance()->display_popup(Pop_Up::NEED_MORE_CASH);
        return;
    }
    buy_invites_over_limit = true;
    // A copy, because add_to_a_list assigns last_invite while it still reads uid and username
    // through references.
    Invite again = *last_invite;
    add_to_a_list(again.uid, again.username, again.success_callback, again.fail_callback, true);
}

// The failure callback is given to send and also runs for an undecodable body and for a refusal
// other than "already on the list", so the message row that waits for an answer gets one on each
// of these paths.
void DataManager::accept_a_list_invite(const std::string& uid, const std::string& username,
                                       Callback success_callback, Callback fail_callback) {
    auto out = make_request(Constants::SERVER_SERVICES + "accept_a_list_invite.php");
    out.fields.add("sender_id", uid);
    std::weak_ptr<DataManager> self = weak_from_this();
    send(
        std::move(out),
        [self, uid, username, success_callback, fail_callback](const std::string& body) {
            if (!readable("accept_a_list_invite.php", body, fail_callback)) return;
            onReply(
                self, "accept_a_list_invite.php", body,
                [&](DataManager& dm, const Envelope&) {
                    auto user = UserData::getInstance();
                    user->add_to_a_list(uid, username);
                    // The caller hears of success before the balances are asked for and before
                    // accept_a_list runs, so its callback must not count on the reward having been
                    // paid.
                    run(success_callback);
                    user->pending_fcash_reward = Constants::A_LIST_ADD_REWARD;
                    dm.check_user_balances();
                    Neighbours::call(Neighbours::get().messageCenterUpdateFCash, "the message center's ZuzadivIder",
                                     static_cast<std::int64_t>(Constants::A_LIST_ADD_REWARD));
                    user->accept_a_list(uid);
                },
                [&](DataManager&, const Envelope& e) {
                    // The entry exists already, so this ends as a success, but without a reward:
                    // no pending amount is stored and no balances are asked for.
                    if (e.is(Errors::E_ALREADY_ON_A_LIST)) {
                        UserData::getInstance()->add_to_a_list(uid, username);
                        run(success_callback);
                    } else {
                        run(fail_callback);
                    }
                });
        },
        fail_callback);
}

void DataManager::remove_from_a_list(const std::string& uid, Callback success_callback, Callback fail_callback) {
    auto out = make_request(Constants::SERVER_SERVICES + "remove_from_a_list.php");
    out.fields.add("target_id", uid);
    std::weak_ptr<DataManager> self = weak_from_this();
    // No failure callback goes to send and the body is not checked with readable, so a body that
    // is no envelope runs neither callback. The held list shrinks only after the server has
    // accepted, which means a refusal leaves it unchanged.
    send(std::move(out), [self, uid, success_callback, fail_callback](const std::string& body) {
        onReply(
            self, "remove_from_a_list.php", body,
            [&](DataManager&, const Envelope&) {
                UserData::getInstance()->remove_from_a_list(uid);
                run(success_callback);
            },
            [&](DataManager&, const Envelope&) { run(fail_callback); });
    });
}

// The request carries no uid of its own; the uid serves only to call accept_a_list on the player's
// data once the server agrees.
void DataManager::accept_a_list_reward(const std::string& uid, Callback success_callback, Callback fail_callback) {
    auto out = make_request(Constants::SERVER_SERVICES + "accept_a_list_reward.php");
    std::weak_ptr<DataManager> self = weak_from_this();
    send(
        std::move(out),
        [self, uid, success_callback, fail_callback](const std::string& body) {
            if (!readable("accept_a_list_reward.php", body, fail_callback)) return;
            onReply(
                self, "accept_a_list_reward.php", body,
                [&](DataManager& dm, const Envelope&) {
                    auto user = UserData::getInstance();
                    user->pending_fcash_reward = Constants::A_LIST_ADD_REWARD;
                    dm.check_user_balances();
                    user->accept_a_list(uid);
                    // Runs last here, after accept_a_list, unlike in accept_a_list_invite, so the
                    // callback sees the player's data already updated.
                    run(success_callback);
                },
                [&](DataManager&, const Envelope&) {
                    // Every refusal ends here, with an alert and the failure callback; "already on
                    // the list" has no special meaning for this request.
                    alert("Server error when trying to accept A-List reward");
                    run(fail_callback);
                });
        },
        fail_callback);
}

void DataManager::join_team(const Team& team, Callback success) {
    auto out = make_request(Constants::SERVER_SERVICES + "join_team.php");
    out.fields.add("team_id", std::to_string(team.id));
    std::weak_ptr<DataManager> self = weak_from_this();
    // The team is captured by value, because the caller's object may be gone when the reply comes.
    send(std::move(out), [self, team, success](const std::string& body) {
        onReply(
            self, "join_team.php", body,
            [&](DataManager& dm, const Envelope&) {
                auto user = UserData::getInstance();
                // The new team is in the player's data before the balances are requested and
                // before the callback runs. This reward is in points, so it goes to its own
                // pending field and not to the cash one.
                user->update_team(team);
                user->pending_points_reward = Constants::JOIN_TEAM_REWARD;
                dm.check_user_balances();
                run(success);
            },
            [&](DataManager&, const Envelope&) {
                // There is no failure callback to run, so the alert is the only sign of a refusal;
                // the held team stays as it was.
                alert("Server error when trying to join DerizodIzed #" + std::to_string(team.id));
            });
    });
}

} // namespace game
