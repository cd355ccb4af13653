#pragma once
// The one client of the game server. Every request stands on the same
// frame: an address (a base of Constants, the script, a query part), a form
// body holding the identity fields (user_id, client_key, session) and the
// request's own fields, a loader whose I/O errors and HTTP statuses go to
// the trace log, and a completion that decodes the reply by its form.
//
// Requests are independent and answered in the order they arrive. The
// instance keeps its requests alive until they end; replies that arrive
// after the instance is gone are dropped. The access token never reaches
// the trace log: request lines leave `session` and `sessionKey` out, and
// the token is registered with the trace log as a secret.
#include "game/data/EnteredLook.h"
#include "game/data/Envelope.h"
#include "rt/data/FormFields.h"
#include "game/data/Album.h"
#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/StartupRequests.h"
#include "rt/data/XmlDocument.h"
#include "rt/data/JsonValue.h"
#include "game/data/Team.h"
#include "game/data/UserBoutique.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rt {
class HttpRequest;
}

namespace game {

class AvatarController;
class BoutiqueDataObject;
class Main;
class Runway;

class DataManager : public std::enable_shared_from_this<DataManager> {
public:
    static constexpr double kIdleTimeoutMs = 1'200'000;
    // The alert carries at most this much of the trace log, its newest lines.
    static constexpr std::size_t kMaxAlertLogBytes = 64 * 1024;

    // The player's id: the social network's id or the guest's device id.
    static inline std::string user_id;

    // A request being built: its address, its body fields and the script
    // name for trace lines.
    struct Outgoing {
        std::string script;
        std::string url;
        rt::FormFields fields;
        // Must never run twice (a purchase): sent on a fresh connection, so
        // the transport never repeats it when an answer is lost.
        bool once = false;
        // A raw body sent in place of the form (an upload), with its content type.
        std::optional<std::string> rawBody;
        std::string contentType;
    };

    // Makes the instance (replacing any earlier one) for `main`.
    static std::shared_ptr<DataManager> create(const std::shared_ptr<Main>& main);
    // nullptr before Main made one.
    static std::shared_ptr<DataManager> getInstance();
    // Lets the instance go with a failed login road: its requests are
    // cancelled on the next turn, and replies reaching it meanwhile are
    // dropped, as are those of any instance a later create() replaced.
    static void release();
    static void resetForTests();

    explicit DataManager(std::weak_ptr<Main> main);
    ~DataManager();
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // The access token; nothing for a guest (sent as the text "null").
    std::optional<std::string> fb_session;
    // The guest's secret (see ClientKey); nothing sends the text "null".
    std::optional<std::string> client_key;
    // This week's teams, sorted by id; nothing until the team list arrived.
    std::optional<std::vector<Team>> teams;

    void setSession(const std::optional<std::string>& token);

    // --- the frame ---
    // A POST to `url` whose body holds the identity fields.
    Outgoing make_request(const std::string& url) const;
    // Marks the idle time-out of 1,200,000 ms as set for the requests that follow.
    void make_loader();
    bool idleTimeoutSet() const { return idleTimeoutSet_; }
    // Sends the request. `onBody` gets the reply text on completion; an I/O
    // error (which covers an HTTP status outside 2xx) only writes trace lines
    // and then runs `onIoError` when given (internal bookkeeping only). False
    // when the request could not even start (traced; `onIoError` runs).
    bool send(Outgoing out, std::function<void(const std::string& body)> onBody,
              std::function<void()> onIoError = {});
    // Decodes a reply envelope: on success `ok` runs; on another status the
    // message goes to the trace log, then `failed` runs when given. A body
    // that is not an envelope ends with a trace line.
    static void onEnvelope(const std::string& script, const std::string& body,
                           const std::function<void(const Envelope&)>& ok,
                           const std::function<void(const Envelope&)>& failed = {});
    // "?time=" and the wall time in milliseconds.
    static std::string timeQuery();
    std::size_t inFlight() const { return requests_.size(); }

