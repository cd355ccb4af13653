/*
 * Static helpers for display objects, text, random numbers, keys and addresses. The button and
 * tooltip helpers keep their state in the property bag of the clip itself, and their listeners
 * look it up at the time of the event, so a later call can change what an installed listener does.
 * Those listeners hold their clip weakly, since the clip holds them and a strong pointer would
 * keep it alive for good. Most helpers accept a null object and do nothing.
 */
#include "game/util/Util.h"

#include "rt/art/ArtLoader.h"
#include "game/asset/ArtAddress.h"
#include "rt/core/Loop.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/Services.h"
#include "rt/tween/Tweener.h"
#include "rt/ui/Tooltip.h"
#include "game/util/Tracer.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace game {

namespace {

using DO = rt::DisplayObject;

// Each key is combined with the clip's address to form a listener id; adding and removing must use
// the same pair.
const char* const kOverKey = "util:over";
const char* const kDownKey = "util:down";
const char* const kOutKey = "util:out";
const char* const kUpKey = "util:up";
const char* const kClickKey = "util:click";
const char* const kTipOverKey = "util:tip-over";
const char* const kTipOutKey = "util:tip-out";
const char* const kTooltipOverKey = "util:tooltip-over";
const char* const kTooltipOutKey = "util:tooltip-out";

// Gives nullptr both when the clip was never set up as a button and when its frames clip is gone.
std::shared_ptr<rt::MovieClip> framesOf(const DO& button) {
    auto* weak = button.props().get<std::weak_ptr<rt::MovieClip>>("button_bg");
    return weak ? weak->lock() : nullptr;
}

void showFrame(const std::shared_ptr<rt::MovieClip>& frames, int frame) {
    if (frames) frames->gotoAndStop(frame);
}

// The 0 for missing frames differs from 3, so callers go on to showFrame, which ignores a null
// clip.
int frameOf(const std::shared_ptr<rt::MovieClip>& frames) { return frames ? frames->currentFrame() : 0; }

// Falls back to the present position, so a clip without a recorded start stays where it is.
void backToStart(DO& button) {
    button.setX(button.props().value<double>("startX", button.x()));
    button.setY(button.props().value<double>("startY", button.y()));
}

} // namespace

// --- buttons ---

void Util::setupButton(const std::shared_ptr<rt::MovieClip>& button, std::shared_ptr<rt::MovieClip> frames,
                       bool selectable) {
    if (!button) return;
    if (!frames) frames = button;
    button->gotoAndStop(1);
    frames->gotoAndStop(1);
    // Held weakly because the frames clip may be the button itself, which would then own itself
    // through its own properties.
    button->props().set("button_bg", std::weak_ptr<rt::MovieClip>(frames));
    button->props().set("selectable", selectable);
    enable_button(button);
    // The resting place is taken once, here. Code that moves the button later must also update
    // startX and startY, or the next roll-out puts it back at the old spot.
    button->props().set("startX", button->x());
    button->props().set("startY", button->y());
    std::weak_ptr<rt::MovieClip> weak = button;
    button->addEventListener(rt::MouseEvent::ROLL_OVER, rt::ListenerId::keyed(button.get(), kOverKey), [weak](rt::Event&) {
        auto b = weak.lock();
        if (!b) return;
        auto f = framesOf(*b);
        // Frame 3 marks a selected button, and rolling over or out leaves it showing; otherwise
        // the frames switch between 1 and 2.
        if (frameOf(f) != 3) showFrame(f, 2);
    });
    button->addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::ListenerId::keyed(button.get(), kDownKey), [weak](rt::Event&) {
        auto b = weak.lock();
        if (!b) return;
        // Offset from the recorded start, not from the current position, so repeated presses do
        // not add up: with startX at 100 it is 102 each time.
        b->setX(b->props().value<double>("startX") + 2);
        b->setY(b->props().value<double>("startY") + 2);
    });
    button->addEventListener(rt::MouseEvent::ROLL_OUT, rt::ListenerId::keyed(button.get(), kOutKey), [weak](rt::Event&) {
        auto b = weak.lock();
        if (!b) return;
        backToStart(*b);
        auto f = framesOf(*b);
        if (frameOf(f) != 3) showFrame(f, 1);
    });
    button->addEventListener(rt::MouseEvent::MOUSE_UP, rt::ListenerId::keyed(button.get(), kUpKey), [weak](rt::Event&) {
        auto b = weak.lock();
        if (!b) return;
        // Only after a press on the button itself.
        if (b->x() == b->props().value<double>("startX")) return;
        backToStart(*b);
        // A selectable button stays on frame 3 until something sends it back to frame 1; the
        // others return to the rolled-over look.
        showFrame(framesOf(*b), b->props().value<bool>("selectable", true) ? 3 : 2);
    });
}

