/*
 * Brings the game from launch to the hand-over and then keeps checking the server connection.
 * start() takes the art, wires the frame and lifecycle events, makes the first connection check
 * and calls Init(), which shows the start screen and sets up login, push and the social network.
 * From then on a frame poll reads StartupData's bUserDataLoaded; once it is true, UserDataLoded()
 * hides the start screen, runs the hooks in their order and dispatches HANDED_OVER. The poll is
 * then swapped for one that starts a new check after the last has answered.
 */
#include "game/main/Main.h"

#include "rt/art/ArtPackage.h"
#include "rt/core/Loop.h"
#include "game/data/DataManager.h"
#include "game/data/StartupData.h"
#include "game/data/UserData.h"
#include "rt/display/InputEvents.h"
#include "rt/display/Stage.h"
#include "game/main/ConnectionChecker.h"
#include "game/main/Constants.h"
#include "game/main/External.h"
#include "game/main/HandOver.h"
#include "game/main/Neighbours.h"
#include "game/sound/BackGroundMusic.h"
#include "game/main/LoginPopup.h"
#include "game/main/PushPort.h"
#include "game/main/Services.h"
#include "game/main/SocialNetworkPort.h"
#include "rt/system/Lifecycle.h"
#include "game/util/Tracer.h"

#include <cstdio>

namespace game {

namespace {

// Returned by reference, so start() can put another Main in the slot and the two release functions
// can empty it.
std::shared_ptr<Main>& instanceSlot() {
    static std::shared_ptr<Main> instance;
    return instance;
}

} // namespace

// A Main made here has its hooks but no art, listeners or login popup; those come with start().
std::shared_ptr<Main> Main::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_shared<Main>();
    return slot;
}

// Listeners and the parent link go before the slot is emptied, since the parent would otherwise
// keep this Main alive in the display tree.
void Main::resetForTests() {
    if (auto& slot = instanceSlot()) {
        slot->removeAllListeners();
        if (auto* parent = slot->parent()) parent->removeChild(slot.get());
        slot.reset();
    }
}

void Main::releaseInstance() {
    if (auto& slot = instanceSlot()) {
        // Requests go first, while the HTTP client is still there.
        slot->dataManager.reset();
        // The members are reset by hand because another owner, such as the display tree, may keep
        // Main itself alive after the slot lets go.
        slot->checker_.reset();
        slot->login_.reset();
        slot.reset();
    }
}

// No listeners are wired here: shared_from_this() does not work until a shared_ptr owns the
// object, so that work waits for start().
Main::Main() {
    stop();
    // The parts of the hand-over that exist in this build; the program or a
    // test may replace them.
    hooks.requestFreeItem = [](Main&) {
        if (auto dm = DataManager::getInstance()) dm->process_free_item(dm->GetFree_Items());
    };
    hooks.getStartupData = [](Main&) {
        if (auto dm = DataManager::getInstance()) dm->get_startup_data({});
    };
    // Plugged after the two defaults above, so a hook that is set here replaces the default.
    HandOver::plug(hooks);
    HandOver::plug(Neighbours::get());
}

Main::~Main() = default;

