/*
 * Shows queued notices one at a time, each a clip made from an art package that is loaded when the
 * first notice is added. add_notification queues, show_next takes the front entry, places it and
 * arms its tap and fade, and either of those ends in remove_current, which calls show_next again.
 * The member notification is the lock of this cycle: while it is set, nothing else is shown.
 */
#include "game/ui/Notification.h"

#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "game/asset/ArtFetch.h"
#include "rt/core/Loop.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/MainViewController.h"
#include "rt/tween/Tweener.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

namespace {

std::shared_ptr<Notification>& slot() {
    static std::shared_ptr<Notification> instance;
    return instance;
}

const char* const kTapKey = "notification:tap";
constexpr double FADE_SECONDS = 0.5;

// The empty task holds the fetch until the loop runs it, because the fetch is given up from inside
// an event of its own loader and must outlive that event.
void releaseLater(std::shared_ptr<ArtFetch> fetch) {
    if (auto* loop = rt::Loop::currentOrNull()) loop->post([fetch] {});
}

std::string textArg(const std::vector<rt::JsonValue>& args, std::size_t i) {
    return i < args.size() ? args[i].asText() : std::string();
}

} // namespace

std::shared_ptr<Notification> Notification::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_shared<Notification>();
    return s;
}

void Notification::resetForTests() {
    if (auto& s = slot()) {
        // Dropping the fetches also makes a late finish harmless: it no longer finds its id in
        // loads_.
        s->loads_.clear();
        if (s->notification) rt::Tweener::instance().removeTweens(s->notification.get());
        s->removeAllListeners();
    }
    slot().reset();
}

std::pair<double, double> Notification::positionOf(int code) {
    switch (code) {
    case POSITION_TOP_RIGHT: return {570, 20};
    case POSITION_BOTTOM_LEFT: return {-51, 508};
    case POSITION_TOP_LEFT: return {-41, 0};
    case POSTIION_BOTTOM_RIGHT: return {557, 334};
    // Every other code, POSITION_CENTER among them, gives the middle of the screen.
    default: return {Constants::SCREEN_WIDTH / 2.0, Constants::SCREEN_HEIGHT / 2.0};
    }
}

double Notification::fadeDelayOf(int code) {
    // A negative delay tells set_fade_out to start no fade.
    if (code == FADE_OUT_NONE) return -1;
    return code == FADE_OUT_SPEED_SLOW ? 7.5 : 3.5;
}

// --- the queue ---

void Notification::add_notification(const std::string& type, std::vector<rt::JsonValue> args) {
    Tracer::out("Notification > add_notification : " + type, false);
    // Queued before the package is checked, so the notice that starts the load is shown once it
    // completes.
    pending_notifications.emplace_back(type, std::move(args));
    // Each notice added before the package arrives starts a load of its own. That is also the
    // retry after a failed load, which leaves the queue as it was.
    if (!package_) {
        if (auto view = MainViewController::getInstance()) view->show_preloader();
        load_notifications();
        return;
    }
    // With a notice on screen the new one just waits; remove_current reaches it later.
    if (!notification) show_next();
}

void Notification::small_notice(const std::string& text) { add_notification(SMALL_NOTICE, {rt::JsonValue(text)}); }

void Notification::notice(const std::string& text, int position) {
    add_notification(NOTICE, {rt::JsonValue(text), rt::JsonValue(position)});
}

void Notification::clear_notifications() {
    if (notification) {
        rt::Tweener::instance().removeTweens(notification.get());
        notification->removeEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, kTapKey));
    }
    if (auto view = MainViewController::getInstance(); view && view->notification_container)
        view->notification_container->removeChildren();
    // The package and any running loads are kept; a load that ends after this finds an empty queue
    // and shows nothing.
    pending_notifications.clear();
    notification.reset();
}

void Notification::load_notifications() {
    std::uint64_t id = ++nextLoad_;
    auto fetch = std::make_shared<ArtFetch>();
    // loads_ owns the fetch while it runs, and is filled before start so that even an immediate
    // event finds its entry.
    loads_[id] = fetch;
    std::weak_ptr<Notification> weak = weak_from_this();
    auto& info = fetch->loader()->contentLoaderInfo();
    // Common end of both outcomes: a null `why` means the load completed, though it still counts
    // as failed if what came is not a package.
    auto finish = [weak, id](const std::string* why) {
        auto s = weak.lock();
        if (!s) return;
        auto it = s->loads_.find(id);
        // The entry is gone once a load has been dealt with, so each load is handled at most once.
        if (it == s->loads_.end()) return;
        auto f = it->second;
        s->loads_.erase(it);
        releaseLater(f);
        auto package = f->loader()->package();
        if (!why && package) {
            s->notifications_loaded(package);
            return;
        }
        Tracer::out("Notification > load_notifications : " + (why ? *why : std::string("not a package")));
        if (auto view = MainViewController::getInstance()) view->hide_preloader();
    };
    info.addEventListener(rt::Event::COMPLETE, [finish](rt::Event&) { finish(nullptr); });
    info.addEventListener(rt::IOEvents::IO_ERROR, [finish](rt::Event& e) {
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        std::string why = err ? err->text : "the load failed";
        finish(&why);
    });
    fetch->start(Constants::SERVER_SWF + Constants::NOTIFICATION_FILENAME + Constants::ART_EXTENSION);
}