void Util::enable_button(const std::shared_ptr<DO>& button) {
    if (!button) return;
    // Also clears a selection shown on the button's own frames. A separate frames clip given to
    // setupButton is not rewound here.
    if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(button)) clip->gotoAndStop(1);
    button->setButtonMode(true);
    button->setUseHandCursor(true);
    button->setMouseEnabled(true);
    if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(button)) c->setMouseChildren(true);
}

void Util::disable_button(const std::shared_ptr<DO>& button) {
    if (!button) return;
    // Button mode and the current frame are left as they are; enable_button restores the rest.
    button->setUseHandCursor(false);
    button->setMouseEnabled(false);
    if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(button)) c->setMouseChildren(false);
}

void Util::simpleButton(const std::shared_ptr<DO>& clip, std::function<void()> handler, bool weak) {
    if (!clip) return;
    clip->setButtonMode(true);
    clip->setUseHandCursor(true);
    // With its children out of the way, the click's target is the clip itself.
    if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(clip)) c->setMouseChildren(false);
    // The clip holds the handler; a handler that needs its owner holds it
    // weakly, so the listener keeps nothing alive (weak is the default: a
    // strongly held listener differs only in who may let it go).
    (void)weak;
    // Shared, so that copying the listener does not copy the handler and whatever it captured.
    auto fn = std::make_shared<std::function<void()>>(std::move(handler));
    clip->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(clip.get(), kClickKey),
                           [fn](rt::Event&) {
                               if (*fn) (*fn)();
                           });
}

// --- tips ---

void Util::simpleRolloverTip(const std::shared_ptr<DO>& clip, const std::shared_ptr<DO>& tip) {
    if (!clip) return;
    // The tip is held weakly, so something else, such as its parent, must own it. Calling again
    // with another tip changes what the listeners show. The tip's visibility is not touched until
    // the first roll-over or roll-out.
    clip->props().set("tip", std::weak_ptr<DO>(tip));
    std::weak_ptr<DO> weak = clip;
    auto show = [weak](bool shown) {
        auto c = weak.lock();
        if (!c) return;
        if (auto* t = c->props().get<std::weak_ptr<DO>>("tip"))
            if (auto tipClip = t->lock()) tipClip->setVisible(shown);
    };
    clip->addEventListener(rt::MouseEvent::ROLL_OVER, rt::ListenerId::keyed(clip.get(), kTipOverKey),
                           [show](rt::Event&) { show(true); });
    clip->addEventListener(rt::MouseEvent::ROLL_OUT, rt::ListenerId::keyed(clip.get(), kTipOutKey),
                           [show](rt::Event&) { show(false); });
}

void Util::clearSimpleRolloverTip(const std::shared_ptr<DO>& clip) {
    if (!clip) return;
    // A tip that is showing at this moment stays visible, as nothing here hides it.
    clip->props().erase("tip");
    clip->removeEventListener(rt::MouseEvent::ROLL_OVER, rt::ListenerId::keyed(clip.get(), kTipOverKey));
    clip->removeEventListener(rt::MouseEvent::ROLL_OUT, rt::ListenerId::keyed(clip.get(), kTipOutKey));
}

void Util::hideTips(const std::shared_ptr<rt::DisplayObjectContainer>& container) {
    if (!container) return;
    // Looks at direct children only and matches "tip" anywhere in the name, in lower case.
    for (auto& child : container->children())
        if (child->name().find("tip") != std::string::npos) child->setVisible(false);
}

