/*
 * Loads the popups package, queues requests until it is there, and puts each popup on screen. A
 * request goes through display_popup(), add_popup_clip() and then the set-up registered for its
 * key; popup_swf_loaded() sends the waiting requests down the same path. The fetch, the retry
 * timer and the try count together decide whether a new request starts a load or just waits.
 * Closing goes either by the tapped control, whose parent is taken to be the popup, or by the
 * `popup` member.
 */
#include "game/ui/Pop_Up.h"

#include "game/ui/PopupControls.h"

#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "game/asset/ArtFetch.h"
#include "game/data/Decor.h"
#include "game/data/PurchasableObject.h"
#include "game/data/UserData.h"
#include "rt/core/Loop.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/MainViewController.h"
#include "rt/tween/Tweener.h"
#include "game/ui/ContestPopups.h"
#include "game/ui/SocialPopups.h"
#include "game/ui/PhotoPopups.h"
#include "game/util/Tracer.h"

#include <set>

namespace game {

namespace {

std::shared_ptr<Pop_Up>& slot() {
    static std::shared_ptr<Pop_Up> instance;
    return instance;
}

const char* const kCloseKey = "pop_up:close";

// Keeps a finished load alive until its own dispatch has ended.
void releaseLater(std::shared_ptr<ArtFetch> fetch) {
    // The posted closure owns the fetch until the loop runs it. Without a loop the fetch is
    // released when this function returns.
    if (auto* loop = rt::Loop::currentOrNull()) loop->post([fetch] {});
}

} // namespace

// Leaves out FREE_ITEM_POPUP and BIRTHDAY_POPUP, which have a key constant but no place in this
// list. display_popup() does not consult the list; it asks the package for the symbol.
const std::vector<std::string>& Pop_Up::keys() {
    static const std::vector<std::string> all = {
        A_LIST_LIMIT, ADD_FLOOR, ADD_FLOOR_CONFIRM, ALERT, ALREADY_OWN, ALREADY_VOTED, BEST_DRESSED_LIST,
        BIRTHDAY_DRESS, BOUTIQUE_DIRECTORY, BUY_ITEM, DUPLICATE_LOOK, ENTER_LOOK_CONFIRM, ENTER_LOOK_CONFIRM_MB,
        GLAMDUEL_INTRO, FIRST_GLAMDUEL_WIN, FRIEND_ALREADY_HAS, FRIEND_BUY, FRIEND_BUY_CONFIRM,
        FRIEND_MESSAGE_BUY, HOW_TO_PLAY, LEVEL_3, LEVEL_4, LEVEL_5, LEVEL_6, LEVEL_7, LEVEL_8, LEVEL_9, LEVEL_PARIS,
        LEVEL_TOO_LOW, LEVEL_TOO_LOW_FIRST_TIME, LEVEL_UP, LIKE_STYLVANE, LIKE_CONTAINER, LOOKS_LIMIT,
        MAKE_ME_A_STAR, MY_BOUTIQUE_DECORATE, MY_BOUTIQUE_DRESS_UP, MY_BOUTIQUE_WELCOME_BACK, NEED_MORE_CASH,
        NO_LOOKS, NO_MY_LOOKS, NO_A_LIST_LOOKS, NO_A_LISTER_LOOKS, NO_TEAM_LOOKS, PARIS_LEVEL_LOW, PARIS_WELCOME,
        PARIS_INTRO_1, PARIS_INTRO_2, LOOK_PHOTO_CAPTION, PHOTO_CAPTION_RUNWAY, MY_BOUTIQUE_PHOTO_CAPTION,
        PHOTO_CAPTION_USER_BOUTIQUE, RESET_MY_BOUTIQUE_CONFIRM, SELECT_MODEL, THREE_DAY_REWARD, VOTE_LIMIT,
        WEEKLY_CHALLENGE};
    return all;
}

// Creates the manager on first use and registers the set-ups. The slot is filled before the
// registering starts, so a nested getInstance() gets the same object. The set-ups are stored in
// the manager, so they hold it weakly; a shared pointer there would be a cycle.
std::shared_ptr<Pop_Up> Pop_Up::getInstance() {
    auto& s = slot();
    if (!s) {
        s = std::make_shared<Pop_Up>();
        std::weak_ptr<Pop_Up> weak = s;
        s->registerSetUp(ALERT, [weak](const std::shared_ptr<rt::MovieClip>& p, const Args& a) {
            if (auto self = weak.lock()) self->setup_alert(p, a);
        });
        s->registerSetUp(BUY_ITEM, [weak](const std::shared_ptr<rt::MovieClip>& p, const Args& a) {
            if (auto self = weak.lock()) self->setup_buy_item(p, a);
        });
        s->registerSetUp(ALREADY_OWN, [weak](const std::shared_ptr<rt::MovieClip>& p, const Args& a) {
            if (auto self = weak.lock()) self->setup_already_own(p, a);
        });
        s->registerLevelSetUps();
        s->registerShoppingSetUps();
        PhotoPopups::registerSetUps(*s);
        ContestPopups::install(*s);
        SocialPopups::install(*s);
    }
    return s;
}

// The retry timer is cancelled and the fetch and listeners dropped before the slot is emptied,
// because someone else may still hold the manager and keep it alive.
void Pop_Up::resetForTests() {
    if (auto& s = slot()) {
        if (auto* loop = rt::Loop::currentOrNull(); loop && s->retryTimer_) loop->cancel(s->retryTimer_);
        s->fetch_.reset();
        s->removeAllListeners();
    }
    slot().reset();
}

// Made on first use. Loads refer to this record weakly, so its end with the manager also silences
// their callbacks.
const std::shared_ptr<PictureLoads>& Pop_Up::pictureLoads() {
    if (!pictureLoads_) pictureLoads_ = std::make_shared<PictureLoads>();
    return pictureLoads_;
}

// A later registration for the same key replaces the earlier one.
void Pop_Up::registerSetUp(const std::string& key, SetUp setUp) { setUps_[key] = std::move(setUp); }

// --- loading and the request queue ---

void Pop_Up::load_popups() {
    // Only a new round resets the count. A retry calls startFetch() directly, so its try adds to
    // the same round.
    attempts_ = 0;
    startFetch();
}

void Pop_Up::startFetch() {
    // One fetch at a time: a second call while one is running changes nothing here.
    if (fetch_) return;
    ++attempts_;
    retryTimer_ = 0;
    fetch_ = std::make_shared<ArtFetch>();
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    auto& info = fetch_->loader()->contentLoaderInfo();
    info.addEventListener(rt::Event::COMPLETE, [weak](rt::Event&) {
        auto s = weak.lock();
        // An empty fetch_ means this load was already settled or was dropped by a reset.
        if (!s || !s->fetch_) return;
        // The package has to be read before the next line moves the fetch away. That move also
        // empties fetch_, which lets a retry start a new one.
        auto package = s->fetch_->loader()->package();
        releaseLater(std::move(s->fetch_));
        if (package) s->popup_swf_loaded(package);
        else s->loadFailed("the popups are not a package");
    });
    info.addEventListener(rt::IOEvents::IO_ERROR, [weak](rt::Event& e) {
        auto s = weak.lock();
        if (!s || !s->fetch_) return;
        releaseLater(std::move(s->fetch_));
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        s->loadFailed(err ? err->text : "the load failed");
    });
    fetch_->start(Constants::SERVER_SWF + Constants::POPUPS_FILENAME + Constants::ART_EXTENSION);
}

void Pop_Up::loadFailed(const std::string& why) {
    Tracer::out("Pop_Up > load_popups : " + why + " (try " + std::to_string(attempts_) + " of " +
                std::to_string(LOAD_ATTEMPTS) + ")");
    // With three tries, failures at counts 1 and 2 schedule another try and the failure at 3 gives
    // up. Where no loop is running nothing can be scheduled, so the first failure already gives
    // up.
    if (attempts_ < LOAD_ATTEMPTS) {
        if (auto* loop = rt::Loop::currentOrNull()) {
            std::weak_ptr<Pop_Up> weak = weak_from_this();
            retryTimer_ = loop->schedule(RETRY_MS, [weak] {
                if (auto s = weak.lock()) s->startFetch();
            });
            return;
        }
    }
    // Given up: nobody waits behind the preloader for popups that cannot come.
    bool waited = !pending_popups.empty();
    // The queue is checked before it is cleared, so the player sees the error only if a popup was
    // really asked for.
    pending_popups.clear();
    attempts_ = 0;
    if (auto view = MainViewController::getInstance()) {
        view->hide_preloader();
        if (waited) view->show_load_error();
    }
}

void Pop_Up::popup_swf_loaded(const std::shared_ptr<const rt::ArtPackage>& package) {
    // Must be set before the queue is replayed, or display_popup() would put each request straight
    // back into it.
    popupAppDomain_ = package;
    attempts_ = 0;
    Tracer::out("Pop_Up > popup_swf_loaded : " + std::to_string(pending_popups.size()) + " waiting");
    // The replay works on a local copy of the queue, since a set-up may ask for further popups
    // while the loop runs.
    auto queue = std::move(pending_popups);
    pending_popups.clear();
    for (auto& r : queue) display_popup(r.type, std::move(r.args));
}

// --- showing ---

void Pop_Up::display_popup(const std::string& key, Args args) {
    // Shows the popup now if the package is there, otherwise queues the request. A key the package
    // does not hold, or one that is not a clip, is traced and leaves the current popup as it was.
    auto view = MainViewController::getInstance();
    if (!popupAppDomain_) {
        pending_popups.push_back({key, std::move(args)});
        if (key != THREE_DAY_REWARD && view) view->show_preloader();
        // After a round that gave up, a new request tries again.
        if (!fetch_ && !retryTimer_) load_popups();
        return;
    }
    Tracer::out("Pop_Up > display_popup : " + key, false);
    if (view) view->hide_preloader();
    if (!popupAppDomain_->hasSymbol(key)) {
        Tracer::out("Pop_Up > display_popup : the popups hold no \"" + key + "\"");
        return;
    }
    auto clip = popupAppDomain_->instantiateAs<rt::MovieClip>(key);
    if (!clip) {
        Tracer::out("Pop_Up > display_popup : \"" + key + "\" is not a clip");
        return;
    }
    // The name has to be set before add_popup_clip(), which picks the layer and the placing by it.
    // HideCloseButton() later recognises the buy popup by it too.
    clip->setName(key);
    add_popup_clip(clip);
    if (auto it = setUps_.find(key); it != setUps_.end() && it->second) {
        auto setUp = it->second; // a set-up may register others
        setUp(clip, args);
    }
}

std::shared_ptr<rt::DisplayObjectContainer> Pop_Up::layerFor(const std::string& name) {
    auto view = MainViewController::getInstance();
    if (!view) return nullptr;
    if (name == BIRTHDAY_POPUP) return view->specials_container;
    if (name == LEVEL_UP) return view->level_up_container;
    return view->pop_up_container;
}

// Makes the clip current, adds it to its layer and announces it. POPUP_OPENED goes out before the
// clip is placed and faded, so listeners still find it at its original position.
void Pop_Up::add_popup_clip(const std::shared_ptr<rt::MovieClip>& clip) {
    if (!clip) return;
    popup = clip;
    auto layer = layerFor(clip->name());
    if (!layer) {
        Tracer::out("Pop_Up > add_popup_clip : no screen shell for \"" + clip->name() + "\"");
        return;
    }
    layer->addChild(clip);
    if (auto view = MainViewController::getInstance()) view->show_popup_blocker();
    rt::Event opened(POPUP_OPENED);
    dispatchEvent(opened);
    if (auto close = clip->getChildByName("close_mc")) wireClose(close);
    // These four keep the position they come with; other popups get their origin at the middle of
    // the screen.
    static const std::set<std::string> unplaced = {PARIS_INTRO_1, PARIS_INTRO_2, LIKE_STYLVANE, LIKE_CONTAINER};
    if (!unplaced.count(clip->name())) {
        clip->setX(Constants::SCREEN_WIDTH / 2.0);
        clip->setY(Constants::SCREEN_HEIGHT / 2.0);
    }
    clip->setAlpha(0);
    rt::Tweener::instance().addTween(clip, {{{rt::TweenProperty::Alpha, 1}}, FADE_SECONDS, 0, "linear", {}});
}

// The control must be a direct child of its popup, because remove_pop_up() removes the control's
// parent. The listener sits on the control, so it refers to the control weakly.
void Pop_Up::wireClose(const std::shared_ptr<rt::DisplayObject>& control) {
    if (!control) return;
    control->setButtonMode(true);
    control->setUseHandCursor(true);
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    std::weak_ptr<rt::DisplayObject> weakControl = control;
    control->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, kCloseKey),
                              [weak, weakControl](rt::Event&) {
                                  auto s = weak.lock();
                                  auto c = weakControl.lock();
                                  if (s && c) s->remove_pop_up(c);
                              });
}

