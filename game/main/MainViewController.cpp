/*
 * Stacks the game's display layers, loads section movies and swaps them on screen, and passes
 * popup, message-center and notice requests on to their layers or services. A section request
 * takes a number from one rising counter; when its art arrives, that number and the current
 * section decide whether the movie becomes the intro, the first screen, a hidden waiting screen or
 * the new screen that add_swf fades in. Callbacks hold the shell weakly, so a late load or tween
 * does nothing once it is gone. create must run before getInstance gives anything, and init before
 * the popup, footer and message-center methods that use their layers unchecked.
 */
#include "game/main/MainViewController.h"

#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "game/asset/ArtFetch.h"
#include "game/asset/AssetManager.h"
#include "rt/core/Loop.h"
#include "rt/core/Timer.h"
#include "game/data/DataManager.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Intro.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/sound/BackGroundMusic.h"
#include "game/sound/SoundEffectManager.h"
#include "rt/tween/Tweener.h"
#include "game/util/Tracer.h"

#include <cmath>

namespace game {

namespace {

// The pointer is built on the first call and stays empty until create fills it; resetForTests
// empties it again.
std::shared_ptr<MainViewController>& slot() {
    static std::shared_ptr<MainViewController> instance;
    return instance;
}

// Keeps a finished load alive until its own dispatch has ended.
void releaseLater(std::shared_ptr<ArtFetch> fetch) {
    // The posted task does nothing but own a copy of the pointer, so the fetch lives until the
    // loop has run and dropped that task. Without a loop this reference simply ends with the call.
    if (auto* loop = rt::Loop::currentOrNull()) loop->post([fetch] {});
}

} // namespace

// The wiring is done here and not in the constructor because the listeners need a weak pointer to
// the shell, which exists only once a shared_ptr owns it. The preloader's layer is made ahead of
// the others, so the preloader can show before init has run.
std::shared_ptr<MainViewController> MainViewController::create(const std::shared_ptr<Main>& main) {
    auto shell = std::make_shared<MainViewController>(main);
    slot() = shell;
    // The start screen's art goes.
    for (const char* name : {"mcEnterApp", "mcEnterApp.btnFB", "mcEnterApp.mc_Privacy", "mcEnterApp.mc_Terms",
                             "mc_Fb_pop", "mc_BGApp"})
        if (auto o = main->art(name)) o->setVisible(false);
    // init keeps this layer and only adds it to Main again, in its place among the others.
    shell->pre_loader_container = shell->makeLayer("pre_loader_container", Constants::GAME_START_X, 0);
    main->addChild(shell->pre_loader_container);
    // The preloader movie: its arrival shows it.
    shell->preloaderLoad_ = std::make_shared<ArtFetch>();
    std::weak_ptr<MainViewController> weak = shell;
    auto& info = shell->preloaderLoad_->loader()->contentLoaderInfo();
    // An empty preloaderLoad_ means that the load has already been dealt with or was dropped by
    // resetForTests. The movie is read before the fetch is moved away, because the move leaves the
    // member null.
    info.addEventListener(rt::Event::COMPLETE, [weak](rt::Event&) {
        auto s = weak.lock();
        if (!s || !s->preloaderLoad_) return;
        auto movie = std::dynamic_pointer_cast<rt::MovieClip>(s->preloaderLoad_->loader()->content());
        releaseLater(std::move(s->preloaderLoad_));
        if (movie) s->preloaderArrived(movie);
    });
    info.addEventListener(rt::IOEvents::IO_ERROR, [weak](rt::Event&) {
        // Nothing is shown; show_preloader then never shows anything.
        if (auto s = weak.lock()) releaseLater(std::move(s->preloaderLoad_));
    });
    // Started after both listeners are in place, so that an end reported during start is not
    // missed.
    shell->preloaderLoad_->start(Constants::SERVER_SWF + Constants::PRELOADER_SWF);
    return shell;
}

std::shared_ptr<MainViewController> MainViewController::getInstance() { return slot(); }

// Emptying loads_ also silences late completions, since sectionLoaded returns when it finds no
// entry for its number. The shell itself lives on if someone else still holds it.
void MainViewController::resetForTests() {
    if (auto& s = slot()) {
        s->loads_.clear();
        s->preloaderLoad_.reset();
        s->introTimer_.reset();
        s->removeAllListeners();
    }
    slot().reset();
}

// Main is held weakly, so the shell does not keep it alive; methods that need it lock it through
// mainOrNull and must cope with null.
MainViewController::MainViewController(std::weak_ptr<Main> main) : main_(std::move(main)) {}

MainViewController::~MainViewController() = default;

std::shared_ptr<Main> MainViewController::mainOrNull() const { return main_.lock(); }

// Only builds the layer; the caller has to add it to a parent.
std::shared_ptr<rt::Sprite> MainViewController::makeLayer(const std::string& name, double x, double y) {
    auto layer = std::make_shared<rt::Sprite>();
    layer->setName(name);
    layer->setX(x);
    layer->setY(y);
    return layer;
}

// The order of the add calls is the stacking order, since each new child lies above the earlier
// ones. Moving a line here changes what covers what. Without Main nothing is built and the layers
// stay null.
void MainViewController::init() {
    auto main = mainOrNull();
    if (!main) return;
    const double gx = Constants::GAME_CENTER_WIDTH;
    // Takes the member by reference, so one call both fills the field and puts the layer on top of
    // those added so far.
    auto add = [&](std::shared_ptr<rt::Sprite>& field, const std::string& name, double x, double y) {
        field = makeLayer(name, x, y);
        main->addChild(field);
    };
    add(main_container, "main_container", 0, 0);
    add(cleanup_container, "cleanup_container", gx, 0);
    add(footer_container, "footer_container", gx, Constants::GAME_SCREEN_HEIGHT);
    // The footer and both headers start transparent; show_first_screen fades them in once the gate
    // has opened.
    footer_container->setAlpha(0);
    add(header_container_left, "header_container_left", 0, 0);
    header_container_left->setAlpha(0);
    add(header_container_right, "header_container_right", 0, 0);
    header_container_right->setAlpha(0);
    add(intro_container, "intro_container", 0, 0);
    add(message_center_container, "message_center_container", gx, 0);
    message_center_container->setVisible(false);
    if (!pre_loader_container) pre_loader_container = makeLayer("pre_loader_container", Constants::GAME_START_X, 0);
    // Puts the preloader above the message center and below the snapshot and popup layers, until
    // show_preloader raises it.
    main->addChild(pre_loader_container);
    add(snapshot_container, "snapshot_container", 0, 0);
    add(pop_up_blocker, "pop_up_blocker", 0, 0);
    // A black sheet at 30 percent directly beneath the popup layer: it dims what was added before
    // it, while popups stay bright. It remains hidden until show_popup_blocker.
    pop_up_blocker->graphics().beginFill(0x000000, 0.3);
    pop_up_blocker->graphics().drawRect(0, 0, Constants::STAGE_WIDTH, Constants::SCREEN_HEIGHT);
    pop_up_blocker->graphics().endFill();
    pop_up_blocker->setVisible(false);
    add(pop_up_container, "pop_up_container", gx, 0);
    add(level_up_container, "level_up_container", gx, 0);
    add(specials_container, "specials_container", gx, 0);
    add(game_element_container, "game_element_container", gx, 0);
    add(notification_container, "notification_container", gx, 0);
    add(tip_container, "tip_container", 0, 0);
}

// --- preloader ---

void MainViewController::preloaderArrived(const std::shared_ptr<rt::MovieClip>& movie) {
    // Must be set before show_preloader is called below, which returns early while preloader_ is
    // null.
    preloader_ = movie;
    movie->setName("preloader");
    pre_loader_container->addChild(movie);
    // Shown only if no load has ended since it was last asked for.
    if (preloaderWanted_) show_preloader();
    else hide_preloader();
}

// The wish is recorded before the check for the movie, so a call that comes too early is still
// honoured by preloaderArrived.
void MainViewController::show_preloader() {
    preloaderWanted_ = true;
    if (!preloader_) return;
    // Clears the percentage that an earlier load may have left.
    if (auto field = std::dynamic_pointer_cast<rt::TextField>(preloader_->getChildByPath("preLoaderClip.pre_txt")))
        field->setText("");
    pre_loader_container->setVisible(true);
    // The layer was created at GAME_START_X; from the first show on it sits at the stage origin.
    pre_loader_container->setX(0);
    pre_loader_container->setY(0);
    if (auto main = mainOrNull()) {
        // Adding the layer again moves it to the end of Main's children, so it covers even the
        // layers that init placed above it.
        main->addChild(pre_loader_container);
        // The not-connected banner stays above every layer.
        main->raiseBanner();
    }
}

// Clearing the wish keeps a movie that arrives later from appearing.
void MainViewController::hide_preloader() {
    preloaderWanted_ = false;
    if (pre_loader_container) pre_loader_container->setVisible(false);
}

// A visible layer is not enough: before the movie has arrived the layer may be visible but empty.
bool MainViewController::preloaderShown() const {
    return preloader_ && pre_loader_container && pre_loader_container->visible();
}

// --- section art ---

void MainViewController::load_swf(const std::string& url) { startLoad(url); }

// Returns at once with the load's number; the outcome comes later through sectionLoaded or
// sectionFailed. Numbers start at 1, which leaves 0 free to mean "no load" in firstScreenLoad_.
std::uint64_t MainViewController::startLoad(const std::string& url, bool screenRequest) {
    swf_filename_ = url;
    std::uint64_t id = ++nextLoad_;
    // The first screen's movie loads beside the intro: it is not a request
    // for the screen on show, so it neither wins over nor loses to one.
    if (screenRequest) lastRequested_ = id;
    auto fetch = std::make_shared<ArtFetch>();
    // This entry keeps the fetch alive while it runs, and its presence marks the load as still
    // open.
    loads_[id] = fetch;
    std::weak_ptr<MainViewController> weak = weak_from_this();
    // The INIT listener belongs to the fetch's own loader, so a strong pointer in it could keep
    // the fetch alive through itself.
    std::weak_ptr<ArtFetch> weakFetch = fetch;
    auto& info = fetch->loader()->contentLoaderInfo();
    info.addEventListener(rt::IOEvents::PROGRESS, [weak](rt::Event& e) {
        auto s = weak.lock();
        auto* p = dynamic_cast<rt::ProgressEvent*>(&e);
        // A total that is not above zero gives no text, which also avoids dividing by it. The
        // result is rounded down, so 100% appears only when the loaded count has reached the
        // total.
        if (!s || !p || !s->preloader_ || !(p->bytesTotal > 0)) return;
        if (auto field = std::dynamic_pointer_cast<rt::TextField>(s->preloader_->getChildByPath("preLoaderClip.pre_txt")))
            field->setText(std::to_string(int(std::floor(p->bytesLoaded / p->bytesTotal * 100))) + "%");
    });
    info.addEventListener(rt::Event::INIT, [weakFetch](rt::Event&) {
        // Nothing plays off screen.
        if (auto f = weakFetch.lock())
            if (auto movie = std::dynamic_pointer_cast<rt::MovieClip>(f->loader()->content())) movie->stop();
    });
    info.addEventListener(rt::Event::COMPLETE, [weak, id, url](rt::Event&) {
        if (auto s = weak.lock()) s->sectionLoaded(id, url);
    });
    info.addEventListener(rt::IOEvents::IO_ERROR, [weak, id, url](rt::Event& e) {
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        if (auto s = weak.lock()) s->sectionFailed(id, url, err ? err->text : "the load failed");
    });
    fetch->start(url);
    return id;
}

// Sorts a failure into three cases: the first screen's movie is retried or reported, the intro
// goes to introFailed, and for other loads only the newest request may take the preloader down.
void MainViewController::sectionFailed(std::uint64_t id, const std::string& url, const std::string& why) {
    Tracer::out("MainViewController > load_swf : " + why);
    if (auto it = loads_.find(id); it != loads_.end()) {
        releaseLater(it->second);
        loads_.erase(it);
    }
    std::weak_ptr<MainViewController> weak = weak_from_this();
    if (id == firstScreenLoad_) {
        // The gate waits for this movie: tried again, then the player is told.
        firstScreenLoad_ = 0;
        retry_or_report("the first screen (" + url + ")", firstScreenAttempts_, [weak] {
            // Checked again when the retry fires, because the gate may have opened in the
            // meantime.
            if (auto s = weak.lock(); s && !s->gateOpened_) s->loadFirstScreen();
        });
        return;
    }
    // The intro is recognised by its address, as load_swf hands out no number. The two other tests
    // keep a late failure from restarting an intro that has arrived or ended.
    if (url == introUrl_ && !intro_screen && !introEnded_) {
        introFailed();
        return;
    }
    // The player is not left behind the preloader: the screen stays as it was.
    if (id == lastRequested_) hide_preloader();
}

void MainViewController::sectionLoaded(std::uint64_t id, const std::string& url) {
    auto it = loads_.find(id);
    // No entry means the load was already handled or was dropped by resetForTests.
    if (it == loads_.end()) return;
    // Copied out before the erase, because the movie is still to be read from this fetch's loader.
    auto fetch = it->second;
    loads_.erase(it);
    releaseLater(fetch);
    auto movie = std::dynamic_pointer_cast<rt::MovieClip>(fetch->loader()->content());
    if (id == firstScreenLoad_) {
        // Cleared first, so that no later load can be taken for this one.
        firstScreenLoad_ = 0;
        if (movie) firstScreenArrived(movie);
        else Tracer::out("MainViewController > load_swf : " + url + " is not a movie");
        return;
    }
    // If load 5 is requested while load 4 runs, 4 arrives with latest false: the preloader stays
    // up for 5, and outside the intro section 4 is dropped below.
    const bool latest = id == lastRequested_;
    // Done before the movie check, so a file that holds no movie does not leave the player behind
    // the preloader.
    if (latest) hide_preloader();
    if (!movie) {
        Tracer::out("MainViewController > load_swf : " + url + " is not a movie");
        return;
    }
    auto main = mainOrNull();
    if (main && main->current_section == Constants::SECTION_INTRO) {
        // The first movie to arrive while the intro layer is empty becomes the intro; its address
        // is not compared here.
        if (intro_container && intro_container->numChildren() == 0 && !intro_screen && !introEnded_) {
            introArrived(movie);
            return;
        }
        // A movie arriving while the intro plays waits hidden.
        screen = movie;
        // Placed ready but transparent; when the city is the first section, show_first_screen
        // fades in the movie that screen points to.
        movie->setX(SECTION_X);
        movie->setAlpha(0);
        main_container->addChild(movie);
        return;
    }
    // Tested only after the intro branch, so a movie arriving during the intro is kept even when
    // it is not the newest request.
    if (!latest) {
        Tracer::out("MainViewController > load_swf : " + url + " arrived after a later request, dropped");
        return;
    }
    add_swf(movie);
}

// Puts the new clip over the old one and changes the screen controller at once; fadeEnded removes
// the old art a fade later. The clip must be stored in screen and added to its layer before the
// new controller starts.
void MainViewController::add_swf(const std::shared_ptr<rt::MovieClip>& clip) {
    if (!clip || !main_container) return;
    screen = clip;
    auto& tw = rt::Tweener::instance();
    // If the same clip is added again before its fade has ended, the old tween would work against
    // this one and call fadeEnded too early.
    tw.removeTweens(clip.get());
    clip->setAlpha(0);
    clip->setX(SECTION_X);
    std::weak_ptr<MainViewController> weak = weak_from_this();
    tw.addTween(clip, {{{rt::TweenProperty::Alpha, 1}}, FADE_SECONDS, 0, FADE_EASING, [weak] {
                           if (auto s = weak.lock()) s->fadeEnded();
                       }});
    main_container->addChild(clip);
    clip->play();
    if (auto main = mainOrNull()) {
        // The old controller goes before the new one starts, so the two do not run side by side.
        main->destroy_screen_controller();
        main->init_screen_controller();
    }
}

// Children are removed from the bottom until one is left, so the newest stays: of A, B and C,
// first A goes, then B, and C remains.
void MainViewController::fadeEnded() {
    while (main_container && main_container->numChildren() > 1) main_container->removeChildAt(0);
    // Gives back the bars that load_asset switched off.
    Neighbours::call(Neighbours::get().setBarsActive, "the top bars", true);
}

// For a clip that is already loaded, such as one handed to a load_asset callback. The bars come
// back here at once, without waiting for the fade to end.
void MainViewController::swap_swf(const std::shared_ptr<rt::MovieClip>& clip) {
    Neighbours::call(Neighbours::get().setBarsActive, "the top bars", true);
    hide_preloader();
    add_swf(clip);
}

// Takes its number from the same counter as startLoad, so a load_swf and a load_asset can outdate
// each other.
void MainViewController::load_asset(const std::string& name, AssetCallback callback) {
    std::string url = Constants::SERVER_SWF + name + Constants::ART_EXTENSION;
    std::uint64_t id = ++nextLoad_;
    lastRequested_ = id;
    std::weak_ptr<MainViewController> weak = weak_from_this();
    auto requester = AssetRequester::make(
        [weak, id, callback](const std::shared_ptr<rt::DisplayObject>& asset, const std::string& u) {
            auto s = weak.lock();
            if (!s) return;
            // An outdated result leaves the preloader and the bars alone, because the newer
            // request still needs them as they are.
            if (id != s->lastRequested_) {
                Tracer::out("MainViewController > load_asset : " + u + " arrived after a later request, dropped");
                return;
            }
            auto clip = std::dynamic_pointer_cast<rt::MovieClip>(asset);
            // On success the preloader and the bars are left to the callback; swap_swf takes care
            // of both.
            if (callback && clip) callback(clip, u);
        },
        [weak, id](const std::string& u) {
            Tracer::out("MainViewController > load_asset : " + u + " did not load");
            auto s = weak.lock();
            // A later request ends the preloader and gives the bars back itself.
            if (!s || id != s->lastRequested_) return;
            // The screen stays as it was and the player can go on.
            s->hide_preloader();
            Neighbours::call(Neighbours::get().setBarsActive, "the top bars", true);
        });
    AssetManager::getInstance().getAssetFor(url, requester);
    // The bars stay off until swap_swf, fadeEnded or the failure handler above switches them on
    // again.
    Neighbours::call(Neighbours::get().setBarsActive, "the top bars", false);
}

// --- popups ---

void MainViewController::addPopup(const std::shared_ptr<rt::DisplayObject>& clip) {
    // A null clip must not raise the blocker, which would then cover the game with no popup to
    // close.
    if (!clip) return;
    pop_up_container->addChild(clip);
    show_popup_blocker();
}

// Empties the layer from the bottom and puts back a child flagged "no_remove"; if several carry
// the flag, the topmost is the one kept. closed_popup runs only when something was removed and
// nothing kept, so an already empty layer sends no event.
void MainViewController::removePopups() {
    if (!pop_up_container) return;
    std::shared_ptr<rt::DisplayObject> kept;
    bool removed = false;
    while (pop_up_container->numChildren() > 0) {
        // Held in a shared pointer so that the child outlives its removal and its flag can still
        // be read.
        auto child = pop_up_container->getChildAt(0);
        pop_up_container->removeChildAt(0);
        removed = true;
        if (child->props().flag("no_remove")) kept = child;
    }
    if (kept) pop_up_container->addChild(kept);
    else if (removed) closed_popup();
}

// While another popup is still open this does nothing: closing one of two leaves the blocker up
// and sends no CLOSED_POPUP.
void MainViewController::closed_popup() {
    if (pop_up_container && pop_up_container->numChildren() > 0) return;
    hide_popup_blocker();
    rt::Event e(CLOSED_POPUP);
    dispatchEvent(e);
}

// Counts level-up and specials as popups too, but not the message center. Layers are null before
// init and are then skipped.
bool MainViewController::in_popup() const {
    for (auto* layer : {pop_up_container.get(), level_up_container.get(), specials_container.get()})
        if (layer && layer->numChildren() > 0) return true;
    return false;
}

void MainViewController::show_popup_blocker() {
    if (pop_up_blocker) pop_up_blocker->setVisible(true);
}

void MainViewController::hide_popup_blocker() {
    if (pop_up_blocker) pop_up_blocker->setVisible(false);
}

// --- message center ---

void MainViewController::addMessageCenter(const std::shared_ptr<rt::DisplayObject>& clip) {
    // The layer holds one clip at a time: a new one replaces the old, and null just empties it.
    // Visibility is not touched.
    message_center_container->removeChildren();
    if (clip) message_center_container->addChild(clip);
}

void MainViewController::showMessageCenter() {
    // Changed before the event goes out, so listeners that ask inMessageCenter get the new state;
    // hideMessageCenter keeps the same order.
    message_center_container->setVisible(true);
    rt::Event e(OPENED_MESSAGE_CENTER);
    dispatchEvent(e);
}

void MainViewController::hideMessageCenter() {
    message_center_container->setVisible(false);
    rt::Event e(CLOSED_MESSAGE_CENTER);
    dispatchEvent(e);
}

bool MainViewController::inMessageCenter() const {
    return message_center_container && message_center_container->visible();
}

bool MainViewController::inGiftCenter() const { return false; }

// --- other services ---

void MainViewController::removeNotifications() {
    Neighbours::call(Neighbours::get().clearNotifications, "the notice queue");
}

void MainViewController::show_free_item_btn() {
    auto main = mainOrNull();
    // The button belongs to the city, so in other sections both this call and hide_free_item_btn
    // are ignored.
    if (main && main->current_section == Constants::SECTION_CITY)
        Neighbours::call(Neighbours::get().cityFreeItemButton, "the city's free-item button", true);
}

void MainViewController::hide_free_item_btn() {
    auto main = mainOrNull();
    if (main && main->current_section == Constants::SECTION_CITY)
        Neighbours::call(Neighbours::get().cityFreeItemButton, "the city's free-item button", false);
}

void MainViewController::open_free_item_popup() {
    Neighbours::call(Neighbours::get().openFreeItemPopup, "the free-item popup");
}

void MainViewController::add_game_element(const std::shared_ptr<rt::DisplayObject>& obj) {
    if (obj) game_element_container->addChild(obj);
}

void MainViewController::add_cleanup_element(const std::shared_ptr<rt::DisplayObject>& obj) {
    if (obj) cleanup_container->addChild(obj);
}

void MainViewController::add_snapshot_ui(const std::shared_ptr<rt::DisplayObject>& obj) {
    if (obj) snapshot_container->addChild(obj);
}

void MainViewController::show_snapshot_effect() {
    BackGroundMusic::getInstance().effects().play_sound(Constants::RUNWAY_SOUND_FX, Constants::RUNWAY_SOUND_FX_VOLUME);
    auto flash = std::make_shared<rt::Shape>();
    flash->setName("snapshot_flash");
    flash->graphics().beginFill(0xFFFFFF, 1);
    flash->graphics().drawRect(0, 0, Constants::SCREEN_WIDTH, Constants::GAME_SCREEN_HEIGHT);
    flash->graphics().endFill();
    snapshot_container->addChild(flash);
    std::weak_ptr<rt::Shape> weak = flash;
    rt::Tweener::instance().addTween(flash, {{{rt::TweenProperty::Alpha, 0}}, 0.75, 0, "linear", [weak] {
                                                 auto f = weak.lock();
                                                 // The sheet may already have been taken off its
                                                 // layer before the tween ends.
                                                 if (f && f->parent()) f->parent()->removeChild(f.get());
                                             }});
}

// Relies on the footer's order: child 0 is the bar, and the browser is added behind it as child 1.
// hide_decor_browser undoes exactly this arrangement.
void MainViewController::show_decor_browser(const std::shared_ptr<rt::DisplayObject>& browser, bool animate) {
    if (!browser) return;
    footer_container->addChild(browser);
    std::weak_ptr<rt::Sprite> footer = footer_container;
    auto hideBar = [footer] {
        auto f = footer.lock();
        if (f && f->numChildren() > 0) f->getChildAt(0)->setVisible(false);
    };
    if (!animate) {
        hideBar();
        return;
    }
    double restY = browser->y();
    // Starts lower by its own height and slides up: with a rest position of -100 and a height of
    // 120 it starts at 20. The bar is hidden only after the slide, so the footer is not empty
    // meanwhile.
    browser->setY(restY + browser->height());
    rt::Tweener::instance().addTween(browser, {{{rt::TweenProperty::Y, restY}}, 1, 0, "easeOutSine", hideBar});
}

void MainViewController::hide_decor_browser() {
    // The bar is shown again whether or not a browser is open; the count check below makes a
    // second call harmless.
    if (footer_container->numChildren() > 0) footer_container->getChildAt(0)->setVisible(true);
    if (footer_container->numChildren() > 1) footer_container->removeChildAt(1);
}

std::shared_ptr<rt::DisplayObject> MainViewController::get_game_asset(const std::string& name) const {
    // Gives null both before the package has arrived and for a name it does not hold, so callers
    // must check the result.
    if (!gameAssets_ || !gameAssets_->hasSymbol(name)) return nullptr;
    return gameAssets_->instantiate(name);
}

} // namespace game