void Util::create_tooltip(const std::string& text, const std::shared_ptr<DO>& target, const std::string& horizontal,
                          const std::string& vertical, std::shared_ptr<DO> hover) {
    if (!target) return;
    if (!hover) hover = target;
    // The property tells whether this hover clip already has its pair of listeners; they show
    // whatever tooltip is recorded when the event comes.
    if (!hover->props().has("tooltip")) {
        std::weak_ptr<DO> weak = hover;
        auto showRecorded = [weak](bool shown) {
            auto h = weak.lock();
            if (!h) return;
            auto* t = h->props().get<std::weak_ptr<rt::Tooltip>>("tooltip");
            auto tip = t ? t->lock() : nullptr;
            if (!tip) return;
            if (shown) tip->show();
            else tip->hide();
        };
        hover->addEventListener(rt::MouseEvent::ROLL_OVER, rt::ListenerId::keyed(hover.get(), kTooltipOverKey),
                                [showRecorded](rt::Event&) { showRecorded(true); });
        hover->addEventListener(rt::MouseEvent::ROLL_OUT, rt::ListenerId::keyed(hover.get(), kTooltipOutKey),
                                [showRecorded](rt::Event&) { showRecorded(false); });
    }
    // Tooltips are numbered per target: the first is stored as "tooltip0" with
    // "tooltip0_orientation", and tooltip_index becomes 1. The loop walks these entries to avoid
    // making a second tooltip with the same text and orientation.
    int count = target->props().value<int>("tooltip_index", 0);
    std::string orientation = horizontal + vertical;
    for (int i = 0; i < count; ++i) {
        auto* made = target->props().get<std::shared_ptr<rt::Tooltip>>("tooltip" + std::to_string(i));
        if (made && *made && (*made)->text() == text &&
            target->props().value<std::string>("tooltip" + std::to_string(i) + "_orientation") == orientation)
            return;
    }
    if (!tooltipClass) {
        Tracer::out("Util > create_tooltip : no tooltip component yet for \"" + text + "\"");
        return;
    }
    auto tip = tooltipClass(text, TOOLTIP_SKIN);
    if (!tip) return;
    tip->attach(target, hover);
    // The hover clip's own listeners show whichever tooltip it records now.
    hover->removeListenersOf(tip.get());
    tip->setOrientation(rt::Tooltip::horizontalOf(horizontal), rt::Tooltip::verticalOf(vertical));
    std::string name = "tooltip" + std::to_string(count);
    tip->setName(name);
    // The target owns the tooltip and the hover clip only refers to it, so the tooltip does not
    // outlive its target through the hover clip.
    target->props().set(name, tip);
    target->props().set(name + "_orientation", orientation);
    target->props().set("tooltip_index", count + 1);
    hover->props().set("tooltip", std::weak_ptr<rt::Tooltip>(tip));
}

void Util::remove_tooltip(const std::shared_ptr<DO>& clip) {
    // Expects the hover clip, where the property is recorded; on a target with a separate hover
    // clip this does nothing. Only the tooltip recorded last is destroyed.
    if (!clip || !clip->props().has("tooltip")) return;
    if (auto* t = clip->props().get<std::weak_ptr<rt::Tooltip>>("tooltip"))
        if (auto tip = t->lock()) tip->destroy();
    clip->props().erase("tooltip");
    clip->removeEventListener(rt::MouseEvent::ROLL_OVER, rt::ListenerId::keyed(clip.get(), kTooltipOverKey));
    clip->removeEventListener(rt::MouseEvent::ROLL_OUT, rt::ListenerId::keyed(clip.get(), kTooltipOutKey));
}

// --- display objects ---

void Util::fadeIn(const std::shared_ptr<DO>& object) {
    if (!object) return;
    auto& tw = rt::Tweener::instance();
    // Dropping the running tweens first keeps an unfinished fadeOut from hiding the object at its
    // end. An object caught half faded is still visible, so it continues from its present alpha
    // instead of jumping to 0.
    tw.removeTweens(object.get());
    if (!object->visible()) {
        object->setAlpha(0);
        object->setVisible(true);
    }
    tw.addTween(object, {{{rt::TweenProperty::Alpha, 1}}, 0.3, 0, "easeOutExpo", {}});
}

