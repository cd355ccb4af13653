#pragma once
// The screen shell: the stacking order of everything the game shows (the
// layers above the start screen), the preloader, and the hand-over from
// one section's art to the next: a section's art fades in over the old one
// for a second, the old screen's controller is destroyed and the new one
// started while both are on screen, and the old art goes when the fade ends.
// The shell also starts the game after the hand-over: the music service,
// the section "intro" and the intro itself.
//
// Section movies that the shell loads itself (the intro and the New York
// city) are stopped until shown; every other screen's art comes from the
// art cache through load_asset. Art that arrives after a later load_swf or
// load_asset has been made is dropped, so the newest request always wins.
// A load that fails ends the preloader and gives the top bars back, so the
// game stays usable.
#include "rt/core/EventDispatcher.h"
#include "game/main/Constants.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace rt {
class ArtPackage;
class DisplayObject;
class DisplayObjectContainer;
class MovieClip;
class Sprite;
class Timer;
} // namespace rt

namespace game {

class ArtFetch;
class Intro;
class Main;

class MainViewController : public rt::EventDispatcher, public std::enable_shared_from_this<MainViewController> {
public:
    static inline const std::string FIRST_SCREEN_READY = "FIRST_SCREEN_READY";
    static inline const std::string CLOSED_POPUP = "CLOSED_POPUP";
    static inline const std::string CLOSED_MESSAGE_CENTER = "CLOSED_MESSAGE_CENTER";
    static inline const std::string OPENED_MESSAGE_CENTER = "OPENED_MESSAGE_CENTER";
    static constexpr double SECTION_X = 150;
    static constexpr double FADE_SECONDS = 1;
    static inline const std::string FADE_EASING = "easeinoutsine";
    static constexpr std::uint32_t BACKDROP_COLOUR = 0xFF99CC;

    // Made by Main at the hand-over: registers itself and starts the preloader.
    static std::shared_ptr<MainViewController> create(const std::shared_ptr<Main>& main);
    // Nothing before Main made it.
    static std::shared_ptr<MainViewController> getInstance();
    static void resetForTests();

    explicit MainViewController(std::weak_ptr<Main> main);
    ~MainViewController() override;

    std::string first_section;
    std::shared_ptr<rt::MovieClip> screen;
    std::shared_ptr<rt::MovieClip> intro_screen;

    // --- layers, bottom to top ---
    std::shared_ptr<rt::Sprite> main_container, cleanup_container, footer_container, header_container_left,
        header_container_right, intro_container, message_center_container, pre_loader_container, snapshot_container,
        pop_up_blocker, pop_up_container, level_up_container, specials_container, game_element_container,
        notification_container, tip_container;

    void init();

    // --- preloader ---
    // Both may come before the preloader's movie has arrived; its arrival
    // shows it only if the last of them was a show.
    void show_preloader();
    void hide_preloader();
    bool preloaderShown() const;
    std::shared_ptr<rt::MovieClip> preloader() const { return preloader_; }

    // --- section art ---
    using AssetCallback = std::function<void(const std::shared_ptr<rt::MovieClip>& clip, const std::string& url)>;
    void load_swf(const std::string& url);
    void load_asset(const std::string& name, AssetCallback callback);
    void add_swf(const std::shared_ptr<rt::MovieClip>& clip);
    void swap_swf(const std::shared_ptr<rt::MovieClip>& clip);
    const std::string& swf_filename() const { return swf_filename_; }

    // --- popups ---
    void addPopup(const std::shared_ptr<rt::DisplayObject>& clip);
    void removePopups();
    void closed_popup();
    bool in_popup() const;
    void show_popup_blocker();
    void hide_popup_blocker();

    // --- message center ---
    void addMessageCenter(const std::shared_ptr<rt::DisplayObject>& clip);
    void showMessageCenter();
    void hideMessageCenter();
    bool inMessageCenter() const;
    bool inGiftCenter() const;

    // --- other services ---
    void removeNotifications();
    void show_free_item_btn();
    void hide_free_item_btn();
    void open_free_item_popup();
    void add_game_element(const std::shared_ptr<rt::DisplayObject>& obj);
    void add_cleanup_element(const std::shared_ptr<rt::DisplayObject>& obj);
    void add_snapshot_ui(const std::shared_ptr<rt::DisplayObject>& obj);
    void show_snapshot_effect();
    void show_decor_browser(const std::shared_ptr<rt::DisplayObject>& browser, bool animate = false);
    void hide_decor_browser();
    // A new instance of a symbol of the game-assets package; nullptr before it arrived.
    std::shared_ptr<rt::DisplayObject> get_game_asset(const std::string& name) const;