    // --- start-up and account requests ---
    // The player's start-up data. A failed request (a refusal, a body that
    // is no envelope, an I/O error, or a success whose userData is no
    // object) brings the login popup back to its choice
    // (Main::startupDataFailed) instead of opening the game.
    void get_user_data_FirstTime();
    // The shell's later request: the data are processed only while the first
    // request has not succeeded; every success then runs the first-screen check.
    void get_user_data(std::function<void()> checkFirstScreen = {});
    void process_teams();
    void Insert_New_User(const rt::FormFields& profile);
    void Update_New_User(const rt::FormFields& profile);
    void Update_User_Stats();
    std::string GetHeartBeat();
    // The first team with that id, or nothing.
    const Team* get_team_by_id(std::int64_t id) const;

    // --- the fetches that follow the start-up data (see StartupRequests) ---
    void get_startup_data(const StartupRequests::Handlers& handlers);
    void get_cities_data(std::function<void(const rt::XmlDocument&)> callback);
    void get_friends(std::function<void(const rt::JsonValue&)> success);
    void get_a_list(std::function<void(const rt::JsonValue&)> success, std::function<void()> fail = {},
                    std::function<void()> ended = {});
    void load_decor_category_data();
    std::string GetFree_Items();
    void process_free_item(const std::string& text);
    // Today's free offer item, or nothing.
    ItemPtr free_item() const;

    // "ClockXML.php" in the XML folder with a random cache-breaker "?str=":
    // the contest clock document. A body that is broken markup ends with a
    // trace line and nothing else.
    void get_contest_xml(std::function<void(const rt::XmlDocument&)> callback);

    // --- shops and catalogs (see CatalogRequests) ---
    // "boutique_data.php?boutique_id=" + the shop's id: `callback` gets the
    // shop's record and the reply text as received (no status test).
    void get_boutique_data(const std::shared_ptr<BoutiqueDataObject>& bdo,
                           std::function<void(const std::shared_ptr<BoutiqueDataObject>&, const std::string&)> callback);
    // "boutique_items.php?boutique_id=" on the catalog host: the catalog item
    // list as XML, whatever the section by then. The reply is dropped when
    // `receiver` is null or gone; `callback` is meant to act on it.
    void get_items_xml(const std::string& boutique_id, std::weak_ptr<const void> receiver,
                       std::function<void(const rt::XmlDocument&)> callback);
    // "boutique_look_items.php?id=": the items of one look of a look shop go
    // to set_boutique_look_items_xml(xml) of `receiver` (any object with that
    // operation, held weakly), only while the section is still "boutique".
    template <class R> void get_boutique_look_xml(const std::string& id, const std::weak_ptr<R>& receiver) {
        get_boutique_look_xml_to(id, receiver, [receiver](const rt::XmlDocument& xml) {
            if (auto r = receiver.lock()) r->set_boutique_look_items_xml(xml);
        });
    }
    template <class R> void get_boutique_look_xml(const std::string& id, const std::shared_ptr<R>& receiver) {
        get_boutique_look_xml(id, std::weak_ptr<R>(receiver));
    }
    // The same with the delivery spelt out: `deliver` runs only while
    // `receiver` lives and the section is "boutique".
    void get_boutique_look_xml_to(const std::string& id, std::weak_ptr<const void> receiver,
                                  std::function<void(const rt::XmlDocument&)> deliver);
    // "boutique_decor.php?boutique_id=": the decor catalog, a bare JSON array.
    void get_boutique_decor(std::int64_t id, std::function<void(const rt::JsonValue& decors)> callback);
    // "load_decor_category.php" with `category_id`: success(data) on status 0
    // (data.decors); fail() otherwise, also when the reply cannot be read or
    // does not arrive.
    void load_decor_category(std::int64_t category_id, std::function<void(const rt::JsonValue& data)> success = {},
                             std::function<void()> fail = {});
    // "load_item_category.php" with `category_id`: success(data) (data.items)
    // or fail(), as load_decor_category.
    void load_item_category(std::int64_t category_id, std::function<void(const rt::JsonValue& data)> success = {},
                            std::function<void()> fail = {});

