// The player's social state: the social-network friends, the A-List as the
// requests change it, the invitations and rewards accepted this run, the
// weekly team and the photo albums. The roster itself and the friend split
// are read in UserData.cpp.
#include "game/data/UserData.h"

#include "game/data/LooseRead.h"
#include "game/util/Tracer.h"

#include <algorithm>

namespace game {

namespace {

// The whole-number field of a Friend that the A-List is sorted by; nothing for another name.
std::int64_t Friend::*sortField(const std::string& prop) {
    if (prop == "points") return &Friend::points;
    if (prop == "votes") return &Friend::votes;
    if (prop == "looks") return &Friend::looks;
    return nullptr;
}

} // namespace

void UserData::process_friends(const rt::JsonValue& list) {
    if (!list.isArray()) {
        Tracer::out("UserData > process_friends : the friends are not a list; nothing changes");
        return;
    }
    std::vector<FriendPtr> read;
    for (const auto& o : list.elements()) {
        if (!o.isObject()) {
            Tracer::out("UserData > process_friends : a friend that is not an object is skipped");
            continue;
        }
        read.push_back(Friend::parseFBFriendObj(o));
    }
    friends = std::move(read);
    split_friends();
}

void UserData::update_a_list(const rt::JsonValue& entries) {
    if (!a_list || !entries.isArray()) return;
    for (const auto& entry : entries.elements()) {
        if (!entry.isObject()) continue;
        std::string id = loose::text(entry["user_id"]);
        for (const auto& f : *a_list)
            if (f && f->user_id == id) f->copyFields(entry);
    }
}

void UserData::sort_a_list(const std::string& prop) {
    if (!a_list) return;
    auto field = sortField(prop);
    std::stable_sort(a_list->begin(), a_list->end(), [field](const FriendPtr& a, const FriendPtr& b) {
        if (!a || !b) return bool(a) && !b;
        if (a->fb_friend != b->fb_friend) return a->fb_friend;
        return field && (*a).*field > (*b).*field;
    });
}

bool UserData::check_a_list(const std::string& uid) const {
    auto it = a_list_ids.find(uid);
    return it != a_list_ids.end() && it->second;
}

void UserData::add_to_a_list(const std::string& uid, const std::string& name) {
    a_list_ids[uid] = true;
    if (!a_list) return;
    // Someone already listed (the server's "already on the A-List" counts
    // as an addition) is not listed twice.
    for (const auto& f : *a_list)
        if (f && f->user_id == uid) return;
    auto f = std::make_shared<Friend>();
    f->user_id = uid;
    f->name = name;
    a_list->insert(a_list->begin(), std::move(f));
}

void UserData::remove_from_a_list(const std::string& uid) {
    a_list_ids.erase(uid);
    if (!a_list) return;
    auto it = std::find_if(a_list->begin(), a_list->end(), [&](const FriendPtr& f) { return f && f->user_id == uid; });
    if (it != a_list->end()) a_list->erase(it);
}

void UserData::accept_a_list(const std::string& uid) { a_lists_on.insert(a_lists_on.begin(), uid); }

bool UserData::check_a_lists_on(const std::string& uid) const {
    return std::find(a_lists_on.begin(), a_lists_on.end(), uid) != a_lists_on.end();
}

std::vector<FriendPtr> UserData::get_a_list_active_boutique() {
    if (a_list_active_boutique) return *a_list_active_boutique;
    // Before the A-List has arrived there is nothing to keep yet.
    if (!a_list) return {};
    std::vector<FriendPtr> active;
    for (const auto& f : *a_list)
        if (f && f->activeBoutique) active.push_back(f);
    a_list_active_boutique = active;
    return active;
}

void UserData::update_team(const Team& t) {
    team = t;
    runHook(hooks.updateTeamIcon, "the contestant bar's team icon");
}

void UserData::save_album(const std::string& type, const std::string& id) {
    Album album(type, id);
    if (!albums) albums.emplace();
    albums->push_back(album);
    if (!album_lookup.isObject()) album_lookup = rt::JsonValue::object();
    album_lookup.set(type, rt::JsonValue(id));
    if (hooks.saveAlbum) hooks.saveAlbum(album);
    else Tracer::out("UserData > the album's save on the server is not part of this build yet");
}

std::optional<std::string> UserData::get_album_id_for_type(const std::string& type) const {
    if (!album_lookup.isObject() || !album_lookup.has(type)) return std::nullopt;
    const auto& v = album_lookup[type];
    if (!v.isString() && !v.isNumber()) return std::nullopt;
    return loose::text(v);
}

} // namespace game
