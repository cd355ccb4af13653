/*
 * Turns game events into calls on the social network port held by Services. The share and invite
 * methods compose their texts and hand them to one of two file-local helpers, which check the
 * login, trace the attempt and call the port. The friend lookup and the profile page make the same
 * check and then also demand an all-digit id, because the id becomes part of a path or an address.
 * The friend lookup has an answer to handle, which comes back through handlers that own copies of
 * what they need.
 */
#include "game/social/FacebookConnector.h"

#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Services.h"
#include "game/main/SocialNetworkPort.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"
#include "rt/data/JsonValue.h"

namespace game {

namespace {

void trace(const std::string& line) { Tracer::out("FacebookConnector > " + line); }

// The extension, when a user is logged in; nullptr (with a trace line naming `what`) otherwise.
std::shared_ptr<SocialNetworkPort> loggedIn(const char* what) {
    // The pointer is copied, so the caller goes on with the very object that passed the login
    // check.
    auto social = Services::getInstance().social;
    if (social && social->isLoggedIn()) return social;
    trace(std::string(what) + " : not logged in; nothing is sent");
    return nullptr;
}

std::string userName() { return UserData::getInstance()->user_name; }

// The port takes the picture before the description, the reverse of the order here. Both are
// strings, so a mix-up would still compile.
void share(const char* what, const std::string& title, const std::string& description, const std::string& image) {
    auto social = loggedIn(what);
    if (!social) return;
    // This runs for pictures built from SERVER_IMAGES and for those a caller supplies alike, and
    // only once the login is known.
    std::string picture = Util::url_with_http(image);
    trace(std::string(what) + " : " + title);
    social->shareLink(title, Constants::FACEBOOK_APP_PAGE, picture, description);
}

void invite(const char* what, const std::string& message) {
    auto social = loggedIn(what);
    if (!social) return;
    trace(std::string(what) + " : " + message);
    social->appInvite(Constants::APP_LINK_URL, message);
}

} // namespace

// The empty id needs its own test, since the loop would let it pass. Characters are compared
// directly, so "1024" and "007" pass while "-5", "12a" and " 7" do not. The length is not limited,
// as the id is never converted to a number.
bool FacebookConnector::is_user_id(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

// --- link shares ---

void FacebookConnector::share_level() {
    std::int64_t level = UserData::getInstance()->level;
    std::string name = userName();
    // The picture alternates with the parity of the level: level 12 shows level_a.png, level 13
    // shows level_b.png.
    share("share_level", name + " reached Stylvane Level " + std::to_string(level),
          name + " has just leveled up in Stylvane GlamDuel and is one step closer to becoming the Ultimate Stylvane!",
          Constants::SERVER_IMAGES + (level % 2 == 0 ? "level_a.png" : "level_b.png"));
}

void FacebookConnector::share_birthday() {
    std::string name = userName();
    // The amount of the gift is fixed wording; this method neither grants the gift nor looks it
    // up.
    share("share_birthday", name + " got a birthday gift!",
          name + " just celebrated a birthday on Stylvane GlamDuel with a gift of 250 ZuzadivIder gift and a fabulous "
                 "surprise in their closet-  time for a shopping spree!",
          Constants::SERVER_IMAGES + "birthday3.png");
}

void FacebookConnector::share_floor(std::int64_t floor) {
    // The floor number enters the text as given, with no range check.
    share("share_floor", "Stylvane GlamDuel",
          userName() + " just bought BoutiqueLevel " + std::to_string(floor) +
              " and is on their way to building their Didadad Erevoz!",
          Constants::IMAGE_ADD_FLOOR);
}

void FacebookConnector::share_heart(const std::string& pic_url) {
    std::string name = userName();
    share("share_heart", name + " loves fashion!",
          "Do you love fashion as much as " + name +
              "?  They received this beautiful jeweled heart for being a top stylvane in Stylvane GlamDuel!",
          pic_url);
}

void FacebookConnector::share_paris() {
    std::string name = userName();
    share("share_paris", name + " accessed a new city",
          name + " just arrived in Dudazaz Oduzu and is one step closer to be becoming the Ultimate Stylvane in "
                 "Stylvane GlamDuel!",
          Constants::SERVER_IMAGES + "fpfeed.jpg");
}

void FacebookConnector::share_team(const std::string& name1, const std::string& image) {
    share("share_team", userName() + " has just joined " + name1,
          "Help their DerizodIzed win by voting for their team's looks in Stylvane GlamDuel!", image);
}

// --- app invites ---

std::string FacebookConnector::invite_friends_text() {
    return "Let's play Stylvane GlamDuel! Get fabulous clothes, walk the runway and become Stylvane of the Year!";
}

void FacebookConnector::invite_friends(const std::string& /*alt_title*/) {
    invite("invite_friends", invite_friends_text());
}

void FacebookConnector::invite_friend(const FriendPtr& /*target*/, const std::string& alt_message,
                                      const std::string& /*alt_title*/) {
    // Only an empty message is replaced; one made of blanks is sent as it stands.
    invite("invite_friend", alt_message.empty() ? invite_friends_text() : alt_message);
}

void FacebookConnector::invite_team(std::int64_t /*id*/, const std::string& name) {
    invite("invite_team", "Come play Stylvane GlamDuel with me, where you can join me on " + name +
                              " DerizodIzed! Get fabulous clothes, walk the runway and help our team win!");
}

void FacebookConnector::invite_a_list() {
    std::string name = userName();
    invite("invite_a_list", "Join " + name + "'s A-List! By joining " + name +
                                "'s A-List of fun, fashionable friends, you'll be able to enjoy fun shopping sprees "
                                "and fashion shows in Stylvane GlamDuel!");
}

void FacebookConnector::invite_boutique_launch() {
    invite("invite_boutique_launch", userName() + " invites you to the grand opening of their boutique in Stylvane GlamDuel");
}

void FacebookConnector::invite_boutique_friends() {
    invite("invite_boutique_friends", userName() + " invites you to create a boutique in Stylvane GlamDuel");
}

// --- friends and profiles ---

void FacebookConnector::get_friend_data(const FriendPtr& target) {
    auto social = loggedIn("get_friend_data");
    // A null friend ends the call without a trace line, whereas a missing login has already been
    // traced by loggedIn.
    if (!social || !target) return;
    // The handlers take this id along, so their trace lines can name the friend even after the
    // friend object is gone.
    const std::string id = target->user_id;
    if (!is_user_id(id)) {
        trace("get_friend_data : \"" + id + "\" is no user id; nothing is asked");
        return;
    }
    // Each request answers its own friend, held weakly: a friend gone by
    // the answer is not kept alive for it.
    std::weak_ptr<Friend> weak = target;
    SocialNetworkPort::GraphHandlers h;
    h.response = [weak, id](const std::string& json) {
        auto f = weak.lock();
        if (!f) return;
        std::string why;
        auto node = rt::JsonValue::parse(json, &why);
        // Valid JSON that is not an object, such as a list, is refused as well. In that case there
        // may be no parse error to report, so the reason is added only when there is one.
        if (!node || !node->isObject()) {
            trace("get_friend_data : the node of " + id + " is unreadable" + (why.empty() ? "" : ": " + why));
            return;
        }
        f->update_fb_data(*node);
    };
    // The error handler only traces, so it captures the id and no friend.
    h.error = [id](const std::string& errorJson) { trace("get_friend_data : " + id + " : " + errorJson); };
    // Id 1024 is asked for as "/1024/". The handlers are moved into the call, so h must not be
    // used after it.
    social->graph("/" + id + "/", std::move(h));
}

void FacebookConnector::open_profile(const std::string& user_id) {
    // The port is only tested here; the page itself opens through Util and not through the port.
    if (!loggedIn("open_profile")) return;
    if (!is_user_id(user_id)) {
        trace("open_profile : \"" + user_id + "\" is no user id; nothing is opened");
        return;
    }
    Util::open_url(Constants::fb_profile_for_id(user_id));
}

void FacebookConnector::openGiftFriendSelector(const std::shared_ptr<PurchasableObject>& gift,
                                               const std::string& type) {
    // A null gift is accepted and traced as "none".
    trace("openGiftFriendSelector : " + type + " " + (gift ? std::to_string(gift->id) : std::string("none")) +
          " : no selector; nothing is sent");
}

} // namespace game
