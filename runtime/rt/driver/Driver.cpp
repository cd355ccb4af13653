/*
 * Turns one-line text steps into pointer, key, waiting and screenshot actions on a live stage, and
 * reports each outcome as a StepResult with a message. A step enters through run, which picks the
 * verb and calls its method; pointer verbs then resolve a dotted path to an object, check that a
 * press at its centre would reach it, and feed the stage. Input steps drain the loop afterwards,
 * while waiting steps run it until a condition or a time limit. The stage and loop are shared
 * state, so each step starts from what earlier steps left behind.
 */
#include "rt/driver/Driver.h"

#include "rt/display/BitmapData.h"
#include "rt/display/TextField.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace rt {

Driver::Driver(std::shared_ptr<Stage> stage, Loop& loop) : stage_(std::move(stage)), loop_(loop) {}
Driver::~Driver() = default;

std::shared_ptr<DisplayObject> Driver::find(const std::string& path) const {
    if (path.empty() || !stage_) return nullptr;
    if (path == "stage") return stage_;
    // A leading "stage." is optional: "stage.menu.ok" and "menu.ok" search alike.
    std::string rest = path.rfind("stage.", 0) == 0 ? path.substr(6) : path;
    // From the stage itself first, then from each document root below it.
    if (auto o = stage_->getChildByPath(rest)) return o;
    // Roots are tried in child order, so when two hold the same path the lower index wins.
    for (int i = 0; i < stage_->numChildren(); ++i) {
        auto root = std::dynamic_pointer_cast<DisplayObjectContainer>(stage_->getChildAt(i));
        if (!root) continue;
        if (auto o = root->getChildByPath(rest)) return o;
    }
    return nullptr;
}

// One hidden ancestor is enough to hide the object, so the walk goes up to the root. Only the
// visible flags count here, not alpha or size.
bool Driver::isShown(const DisplayObject& o) {
    if (!o.onStage()) return false;
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (!p->visible()) return false;
    return true;
}

// Builds the path from the object upwards, putting each name in front. The topmost object has no
// parent and is left out, so stage > menu > ok gives "menu.ok"; an unnamed object shows as its
// class name in angle brackets.
std::string Driver::pathOf(const DisplayObject* o) {
    std::string path;
    for (; o && o->parent(); o = o->parent()) {
        std::string n = o->name().empty() ? "<" + o->className() + ">" : o->name();
        path = path.empty() ? n : n + "." + path;
    }
    return path.empty() ? "stage" : path;
}

// Fills `at` in stage coordinates; with x 10 and width 40 the centre is x 30. `obj` is set even
// when a later check fails.
StepResult Driver::centreOf(const std::string& path, Point& at, std::shared_ptr<DisplayObject>& obj) const {
    obj = find(path);
    if (!obj) return StepResult::failure("no object at " + path);
    if (!isShown(*obj)) return StepResult::failure(path + " is not on the stage and visible");
    Rectangle b = obj->getBounds(stage_.get());
    if (b.isEmpty()) return StepResult::failure(path + " has no size");
    at = {b.x + b.width / 2, b.y + b.height / 2};
    auto target = stage_->hitTarget(at.x, at.y);
    const DisplayObject* t = target.get();
    bool inside = false;
    // A hit on a descendant counts as a hit on the object, so a button passes when its inner label
    // is the target.
    for (const DisplayObject* p = t; p; p = p->parent())
        if (p == obj.get()) inside = true;
    // A target that is an ancestor of the object also receives the press, but
    // then the object itself did not take it.
    if (!inside) {
        std::ostringstream m;
        m << "another object would take the press at (" << at.x << ", " << at.y << "): "
          << (t ? pathOf(t) : std::string("nothing"));
        return StepResult::failure(m.str());
    }
    return StepResult::success();
}

// The check comes before the pointer calls, so a failed step sends the stage no input. The move
// precedes down and up so that the stage has the pointer at that point first.
StepResult Driver::pointerAt(const std::string& path, const std::string& done, bool down, bool up) {
    Point at;
    std::shared_ptr<DisplayObject> obj;
    auto r = centreOf(path, at, obj);
    if (!r.ok) return r;
    stage_->pointerMove(at.x, at.y);
    if (down) stage_->pointerDown(at.x, at.y);
    if (up) stage_->pointerUp(at.x, at.y);
    loop_.drain();
    return StepResult::success(done + " " + path);
}

StepResult Driver::press(const std::string& path) { return pointerAt(path, "pressed", true, false); }
StepResult Driver::release(const std::string& path) { return pointerAt(path, "released", false, true); }
StepResult Driver::moveTo(const std::string& path) { return pointerAt(path, "moved to", false, false); }
StepResult Driver::click(const std::string& path) { return pointerAt(path, "clicked", true, true); }