void Pop_Up::alert(const std::string& text) { display_popup(ALERT, {text}); }

// --- closing ---

void Pop_Up::remove_pop_up(const std::shared_ptr<rt::DisplayObject>& control) {
    // Climbs from the control to its popup and on to the layer. After a first close the popup has
    // no parent, so a second tap ends at the trace and closed_popup() is not called twice. The
    // `popup` member is not cleared here.
    auto* parent = control ? control->parent() : nullptr;
    auto* layer = parent ? parent->parent() : nullptr;
    if (!parent || !layer) {
        Tracer::out("Pop_Up > remove_pop_up : the popup is no longer on screen");
        return;
    }
    layer->removeChild(parent);
    if (auto view = MainViewController::getInstance()) view->closed_popup();
}

void Pop_Up::remove_current_pop_up() {
    // The clip may already be off screen; then only the reference is dropped, and the view is told
    // of the close all the same.
    if (popup && popup->parent()) popup->parent()->removeChild(popup.get());
    popup.reset();
    if (auto view = MainViewController::getInstance()) view->closed_popup();
}

// --- the message box ---

void Pop_Up::setup_alert(const std::shared_ptr<rt::MovieClip>& p, const Args& args) {
    // The first argument is the text and the optional second one a callback. any_cast matches
    // exact types: a string literal passed as const char*, or a bare lambda, is ignored, so the
    // text stays empty or no callback runs.
    std::string text;
    std::function<void()> callback;
    if (!args.empty())
        if (auto* t = std::any_cast<std::string>(&args[0])) text = *t;
    if (args.size() > 1)
        if (auto* f = std::any_cast<std::function<void()>>(&args[1])) callback = *f;
    if (auto field = std::dynamic_pointer_cast<rt::TextField>(p->getChildByName("content_text"))) field->setHtmlText(text);
    auto ok = p->getChildByName("ok_mc");
    if (!ok) return;
    ok->setButtonMode(true);
    ok->setUseHandCursor(true);
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    std::weak_ptr<rt::DisplayObject> weakOk = ok;
    ok->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, "pop_up:ok"),
                         [weak, weakOk, callback](rt::Event&) {
                             auto s = weak.lock();
                             auto c = weakOk.lock();
                             // Only for a popup that is still showing.
                             if (!s || !c || !c->parent() || !c->parent()->parent()) return;
                             // The callback runs while the alert is still on screen. It may open
                             // another popup, since the removal goes by the tapped button and not
                             // by `popup`. If it closes the alert itself, remove_pop_up() just
                             // traces.
                             if (callback) callback();
                             s->remove_pop_up(c);
                         });
}

