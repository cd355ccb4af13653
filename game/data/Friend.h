#pragma once
// A person shown beside the player: a social-network friend, an A-Lister, a
// leader of the contestant bar, the celebrity host. An event source: it
// dispatches FIRST_NAME_READY when the social network has told its first name.
#include "rt/core/EventDispatcher.h"
#include "rt/data/JsonValue.h"

#include <cstdint>
#include <memory>
#include <string>

namespace game {

class Friend : public rt::EventDispatcher {
public:
    static inline const std::string FIRST_NAME_READY = "FIRST_NAME_READY";
    // The celebrity host's social-network id; the program may set it from
    // its settings.
    static inline std::string host_user_id = "100000000000002";

    std::string user_id;
    std::string name;
    std::string first_name;
    std::int64_t points = 0;
    std::string profile_url;
    std::string pic_url;
    bool fb_friend = false;
    bool a_list = false;
    bool activeBoutique = false;
    std::int64_t votes = 0;
    std::int64_t looks = 0;

    // An A-List roster entry: user_ID, name, first_name, points,
    // fb_profile_url, fb_pic_url, activeBoutique ("1"). An empty first_name
    // becomes the leading run of letters, digits and "_" of the name.
    static std::shared_ptr<Friend> parseAListObj(const rt::JsonValue& o);
    // A social-network friend {id, name, first_name}.
    static std::shared_ptr<Friend> parseFBFriendObj(const rt::JsonValue& o);
    // Every key naming a field is copied onto it (converted to its type).
    static std::shared_ptr<Friend> parseObj(const rt::JsonValue& o);
    // The same onto this friend; other keys are ignored.
    void copyFields(const rt::JsonValue& o);
    static std::shared_ptr<Friend> getTavi();

    // The social network's square profile picture for user_id.
    std::string pic() const;
    void update_fb_data(const rt::JsonValue& o);
    std::string toString() const;
};

using FriendPtr = std::shared_ptr<Friend>;

} // namespace game