// Main must already be owned by a shared_ptr. A second call returns at once, which keeps the
// listeners from being wired twice. Without startArt the timeline is not set and each step that
// finds no art by name is skipped.
void Main::start(const std::shared_ptr<const rt::ArtPackage>& startArt) {
    if (started_) return;
    started_ = true;
    // 1. This is the instance from now on.
    auto self = std::static_pointer_cast<Main>(shared_from_this());
    // Replaces any Main that getInstance() made earlier, so later callers get this one.
    instanceSlot() = self;
    if (startArt) {
        if (auto timeline = startArt->timeline(startArt->rootName())) setTimeline(timeline);
        stop();
    }
    // 2. The enter button at rest.
    if (auto btn = art<rt::MovieClip>("mcEnterApp.btnFB")) btn->gotoAndStop(1);
    // 3. The frame poll.
    std::weak_ptr<Main> weak = self;
    // Listeners hold Main weakly, so neither the event sources nor Main's own listener list keeps
    // it alive.
    addEventListener(rt::Event::ENTER_FRAME, weak, &Main::onFrameEnter);
    // 4. Activation, deactivation and invocation.
    if (auto life = Services::getInstance().lifecycle) {
        life->addEventListener(rt::Event::ACTIVATE, rt::ListenerId::keyed(this, "activate"), [weak](rt::Event&) {
            if (auto m = weak.lock()) m->onActivate();
        });
        life->addEventListener(rt::Event::DEACTIVATE, rt::ListenerId::keyed(this, "deactivate"), [weak](rt::Event&) {
            if (auto m = weak.lock()) m->onDeactivate();
        });
        // The key "invoke" is what onInvoke() uses to remove this listener again; an event that is
        // not an InvokeEvent is ignored.
        life->addEventListener(rt::Lifecycle::INVOKE, rt::ListenerId::keyed(this, "invoke"), [weak](rt::Event& e) {
            if (auto* inv = dynamic_cast<rt::InvokeEvent*>(&e))
                if (auto m = weak.lock()) m->onInvoke(inv->arguments);
        });
    }
    // 5. The stage of 1104 by 690 stretched over the screen, each axis on its own.
    if (auto* st = stage()) st->setScaleMode(rt::StageScaleMode::ExactFit);
    // 6. ResizeBackground.
    Constants::GAME_CENTER_WIDTH = 150;
    // 7. The first heartbeat check.
    checkInternetConnection();
    // 8.
    Init();
}

void Main::showStartScreen(bool shown) {
    if (auto enter = art("mcEnterApp")) enter->setVisible(shown);
    if (auto bg = art("mc_BGApp")) bg->setVisible(shown);
}

void Main::Init() {
    // The check made just before may have failed at once (no request could
    // start): its banner stays up.
    if (auto banner = art("mc_NotConnected"); banner && !lastCheckFailed_) banner->setVisible(false);
    if (auto splash = art("mc_splash")) splash->setVisible(false);
    // Frame 1 is the popup's choice frame, so it is ready there when a login first shows it.
    if (auto popup = art<rt::MovieClip>("mc_Fb_pop")) {
        popup->gotoAndStop(1);
        popup->setVisible(false);
    }
    showStartScreen(true);
    addEventListeners();
    auto push = Services::getInstance().push;
    const Settings& s = Constants::settings();
    if (push && push->isSupported() && push->notificationsAvailable())
        push->registerDevice(s.pushAppId, s.pushProjectNumber);
}

void Main::addEventListeners() {
    auto self = std::static_pointer_cast<Main>(shared_from_this());
    std::weak_ptr<Main> weak = self;
    // Main owns the popup and the popup holds Main weakly, so the two do not keep each other
    // alive.
    login_ = std::make_shared<LoginPopup>(weak);
    // Only the look of a button is set here; the click handlers follow below. A name the art lacks
    // is passed over.
    for (const char* name : {"mc_NotConnected", "mcEnterApp.mc_Privacy", "mcEnterApp.mc_Terms"})
        if (auto o = art(name)) {
            o->setButtonMode(true);
            o->setUseHandCursor(true);
        }
    login_->wire();
    if (auto banner = art("mc_NotConnected")) banner->addEventListener(rt::MouseEvent::CLICK, weak, &Main::handleNotConnected);
    if (auto privacy = art("mcEnterApp.mc_Privacy"))
        privacy->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, "privacy"), [weak](rt::Event&) {
            if (auto m = weak.lock()) m->openPage("/privacy-policy/");
        });
    if (auto terms = art("mcEnterApp.mc_Terms"))
        terms->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, "terms"), [weak](rt::Event&) {
            if (auto m = weak.lock()) m->openPage("/terms-and-conditions/");
        });
    if (auto social = Services::getInstance().social) {
        social->init(Constants::settings().socialAppId, "v2.5");
        // Every launch begins logged out.
        social->logOut();
    }
}

