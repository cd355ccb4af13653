#pragma once
// The program's settings and game rules in one place. Fixed members never
// change; the server addresses are built once at start-up by
// createMainConstants from the settings handed to useSettings (the hosts,
// the protocol and the social network's hosts are settings, not code).
// Every address is https unless its host is loopback and the protocol
// setting is http (see Settings).
//
// The members are class-wide, as the rest of the game reads them by name;
// resetForTests() puts every start-up value back to empty.
#include "game/main/Settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class Constants {
public:
    // --- settings and start-up values (empty until createMainConstants) ---
    static inline bool LOCAL = true; // the program on a device is always local
    static inline std::string PROTOCOL = "https://";
    static inline std::string FACEBOOK_APP_PAGE;
    // The game's app-link address on the social network, carried by app invites.
    static inline std::string APP_LINK_URL;
    static inline std::string APP_NAME;
    static inline std::string TOP_PAGE_URL;
    static inline std::string SERVER_SERVICES;
    static inline std::string SERVER_JSON;
    static inline std::string SERVER_XML;
    static inline std::string SERVER_BOUTIQUE_ITEMS;
    static inline std::string SERVER_SWF;
    static inline std::string SERVER_MUSIC;
    static inline std::string SERVER_IMAGES;
    static inline std::string SERVER_LOOKS;
    static inline std::string SERVER_ITEM_IMAGES;
    static inline std::string SERVER_DECOR_IMAGES;
    static inline std::string IMAGE_ADD_FLOOR;
    static inline std::string UGC_SERVER_IMAGES;
    static inline std::string FB_PROFILE_URL;
    static inline std::string TEAM_ICON_SMALL;
    static inline std::string TEAM_ICON_LARGE;
    static inline std::string SERVER_DECOR;
    // The catalog item list's own base, on the catalog host.
    static inline std::string SERVER_CATALOG_XML;
    static inline double START_TIME = 0;
    // A player's name, typed or from the social profile, is at most this many
    // characters (not bytes): the nickname field's limit and the server's.
    static constexpr std::size_t NAME_MAX_CHARS = 32;
    static inline int GAME_CENTER_WIDTH = 150;
    // From the settings: the templates of the social network's addresses.
    static inline std::string FB_PIC_URL;
    static inline std::string FB_PROFILE_URL_BASE;
    static inline std::vector<std::string> MUTE_IDS;

    // --- art packages (names without the art file extension unless _SWF) ---
    static inline const std::string ART_EXTENSION = ".svart";
    static inline const std::string PRELOADER_SWF = "preloader_1_20.svart";
    static inline const std::string INTRO_FILENAME = "intro_4_5";
    static inline const std::string GAME_ASSETS_FILENAME = "game_assets_4_13";
    static inline const std::string AVATAR_SWF = "avatar_3_22.svart";
    static inline const std::string MESSAGE_CENTER_FILENAME = "message_center_3_29";
    static inline const std::string TOP_MENU_SWF_LEFT = "topMenu_left.svart";
    static inline const std::string TOP_MENU_SWF_RIGHT = "topMenu_right.svart";
    static inline const std::string CONTESTANT_BAR_SWF = "contestantBar_2_16.svart";
    static inline const std::string POPUPS_FILENAME = "popups_4_18";
    static inline const std::string POPUPS_INTRO_FILENAME = "popups_intro_2_7";
    static inline const std::string NOTIFICATION_FILENAME = "notifications_4_11";
    static inline const std::string SNAPSHOT_FILENAME = "snapshot_3_22";
    static inline const std::string DECOR_BROWSER_FILENAME = "decor_browser_4_6";
    static inline const std::string GIFTING_FILENAME = "gifting";
    static inline const std::string CLEANUP_FILENAME = "cleanup";
    static inline const std::string CITY_FILENAME = "city_10_26";
    static inline const std::string PARIS_FILENAME = "paris_2_1";
    static inline const std::string PARIS_ZOOM_FILENAME = "paris_zoom_2_1";
    static inline const std::string BOUTIQUE_FILENAME = "boutique_4_10";
    static inline const std::string RUNWAY_FILENAME = "runway_3_14";
    static inline const std::string USER_BOUTIQUE_FILENAME = "user_boutique_4_17";
    static inline const std::string DRESSING_ROOM_FILENAME = USER_BOUTIQUE_FILENAME;
    // The start screen and the login popup.
    static inline const std::string START_FILENAME = "start_screen";

    // --- music and sound ---
    static inline const std::string CITY_MUSIC = "SGCity_aud.mp3";
    static inline const std::string RUNWAY_MUSIC = "SGRunwayLoop.mp3";
    static constexpr int RUNWAY_DURATION = 15306;
    static inline const std::string RUNWAY_SOUND_FX = "camera.mp3";
    static constexpr double RUNWAY_SOUND_FX_VOLUME = 0.3;

    // --- screen geometry and frame rate ---
    static constexpr int SCREEN_WIDTH = 804;
    static constexpr int SCREEN_HEIGHT = 690;
    static constexpr int TOP_UI_HEIGHT = 0;
    static constexpr int GAME_SCREEN_HEIGHT = 555;
    static constexpr int BOTTOM_BAR_HEIGHT = 135;
    static constexpr int GAME_START_X = 0;
    static constexpr int FRAME_RATE = 120;
    static constexpr int STAGE_WIDTH = 1104;

    // --- build flags ---
    static constexpr bool DEBUG = true;
    static inline bool DEV_VERBOSE_OUTPUT = true; // tests turn it off
    static constexpr bool DEV_BOUTIQUE_IMAGE_MODE = false;
    static constexpr bool DEV_FRESH_DAILY_VISIT_MODE = false;
    static constexpr bool SHOW_FREE_ITEM = true;

    // --- game rules ---
    static constexpr int STARTING_CASH = 2000;
    static constexpr int PARIS_LEVEL = 2;
    static constexpr int PARIS_POINTS = 2000;
    static constexpr int TOP_LOOKS_COUNT = 50;
    static constexpr int FIRSTIE_VISIT_COUNT = 1;
    static constexpr int BEST_DRESSED_DELAY_SECS = 45;
    static constexpr int INTRO_LENGTH = 10;
    static constexpr int BEST_DRESSED_REWARD = 10;
    static constexpr int MINI_LEVEL_REWARD = 10;
    static constexpr int LEVEL_UP_REWARD = 25;
    static constexpr int A_LIST_ADD_REWARD = 2;
    static constexpr int THREE_DAY_REWARD = 30;
    static constexpr int ENTER_LOOK_REWARD = 5;
    static constexpr int JOIN_TEAM_REWARD = 100;
    static constexpr int GLAMDUEL_REWARD = 5;
    static constexpr int FIRST_USER_BOUTIQUE_VISIT_REWARD = 25;
    static constexpr int VOTE_REWARD = 1;
    static constexpr int CLEANUP_REWARD = 10;
    static constexpr int TOTAL_DAILY_CLEANUP_REWARD = 210;
    static constexpr int COST_A_LIST_INVITE = 100;
    static constexpr int COST_BUY_VOTE = 1;

    // --- enumerations ---
    static inline const std::string SECTION_INTRO = "intro";
    static inline const std::string SECTION_CITY = "city";
    static inline const std::string SECTION_PARIS = "paris";
    static inline const std::string SECTION_PARIS_ZOOM = "paris_zoom";
    static inline const std::string SECTION_BOUTIQUE = "boutique";
    static inline const std::string SECTION_DRESSING_ROOM = "dressing_room";
    static inline const std::string SECTION_RUNWAY = "runway";
    static inline const std::string SECTION_MY_BOUTIQUE = "my_boutique";
    static inline const std::string SECTION_BOUTIQUE_VISIT = "boutique_visit";
    static inline const std::string REASON_COMPLETE_TUTORIAL = "complete_tutorial";
    static inline const std::string REASON_START_MY_BOUTIQUE = "start_my_boutique";
    static inline const std::string REASON_CLEANUP_REWARD = "cleanup_reward";
    static constexpr int XP_CODE_FIRST_USER_BOUTIQUE_VISIT = 1000;
    static inline const std::string RESTRICTION_UNBUYABLE = "1";
    static inline const std::string RESTRICTION_HIDDEN = "2";
    static inline const std::string REQUEST_PERFUME_GIFT = "perfume_gift";
    static inline const std::string REQUEST_DECOR_GIFT = "decor_gift";
    static inline const std::string REQUEST_ITEM_GIFT = "item_gift";
    static inline const std::string REQUEST_FREE_ITEM = "free_item";

    // The settings the addresses are built from (the defaults until set).
    static void useSettings(const Settings& s);
    static const Settings& settings();

    // Builds the server addresses; both arguments are accepted and change nothing.
    // Ends with update_start_time().
    static void createMainConstants(const std::string& basePath = "/", bool production = false);
    static void process_paths(const std::string& folder);
    static void update_start_time();
    static std::string fb_pic_for_id(const std::string& id);
    static std::string fb_profile_for_id(const std::string& id);

    // Fixed addresses that do not wait for createMainConstants: the JSON
    // folder of the application server (account scripts, heartbeat), the
    // default picture on the picture host, and the game's web pages.
    static std::string accountScriptFolder();
    static std::string defaultPictureUrl();
    static std::string webPage(const std::string& path);

    // Empties every start-up value and goes back to the default settings.
    static void resetForTests();
};

} // namespace game