    // --- looks ---
    // Saves the player's default look: `items` (item ids joined by ","),
    // `style` (a style string) and, when given and not empty, `pet_items`.
    // The reply is only traced.
    void save_user_default_avatar(const std::string& items, const std::string& style,
                                  const std::optional<std::string>& pet_items = std::nullopt);

    // --- the look lists (see LookRequests) ---
    // A runway list reaches `obj` only while the section is still "runway"
    // (its "-1"/"-2" alerts too); a look shop's catalog only while it is
    // "boutique". An A-Lister's looks and the contestant bar data are handed
    // on whatever the section.
    void get_looks_xml(const std::string& boutique_id, std::function<void(const rt::XmlDocument&)> callback);
    // The all-looks list; with `direction` ("forward") the chunk that follows `lastViewed`.
    void get_runway_avatar_xml(const std::shared_ptr<Runway>& obj,
                               const std::optional<std::string>& direction = std::nullopt, std::int64_t lastViewed = 0);
    void get_top_looks_xml(const std::shared_ptr<Runway>& obj);
    void get_user_looks_xml(const std::shared_ptr<Runway>& obj, bool friends = false);
    // Another player's looks: the player is named in `owner_id`; `user_id`
    // and the credential stay the caller's.
    void get_a_lister_looks_xml(const std::string& a_lister_uid, std::function<void(const rt::XmlDocument&)> success);
    void get_team_looks_xml(std::int64_t team_id, std::function<void(const rt::XmlDocument&)> success);
    void get_runway_contestant_bar_data(std::function<void(const rt::JsonValue&)> success,
                                        std::function<void()> fail = {});

    // --- contest entry, votes and the best-dressed check (see ContestRequests) ---
    // Enters the figure's look: the cost test (50 ZuzadivIder once entries
    // are bought), the picture uploaded in up to three tries, then the
    // entry. The look and its picture are taken from the figure at this call
    // and kept as they were: dressing the figure afterwards changes nothing
    // already submitted or entered. With `use_last` the last look sent goes
    // again, with its picture. While an entry is under way another
    // submission sends nothing.
    void submit_look(const std::shared_ptr<AvatarController>& avatar_controller, bool use_last = false);
    // The "looks_limit" popup's continue: entries are bought from now until
    // the day changes, and the refused look is sent again.
    void buy_entry();
    void register_vote(const std::string& id, int vote_num, const std::string& uid,
                       const std::shared_ptr<Runway>& obj);
    // The "vote_limit" popup's continue: votes are bought from now until the
    // day changes, and the last vote is sent again.
    void buy_vote();
    // Run by the one-second clock 45 ticks after an entry.
    void check_best_dressed();
    // At the change of day: entries and votes are no longer bought.
    void refresh_daily_buy_flags();
    // The picture of a look (PNG bytes); unset, the figure's look picture (PNGGenerator).
    std::function<std::string(const std::shared_ptr<AvatarController>&)> look_picture;

    static constexpr int COST_BUY_ENTRY = 50;
    static constexpr int PNG_SAVE_TRIES = 3;
    struct Vote {
        std::string id;
        int vote_num = 0;
        std::string uid;
        std::weak_ptr<Runway> obj;
    };
    bool buy_looks_over_limit() const { return buyLooksOverLimit_; }
    bool buy_votes_over_limit() const { return buyVotesOverLimit_; }
    const std::optional<EnteredLook>& last_look() const { return lastLook_; }
    const std::optional<Vote>& last_vote() const { return lastVote_; }
    int tries_png_save() const { return triesPngSave_; }
    bool entering() const { return entering_; }

    // --- the glamduel (see GlamduelRequests) ---
    // "create_glamduel.php"; with `with_user` the player's newest look
    // (last_avatar_id) is asked to be one of the two.
    void get_glamduel(std::function<void(const rt::JsonValue&)> success, std::function<void()> fail,
                      bool with_user = false);
    void judge_glamduel(std::int64_t glamduel_id, std::int64_t winner_id, std::function<void()> success);
    void get_dummy_glamduel_opponent(std::function<void(const rt::JsonValue&)> success, std::function<void()> fail);
    void judge_dummy_glamduel(const std::string& owner_id, std::int64_t avatar_id, bool won);