void Notification::notifications_loaded(const std::shared_ptr<const rt::ArtPackage>& package) {
    // When several loads were started, a later one replaces the package; a notice already on
    // screen stays, as show_next does nothing while one is set.
    package_ = package;
    if (auto view = MainViewController::getInstance()) view->hide_preloader();
    show_next();
}

void Notification::show_next() {
    // A type the package lacks is dropped and the next one follows.
    while (!notification && !pending_notifications.empty() && package_) {
        NotificationDO next = std::move(pending_notifications.front());
        pending_notifications.pop_front();
        Tracer::out("Notification > show : " + next.type, false);
        auto clip = package_->hasSymbol(next.type) ? package_->instantiateAs<rt::MovieClip>(next.type) : nullptr;
        if (!clip) {
            Tracer::out("Notification > show : the notices hold no \"" + next.type + "\"; dropped");
            continue;
        }
        clip->setName(next.type);
        // Set before setUp, whose helpers all work on this member; it also ends the loop after one
        // notice.
        notification = clip;
        setUp(next.type, next.args);
        auto view = MainViewController::getInstance();
        if (view && view->notification_container) view->notification_container->addChild(clip);
        std::weak_ptr<Notification> weak = weak_from_this();
        std::weak_ptr<rt::MovieClip> weakClip = clip;
        clip->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, kTapKey), [weak, weakClip](rt::Event&) {
            auto s = weak.lock();
            auto c = weakClip.lock();
            // Acts only if this clip is still the current one, so a late tap can't remove its
            // successor.
            if (s && c && s->notification == c) s->remove_current();
        });
    }
}

void Notification::remove_current() {
    // The local copy keeps the clip alive to the end, since this may run from the clip's own tap
    // or fade.
    auto clip = notification;
    if (clip) {
        rt::Tweener::instance().removeTweens(clip.get());
        clip->removeEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, kTapKey));
        if (auto* parent = clip->parent()) parent->removeChild(clip.get());
    }
    // Must be cleared before show_next, which would otherwise show nothing and leave the queue
    // standing.
    notification.reset();
    show_next();
}

// --- set-ups ---

void Notification::setUp(const std::string& type, const std::vector<rt::JsonValue>& args) {
    // Types without a branch here keep the position their symbol gives them and get no fade, so
    // they stay until tapped or cleared, and hold up the queue meanwhile.
    if (type == MY_BOUTIQUE_RESIZE || type == MY_BOUTIQUE_DRAG) {
        set_position(POSTIION_BOTTOM_RIGHT);
        set_fade_out(FADE_OUT_SPEED_SLOW);
    } else if (type == MY_BOUTIQUE_VISIT_WELCOME) {
        set_position(POSITION_CENTER);
        set_fade_out(FADE_OUT_SPEED_NORMAL);
        format_text(field("name_txt"), textArg(args, 0) + "'s");
    } else if (type == NOTICE) {
        // A missing or non-numeric second argument means the bottom left corner.
        int code = args.size() > 1 && args[1].isNumber() ? static_cast<int>(args[1].asNumber()) : POSITION_BOTTOM_LEFT;
        set_position(code);
        if (code != POSITION_TOP_RIGHT && code != POSITION_BOTTOM_LEFT && code != POSITION_TOP_LEFT &&
            code != POSTIION_BOTTOM_RIGHT) {
            // Only a notice placed at the middle of the screen is shifted; the four corner
            // positions are used as they stand.
            notification->setX(notification->x() - 122);
            notification->setY(notification->y() - 107);
        }
        set_fade_out(FADE_OUT_SPEED_NORMAL);
        format_text(field("message_txt"), textArg(args, 0));
    } else if (type == SMALL_NOTICE) {
        notification->setX(11);
        notification->setY(601);
        set_fade_out(FADE_OUT_SPEED_NORMAL);
        format_text(field("message_txt"), textArg(args, 0));
    }
}

std::shared_ptr<rt::TextField> Notification::field(const std::string& name) const {
    return notification ? std::dynamic_pointer_cast<rt::TextField>(notification->getChildByName(name)) : nullptr;
}

void Notification::set_position(int code) {
    auto [x, y] = positionOf(code);
    notification->setX(x);
    notification->setY(y);
}

void Notification::set_fade_out(int code) {
    double delay = fadeDelayOf(code);
    if (delay < 0) return;
    std::weak_ptr<Notification> weak = weak_from_this();
    std::weak_ptr<rt::MovieClip> weakClip = notification;
    // The fade starts after the delay and takes half a second, so an untouched notice is gone
    // after 4 seconds, or 8 with the slow code. Its end makes room for the next notice just as a
    // tap does.
    rt::Tweener::instance().addTween(notification, {{{rt::TweenProperty::Alpha, 0}}, FADE_SECONDS, delay, "linear",
                                                    [weak, weakClip] {
                                                        auto s = weak.lock();
                                                        auto c = weakClip.lock();
                                                        if (s && c && s->notification == c) s->remove_current();
                                                    }});
}

void Notification::format_text(const std::shared_ptr<rt::TextField>& f, const std::string& text) {
    if (!f) return;
    rt::TextFormat format = f->defaultTextFormat();
    format.bold = true;
    // The default format applies to text set afterwards, so it has to come before setText.
    f->setDefaultTextFormat(format);
    // Without a text the field keeps the wording it has from the symbol.
    if (text.empty()) return;
    f->setText(text);
    // Centred last, because the text's height is known only once the text is in.
    Util::verticallyCenterText(f);
}

} // namespace game