void Util::fadeOut(const std::shared_ptr<DO>& element) {
    if (!element) return;
    auto& tw = rt::Tweener::instance();
    tw.removeTweens(element.get());
    std::weak_ptr<DO> weak = element;
    // The object is hidden only when the tween completes, so until then it is still visible to
    // code that asks. The weak pointer lets it be released in the meantime.
    tw.addTween(element, {{{rt::TweenProperty::Alpha, 0}}, 0.3, 0, "easeOutExpo", [weak] {
                              if (auto e = weak.lock()) e->setVisible(false);
                          }});
}

void Util::scaleAndCenterDisplayObject(const std::shared_ptr<DO>& object, double boxWidth, double boxHeight) {
    if (!object) return;
    double w = object->width(), h = object->height();
    // Written as negations so that a size that is not a number is turned away along with zero,
    // before the divisions.
    if (!(w > 0) || !(h > 0)) return;
    // The smaller factor makes both sides fit: 200 by 100 in a box of 50 by 50 gives 0.25 against
    // 0.5, so the result is 50 by 25, placed at 0, 12.5.
    double scale = std::min(boxWidth / w, boxHeight / h);
    // The factor multiplies the present scale because the measured size already includes it. The
    // position is computed afterwards, from the new size.
    object->setScaleX(object->scaleX() * scale);
    object->setScaleY(object->scaleY() * scale);
    object->setX((boxWidth - object->width()) / 2);
    object->setY((boxHeight - object->height()) / 2);
    if (auto bmp = std::dynamic_pointer_cast<rt::Bitmap>(object)) bmp->setSmoothing(true);
}

rt::Rectangle Util::getVisibleBoundingRectForAsset(const std::shared_ptr<DO>& object) {
    if (!object) return {};
    // The object is drawn into a transparent buffer and the pixels are measured, which leaves out
    // transparent margins that getBounds would count. The result is empty when the buffer cannot
    // be made or nothing visible was drawn.
    rt::Rectangle b = object->getBounds(object.get());
    int w = int(std::floor(b.width + 0.5)), h = int(std::floor(b.height + 0.5));
    std::string why;
    auto buffer = rt::BitmapData::create(w, h, true, 0, &why);
    if (!buffer) return {};
    rt::Matrix m;
    // Moves the top-left of the bounds to the buffer's 0, 0. Adding b back below returns to the
    // object's own coordinates: with bounds starting at -20 and the first visible pixel at 5, x is
    // -15.
    m.tx = -b.x;
    m.ty = -b.y;
    buffer->draw(*object, m);
    rt::Rectangle r = buffer->visibleBounds();
    buffer->dispose();
    if (r.isEmpty()) return {};
    r.x += b.x;
    r.y += b.y;
    return r;
}

void Util::removeChildren(const std::shared_ptr<rt::DisplayObjectContainer>& container) {
    if (container) container->removeChildren();
}

// Handles the container itself first and then descends. A child with children of its own is dealt
// with by the recursive call, a childless clip directly, so each clip is told once.
void Util::nested(const std::shared_ptr<rt::DisplayObjectContainer>& container, bool play) {
    if (!container) return;
    if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(container)) {
        if (play) clip->play();
        else clip->stop();
    }
    for (auto& child : container->children()) {
        auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(child);
        if (!c) continue;
        if (c->numChildren() > 0) nested(c, play);
        else if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(c)) {
            if (play) clip->play();
            else clip->stop();
        }
    }
}

void Util::stopClip(const std::shared_ptr<rt::DisplayObjectContainer>& container) { nested(container, false); }
void Util::playNestedClips(const std::shared_ptr<rt::DisplayObjectContainer>& container) { nested(container, true); }

void Util::forTypeIn(const std::shared_ptr<rt::DisplayObjectContainer>& container, const std::string& className,
                     const std::function<void(const std::shared_ptr<DO>&)>& fn) {
    if (!container) return;
    // Iterates over a copy, so fn may remove children from the container or add some.
    auto children = container->children();
    for (auto& child : children)
        if (child->className().find(className) != std::string::npos) fn(child);
}

// --- text ---