    // --- balances and rewards (see RewardRequests) ---
    // "get_user_balances.php": the report goes to UserData::checked_user_balances;
    // `ended` runs after it however the request ends.
    void check_user_balances(std::function<void()> ended = {});
    // "credit_user.php" with `reason`, and `credit_amount` unless `amount` is -1;
    // the credited amount becomes the pending reward, then the balances are asked for.
    void credit_user(const std::string& reason, std::int64_t amount = -1);
    // "earn_experience.php" with `code`; `reward` points become the pending reward.
    void earn_experience(std::int64_t code, std::int64_t reward);
    // The Fast Pass: "buy_points.php" with `points` (nothing is posted for 0
    // or less, nor while another Fast Pass is on its way). Only a body
    // reading 0 is a bought Fast Pass; a refusal drops what waited for it.
    void buy_points(std::int64_t points);
    bool buyingPoints() const { return buyingPoints_; }
    // "show_like_button.php": the like reward.
    void show_like_button();

    // --- purchases (see PurchaseRequests) ---
    // The buy popup's ZuzadivIder button. A price above the shown balance
    // opens "need_more_cash" and sends nothing; a second tap while the
    // article's request runs sends nothing either.
    void buy_item(const ItemPtr& item);
    void buy_decor(const DecorPtr& decor);
    bool buying(std::int64_t id, bool decor) const { return (decor ? buyingDecor_ : buyingItems_).count(id) > 0; }
    // The player's closet as the server holds it (the start-up data's, the
    // one script that returns it): `lacking` gets the items the server holds
    // that UserData's closet lacks; `ended` runs last however the request ends.
    void refresh_closet(std::function<void(const std::vector<ItemPtr>& lacking)> lacking,
                        std::function<void()> ended = {});
    // A gift purchase that did not happen. auto_delete false: the friend's
    // request that asked for it is kept; nothing: the server refused it.
    using FailCallback = std::function<void(std::optional<bool> auto_delete)>;
    // "buy_for_friend.php": the article as a gift for the friend (see
    // FriendPurchaseRequests). A price above the shown balance opens
    // "need_more_cash", sends nothing and calls fail_callback(false).
    void buy_for_friend(const std::string& friend_id, const std::shared_ptr<PurchasableObject>& item,
                        std::function<void()> callback = {}, FailCallback fail_callback = {});

    // --- the A-List and the teams (see AListRequests) ---
    // An addition asked for, kept so that the player can buy it once the
    // free additions are used up.
    struct Invite {
        std::string uid;
        std::string username;
        std::function<void()> success_callback;
        std::function<void()> fail_callback;
    };
    // The last addition asked for; replaced by every add_to_a_list.
    std::optional<Invite> last_invite;
    // Set by buy_a_list_invite and kept for the run: every later addition
    // is sent as bought and followed by a balance refresh.
    bool buy_invites_over_limit = false;
    // "add_to_a_list.php" with `target_id` (and `buy` "true" when bought).
    // Added, or already on the list (-1010): the player's A-List holds uid
    // and success_callback runs; a bought addition then asks for the
    // balances. The free additions used up (-1011): "a_list_limit" opens and
    // fail_callback runs. Any other answer is only traced. The callbacks
    // belong to a screen: they hold it weakly.
    void add_to_a_list(const std::string& uid, const std::string& username, std::function<void()> success_callback = {},
                       std::function<void()> fail_callback = {}, bool buy = false);
    // The limit popup's offer: with at least COST_A_LIST_INVITE shown
    // ZuzadivIder the last addition goes again as bought (and so does every
    // later one); with less, "need_more_cash" opens.
    void buy_a_list_invite();
    // "accept_a_list_invite.php" with `sender_id`: the sender joins the
    // player's A-List and A_LIST_ADD_REWARD is paid (already on it, -1010:
    // joined without a reward); other answers trace and run fail_callback,
    // as do a reply that is lost or cannot be read.
    void accept_a_list_invite(const std::string& uid, const std::string& username,
                              std::function<void()> success_callback = {}, std::function<void()> fail_callback = {});
    // "remove_from_a_list.php" with `target_id`.
    void remove_from_a_list(const std::string& uid, std::function<void()> success_callback = {},
                            std::function<void()> fail_callback = {});
    // "accept_a_list_reward.php" (uid, the A-Lister who added the player, is
    // not sent): A_LIST_ADD_REWARD is paid; a refusal is alerted. A refusal,
    // or a reply that is lost or cannot be read, runs fail_callback.
    void accept_a_list_reward(const std::string& uid, std::function<void()> success_callback = {},
                              std::function<void()> fail_callback = {});
    // "join_team.php" with `team_id`: the player's team, JOIN_TEAM_REWARD
    // points and success(); a refusal is alerted and the team stays.
    void join_team(const Team& team, std::function<void()> success = {});

