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
// city) are stopped until shown and dropped when a later request has been
// made meanwhile (by file name); every other screen's art comes from the
// art cache through load_asset. A load that fails ends the preloader and
// gives the top bars back, so the game stays usable.
#include "core/EventDispatcher.h"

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

    // --- start-up ---
    void startup();
    void exit_intro();
    const std::shared_ptr<Intro>& intro() const { return intro_; }
    // The intro's timer: one-shot, INTRO_LENGTH seconds.
    static constexpr double INTRO_MS = 10'000;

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

    std::weak_ptr<Main> main_;
    std::shared_ptr<ArtFetch> preloaderLoad_;
    std::shared_ptr<rt::MovieClip> preloader_;
    std::string swf_filename_;
    std::uint64_t nextLoad_ = 0;
    std::map<std::uint64_t, std::shared_ptr<ArtFetch>> loads_;
    std::shared_ptr<rt::Sprite> backdrop_;
    std::shared_ptr<Intro> intro_;
    std::unique_ptr<rt::Timer> introTimer_;
    std::shared_ptr<const rt::ArtPackage> gameAssets_;
};

} // namespace game
