#pragma once
// The game's one manager of modal popups. A popup is a symbol of the popups
// package exported under its popup key; display_popup(key, args) makes a
// fresh instance, puts it into its layer of the shell (the level-up layer for
// "level_up", the specials layer for "birthday_popup", the popup layer for
// every other key), shows the popup blocker, centres it, fades it in, wires
// its close_mc and then runs the key's set-up with the arguments.
//
// Set-ups are registered by key (registerSetUp) by the parts of the game that
// own each popup; a key without one relies on close_mc alone. Requests made
// before the package has arrived wait in the request queue, behind the
// preloader (except "three_day_reward"), and are shown in request order
// when it arrives.
//
// A package that does not load is tried again a few times, a second apart;
// after the last try the waiting requests are dropped, the preloader goes
// and the player reads why (MainViewController::show_load_error). The next
// request starts a new round.
#include "rt/core/EventDispatcher.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class ArtPackage;
class DisplayObject;
class DisplayObjectContainer;
class MovieClip;
} // namespace rt

namespace game {

class ArtFetch;
struct PictureLoads;
class PurchasableObject;

class Pop_Up : public rt::EventDispatcher, public std::enable_shared_from_this<Pop_Up> {
public:
    using Args = std::vector<std::any>;
    // Runs after the popup is on screen, placed and fading in.
    using SetUp = std::function<void(const std::shared_ptr<rt::MovieClip>& popup, const Args& args)>;

    static inline const std::string POPUP_OPENED = "POPUP_OPENED";
    static inline const std::string LIKE_BTN_HIDDEN = "LIKE_BTN_HIDDEN";

    // --- popup keys ---
    static inline const std::string A_LIST_LIMIT = "a_list_limit", ADD_FLOOR = "add_floor",
                                     ADD_FLOOR_CONFIRM = "add_floor_confirm", ALERT = "alert",
                                     ALREADY_OWN = "already_own", ALREADY_VOTED = "already_voted",
                                     BEST_DRESSED_LIST = "best_dressed_list", BIRTHDAY_DRESS = "birthday_dress",
                                     BOUTIQUE_DIRECTORY = "boutique_directory", BUY_ITEM = "buy_item",
                                     DUPLICATE_LOOK = "duplicate_look", ENTER_LOOK_CONFIRM = "enter_look_confirm",
                                     ENTER_LOOK_CONFIRM_MB = "enter_look_confirm_mb",
                                     GLAMDUEL_INTRO = "glamduel_intro", FIRST_GLAMDUEL_WIN = "first_glamduel_win",
                                     FREE_ITEM_POPUP = "free_item_popup", FRIEND_ALREADY_HAS = "friend_already_has",
                                     FRIEND_BUY = "friend_buy", FRIEND_BUY_CONFIRM = "friend_buy_confirm",
                                     FRIEND_MESSAGE_BUY = "friend_message_buy", HOW_TO_PLAY = "how_to_play",
                                     LEVEL_3 = "level_3", LEVEL_4 = "level_4", LEVEL_5 = "level_5",
                                     LEVEL_6 = "level_6", LEVEL_7 = "level_7", LEVEL_8 = "level_8",
                                     LEVEL_9 = "level_9", LEVEL_PARIS = "level_paris", LEVEL_TOO_LOW = "level_too_low",
                                     LEVEL_TOO_LOW_FIRST_TIME = "level_too_low_first_time", LEVEL_UP = "level_up",
                                     LIKE_STYLVANE = "like_stylvane", LIKE_CONTAINER = "like_container",
                                     LOOKS_LIMIT = "looks_limit", MAKE_ME_A_STAR = "make_me_a_star",
                                     MY_BOUTIQUE_DECORATE = "my_boutique_decorate",
                                     MY_BOUTIQUE_DRESS_UP = "my_boutique_dress_up",
                                     MY_BOUTIQUE_WELCOME_BACK = "my_boutique_welcome_back",
                                     NEED_MORE_CASH = "need_more_cash", NO_LOOKS = "no_looks",
                                     NO_MY_LOOKS = "no_my_looks", NO_A_LIST_LOOKS = "no_a_list_looks",
                                     NO_A_LISTER_LOOKS = "no_a_lister_looks", NO_TEAM_LOOKS = "no_team_looks",
                                     PARIS_LEVEL_LOW = "paris_insufficient_level", PARIS_WELCOME = "paris_welcome",
                                     PARIS_INTRO_1 = "paris_intro_1", PARIS_INTRO_2 = "paris_intro_2",
                                     LOOK_PHOTO_CAPTION = "photo_caption_look",
                                     PHOTO_CAPTION_RUNWAY = "photo_caption_runway",
                                     MY_BOUTIQUE_PHOTO_CAPTION = "photo_caption_my_boutique",
                                     PHOTO_CAPTION_USER_BOUTIQUE = "photo_caption_user_boutique",
                                     RESET_MY_BOUTIQUE_CONFIRM = "reset_my_boutique_confirm",
                                     SELECT_MODEL = "select_model", THREE_DAY_REWARD = "three_day_reward",
                                     VOTE_LIMIT = "vote_limit", WEEKLY_CHALLENGE = "weekly_challenge",
                                     BIRTHDAY_POPUP = "birthday_popup";
    // Every key a part of the game opens (the package holds a symbol for each).
    static const std::vector<std::string>& keys();

