// The tracking request of the request client: "track.php" on the services
// folder, answered with a bare code.
#include "game/data/DataManager.h"
#include "game/data/ReplyForm.h"
#include "game/main/Constants.h"
#include "game/main/Neighbours.h"
#include "game/util/Tracer.h"

namespace game {

// Sends the event, adding the target only when it is not empty. Code 0 is traced as success and -1
// raises the alert popup; any other reply, including one without a readable code, is traced with
// at most the first 200 bytes of its body, which bounds the log line.
void DataManager::track_game_event(const std::string& event, const std::string& target) {
    auto out = make_request(Constants::SERVER_SERVICES + "track.php");
    out.fields.add("event", event);
    if (!target.empty()) out.fields.add("target", target);
    send(std::move(out), [event](const std::string& body) {
        auto code = ReplyForm::bareCode(body);
        if (code && *code == 0) {
            Tracer::out("DataManager > track_game_event : " + event + " tracked");
        } else if (code && *code == -1) {
            Neighbours::call(Neighbours::get().alert, "the alert popup", std::string("track - general error"));
        } else {
            Tracer::out("DataManager > track_game_event : " + event + " answered " + body.substr(0, 200));
        }
    });
}

} // namespace game
