// The boutique requests of the request client: the player's own layout, a
// visited one and their further floors, another floor, the room editor's
// saves, the launch with its thumbnail, opening from a message, the visit
// count of a floor, the earnings and the album id.
//
// Every alert that names an id or a floor names the one the request sent.
// A reply that reaches a client no longer current is dropped, as is one
// that cannot be decoded.
#include "game/data/DataManager.h"
#include "game/data/Errors.h"
#include "game/data/LooseRead.h"
#include "game/data/ReplyForm.h"
#include "game/data/UserData.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"
#include "game/user_boutique/ReDerezira.h"
#include "game/util/Tracer.h"

#include <cmath>

namespace game {

namespace {

void alert(const std::string& text) { Neighbours::call(Neighbours::get().alert, "the alert popup", text); }

// Other statuses pass without a word here, so a failure handler can call this first and then test
// for the codes that belong to its own request.
void sessionAlert(const Envelope& e) {
    if (e.is(Errors::E_NO_FB_SESSION)) alert(Errors::SESSION_EXPIRED_TEXT);
}

// The empty text stands for "no Main yet": a comparison with a section's name then simply fails
// and the callers need no null check.
std::string section() {
    auto main = Main::getInstance();
    return main ? main->current_section : std::string();
}

// Runs `step` with the envelope of a reply that reached the client that
// sent it; `failed` with one of another status.
auto onReply(const std::shared_ptr<DataManager>& dm, const std::string& script,
             std::function<void(DataManager&, const Envelope&)> ok,
             std::function<void(DataManager&, const Envelope&)> failed = {}) {
    // The client is held weakly, so a reply still on its way does not keep it alive. The script
    // name and both callbacks are copied, because the caller's frame is long gone when the reply
    // comes.
    return [self = std::weak_ptr<DataManager>(dm), script, ok, failed](const std::string& body) {
        auto s = self.lock();
        // A client can be alive and still be replaced as the current instance, for example while
        // somebody holds a pointer to it, so both conditions are tested before a callback may
        // touch shared state.
        if (!s || DataManager::getInstance() != s) return;
        // The two lambdas take locals by reference, which relies on onEnvelope running them before
        // it returns. `s` also keeps the client alive until then.
        DataManager::onEnvelope(
            script, body, [&](const Envelope& e) { ok(*s, e); },
            [&](const Envelope& e) {
                // Without a `failed` callback, a status other than success ends here and the asker
                // hears nothing.
                if (failed) failed(*s, e);
            });
    };
}

// The reply handler `reply` for a request whose asker waits for an end
// either way: a body that is no envelope runs `lost` (after its trace line),
// as the request's I/O error does.
std::function<void(const std::string&)> orLost(const std::string& script,
                                               std::function<void(const std::string&)> reply,
                                               std::function<void()> lost) {
    // onReply drops an undecodable body without running either callback, so the body is decoded
    // here first, just to find that case. A good body is decoded a second time inside `reply`.
    return [script, reply = std::move(reply), lost = std::move(lost)](const std::string& body) {
        std::string why;
        if (!ReplyForm::envelope(body, &why)) {
            Tracer::out("DataManager > " + script + " : undecodable reply: " + why);
            if (lost) lost();
            return;
        }
        reply(body);
    };
}

} // namespace

std::string DataManager::number_text(double v) { return std::isfinite(v) ? rt::FormFields::textOf(v) : "0"; }

// --- layouts ---

void DataManager::get_user_boutique(bool initial_load, std::function<void(const UserBoutiquePtr&)> success,
                                    std::function<void()> fail) {
    auto out = make_request(Constants::SERVER_SERVICES + "get_user_boutique.php");
    out.fields.add("owner_id", user_id);
    out.fields.add("initial_load", initial_load);
    auto failed = [fail](DataManager&, const Envelope&) {
        if (fail) fail();
    };
    send(std::move(out), onReply(shared_from_this(), "get_user_boutique.php",
                                 [success](DataManager&, const Envelope& e) {
                                     // The record is filled in before it is put into UserData, and
                                     // it is in UserData before `success` runs, so the callback
                                     // may read it from either place. Holders of the earlier
                                     // boutique pointer keep the earlier record.
                                     auto boutique = std::make_shared<UserBoutique>();
                                     boutique->parseServerData(e.data);
                                     UserData::getInstance()->set_user_boutique(boutique);
                                     if (success) success(boutique);
                                 },
                                 failed));
}

// Uses the same script as get_user_boutique, but the record goes to `success` alone. It must not
// be stored in UserData, where it would take the place of the player's own boutique.
void DataManager::visit_user_boutique(const std::string& visit_user_id,
                                      std::function<void(const UserBoutiquePtr&)> success, std::function<void()> fail) {
    auto out = make_request(Constants::SERVER_SERVICES + "get_user_boutique.php");
    out.fields.add("owner_id", visit_user_id);
    out.fields.add("initial_load", "true");
    send(std::move(out), onReply(
                             shared_from_this(), "get_user_boutique.php",
                             [success](DataManager&, const Envelope& e) {
                                 auto boutique = std::make_shared<UserBoutique>();
                                 boutique->parseServerData(e.data);
                                 if (success) success(boutique);
                             },
                             [fail](DataManager&, const Envelope&) {
                                 if (fail) fail();
                             }));
}

// Adds one further floor to a boutique that is already loaded: the reply is merged into the
// caller's record instead of making a new one, hence "initial_load" is "false" and the level is
// sent along.
void DataManager::load_user_boutique_floor(const std::string& visit_user_id, std::int64_t level,
                                           const UserBoutiquePtr& user_boutique, std::function<void()> success,
                                           std::function<void()> fail) {
    auto out = make_request(Constants::SERVER_SERVICES + "get_user_boutique.php");
    out.fields.add("owner_id", visit_user_id);
    out.fields.add("level", level);
    out.fields.add("initial_load", "false");
    // Held weakly so that a pending floor does not keep alive a boutique the player has already
    // left. When it is gone, the reply is traced and neither `success` nor `fail` runs.
    std::weak_ptr<UserBoutique> record = user_boutique;
    send(std::move(out), onReply(
                             shared_from_this(), "get_user_boutique.php",
                             [record, level, success, fail](DataManager&, const Envelope& e) {
                                 auto b = record.lock();
                                 if (!b) {
                                     Tracer::out("DataManager > load_user_boutique_floor : the boutique is gone; "
                                                 "floor " + std::to_string(level) + " is dropped");
                                     return;
                                 }
                                 // A reply with a good status can still carry floor data the
                                 // record does not accept; `fail` therefore serves both this case
                                 // and a refusing status.
                                 if (b->add_floor_data(e.data["boutique"], level)) {
                                     if (success) success();
                                 } else if (fail) {
                                     fail();
                                 }
                             },
                             [fail](DataManager&, const Envelope&) {
                                 if (fail) fail();
                             }));
}

// --- another floor ---

void DataManager::buy_my_boutique_floor(std::function<void()> accepted) {
    // One purchase at a time: a second call made before the first has ended sends nothing, and its
    // `accepted` is not kept for later.
    if (buyingFloor_) {
        Tracer::out("DataManager > buy_my_boutique_floor : a floor is on its way already; not sent", false);
        return;
    }
    // Raised before the request goes out, so from here on each ending has to lower it again; a
    // missed one would block further purchases by this client.
    buyingFloor_ = true;
    auto out = make_request(Constants::SERVER_SERVICES + "buy_my_boutique_floor.php");
    out.once = true; // a purchase: never sent twice
    std::weak_ptr<DataManager> self = shared_from_this();
    // Shared by the reply and the I/O error. It asks only whether the client still exists, not
    // whether it is the current one, since the flag belongs to that very object.
    auto ended = [self] {
        if (auto s = self.lock()) s->buyingFloor_ = false;
    };
    auto onBody = onReply(
        shared_from_this(), "buy_my_boutique_floor.php",
        [accepted](DataManager& dm, const Envelope&) {
            // The callback comes first, then the balances are asked for again, because the
            // purchase has changed them on the server.
            if (accepted) accepted();
            dm.check_user_balances();
        },
        [](DataManager& dm, const Envelope& e) {
            // The server's view of the funds decides, so the balances are fetched again along with
            // the popup; the figures held here may have been out of date.
            if (e.is(Errors::E_USER_INSUFFICIENT_FUNDS)) {
                Pop_Up::getInstance()->display_popup(Pop_Up::NEED_MORE_CASH);
                dm.check_user_balances();
            } else {
                sessionAlert(e);
            }
        });
    send(
        std::move(out),
        [ended, onBody](const std::string& body) {
            // The flag is lowered before the body is looked at. That way `accepted` may start the
            // next purchase at once, and a body that onReply drops cannot leave the flag raised.
            ended();
            onBody(body);
        },
        ended);
}

// --- the room editor's saves ---

void DataManager::position_decor(const std::shared_ptr<UserDecor>& userDecor) {
    if (!userDecor) return;
    auto out = make_request(Constants::SERVER_SERVICES + "position_decor.php");
    out.fields.add("user_decor_id", userDecor->id);
    out.fields.add("floor", userDecor->floor);
    // Scale and position go through number_text, so a NaN from the editor's arithmetic arrives as
    // "0" and not as unreadable text.
    out.fields.add("scale", number_text(userDecor->scale));
    out.fields.add("x_pos", number_text(userDecor->x_pos));
    out.fields.add("y_pos", number_text(userDecor->y_pos));
    out.fields.add("z_pos", number_text(userDecor->z_pos));
    send(std::move(out), onReply(
                             shared_from_this(), "position_decor.php",
                             [userDecor](DataManager&, const Envelope&) {
                                 // The closure shares ownership of the decor, so the editor gets
                                 // the same object back even if it was taken out of the room in
                                 // the meantime.
                                 ReDerezira::getInstance()->decor_positioned(userDecor);
                             },
                             [](DataManager&, const Envelope& e) { sessionAlert(e); }));
}

// The server needs just the id. The editor is told after the server has agreed; until then, or
// after a refusal, nothing is changed here.
void DataManager::remove_decor(const std::shared_ptr<UserDecor>& userDecor) {
    if (!userDecor) return;
    auto out = make_request(Constants::SERVER_SERVICES + "remove_decor.php");
    out.fields.add("user_decor_id", userDecor->id);
    send(std::move(out), onReply(
                             shared_from_this(), "remove_decor.php",
                             [userDecor](DataManager&, const Envelope&) {
                                 ReDerezira::getInstance()->decor_removed(userDecor);
                             },
                             [](DataManager&, const Envelope& e) { sessionAlert(e); }));
}

void DataManager::update_my_boutique_model(const UserBoutiqueModelPtr& model) {
    if (!model) return;
    auto out = make_request(Constants::SERVER_SERVICES + "update_my_boutique_model.php");
    std::string items = model->item_ids();
    // The pet travels at the end of the item list. With item ids "12,40" and pet 7 the field reads
    // "12,40,7"; without items it is "7", as the comma is added only after a non-empty list.
    if (model->pet) items += (items.empty() ? "" : ",") + std::to_string(model->pet->id);
    out.fields.add("model_id", model->id);
    out.fields.add("floor", model->floor);
    out.fields.add("placed", model->placed ? "1" : "0");
    out.fields.add("scale", number_text(model->scale));
    out.fields.add("x_pos", number_text(model->x_pos));
    out.fields.add("y_pos", number_text(model->y_pos));
    out.fields.add("z_pos", number_text(model->z_pos));
    out.fields.add("items", items);
    out.fields.add("styles", model->styles());
    // Copied now because the model is shared with the editor and may be moved to another floor
    // before the reply arrives.
    const std::int64_t floorSent = model->floor;
    send(std::move(out), onReply(
                             shared_from_this(), "update_my_boutique_model.php",
                             [model](DataManager&, const Envelope& e) {
                                 const auto& newId = e.data["newModelId"];
                                 // A new id from the server replaces the local one before
                                 // update_model runs, so the boutique files the model under the id
                                 // that later saves will send. A nullish value leaves the id as it
                                 // is.
                                 if (!newId.isNullish()) model->id = newId.asInt();
                                 // The boutique may not be loaded, in which case the model alone
                                 // carries the new id. The editor is notified last, when both are
                                 // up to date.
                                 if (auto b = UserData::getInstance()->boutique) b->update_model(model);
                                 ReDerezira::getInstance()->model_updated();
                             },
                             [floorSent](DataManager&, const Envelope& e) {
                                 sessionAlert(e);
                                 if (e.is(Errors::E_INVALID_BOUTIQUE_FLOOR))
                                     alert("Oops!  You don't yet own floor " + std::to_string(floorSent) +
                                           ".  Please reload the page.");
                             }));
}

// --- launching and opening ---

void DataManager::launch_boutique(const std::vector<std::uint8_t>& png, std::int64_t entry_floor,
                                  std::function<void()> success) {
    // The request's values travel in the address, since the body is taken up by the raw image
    // bytes. That is why the request is put together by hand and not by make_request.
    rt::FormFields query;
    // An absent key or session is sent as the literal text "null", so the parameter is present
    // either way.
    query.add("client_key", client_key.value_or("null"));
    query.add("session", fb_session.value_or("null"));
    query.add("entry_floor", entry_floor);
    query.add("user_id", user_id);
    Outgoing out;
    out.script = "launch_my_boutique.php";
    out.url = Constants::SERVER_SERVICES + out.script + "?" + query.encode();
    out.rawBody = std::string(png.begin(), png.end());
    out.contentType = "application/octet-stream";
    out.once = true; // a launch is refused the second time: never repeated by the transport
    Tracer::out("DataManager > launch_boutique : " + std::to_string(png.size()) + " bytes of thumbnail, entry floor " +
                std::to_string(entry_floor));
    send(std::move(out), onReply(
                             shared_from_this(), "launch_my_boutique.php",
                             [success](DataManager&, const Envelope&) {
                                 auto user = UserData::getInstance();
                                 // The flag is cleared before the tip is asked for, so a later
                                 // launch in the same session does not bring the tip up again by
                                 // way of this flag.
                                 if (user->show_tutorial_end && !Tracker::first_time_tutorial_end) {
                                     user->show_tutorial_end = false;
                                     Neighbours::call(Neighbours::get().displayTip, "the tip popups",
                                                      std::string("tutorial_end"));
                                 }
                                 // Thumbnail addresses carry the start time: the new one is fetched afresh.
                                 Constants::update_start_time();
                                 // Comes after the start time has been renewed, so addresses built
                                 // by the callback already carry the new time.
                                 if (success) success();
                             },
                             [](DataManager&, const Envelope& e) {
                                 // Unlike the editor's saves, a refused launch shows an alert for
                                 // whatever status comes back, with "Failed" for those that have
                                 // no text of their own.
                                 if (e.is(Errors::E_NO_FB_SESSION)) alert(Errors::SESSION_EXPIRED_TEXT);
                                 else if (e.is(Errors::E_LAUNCH_BOUTIQUE))
                                     alert("DEV: You've already launched your boutique - to be fixed");
                                 else alert("Failed");
                             }));
}

void DataManager::set_boutique_active(std::function<void()> success, std::function<void()> fail) {
    auto out = make_request(Constants::SERVER_SERVICES + "set_boutique_active.php");
    auto reply = onReply(
        shared_from_this(), "set_boutique_active.php",
        [success](DataManager&, const Envelope&) {
            // The callback runs before the flags below are set, so it cannot count on `active` or
            // has_active_boutique being true yet.
            if (success) success();
            auto user = UserData::getInstance();
            // The record may not be loaded; has_active_boutique is kept apart from it and is set
            // in both cases.
            if (user->boutique) user->boutique->active = true;
            user->has_active_boutique = true;
            Neighbours::call(Neighbours::get().inviteBoutiqueLaunch, "the invitation to the boutique's opening");
            // The list is refreshed only while the player is looking at the own boutique; in
            // another section there is no view of it to update.
            if (section() == Constants::SECTION_MY_BOUTIQUE) ReDerezira::getInstance()->update_a_list();
        },
        [fail](DataManager&, const Envelope& e) {
            sessionAlert(e);
            if (fail) fail();
        });
    // `fail` is handed over three times, for a refusing status, for an undecodable body and for an
    // I/O error, so a waiting screen hears of each of these endings.
    send(std::move(out), orLost("set_boutique_active.php", std::move(reply), fail), fail);
}

// --- visits, earnings, albums ---

void DataManager::visit_my_boutique_level(const std::string& uid, std::int64_t level,
                                          std::function<void(std::int64_t)> success) {
    auto out = make_request(Constants::SERVER_SERVICES + "visit_my_boutique_level.php");
    out.fields.add("owner_id", uid);
    out.fields.add("level", level);
    send(std::move(out), onReply(
                             shared_from_this(), "visit_my_boutique_level.php",
                             [success](DataManager&, const Envelope& e) {
                                 // The count is read through loose::amount, so the callback gets a
                                 // whole number whichever loose form the field has.
                                 if (success) success(loose::amount(e.data["visits"]));
                             },
                             [uid](DataManager&, const Envelope& e) {
                                 sessionAlert(e);
                                 if (e.is(Errors::E_NO_SUCH_BOUTIQUE))
                                     alert("Oops!  Boutique for user " + uid + " doesn't exist!");
                             }));
}

void DataManager::get_boutique_earnings(std::function<void()> success_callback, std::function<void()> fail_callback) {
    auto out = make_request(Constants::SERVER_SERVICES + "get_boutique_earnings.php");
    // Captured by value, so the alert names the id as it stood when the request was made, even if
    // user_id has changed since.
    const std::string own = user_id;
    auto reply = onReply(
        shared_from_this(), "get_boutique_earnings.php",
        [success_callback](DataManager& dm, const Envelope& e) {
            std::int64_t earnings = loose::amount(e.data["boutiqueEarnings"]);
            // Added: the asker may have set aside its own expectation and
            // other rewards may be pending; none of them is wiped.
            UserData::getInstance()->pending_fcash_reward += earnings;
            // The reward is added before the balances are asked for and before the message center
            // and the callback run, so they all find the pending sum already raised.
            dm.check_user_balances();
            Neighbours::call(Neighbours::get().messageCenterUpdateFCash, "the message center's ZuzadivIder figure",
                             earnings);
            if (success_callback) success_callback();
        },
        [own, fail_callback](DataManager&, const Envelope& e) {
            sessionAlert(e);
            if (e.is(Errors::E_NO_SUCH_BOUTIQUE)) alert("Oops!  Boutique for user " + own + " doesn't exist!");
            if (fail_callback) fail_callback();
        });
    send(std::move(out), orLost("get_boutique_earnings.php", std::move(reply), fail_callback), fail_callback);
}

// Sends without a callback: the reply is neither decoded nor checked, and the caller does not
// learn how the save ended. An unset type or id goes out as an empty value.
void DataManager::save_album(const Album& album) {
    auto out = make_request(Constants::SERVER_SERVICES + "save_album.php");
    out.fields.add("album_type", album.type);
    out.fields.add("album_id", album.id);
    send(std::move(out), [](const std::string& body) {
        // Cut to 200 bytes so that a long error page does not flood the trace.
        Tracer::out("DataManager > save_album : " + body.substr(0, 200));
    });
}

} // namespace game
