// The look lists of the runway in all its modes, a look shop's catalog and
// the contestant bar data. Each list is parsed as XML and handed on whole;
// the only texts read are the error codes "-1" and "-2" that the look
// scripts answer instead of a list.
#include "game/data/DataManager.h"
#include "game/data/ReplyForm.h"
#include "game/data/RunwayRequestParts.h"
#include "game/main/Constants.h"
#include "game/runway/Runway.h"
#include "game/util/Tracer.h"

namespace game {

using namespace runway_requests;

namespace {

// How a look list's reply is handled.
struct ListRules {
    // The list reaches its receiver only while this is the section ("" for any).
    std::string section;
    // The alerts of "-1" and "-2"; an empty one means the text is parsed as a list.
    std::string minusOne;
    std::string minusTwo;
};

} // namespace

// One look list: dropped when the section changed, an alert for an error
// text, else the parsed list. A reply that is no XML, or none at all, takes
// the preloader away (the asking screen would otherwise wait behind it for
// good) and is traced. `lost` runs whenever the list does not reach its
// receiver.
void DataManager::sendLookList(Outgoing out, std::function<void(const rt::XmlDocument&)> deliver, bool runwayOnly,
                               const std::string& minusOne, const std::string& minusTwo, std::function<void()> lost) {
    ListRules rules{runwayOnly ? Constants::SECTION_RUNWAY : std::string(), minusOne, minusTwo};
    std::string name = out.script;
    make_loader();
    std::weak_ptr<DataManager> self = weak_from_this();
    auto stillWanted = [self, rules, name] {
        auto s = self.lock();
        if (!s || getInstance() != s) return false;
        if (!rules.section.empty() && currentSection() != rules.section) {
            Tracer::out("DataManager > " + name + " : the section changed; the list is dropped");
            return false;
        }
        return true;
    };
    send(
        std::move(out),
        [stillWanted, deliver, rules, name, lost](const std::string& body) {
            if (!stillWanted()) {
                if (lost) lost();
                return;
            }
            const std::string* text = !rules.minusOne.empty() && body == "-1"   ? &rules.minusOne
                                      : !rules.minusTwo.empty() && body == "-2" ? &rules.minusTwo
                                                                                : nullptr;
            if (text) {
                alert(*text);
                hidePreloader();
                if (lost) lost();
                return;
            }
            std::string why;
            auto xml = ReplyForm::xml(body, &why);
            if (!xml) {
                Tracer::out("DataManager > " + name + " : undecodable look list: " + why);
                hidePreloader();
                if (lost) lost();
                return;
            }
            if (deliver) deliver(*xml);
        },
        [stillWanted, lost] {
            if (stillWanted()) hidePreloader();
            if (lost) lost();
        });
}

void DataManager::get_looks_xml(const std::string& boutique_id, std::function<void(const rt::XmlDocument&)> callback) {
    rt::FormFields query{{"user_id", user_id}, {"boutique_id", boutique_id}};
    auto out = make_request(Constants::SERVER_XML + "boutique_looks.php?" + query.encode());
    make_loader();
    std::weak_ptr<DataManager> self = weak_from_this();
    send(std::move(out), [self, callback](const std::string& body) {
        auto s = self.lock();
        if (!s || getInstance() != s) return;
        if (currentSection() != Constants::SECTION_BOUTIQUE) {
            Tracer::out("DataManager > get_looks_xml : the section changed; the catalog is dropped");
            return;
        }
        std::string why;
        auto xml = ReplyForm::xml(body, &why);
        if (!xml) {
            Tracer::out("DataManager > get_looks_xml : undecodable look catalog: " + why);
            return;
        }
        if (callback) callback(*xml);
    });
}

void DataManager::get_runway_avatar_xml(const std::shared_ptr<Runway>& obj, const std::optional<std::string>& direction,
                                        std::int64_t lastViewed) {
    auto out = make_request(Constants::SERVER_XML + "participating_avatars.php" + timeQuery());
    out.fields.add("contestid", contestId());
    if (direction) {
        out.fields.add("direction", *direction);
        out.fields.add("lastViewed", std::to_string(lastViewed));
    }
    std::weak_ptr<Runway> runway = obj;
    bool forward = direction && *direction == "forward";
    bool first = !direction;
    sendLookList(
        std::move(out),
        [runway, forward, first](const rt::XmlDocument& list) {
            auto r = runway.lock();
            if (!r) return;
            if (forward) r->add_forward_chunk(list);
            else if (first) r->set_runway_avatar_xml(list);
        },
        true, "get_top_looks > general error", "get_top_looks > failed to query for top 50 looks",
        // A chunk that never arrives does not stop the list from loading more.
        [runway, forward] {
            if (auto r = runway.lock(); r && forward) r->forward_chunk_lost();
        });
}

void DataManager::get_top_looks_xml(const std::shared_ptr<Runway>& obj) {
    auto out = make_request(Constants::SERVER_XML + "get_top_looks.php" + timeQuery());
    out.fields.add("count", std::to_string(Constants::TOP_LOOKS_COUNT));
    std::weak_ptr<Runway> runway = obj;
    sendLookList(
        std::move(out),
        [runway](const rt::XmlDocument& list) {
            if (auto r = runway.lock()) r->set_top_looks_xml(list);
        },
        true, "get_top_looks > general error", "get_top_looks > failed to query for top 50 looks");
}

void DataManager::get_user_looks_xml(const std::shared_ptr<Runway>& obj, bool friends) {
    auto out = make_request(Constants::SERVER_XML + "get_user_looks.php" + timeQuery());
    if (friends) out.fields.add("friends", "true");
    std::weak_ptr<Runway> runway = obj;
    sendLookList(
        std::move(out),
        [runway, friends](const rt::XmlDocument& list) {
            auto r = runway.lock();
            if (!r) return;
            if (friends) r->set_friends_looks_xml(list);
            else r->set_user_looks(list);
        },
        true, "get_user_looks > general error", "get_user_looks > failed to look up friends");
}

void DataManager::get_a_lister_looks_xml(const std::string& a_lister_uid,
                                         std::function<void(const rt::XmlDocument&)> success) {
    // The caller asks as itself: a credential is only ever sent with its own
    // user_id, and the server reads whose looks are wanted from owner_id.
    auto out = make_request(Constants::SERVER_XML + "get_user_looks.php" + timeQuery());
    out.fields.add("owner_id", a_lister_uid);
    sendLookList(std::move(out), std::move(success), false,
                 "get_a_lister_looks_xml > general error", "");
}

void DataManager::get_team_looks_xml(std::int64_t team_id, std::function<void(const rt::XmlDocument&)> success) {
    auto out = make_request(Constants::SERVER_XML + "get_team_looks.php" + timeQuery());
    out.fields.add("team_id", std::to_string(team_id));
    out.fields.add("count", std::to_string(Constants::TOP_LOOKS_COUNT));
    sendLookList(std::move(out), std::move(success), true, "get_team_looks > general error",
                 "get_team_looks > failed to query for top 50 team looks");
}

void DataManager::get_runway_contestant_bar_data(std::function<void(const rt::JsonValue&)> success,
                                                 std::function<void()> fail) {
    auto out = make_request(Constants::SERVER_JSON + "get_runway_contestant_bar_data.php" + timeQuery());
    make_loader();
    std::weak_ptr<DataManager> self = weak_from_this();
    send(std::move(out), [self, success, fail](const std::string& body) {
        auto s = self.lock();
        if (!s || getInstance() != s) return;
        onEnvelope(
            "get_runway_contestant_bar_data.php", body,
            [&](const Envelope& e) {
                if (success) success(e.data);
            },
            [&](const Envelope&) {
                if (fail) fail();
            });
    });
}

} // namespace game
