/*
 * Runs the display tree's frames and turns pointer and key input into events on its objects. A
 * move, press or release stores the pointer, has updateOver send the out and over events for
 * whatever hitTarget now finds there, then dispatches its own event to that object, or to the
 * stage when there is none. A press leaves its target in pressed_, which the release compares with
 * its own to choose between a click and a release outside. Objects are held weakly between calls
 * and strongly during a dispatch, because listeners may drop them.
 */
#include "rt/display/Stage.h"

#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {

// What lies under a point: nothing, content that is not a target itself (its
// parent takes it), or a target.
struct Pick {
    enum Kind { Miss, Content, Target } kind = Miss;
    // Set for Target alone; Miss and Content leave it null.
    DisplayObject* target = nullptr;
};

// Searches children front to back before the object's own shape. The local point serves shapes;
// the global one serves masks and hit areas, which may sit elsewhere in the tree.
Pick pick(const DisplayObject& o, Point local, Point global) {
    if (!o.visible() || o.isMask()) return {};
    if (auto m = o.mask(); m && !m->hitTestPoint(global.x, global.y, true)) return {};
    auto* self = const_cast<DisplayObject*>(&o);
    bool enabled = o.isInteractive() && o.mouseEnabled();
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
        // With both switches off nothing below could answer, so the children are skipped. With
        // only mouseChildren off they are still searched, since a hit on one counts for the
        // container.
        if (c->mouseChildren() || enabled) {
            auto& kids = c->children();
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                Matrix m = (*it)->matrix();
                // A child scaled to zero has no inverse matrix, so the point can't be mapped into
                // it.
                if (m.determinant() == 0) continue;
                Pick r = pick(**it, m.inverted().apply(local), global);
                if (r.kind == Pick::Miss) continue;
                if (r.kind == Pick::Target && c->mouseChildren()) return r;
                // Reached by Content, or by a Target while mouseChildren is off: either way the
                // container takes the hit.
                if (enabled) return {Pick::Target, self};
                // Content of a container that is no target lets the pointer through.
            }
        }
        auto* sprite = dynamic_cast<const Sprite*>(&o);
        // A hit area replaces the sprite's own graphics here, but the children were tried first
        // and still count.
        bool own = sprite && sprite->hitArea() ? sprite->hitArea()->hitTestPoint(global.x, global.y, true)
                                               : o.hitTestContent(local);
        if (own && enabled) return {Pick::Target, self};
        return {};
    }
    if (!o.hitTestContent(local)) return {};
    if (!o.isInteractive()) return {Pick::Content, nullptr};
    // An interactive leaf with the mouse off is a miss, not Content, so its parent doesn't take
    // the hit.
    return enabled ? Pick{Pick::Target, self} : Pick{};
}

// The object and its ancestors below the stage, innermost first.
std::vector<std::shared_ptr<DisplayObject>> chainOf(const std::shared_ptr<DisplayObject>& o, const Stage* stage) {
    std::vector<std::shared_ptr<DisplayObject>> chain;
    // Strong pointers keep the chain alive while events go out; an object that no shared_ptr owns
    // is left out.
    for (DisplayObject* p = o.get(); p && p != stage; p = p->parent())
        if (auto s = p->weak_from_this().lock()) chain.push_back(std::move(s));
    return chain;
}

bool inChain(const std::vector<std::shared_ptr<DisplayObject>>& chain, const DisplayObject* o) {
    return std::any_of(chain.begin(), chain.end(), [o](const auto& c) { return c.get() == o; });
}

} // namespace

// Each size falls back on its own: (0, 400) gives 1104 by 400.
Stage::Stage(int width, int height)
    : width_(width > 0 ? width : DEFAULT_WIDTH), height_(height > 0 ? height : DEFAULT_HEIGHT),
      runtime_(&RuntimeContext::current("rt::Stage")), runtimeAlive_(runtime_->liveness()) {}

RuntimeContext& Stage::runtime() const {
    if (runtimeAlive_.expired()) {
        std::fprintf(stderr, "stylvane runtime: the runtime context of a stage was used after it ended\n");
        std::fflush(stderr);
        std::abort();
    }
    return *runtime_;
}

Stage::~Stage() {
    Loop* loop = Loop::currentOrNull();
    // A handler id belongs to the loop that gave it, so the serial must match before anything is
    // removed from the current loop.
    if (frameHandler_ && loop && loop->serial() == loopSerial_) loop->removeFrameHandler(frameHandler_);
}

double Stage::frameRate() const {
    Loop* loop = Loop::currentOrNull();
    return loop ? loop->frameRate() : 24;
}

void Stage::setFrameRate(double fps) {
    if (Loop* loop = Loop::currentOrNull()) loop->setFrameRate(fps);
}

std::shared_ptr<DisplayObject> Stage::focusPtr() const {
    auto f = focus_.lock();
    if (!f || f->stage() != this) return nullptr; // focus leaves with the object
    return f;
}

DisplayObject* Stage::focus() const { return focusPtr().get(); }

