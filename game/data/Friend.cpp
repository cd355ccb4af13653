/*
 * Builds friend records from differently shaped sources: an A-list entry, a Facebook friend
 * object, an object keyed by the field names used here, and one fixed host record. Each parser
 * sets what its source supplies and leaves the rest at the defaults. A first name that comes later
 * is stored by update_fb_data(), which then tells listeners.
 */
#include "game/data/Friend.h"

#include "game/data/LooseRead.h"
#include "game/main/Constants.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

// Accepts ASCII only, so a byte of an accented UTF-8 letter ends the word.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::shared_ptr<Friend> Friend::parseAListObj(const rt::JsonValue& o) {
    auto f = std::make_shared<Friend>();
    f->user_id = loose::text(o["user_ID"]);
    f->name = loose::text(o["name"]);
    f->points = o["points"].asInt();
    f->profile_url = loose::text(o["fb_profile_url"]);
    f->pic_url = loose::text(o["fb_pic_url"]);
    f->activeBoutique = o["activeBoutique"].equalsOne();
    f->a_list = true;
    f->first_name = loose::text(o["first_name"]);
    // Derives the first name only when the key was sent as an empty string; a missing or null one
    // is left alone. "Anna-Lee Smith" stops at the hyphen and gives "Anna". A name that is empty
    // or starts with a non-word character gives "" and a trace line.
    if (o["first_name"].isString() && f->first_name.empty()) {
        std::size_t n = 0;
        while (n < f->name.size() && isWordChar(f->name[n])) ++n;
        f->first_name = f->name.substr(0, n);
        if (n == 0) Tracer::out("Friend > parseAListObj : no first name in \"" + f->name + "\"");
    }
    return f;
}

std::shared_ptr<Friend> Friend::parseFBFriendObj(const rt::JsonValue& o) {
    auto f = std::make_shared<Friend>();
    f->user_id = loose::text(o["id"]);
    f->name = loose::text(o["name"]);
    // The picture address is built from the id, so user_id has to be read first.
    f->pic_url = Constants::fb_pic_for_id(f->user_id);
    f->fb_friend = true;
    f->first_name = loose::text(o["first_name"]);
    return f;
}

std::shared_ptr<Friend> Friend::parseObj(const rt::JsonValue& o) {
    auto f = std::make_shared<Friend>();
    f->copyFields(o);
    return f;
}

// Absent keys leave their fields untouched and unknown keys are ignored, so this can also update a
// filled record. Flags are read by truthiness here, whereas parseAListObj() takes activeBoutique
// only when it equals one.
void Friend::copyFields(const rt::JsonValue& o) {
    for (const auto& [key, v] : o.members()) {
        if (key == "user_id") user_id = loose::text(v);
        else if (key == "name") name = loose::text(v);
        else if (key == "first_name") first_name = loose::text(v);
        else if (key == "points") points = v.asInt();
        else if (key == "profile_url") profile_url = loose::text(v);
        else if (key == "pic_url") pic_url = loose::text(v);
        else if (key == "fb_friend") fb_friend = v.truthy();
        else if (key == "a_list") a_list = v.truthy();
        else if (key == "activeBoutique") activeBoutique = v.truthy();
        else if (key == "votes") votes = v.asInt();
        else if (key == "looks") looks = v.asInt();
    }
}

// Makes a new record on each call, so changing one doesn't affect another. pic_url isn't set, but
// pic() works because it needs only user_id.
std::shared_ptr<Friend> Friend::getTavi() {
    auto f = std::make_shared<Friend>();
    f->name = "Tavi Vennholt";
    f->first_name = "Tavi";
    f->activeBoutique = true;
    f->a_list = true;
    f->user_id = host_user_id;
    return f;
}

std::string Friend::pic() const { return Constants::fb_pic_for_id(user_id); }

void Friend::update_fb_data(const rt::JsonValue& o) {
    first_name = loose::text(o["first_name"]);
    // Sent after the assignment so listeners read the new name, and sent even when the name is
    // empty or unchanged.
    dispatchEvent(FIRST_NAME_READY);
}

std::string Friend::toString() const { return user_id + ":" + name + ":" + std::to_string(votes); }

} // namespace game
