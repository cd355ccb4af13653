#pragma once
// The document class: the root of the display tree, holding the start
// screen's art (instances found by name: mcEnterApp with btnFB, btnFbLogin,
// mc_Privacy and mc_Terms; mc_BGApp; the login popup mc_Fb_pop; the banner
// mc_NotConnected; the cover mc_splash). It starts the heartbeat, sets up the
// social network and push, shows the start screen and, once a login road
// has brought the player's start-up data in, hands over to the screen shell.
//
// What the hand-over calls in later parts of the game (the shell, the free
// offer, the tracked event "startup", the start-up fetches, the onboarding
// chains) is reached through HandOverHooks; a hook left empty is skipped
// with a trace line.
#include "rt/data/JsonValue.h"
#include "rt/display/MovieClip.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class ArtPackage;
}

namespace game {

class ConnectionChecker;
class DataManager;
class LoginPopup;
class MainViewController;
class ScreenController;

class Main : public rt::MovieClip {
public:
    // Dispatched on Main when the hand-over has run.
    static inline const std::string HANDED_OVER = "HANDED_OVER";

    struct HandOverHooks {
        std::function<void(Main&)> createShell;        // MainViewController given Main, then its init()
        std::function<void(Main&)> requestFreeItem;    // GetFree_Items -> process_free_item
        std::function<void(Main&)> firstVisitChain;    // FirstVisitEventHandler
        std::function<void(Main&)> returningChain;     // EventHandler
        std::function<void(Main&)> trackStartup;       // the tracked event "startup"
        std::function<void(Main&)> getStartupData;     // get_startup_data of DataManager
        std::function<void(Main&)> startShell;         // startup() of the shell: section "intro"
    };

    // The one Main, made on first use.
    static std::shared_ptr<Main> getInstance();
    static void resetForTests();
    // Drops the instance without touching the display tree.
    static void releaseInstance();

    Main();
    ~Main() override;
    std::string className() const override { return "Main"; }

    // Takes the start art's root timeline (the art's instances become Main's
    // children) and runs the construction steps.
    void start(const std::shared_ptr<const rt::ArtPackage>& startArt);

    // --- state ---
    std::string iUserId;
    bool bNewUser = false;
    std::string current_section;
    std::string first_section;
    std::shared_ptr<DataManager> dataManager;
    std::string fb_Session;
    rt::JsonValue _user;
    bool bGetUserDataCalled = false;
    bool bResultReceived = false;
    std::string strPlayer_Name = "Guest";
    HandOverHooks hooks;

    // --- start-up ---
    void Init();
    void checkInternetConnection();
    void UserDataLoded();
    // The first request for the player's data failed: the login popup goes
    // back to its choice so that the player can try again; the game does
    // not open.
    void startupDataFailed();
    // The game server did not answer: the not-connected banner shows (on
    // top), and the first time in a run the terminal says which address
    // could not be reached.
    void notConnected();
    void startup();

    // --- sections and screen controllers ---
    // The screen shell, made at the hand-over.
    std::shared_ptr<MainViewController> view;
    // The controller of the screen now shown, or nothing.
    std::shared_ptr<ScreenController> screen_controller;
    using ControllerFactory = std::function<std::shared_ptr<ScreenController>()>;
    // Section -> how its controller is found; a section without one here
    // has no controller in this build.
    std::map<std::string, ControllerFactory> controllers;
    // Enters a section: popups and notices go, frame rate, top bars and
    // contestant bar follow, and the intro's and the city's art is loaded.
    void set_section(const std::string& section, bool load = true);
    void init_screen_controller();
    void destroy_screen_controller();
    // The dressing room's game events, dispatched again from Main.
    void handle_game_event(rt::Event& e);
    // The frame rate of a section, and the package set_section loads for it ("" for none).
    static double frameRateFor(const std::string& section);
    static std::string sectionPackage(const std::string& section);

    // --- lifecycle (wired by the program to the platform's events) ---
    void onActivate();
    void onDeactivate();
    void onInvoke(const std::vector<std::string>& args);
    bool keepAwake() const { return keepAwake_; }

    // --- heartbeat ---
    bool bannerShown() const;
    // A shown banner goes back on top of every layer.
    void raiseBanner();
    bool handedOver() const { return handedOver_; }
    const std::shared_ptr<ConnectionChecker>& checker() const { return checker_; }

    // The login popup's handlers.
    const std::shared_ptr<LoginPopup>& login() const { return login_; }

    // Art by instance name (nullptr when the art lacks it).
    template <class T = rt::DisplayObject> std::shared_ptr<T> art(const std::string& path) const {
        return std::dynamic_pointer_cast<T>(getChildByPath(path));
    }
    // The start screen and its background.
    void showStartScreen(bool shown);

private:
    void addEventListeners();
    void onFrameEnter(rt::Event&);
    void onFrameEnter_TocheckInternet(rt::Event&);
    void checker_success(rt::Event&);
    void checker_error(rt::Event&);
    void handleNotConnected(rt::Event&);
    void setParameters();
    void runHook(const std::function<void(Main&)>& hook, const char* what);
    void openPage(const std::string& path);

    std::shared_ptr<ConnectionChecker> checker_;
    std::shared_ptr<LoginPopup> login_;
    bool keepAwake_ = false;
    bool invokeLogged_ = false;
    bool handedOver_ = false;
    bool lastCheckFailed_ = false;
    bool unreachableTold_ = false;
    bool started_ = false;
};

} // namespace game