    static constexpr int LOAD_ATTEMPTS = 3;
    static constexpr double RETRY_MS = 1000;
    static constexpr double FADE_SECONDS = 0.3;

    static std::shared_ptr<Pop_Up> getInstance();
    static void resetForTests();

    struct Request {
        std::string type;
        Args args;
    };

    // The current popup: the clip most recently added; null after remove_current_pop_up.
    std::shared_ptr<rt::MovieClip> popup;
    std::vector<Request> pending_popups;
    bool loaded() const { return bool(popupAppDomain_); }
    bool loading() const { return bool(fetch_); }

    void registerSetUp(const std::string& key, SetUp setUp);
    bool hasSetUp(const std::string& key) const { return setUps_.count(key) > 0; }

    void load_popups();
    void display_popup(const std::string& key, Args args = {});
    void add_popup_clip(const std::shared_ptr<rt::MovieClip>& clip);
    // display_popup("alert", {text}).
    void alert(const std::string& text);
    // The bought state of an open buy popup: its buy button and tip go and
    // mc_Added shows. Any other popup on screen is left as it is.
    // Given the article a purchase answered, only that article's buy popup
    // takes the bought state.
    void HideCloseButton(const std::shared_ptr<PurchasableObject>& answered = nullptr);
    // The server refused an item for the player's level: the alert says how
    // many points are still missing.
    void display_insufficient_level(const std::shared_ptr<PurchasableObject>& item);

    // A Fast Pass under way: the item (an Item or a Decor) it was bought
    // for, and the flight to the second city. The next level popup carries
    // them out (the item first; the flight waits for a further one); a
    // Fast Pass the server refuses drops both.
    std::shared_ptr<PurchasableObject> pending_item_purchase;
    bool pending_flight = false;
    // Run at the end of every level popup's set-up, with that popup current:
    // buys the pending item the way the buy popup does, or keeps the popup
    // over the coming section changes and starts the flight.
    void level_up_pending_action();
    // Closes the popup whose control was tapped.
    void remove_pop_up(const std::shared_ptr<rt::DisplayObject>& control);
    // Asks the page bridge to hide its like button and dispatches
    // "LIKE_BTN_HIDDEN" (the buy popup's close button and bought badge).
    void remove_like_button(const std::shared_ptr<rt::DisplayObject>& control = nullptr);
    // The open board of shops, if any, shows its locks for the player's level now.
    void update_shop_locks();
    void remove_current_pop_up();
    // Wires a control of a popup to close that popup when tapped.
    void wireClose(const std::shared_ptr<rt::DisplayObject>& control);

    // Takes a loaded package (the load's completion; tests hand one in).
    void popup_swf_loaded(const std::shared_ptr<const rt::ArtPackage>& package);

private:
    void loadFailed(const std::string& why);
    void startFetch();
    static std::shared_ptr<rt::DisplayObjectContainer> layerFor(const std::string& name);
    void setup_alert(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    // ShoppingPopups.cpp: the buy popup (an Item or a Decor) and "already_own".
    void setup_buy_item(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    void setup_already_own(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    // LevelPopups.cpp: the level popups, the Fast Pass offers and the three-day reward.
    void registerLevelSetUps();
    void setup_level_popup(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    void setup_level_up(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    void setup_level_too_low(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    void setup_level_too_low_first_time(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    void setup_paris_insufficient_level(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    void setup_three_day_reward(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    // The article's picture, fitted into the picture box inside swfContainer
    // once it has arrived (dropped when the popup has closed by then). An
    // Item's address is loaded when it names a picture or an art package,
    // or whatever it names when `anyAddress`; a Decor comes from the art cache.
    void start_picture(const std::shared_ptr<rt::MovieClip>& popup, const Args& args, bool anyAddress);
    // The set-ups of the gift purchase, its answers, "birthday_dress" and the board of shops.
    void registerShoppingSetUps();
    // FriendBuyPopups.cpp: buying as a gift.
    void setup_friend_buy(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    void setup_friend_message_buy(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    // BoutiqueDirectoryPopup.cpp: the board of shops.
    void setup_boutique_directory(const std::shared_ptr<rt::MovieClip>& popup, const Args& args);
    void show_shop_locks(const std::shared_ptr<rt::MovieClip>& board);

    std::shared_ptr<const rt::ArtPackage> popupAppDomain_;
    std::shared_ptr<ArtFetch> fetch_;
    // The popups' picture loads in flight; they stop when the manager goes.
    std::shared_ptr<PictureLoads> pictureLoads_;
    const std::shared_ptr<PictureLoads>& pictureLoads();
    int attempts_ = 0;
    std::uint64_t retryTimer_ = 0;
    std::map<std::string, SetUp> setUps_;
    std::weak_ptr<rt::MovieClip> boutiqueDirectory_;
};

} // namespace game