void Stage::setFocus(const std::shared_ptr<DisplayObject>& obj) {
    std::shared_ptr<DisplayObject> next = obj;
    if (next && (next.get() == this || next->stage() != this)) next = nullptr;
    auto old = focusPtr();
    // There is nothing to announce, but the store still matters: focus_ may hold an object that
    // left the stage, which would regain focus on coming back.
    if (old == next) {
        focus_ = next;
        return;
    }
    auto keep = weak_from_this().lock();
    // Stored before the events, so listeners already see the new focus.
    focus_ = next;
    // A focused field draws its caret and selection.
    if (old) old->markChanged();
    if (next) next->markChanged();
    if (old) {
        FocusEvent out(FocusEvent::FOCUS_OUT, next.get());
        old->dispatchEvent(out);
    }
    // A FOCUS_OUT listener may have moved the focus on; this object then gets no FOCUS_IN.
    if (next && focus_.lock() == next) {
        FocusEvent in(FocusEvent::FOCUS_IN, old.get());
        next->dispatchEvent(in);
    }
}

void Stage::attachToLoop() {
    Loop& loop = Loop::current();
    // Calling again on the same loop adds nothing, so a frame doesn't run twice per turn.
    if (frameHandler_ && loopSerial_ == loop.serial()) return;
    std::weak_ptr<DisplayObject> weak = weak_from_this();
    bool owned = !weak.expired();
    Stage* raw = this;
    // A stage not held by a shared_ptr is reached directly; its destructor removes the handler.
    frameHandler_ = loop.addFrameHandler(0, [weak, owned, raw] {
        std::shared_ptr<DisplayObject> keep;
        if (owned && !(keep = weak.lock())) return;
        raw->frame();
    });
    loopSerial_ = loop.serial();
}

void Stage::frame() {
    auto keep = weak_from_this().lock();
    advanceFrame();
    DisplayObject::broadcastEnterFrame();
    if (pointerKnown_) updateOver(pointer_.x, pointer_.y);
}

void Stage::addChangedArea(const Rectangle& r) {
    if (r.isEmpty()) return;
    // Many removals in one frame: keep the list short, the region merges them anyway.
    if (changedAreas_.size() >= 64) {
        // With 64 areas listed, the next one folds them all into a single rectangle, and the list
        // grows again from there.
        Rectangle all = r;
        for (auto& a : changedAreas_) all = all.united(a);
        changedAreas_.assign(1, all);
        return;
    }
    changedAreas_.push_back(r);
}

std::shared_ptr<DisplayObject> Stage::hitTarget(double x, double y) const {
    Pick r = pick(*this, concatenatedMatrix().inverted().apply({x, y}), {x, y});
    // The stage as target is reported as nullptr, which dispatchTo turns back into the stage.
    if (r.kind != Pick::Target || r.target == this) return nullptr;
    return r.target->weak_from_this().lock();
}

bool Stage::wantsHandCursor() const {
    // The object under the pointer as last looked at (on each move and frame).
    auto t = pointerKnown_ ? over_.lock() : nullptr;
    if (t && t->stage() != this) t = nullptr;
    for (const DisplayObject* p = t.get(); p; p = p->parent())
        if (p->buttonMode() && p->useHandCursor()) return true;
    return false;
}

void Stage::dispatchTo(const std::shared_ptr<DisplayObject>& target, Event& e) {
    if (target) target->dispatchEvent(e);
    else dispatchEvent(e);
}

std::shared_ptr<DisplayObject> Stage::updateOver(double x, double y) {
    auto now = hitTarget(x, y);
    auto old = over_.lock();
    // When nothing is under the pointer and the old object has died, both are null; a chain that
    // isn't empty may then still hold ancestors waiting for their ROLL_OUT.
    if (now == old && (now || overChain_.empty())) return now;
    // The chain as it was entered: an object taken off the tree since still
    // rolls its former ancestors out.
    std::vector<std::shared_ptr<DisplayObject>> oldChain;
    for (auto& w : overChain_)
        if (auto o = w.lock()) oldChain.push_back(std::move(o));
    auto newChain = chainOf(now, this);
    // Stored before any event goes out, so a listener that causes another look compares with the
    // new state and doesn't repeat these events.
    over_ = now;
    overChain_.assign(newChain.begin(), newChain.end());
    auto mouse = [&](const std::string& type, bool bubbles, DisplayObject* related) {
        MouseEvent e(type, bubbles, x, y);
        e.buttonDown = down_;
        e.relatedObject = related;
        return e;
    };
    if (old) {
        auto e = mouse(MouseEvent::MOUSE_OUT, true, now.get());
        old->dispatchEvent(e);
    }
    // Moving from A to B inside the same parent P sends ROLL_OUT to A and ROLL_OVER to B; P is in
    // both chains and hears neither.
    for (auto& o : oldChain) {
        if (inChain(newChain, o.get())) continue;
        auto e = mouse(MouseEvent::ROLL_OUT, false, now.get());
        o->dispatchEvent(e);
    }
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
        if (inChain(oldChain, it->get())) continue;
        auto e = mouse(MouseEvent::ROLL_OVER, false, old.get());
        (*it)->dispatchEvent(e);
    }
    if (now) {
        auto e = mouse(MouseEvent::MOUSE_OVER, true, old.get());
        now->dispatchEvent(e);
    }
    return now;
}