// Decodes UTF-8 into code points; bad bytes become U+FFFD.
static std::vector<std::uint32_t> codePoints(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For E2 82 AC, len is 3 and the mask
        // 0x0F, giving 2, then 0x82, then 0x20AC.
        std::uint32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

StepResult Driver::type(const std::string& path, const std::string& text) {
    auto obj = find(path);
    if (!obj) return StepResult::failure("no object at " + path);
    if (!std::dynamic_pointer_cast<TextField>(obj)) return StepResult::failure(path + " is not a text field");
    auto r = click(path);
    if (!r.ok) return r;
    // Covers a click that did not leave the focus on the field, since the keys below go through
    // the stage.
    if (stage_->focus() != obj.get()) stage_->setFocus(obj);
    for (std::uint32_t cp : codePoints(text)) {
        stage_->keyDown(cp, Keyboard::codeForChar(cp));
        stage_->keyUp(cp, Keyboard::codeForChar(cp));
        loop_.drain();
    }
    return StepResult::success("typed into " + path);
}

// `what` is tried both as an event type and as an object path; whichever comes first ends the
// wait. Events dispatched before the call do not count.
StepResult Driver::wait(const std::string& what, double seconds) {
    bool seen = false;
    EventDispatcher::setObserver([&](const EventDispatcher&, const Event& e) {
        if (e.type() == what) seen = true;
    });
    auto shown = [&] {
        if (seen) return true;
        auto o = find(what);
        return o && isShown(*o);
    };
    bool ok = loop_.runUntil(shown, seconds * 1000.0);
    // The observer captures locals by reference, so it must be removed before this method returns.
    EventDispatcher::setObserver(nullptr);
    if (!ok) {
        std::ostringstream m;
        m << "waited " << seconds << " s: " << what << " neither shown nor dispatched";
        return StepResult::failure(m.str());
    }
    return StepResult::success(seen ? "saw event " + what : what + " is shown");
}

StepResult Driver::frames(int n) {
    if (n < 0) return StepResult::failure("negative frame count");
    std::uint64_t target = loop_.frameCount() + static_cast<std::uint64_t>(n);
    if (loop_.clock().isManual()) {
        loop_.stepFrames(n);
    } else {
        // A frame lasts at most a second even at the slowest rate; allow for a slow machine.
        double budget = (n + 2) * std::max(loop_.frameInterval(), 1.0) * 4 + 5000;
        if (!loop_.runUntil([&] { return loop_.frameCount() >= target; }, budget))
            return StepResult::failure("frames did not arrive");
    }
    return StepResult::success(std::to_string(n) + " frames");
}

StepResult Driver::millis(double ms) {
    if (ms < 0) return StepResult::failure("negative time");
    if (loop_.clock().isManual()) loop_.advance(ms);
    else loop_.runUntil([] { return false; }, ms);
    return StepResult::success(std::to_string(static_cast<long long>(ms)) + " ms");
}

StepResult Driver::shot(const std::string& file) const {
    // The OR sets the top byte of the fill, the alpha, to opaque behind whatever the stage draws.
    BitmapData bmp(stage_->stageWidth(), stage_->stageHeight(), false, 0xFF000000u | stage_->color());
    bmp.draw(*stage_);
    if (!bmp.writePNG(file)) return StepResult::failure("cannot write " + file);
    return StepResult::success("wrote " + file);
}

StepResult Driver::run(const std::string& step) {
    std::istringstream in(step);
    std::string verb;
    in >> verb;
    std::string arg;
    in >> arg;
    std::string rest;
    std::getline(in, rest);
    // Only the one separating space goes, so further leading spaces remain part of the text to
    // type.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    auto number = [](const std::string& s, double& out) {
        char* end = nullptr;
        out = std::strtod(s.c_str(), &end);
        // The whole string must be consumed: "5" passes, "5x" and an empty string do not.
        return !s.empty() && end && *end == '\0';
    };
    double n = 0;
    if (verb == "click" && !arg.empty()) return click(arg);
    if (verb == "press" && !arg.empty()) return press(arg);
    if (verb == "release" && !arg.empty()) return release(arg);
    if (verb == "move" && !arg.empty()) return moveTo(arg);
    if (verb == "type" && !arg.empty()) return type(arg, rest);
    if (verb == "wait" && !arg.empty() && number(rest, n)) return wait(arg, n);
    if (verb == "frames" && number(arg, n) && rest.empty()) return frames(static_cast<int>(n));
    if (verb == "ms" && number(arg, n) && rest.empty()) return millis(n);
    if (verb == "shot" && !arg.empty()) return shot(arg);
    return StepResult::failure("cannot read step '" + step + "'");
}

} // namespace rt