    // --- messages and gifts (see MessageRequests) ---
    // "load_message_center.php": the message list (data.messages) goes to
    // messages_loaded of the message center.
    void get_messages();
    // "read_messages.php" and "delete_messages.php" with `message_ids`, the
    // ids joined by ","; the replies are only traced.
    void read_messages(const std::string& message_ids);
    void delete_messages(const std::string& message_ids);
    // "accept_gift.php": an item gift goes into the closet, a decor gift into
    // the decor inventory, once the server agrees and its reply names the
    // same article; a reply naming another item only alerts.
    void accept_gift(const std::string& message_id, const std::shared_ptr<PurchasableObject>& item);
    // "send_thank_you_gift.php": the thanked friend gets the decor `id` and
    // the player a piece of it. callback() once the reply names that decor;
    // a refusal, or a reply that is lost or unreadable, runs fail_callback()
    // and alerts.
    void send_thank_you_gift(const std::string& recipient_id, std::int64_t id, std::function<void()> callback,
                             std::function<void()> fail_callback);
    // "greet_friend.php": the reply is not read.
    void greet_friend(std::int64_t message_id);
    // "give_free_item.php": the free item `item_id` for the friend who asked.
    // callback() on success; fail_callback() on any other end.
    void give_to_friend(const std::string& recipient_id, std::int64_t item_id, std::function<void()> callback,
                        std::function<void()> fail_callback);
    // "reward_free_offer_item.php": the player takes today's free offer
    // item. accepted() once the server has agreed; refused(taken) when it did
    // not, `taken` telling whether the offer is gone for good (the server
    // refused it) rather than lost on the way (no readable reply).
    void reward_free_offer_item(std::int64_t item_id, std::function<void()> accepted = {},
                                std::function<void(bool taken)> refused = {});
    // Forgets today's free offer (taken, or refused by the server).
    void clear_free_item();

    // --- tracking ---
    // Posts "track.php" with `event` and, when it is not empty, `target`.
    void track_game_event(const std::string& event, const std::string& target = "");