void Stage::pointerMove(double x, double y) {
    auto keep = weak_from_this().lock();
    pointer_ = {x, y};
    pointerKnown_ = true;
    auto t = updateOver(x, y);
    MouseEvent e(MouseEvent::MOUSE_MOVE, true, x, y);
    e.buttonDown = down_;
    dispatchTo(t, e);
}

void Stage::pointerDown(double x, double y) {
    auto keep = weak_from_this().lock();
    pointer_ = {x, y};
    pointerKnown_ = true;
    // Set before updateOver, so the over events it sends carry the pressed button.
    down_ = true;
    auto t = updateOver(x, y);
    pressed_ = t;
    // pressed_ also reads as null once its object has died, so a press over nothing is recorded
    // apart.
    pressedStage_ = !t;
    auto field = std::dynamic_pointer_cast<TextField>(t);
    // Pressing an input field focuses it. Pressing anything else takes the focus from a text field
    // but leaves it with any other kind of object.
    if (field && field->type() == TextFieldType::Input) setFocus(field);
    else if (dynamic_cast<TextField*>(focus())) setFocus(nullptr);
    MouseEvent e(MouseEvent::MOUSE_DOWN, true, x, y);
    e.buttonDown = true;
    dispatchTo(t, e);
}

void Stage::pointerUp(double x, double y) {
    auto keep = weak_from_this().lock();
    pointer_ = {x, y};
    pointerKnown_ = true;
    bool wasDown = down_;
    down_ = false;
    auto t = updateOver(x, y);
    MouseEvent up(MouseEvent::MOUSE_UP, true, x, y);
    dispatchTo(t, up);
    // A release without a press before it sends MOUSE_UP but can't click.
    if (!wasDown) return;

    auto pressed = pressed_.lock();
    bool pressedStage = pressedStage_;
    pressed_.reset();
    pressedStage_ = false;

    // A click needs both ends of the gesture on the same object (the stage
    // when both are over nothing); a drag from one object to another clicks
    // nothing, not even a parent they share.
    DisplayObject* clickOn = nullptr;
    if (pressed) {
        if (t == pressed) clickOn = pressed.get();
        else if (pressed->stage() == this) {
            MouseEvent outside(MouseEvent::RELEASE_OUTSIDE, true, x, y);
            pressed->dispatchEvent(outside);
        }
    } else if (pressedStage && !t) {
        clickOn = this;
    }
    if (!clickOn) return;
    auto clickKeep = clickOn->weak_from_this().lock();

    Loop* loop = Loop::currentOrNull();
    double nowMs = loop ? loop->now() : 0;
    auto last = lastClickTarget_.lock();
    // With doubleClickEnabled, clicks at 1000, 1300 and 1400 ms give CLICK, DOUBLE_CLICK, CLICK:
    // the second forgets the target, so the third starts a new pair. Without a loop there is no
    // clock and no double click.
    bool dbl = clickOn->doubleClickEnabled() && loop && last && last.get() == clickOn &&
               nowMs - lastClickTime_ <= kDoubleClickMs;
    if (dbl) {
        lastClickTime_ = -1e9;
        lastClickTarget_.reset();
    } else {
        lastClickTime_ = nowMs;
        lastClickTarget_ = clickKeep;
    }
    MouseEvent c(dbl ? MouseEvent::DOUBLE_CLICK : MouseEvent::CLICK, true, x, y);
    clickOn->dispatchEvent(c);
}

// Uses hitTarget rather than updateOver, so a wheel turn neither moves the stored pointer nor
// sends out and over events.
void Stage::pointerWheel(double x, double y, int delta) {
    auto keep = weak_from_this().lock();
    auto t = hitTarget(x, y);
    MouseEvent e(MouseEvent::MOUSE_WHEEL, true, x, y);
    e.buttonDown = down_;
    e.delta = delta;
    dispatchTo(t, e);
}

void Stage::keyDown(std::uint32_t charCode, std::uint32_t keyCode, bool shift, bool ctrl) {
    auto keep = weak_from_this().lock();
    // Held for the whole call, so the field outlives its own listeners; it edits only if they left
    // the focus on it.
    auto f = focusPtr();
    KeyboardEvent e(KeyboardEvent::KEY_DOWN, charCode, keyCode);
    e.shiftKey = shift;
    e.ctrlKey = ctrl;
    dispatchTo(f, e);
    // Listeners hear the key before a focused field edits with it.
    if (auto field = std::dynamic_pointer_cast<TextField>(f))
        if (focus() == field.get()) field->handleKey(charCode, keyCode, shift, ctrl);
}

void Stage::keyUp(std::uint32_t charCode, std::uint32_t keyCode) {
    auto keep = weak_from_this().lock();
    KeyboardEvent e(KeyboardEvent::KEY_UP, charCode, keyCode);
    dispatchTo(focusPtr(), e);
}

} // namespace rt