void Main::openPage(const std::string& path) {
    auto& open = Services::getInstance().openBrowser;
    // Built before the test for a browser, because the trace line needs the address as well.
    std::string url = Constants::webPage(path);
    if (open) open(url);
    else Tracer::out("Main > openPage : no browser for " + url);
}

// --- lifecycle ---

void Main::onActivate() {
    // The first activation makes the music service; it plays only once a track was set.
    auto& music = BackGroundMusic::getInstance();
    // When muted, the service is made but not started.
    if (!BackGroundMusic::isMuted) music.startMusic();
    keepAwake_ = true;
    if (auto life = Services::getInstance().lifecycle) life->setKeepAwake(true);
}

void Main::onDeactivate() {
    // The exists() test keeps a deactivation that comes before any activation from making the
    // service just to stop it.
    if (BackGroundMusic::exists()) BackGroundMusic::getInstance().stopMusic();
    keepAwake_ = false;
    if (auto life = Services::getInstance().lifecycle) life->setKeepAwake(false);
}

void Main::onInvoke(const std::vector<std::string>& args) {
    // Only the first invocation is logged. The flag covers direct calls too, which removing the
    // listener would not stop.
    if (invokeLogged_) return;
    invokeLogged_ = true;
    if (auto life = Services::getInstance().lifecycle)
        life->removeEventListener(rt::Lifecycle::INVOKE, rt::ListenerId::keyed(this, "invoke"));
    std::string line = "invoke:";
    for (const auto& a : args) line += " " + a;
    // The arguments are joined with blanks, so "a" and "b" give "invoke: a b", and the line passes
    // through Tracer::redact before it is printed.
    std::fprintf(stderr, "%s\n", Tracer::redact(line).c_str());
}

// --- heartbeat ---

bool Main::bannerShown() const {
    auto banner = art("mc_NotConnected");
    return banner && banner->visible();
}

void Main::raiseBanner() {
    auto banner = art("mc_NotConnected");
    // Adding a child again moves it to the top. A hidden banner, or one whose parent is not Main,
    // stays where it is.
    if (banner && banner->visible() && banner->parent() == this) addChild(banner);
}

void Main::checkInternetConnection() {
    // Must go down before check() runs: the result handlers raise it, possibly inside check(), and
    // the frame poll takes a raised flag as leave to start another check.
    bResultReceived = false;
    checker_ = std::make_shared<ConnectionChecker>();
    std::weak_ptr<Main> weak = std::static_pointer_cast<Main>(shared_from_this());
    checker_->addEventListener(ConnectionChecker::EVENT_SUCCESS, weak, &Main::checker_success);
    checker_->addEventListener(ConnectionChecker::EVENT_ERROR, weak, &Main::checker_error);
    // Keep the checker alive through check(): an error may arrive inside it.
    auto checker = checker_;
    checker->check();
}

void Main::checker_success(rt::Event&) {
    bResultReceived = true;
    lastCheckFailed_ = false;
    auto banner = art("mc_NotConnected");
    // Hides the banner whoever raised it, since notConnected() can also be called from outside the
    // heartbeat.
    if (banner && banner->visible()) {
        banner->setVisible(false);
        Tracer::out("Main > checker_success : connected again");
    }
}

void Main::checker_error(rt::Event&) {
    bResultReceived = true;
    // Set here and not in notConnected(), so Init() keeps the banner up only for a failed check.
    lastCheckFailed_ = true;
    notConnected();
}

void Main::notConnected() {
    if (!unreachableTold_) {
        // Once per run, on the terminal: where the game looked for its server.
        unreachableTold_ = true;
        std::fprintf(stderr, "stylvane: no answer from the game server at %s\n",
                     Constants::accountScriptFolder().c_str());
    }
    auto banner = art("mc_NotConnected");
    // A banner already up is left alone, so repeated failures neither reorder the layers nor fill
    // the trace.
    if (banner && !banner->visible()) {
        banner->setVisible(true);
        // Above every layer of the shell.
        addChild(banner);
        Tracer::out("Main > checker_error : not connected");
    }
}

