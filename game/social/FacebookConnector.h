#pragma once
// The game's one road to the social network once the player is logged in:
// link shares of the player's achievements, the app-invite dialog with an
// invitation text, a friend's first name read through a graph request, and
// a user's profile page. Every operation first asks whether a user is
// logged in and does nothing at all when none is (a guest's share and
// invite buttons have no effect). Nothing is returned and no failure
// reaches the caller; the dialogs' results are ignored.
//
// Shares always link to the game's app page; invites carry the game's
// app-link address. A user id goes into a graph path or a profile address
// only when it is all digits. Each friend request is answered on its own,
// so requests in flight together each reach their own friend.
#include "game/data/Friend.h"
#include "game/data/PurchasableObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace game {

class FacebookConnector {
public:
    // --- link shares ---
    static void share_level();
    static void share_birthday();
    static void share_floor(std::int64_t floor);
    static void share_heart(const std::string& pic_url);
    static void share_paris();
    static void share_team(const std::string& name1, const std::string& image);

    // --- app invites (the titles, the friend and the team id take no part) ---
    static void invite_friends(const std::string& alt_title = "");
    // With a message, that message; without one (or an empty one), the text of invite_friends.
    static void invite_friend(const FriendPtr& target, const std::string& alt_message = "",
                              const std::string& alt_title = "");
    static void invite_team(std::int64_t id, const std::string& name);
    static void invite_a_list();
    static void invite_boutique_launch();
    static void invite_boutique_friends();

    // The friend's node from the social network: its first name reaches the
    // friend (update_fb_data, which dispatches FIRST_NAME_READY). An error,
    // an unreadable answer or a friend gone by then leaves things as they were.
    static void get_friend_data(const FriendPtr& target);
    // The user's profile page in the device's browser.
    static void open_profile(const std::string& user_id);
    // Has no effect: no dialog opens and nothing is sent.
    static void openGiftFriendSelector(const std::shared_ptr<PurchasableObject>& gift, const std::string& type);

    // The standard invitation text.
    static std::string invite_friends_text();
    // A user id fit for a graph path or a profile address: one or more digits.
    static bool is_user_id(const std::string& id);
};

} // namespace game