// Changes only the buy button, its tip and the added badge; the popup's close control is not
// touched. Without an article the open buy popup is marked whatever it shows.
void Pop_Up::HideCloseButton(const std::shared_ptr<PurchasableObject>& answered) {
    if (!popup || popup->name() != BUY_ITEM) return;
    if (answered) {
        // A late answer for an article whose popup has closed leaves another
        // article's buy popup as it is.
        auto* shown = popup->props().get<std::shared_ptr<PurchasableObject>>("article");
        // An equal id is not enough: a Decor and an article that is no Decor count as different
        // even when both have id 12.
        bool decor = bool(std::dynamic_pointer_cast<Decor>(answered));
        if (!shown || !*shown || (*shown)->id != answered->id || bool(std::dynamic_pointer_cast<Decor>(*shown)) != decor)
            return;
    }
    for (const char* name : {"buy_fcash_btn", "buy_fcash_tip"})
        if (auto c = popup->getChildByName(name)) c->setVisible(false);
    if (auto added = popup->getChildByName("mc_Added")) added->setVisible(true);
}

void Pop_Up::display_insufficient_level(const std::shared_ptr<PurchasableObject>& item) {
    if (!item) return;
    // Each level stands for 1000 points. For a level 5 item and a player with 4200 points, 5 *
    // 1000 - 4200 gives "800 points"; with 4999 it gives 1, worded "1 point".
    std::int64_t n = item->level * 1000 - UserData::getInstance()->points;
    alert("Oops, you need " + (n == 1 ? std::string("1 point") : std::to_string(n) + " points") +
          " to get to the level required to buy this item. You're almost there!");
}

} // namespace game