void Main::handleNotConnected(rt::Event&) {
    // Hides it only until the next failed check, which shows it again.
    if (auto banner = art("mc_NotConnected")) banner->setVisible(false);
}

// --- the frame poll and the hand-over ---

void Main::onFrameEnter(rt::Event&) {
    auto& data = StartupData::getInstance();
    // Until the player's data are in, this poll starts no connection check; the one made in
    // start() stands alone.
    if (!data.bUserDataLoaded) return;
    UserDataLoded();
    data.bUserDataLoaded = false;
    // Swapping the listeners makes the hand-over run once, even if bUserDataLoaded is raised again
    // later.
    removeEventListener(rt::Event::ENTER_FRAME, this, &Main::onFrameEnter);
    std::weak_ptr<Main> weak = std::static_pointer_cast<Main>(shared_from_this());
    addEventListener(rt::Event::ENTER_FRAME, weak, &Main::onFrameEnter_TocheckInternet);
}

void Main::onFrameEnter_TocheckInternet(rt::Event&) {
    // At most one check is under way: after a result the next one starts on the following frame,
    // not inside the result handler.
    if (bResultReceived) checkInternetConnection();
}

// An empty hook does not stop the hand-over; `what` serves only the trace line.
void Main::runHook(const std::function<void(Main&)>& hook, const char* what) {
    if (hook) hook(*this);
    else Tracer::out(std::string("Main > hand-over : ") + what + " is not part of this build yet");
}

void Main::UserDataLoded() {
    // Decided before setParameters(), which picks the first section by it: a uid of 0 counts as
    // new, a uid of 1 as returning.
    if (StartupData::getInstance().uid <= 0) bNewUser = true;
    if (auto enter = art("mcEnterApp")) enter->setVisible(false);
    // The shell must be made first, because startup() ends with the hook that starts it.
    runHook(hooks.createShell, "the screen shell");
    setParameters();
    // Raised before the event goes out, so listeners of HANDED_OVER already find handedOver()
    // true.
    handedOver_ = true;
    dispatchEvent(HANDED_OVER);
}

void Main::startupDataFailed() {
    // Lowered before the popup returns to its choice, so the next road begins with the flag down.
    bGetUserDataCalled = false;
    if (login_) login_->roadFailed(LoginPopup::MSG_NOT_LOADED);
}

void Main::setParameters() {
    auto social = Services::getInstance().social;
    // A guest has no social log-in, so fb_Session ends up empty and the DataManager gets nullopt
    // rather than an empty string. This comes before the hooks below and those of startup().
    if (social && social->isLoggedIn()) fb_Session = social->accessToken();
    else fb_Session.clear();
    if (dataManager)
        dataManager->setSession(fb_Session.empty() ? std::nullopt : std::optional<std::string>(fb_Session));
    runHook(hooks.requestFreeItem, "the free offer item");
    // The levelling welcome is for a new player only.
    UserData::getInstance()->leveling_welcome = bNewUser;
    if (bNewUser) {
        // A new player goes to the city with the first-visit chain, a returning one to their own
        // boutique with the welcome chain.
        first_section = Constants::SECTION_CITY;
        runHook(hooks.firstVisitChain, "the first-visit tip chain");
    } else {
        first_section = Constants::SECTION_MY_BOUTIQUE;
        runHook(hooks.returningChain, "the returning-player welcome chain");
    }
    Constants::process_paths("/swf/decor/");
    startup();
}

void Main::startup() {
    // The order matters to the hooks: the event is tracked and the start-up data requested before
    // the shell starts.
    runHook(hooks.trackStartup, "the tracked event \"startup\"");
    runHook(hooks.getStartupData, "get_startup_data");
    // LOCAL is always true on the device: the page bridge is not set up.
    if (!Constants::LOCAL) External::set_callbacks();
    runHook(hooks.startShell, "the shell's start-up");
}

} // namespace game
