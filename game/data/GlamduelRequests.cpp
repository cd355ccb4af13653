// The four requests of the glamduel: the next duel, the verdict, and the
// practice duel's opponent and verdict. The looks are handed on as the
// envelope's data, unread.
#include "game/data/DataManager.h"

#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

// Runs `step` with the reply when it reaches the client that sent the request.
template <class F> auto onReply(const std::shared_ptr<DataManager>& dm, const char* script, F step) {
    return [self = std::weak_ptr<DataManager>(dm), script, step](const std::string& body) {
        auto s = self.lock();
        if (s && DataManager::getInstance() == s) step(*s, script, body);
    };
}

// The envelope's data to `success`, any other status to `fail`.
auto dataOrFail(std::function<void(const rt::JsonValue&)> success, std::function<void()> fail) {
    return [success, fail](DataManager&, const char* script, const std::string& body) {
        DataManager::onEnvelope(
            script, body,
            [&](const Envelope& e) {
                if (success) success(e.data);
            },
            [&](const Envelope&) {
                if (fail) fail();
            });
    };
}

} // namespace

void DataManager::get_glamduel(std::function<void(const rt::JsonValue&)> success, std::function<void()> fail,
                               bool with_user) {
    auto out = make_request(Constants::SERVER_SERVICES + "create_glamduel.php");
    if (with_user) out.fields.add("include_id", std::to_string(UserData::getInstance()->last_avatar_id));
    make_loader();
    send(std::move(out), onReply(shared_from_this(), "create_glamduel.php", dataOrFail(std::move(success), std::move(fail))));
}

void DataManager::judge_glamduel(std::int64_t glamduel_id, std::int64_t winner_id, std::function<void()> success) {
    auto out = make_request(Constants::SERVER_SERVICES + "judge_glamduel.php");
    out.once = true; // spends or earns: never repeated by the transport
    out.fields.add("glamduel_id", std::to_string(glamduel_id));
    out.fields.add("avatar_id", std::to_string(winner_id));
    make_loader();
    send(std::move(out), onReply(shared_from_this(), "judge_glamduel.php",
                                 [success](DataManager& dm, const char* script, const std::string& body) {
                                     onEnvelope(script, body, [&](const Envelope&) {
                                         dm.check_user_balances();
                                         if (success) success();
                                     });
                                 }));
}

void DataManager::get_dummy_glamduel_opponent(std::function<void(const rt::JsonValue&)> success,
                                              std::function<void()> fail) {
    auto out = make_request(Constants::SERVER_JSON + "get_dummy_glamduel_opponent.php");
    make_loader();
    send(std::move(out),
         onReply(shared_from_this(), "get_dummy_glamduel_opponent.php", dataOrFail(std::move(success), std::move(fail))));
}

void DataManager::judge_dummy_glamduel(const std::string& owner_id, std::int64_t avatar_id, bool won) {
    auto out = make_request(Constants::SERVER_SERVICES + "judge_dummy_glamduel.php");
    out.once = true; // spends or earns: never repeated by the transport
    out.fields.add("owner_id", owner_id);
    out.fields.add("avatar_id", std::to_string(avatar_id));
    out.fields.add("won", won ? "1" : "0");
    make_loader();
    send(std::move(out), onReply(shared_from_this(), "judge_dummy_glamduel.php",
                                 [](DataManager& dm, const char* script, const std::string& body) {
                                     onEnvelope(script, body, [&](const Envelope&) { dm.check_user_balances(); });
                                 }));
}

} // namespace game