    // --- boutiques and decor (see BoutiqueRequests) ---
    // "get_user_boutique.php" with the player's own id as `owner_id`: the
    // layout becomes the player's boutique and decor inventory
    // (UserData::set_user_boutique), then success(boutique).
    void get_user_boutique(bool initial_load, std::function<void(const UserBoutiquePtr&)> success = {},
                           std::function<void()> fail = {});
    // Another player's boutique (always a first load); UserData is not touched.
    void visit_user_boutique(const std::string& visit_user_id, std::function<void(const UserBoutiquePtr&)> success,
                             std::function<void()> fail = {});
    // One more floor of a boutique: its `boutique` is read into `user_boutique`
    // (add_floor_data), then success(). A reply that fills no floor fails.
    void load_user_boutique_floor(const std::string& visit_user_id, std::int64_t level,
                                  const UserBoutiquePtr& user_boutique, std::function<void()> success,
                                  std::function<void()> fail = {});
    // Another floor: `accepted` runs once the server has added it (then the
    // balances are asked for); a refusal for want of ZuzadivIder opens
    // "need_more_cash". While one is on its way another sends nothing.
    void buy_my_boutique_floor(std::function<void()> accepted = {});
    bool buyingFloor() const { return buyingFloor_; }
    // The room editor's saves; their successes reach My Boutique.
    void position_decor(const std::shared_ptr<UserDecor>& userDecor);
    void remove_decor(const std::shared_ptr<UserDecor>& userDecor);
    void update_my_boutique_model(const UserBoutiqueModelPtr& model);
    // Launches the player's boutique: `png` (the 120 by 77 thumbnail) is the
    // raw body, the identity and the entry floor go in the query.
    void launch_boutique(const std::vector<std::uint8_t>& png, std::int64_t entry_floor,
                         std::function<void()> success = {});
    // fail() on a refusal, or a reply that is lost or cannot be read.
    void set_boutique_active(std::function<void()> success = {}, std::function<void()> fail = {});
    // Counts a visit of floor `level` of uid's boutique: success(visits of that floor).
    void visit_my_boutique_level(const std::string& uid, std::int64_t level,
                                 std::function<void(std::int64_t visits)> success = {});
    // The amount the server paid is added to the pending ZuzadivIder reward
    // (nothing pending is wiped). fail_callback() on a refusal, or a reply
    // that is lost or cannot be read.
    void get_boutique_earnings(std::function<void()> success_callback = {}, std::function<void()> fail_callback = {});
    // The reply is only traced.
    void save_album(const Album& album);
    // A number as the boutique scripts take it: the shortest decimal text
    // that reads back as the same value ("1.25", "-2", "0.1"); anything not
    // finite goes as "0", never as "NaN".
    static std::string number_text(double v);

    // The developer alert: `message` and the whole trace log (secrets redacted).
    void send_alert(const std::string& message);

private:
    Outgoing ownBody(const std::string& script, bool withSession) const;
    // This is still the instance of the login road that made it.
    bool current() const { return getInstance().get() == this; }
    void signUp(const std::string& script, const rt::FormFields& profile);
    void teamListArrived(const std::string& body);
    void teamRequestEnded();
    // Runs now, or once the outstanding team-list requests have ended.
    void afterTeams(std::function<void()> step);
    void ioErrorHandler(const std::string& script, const std::string& text);
    void httpStatusHandler(const std::string& script, int status);
    // A purchase whose answer was lost or contradicts the closet: the
    // balances, then the closet are brought in step with the server's.
    void resyncItemPurchase(const ItemPtr& item, bool answerLost, std::function<void()> ended);

    std::weak_ptr<Main> main_;
    bool idleTimeoutSet_ = false;
    std::uint64_t nextRequest_ = 0;
    std::map<std::uint64_t, std::shared_ptr<rt::HttpRequest>> requests_;
    int teamRequests_ = 0;
    std::vector<std::function<void()>> heldUntilTeams_;
    std::set<std::int64_t> buyingItems_, buyingDecor_;

    // The contest entry and the votes (ContestRequests).
    void save_png(bool use_last);
    void png_save_failed(bool use_last, const std::string& why);
    void enter_contest(bool use_last, const std::string& avatar_name);
    void entry_refused(const Envelope& e);
    void sendLookList(Outgoing out, std::function<void(const rt::XmlDocument&)> deliver, bool runwayOnly,
                      const std::string& minusOne, const std::string& minusTwo, std::function<void()> lost = {});
    // The look as it was submitted, until the entry is sent.
    std::optional<EnteredLook> submitted_;
    std::optional<EnteredLook> lastLook_;
    // The pictures of the look being entered and of the last look sent.
    std::string picture_, lastPicture_;
    std::optional<Vote> lastVote_;
    bool buyLooksOverLimit_ = false;
    bool buyVotesOverLimit_ = false;
    bool getEnterLookReward_ = false;
    int triesPngSave_ = 0;
    bool entering_ = false;
    bool buyingPoints_ = false;
    bool buyingFloor_ = false;
};

} // namespace game