void Util::verticallyCenterText(const std::shared_ptr<rt::TextField>& field) {
    if (!field) return;
    // Relative to the present y: at y 10, a field 40 high with text 20 high moves to 20. A second
    // call would move it on by the same amount, so call it once after placing the field.
    field->setY(field->y() + (field->height() - field->textHeight()) / 2);
}

void Util::setDefaultTextFormat(const std::shared_ptr<rt::TextField>& field, const rt::TextFormat& format) {
    if (field) field->setDefaultTextFormat(format);
}

void Util::setTextFromData(const std::shared_ptr<rt::DisplayObjectContainer>& container,
                           const std::map<std::string, std::string>& record) {
    if (!container) return;
    for (auto& child : container->children()) {
        auto field = std::dynamic_pointer_cast<rt::TextField>(child);
        if (!field) continue;
        std::string key = child->name();
        // A field named "score_text" takes the record's "score". A field without an entry is
        // emptied, so no text of an earlier record stays behind.
        for (auto at = key.find("_text"); at != std::string::npos; at = key.find("_text")) key.erase(at, 5);
        auto it = record.find(key);
        field->setText(it == record.end() ? std::string() : it->second);
    }
}

// --- lists ---

double Util::random() {
    if (auto* loop = rt::Loop::currentOrNull()) return loop->clock().random();
    // Adding 1.0 as a double keeps the result below 1 and avoids overflowing an int RAND_MAX.
    return double(std::rand()) / (double(RAND_MAX) + 1.0);
}

// With whole set, low 1, high 4 and a random() of 0.9 give 2.7, cut to 2, hence 3. high itself is
// not reached while random() stays below 1, and low must be whole for the result to be.
double Util::random_between(double low, double high, bool whole) {
    double r = random() * (high - low);
    if (whole) r = std::trunc(r);
    return low + r;
}

std::string Util::keyText(double v) {
    // Below 9e15 a double still holds every whole number exactly and the cast fits, so 3.0 becomes
    // "3". Other values get 17 significant digits, enough to read back the same double.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15) return std::to_string((long long)v);
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

std::string Util::keyText(const std::string& s) {
    // Without this an empty key would become "0", since strtod consumes nothing and leaves end on
    // the terminator.
    if (s.empty()) return s;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Spellings of one number share a key: "007" and "7.0" both give "7". Text left over after the
    // number, as in "12a", hexadecimal forms, infinities and nan keep the string unchanged.
    if (end && *end == '\0' && std::isfinite(v) && s.find_first_of("xXpP") == std::string::npos) return keyText(v);
    return s;
}

// --- addresses ---

std::string Util::url_with_http(const std::string& address) { return address; }

std::string Util::fresh_url(const std::string& address) {
    // Expects an address without a query, as the question mark is added unconditionally.
    return address + "?" + keyText(Constants::START_TIME);
}

std::string Util::replace(const std::string& search, const std::string& replacement, const std::string& text) {
    // An empty search text is refused because it would match at every position and the loop below
    // would not end.
    if (search.empty() || text.find(search) == std::string::npos)
        throw std::invalid_argument("replace: \"" + text + "\" does not contain \"" + search + "\"");
    std::string out = text;
    // Continues behind the inserted text, so replacing "a" by "aa" turns "ba" into "baa" and
    // stops.
    for (auto at = out.find(search); at != std::string::npos; at = out.find(search, at + replacement.size()))
        out.replace(at, search.size(), replacement);
    return out;
}

void Util::open_url(const std::string& url, const std::string& window) {
    // The window name appears only in the trace; the browser hook receives just the address.
    auto& open = Services::getInstance().openBrowser;
    if (!open) {
        Tracer::out("Util > open_url : no browser for " + url + " (" + window + ")");
        return;
    }
    open(url);
}

void Util::get_app_domain(const std::string& url, std::function<void(std::shared_ptr<const rt::ArtPackage>)> callback) {
    // The callback runs only on success. A failed load is traced and the caller hears nothing, so
    // it must not wait on the callback to release anything.
    ArtAddress::loadPackage(url, [url, callback](std::shared_ptr<const rt::ArtPackage> pkg, const std::string& error) {
        if (!pkg) {
            Tracer::out("Util > get_app_domain : " + url + " : " + error);
            return;
        }
        if (callback) callback(pkg);
    });
}

} // namespace game