    // --- start-up (MainViewStartup.cpp) ---
    // The intro, the popups and the game assets; the first screen's loads
    // start when the intro has arrived.
    void startup();
    // Ends the intro, once: by its timer or by the play button.
    void exit_intro();
    const std::shared_ptr<Intro>& intro() const { return intro_; }
    // The intro's timer: one-shot, INTRO_LENGTH seconds.
    static constexpr double INTRO_MS = Constants::INTRO_LENGTH * 1000.0;
    bool introEnded() const { return introEnded_; }
    // The first-screen gate: opens once, when the player's name, the A-List,
    // the city list, the first screen's movie, both top bars, the contestant
    // bar and the game assets are all there, and not while the section is
    // not yet the first one (during the intro).
    void check_first_screen_swfs();
    // The city list has been read.
    void city_data_received();
    bool city_data_ready = false;
    bool first_screen_shown() const { return gateOpened_; }
    bool gameAssetsArrived() const { return bool(gameAssets_); }
    // Takes the game-assets package: the tooltip component, then the gate
    // (the load's completion; tests hand one in).
    void game_assets_loaded(const std::shared_ptr<const rt::ArtPackage>& package);

    // --- loads that fail ---
    static constexpr int LOAD_ATTEMPTS = 3;
    static constexpr double RETRY_MS = 1000;
    static inline const std::string LOAD_ERROR_TEXT =
        "Part of the game could not be loaded. Please check your connection and start the game again.";
    // After a failed load (attempts counts the tries made so far): tries
    // again a second later, or, after the last try, tells the player.
    static void retry_or_report(const std::string& what, int& attempts, std::function<void()> again);
    // A message over everything the player can read and tap away; the preloader goes.
    void show_load_error();
    bool loadErrorShown() const;
    void hide_load_error_only();

private:
    struct Load;
    std::shared_ptr<Main> mainOrNull() const;
    std::shared_ptr<rt::Sprite> makeLayer(const std::string& name, double x, double y);
    void preloaderArrived(const std::shared_ptr<rt::MovieClip>& movie);
    void sectionLoaded(std::uint64_t id, const std::string& url);
    void sectionFailed(std::uint64_t id, const std::string& url, const std::string& why);
    void introArrived(const std::shared_ptr<rt::MovieClip>& movie);
    void fadeEnded();
    void introTimerFired();
    void introFailed();
    void preload_first_screen_swfs();
    void loadFirstScreen();
    std::uint64_t startLoad(const std::string& url, bool screenRequest = true);
    void show_first_screen();
    void loadGameAssets();
    void firstScreenArrived(const std::shared_ptr<rt::MovieClip>& movie);

    std::weak_ptr<Main> main_;
    std::shared_ptr<ArtFetch> preloaderLoad_;
    std::shared_ptr<rt::MovieClip> preloader_;
    // Whether the preloader should be on screen, also before its movie has
    // arrived: the hand-over starts with it, a hide holds whatever arrives later.
    bool preloaderWanted_ = true;
    std::string swf_filename_;
    std::uint64_t nextLoad_ = 0;
    // The id of the newest load_swf or load_asset: only its art is swapped in.
    std::uint64_t lastRequested_ = 0;
    std::map<std::uint64_t, std::shared_ptr<ArtFetch>> loads_;
    std::shared_ptr<rt::Sprite> backdrop_;
    std::shared_ptr<Intro> intro_;
    std::unique_ptr<rt::Timer> introTimer_;
    std::shared_ptr<const rt::ArtPackage> gameAssets_;
    std::shared_ptr<ArtFetch> gameAssetsFetch_;
    std::shared_ptr<rt::Sprite> loadError_;
    std::uint64_t firstScreenLoad_ = 0;
    std::string introUrl_;
    bool introEnded_ = false;
    bool gateOpened_ = false;
    bool firstLoadsStarted_ = false;
    int introAttempts_ = 0;
    int firstScreenAttempts_ = 0;
    int gameAssetsAttempts_ = 0;
};

} // namespace game
