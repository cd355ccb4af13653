/*
 * Plays a timeline: entering a frame updates the children, starts the frame's sound and then runs
 * its actions. The goto methods, nextFrame, prevFrame and advanceFrame all move through jumpTo,
 * which enters the frame at once or, while another frame is being entered, leaves the request in
 * pendingJump_ for the loop in enterFrame. placed_ remembers by key what the timeline put in and
 * with which values, so a child whose key carries over keeps its object.
 */
#include "display/MovieClip.h"

#include <algorithm>
#include <exception>
#include <set>

namespace rt {

namespace {
// The sound layer's hook, for the loop's thread.
MovieClip::SoundHook& soundHook() {
    thread_local MovieClip::SoundHook hook;
    return hook;
}
} // namespace

void MovieClip::setSoundHook(SoundHook hook) { soundHook() = std::move(hook); }

MovieClip::MovieClip() = default;

MovieClip::MovieClip(std::shared_ptr<const Timeline> timeline) { setTimeline(std::move(timeline)); }

std::string MovieClip::className() const { return boundClassName().empty() ? "MovieClip" : boundClassName(); }

int MovieClip::totalFrames() const { return timeline_ ? std::max(1, timeline_->totalFrames()) : 1; }

std::string MovieClip::currentLabel() const { return timeline_ ? timeline_->labelAt(current_) : std::string(); }

// Gives a label only when one sits exactly on the current frame, otherwise an empty string.
std::string MovieClip::currentFrameLabel() const {
    if (!timeline_) return {};
    for (auto& [label, frame] : timeline_->labels)
        if (frame == current_) return label;
    return {};
}

void MovieClip::setTimeline(std::shared_ptr<const Timeline> timeline) {
    // Holds the clip while children leave, since code run by that may drop the last outside
    // reference. In the constructor the lock simply gives null.
    auto self = weak_from_this().lock();
    std::vector<DisplayObjectPtr> old;
    for (auto& [key, p] : placed_)
        if (auto o = p.object.lock()) old.push_back(std::move(o));
    placed_.clear();
    // Only children the old timeline placed, and which are still here, are removed; those added by
    // code stay.
    for (auto& o : old)
        if (o->parent() == this) removeChild(o);
    timeline_ = std::move(timeline);
    current_ = 1;
    built_ = false;
    pendingJump_ = 0;
    if (timeline_) enterFrame(1);
}

void MovieClip::nextFrame() {
    playing_ = false;
    if (current_ < totalFrames()) jumpTo(current_ + 1);
}

void MovieClip::prevFrame() {
    playing_ = false;
    if (current_ > 1) jumpTo(current_ - 1);
}

void MovieClip::gotoAndStop(int frame) {
    playing_ = false;
    jumpTo(frame);
}

// An unknown label changes nothing, not even whether the clip is playing.
void MovieClip::gotoAndStop(const std::string& label) {
    if (!timeline_) return;
    auto f = timeline_->frameOf(label);
    if (!f) return;
    gotoAndStop(*f);
}

void MovieClip::gotoAndPlay(int frame) {
    playing_ = true;
    jumpTo(frame);
}

void MovieClip::gotoAndPlay(const std::string& label) {
    if (!timeline_) return;
    auto f = timeline_->frameOf(label);
    if (!f) return;
    gotoAndPlay(*f);
}

void MovieClip::jumpTo(int frame) {
    if (!timeline_) return;
    frame = std::clamp(frame, 1, totalFrames());
    // Frames are not entered inside one another. A later request overwrites an earlier one, so the
    // last wins.
    if (actionDepth_ > 0) {
        pendingJump_ = frame;
        return;
    }
    // Asking for the frame already shown does not repeat its sound or actions.
    if (frame == current_ && built_) return;
    enterFrame(frame);
}

void MovieClip::enterFrame(int frame) {
    auto self = weak_from_this().lock();
    // Raised before the children are built, so a jump asked for by a listener during building
    // waits as well.
    ++actionDepth_;
    current_ = frame;
    buildFrame(frame);
    built_ = true;
    startSound(frame);
    runActions(frame);
    int jumps = 0;
    while (pendingJump_ != 0) {
        int next = std::clamp(pendingJump_, 1, totalFrames());
        pendingJump_ = 0;
        if (next == current_) continue;
        if (++jumps > kMaxJumps) {
            playing_ = false; // frames sending each other round: leave the clip where it is
            break;
        }
        current_ = next;
        buildFrame(next);
        startSound(next);
        runActions(next);
    }
    pendingJump_ = 0;
    --actionDepth_;
}

void MovieClip::buildFrame(int frame) {
    // Keeps the timeline, and so `f`, alive if code run while children come and go replaces it.
    auto tl = timeline_;
    if (!tl || frame < 1 || frame > tl->totalFrames()) return;
    const Frame& f = tl->frames[frame - 1];

    // Those whose key ends here leave first.
    std::set<std::string> keys;
    for (auto& p : f.children) keys.insert(p.key);
    std::vector<DisplayObjectPtr> leaving;
    for (auto it = placed_.begin(); it != placed_.end();) {
        if (keys.count(it->first)) {
            ++it;
            continue;
        }
        // The record is erased before the object is removed, so placed_ is already settled when
        // removal runs other code.
        if (auto o = it->second.object.lock()) leaving.push_back(std::move(o));
        it = placed_.erase(it);
    }
    for (auto& o : leaving)
        if (o->parent() == this) removeChild(o);

    int index = 0;
    for (auto& p : f.children) {
        auto it = placed_.find(p.key);
        if (it != placed_.end()) {
            auto obj = it->second.object.lock();
            if (!obj || obj->parent() != this) continue; // removed by code: stays out
            Placed& was = it->second;
            // Compares with the timeline's last value, not the object's present one, so a change
            // made by code lasts until the timeline itself changes. If frames 1 to 3 have alpha 1
            // and frame 4 has 0.5, an alpha of 0.2 set on frame 2 holds through frame 3.
            if (!(was.matrix == p.matrix)) obj->setMatrix(p.matrix), was.matrix = p.matrix;
            if (was.alpha != p.alpha) obj->setAlpha(p.alpha), was.alpha = p.alpha;
            if (was.visible != p.visible) obj->setVisible(p.visible), was.visible = p.visible;
            int target = std::min(index, numChildren() - 1);
            if (getChildIndex(obj.get()) != target) setChildIndex(obj, target);
            ++index;
            continue;
        }
        DisplayObjectPtr obj;
        try {
            obj = p.create ? p.create() : nullptr;
        } catch (const std::exception&) {
            obj = nullptr;
        }
        // Recorded even when there is no object, so a failed factory is not called again until the
        // key has left and come back.
        placed_[p.key] = Placed{obj, p.matrix, p.alpha, p.visible};
        if (!obj) continue;
        if (!p.name.empty()) obj->setName(p.name);
        obj->setMatrix(p.matrix);
        obj->setAlpha(p.alpha);
        obj->setVisible(p.visible);
        try {
            addChildAt(obj, std::min(index, numChildren()));
        } catch (const std::exception&) {
            continue; // the factory handed back something that cannot go here (this clip, an ancestor)
        }
        // A listener may have taken the child out again during the add; then its index goes to the
        // next one.
        if (obj->parent() == this) ++index;
    }
}

void MovieClip::runActions(int frame) {
    auto tl = timeline_;
    if (!tl || frame < 1 || frame > tl->totalFrames()) return;
    auto actions = tl->frames[frame - 1].actions;
    for (auto& a : actions) {
        // The flag is read when the action's turn comes, so a SetFlag earlier in the same frame
        // already counts.
        if (!a.ifFlag.empty() && props().flag(a.ifFlag) != a.ifValue) continue;
        auto target = [&]() -> int {
            // A label goes before a number. Frame numbers are clamped to at least 1, which leaves
            // 0 free to mean an unknown label.
            if (a.label.empty()) return std::clamp(a.frame, 1, totalFrames());
            auto f = timeline_ ? timeline_->frameOf(a.label) : std::nullopt;
            return f ? *f : 0;
        };
        switch (a.kind) {
        case FrameAction::Kind::Stop: playing_ = false; break;
        case FrameAction::Kind::Play: playing_ = true; break;
        case FrameAction::Kind::GotoAndStop:
        case FrameAction::Kind::GotoAndPlay: {
            int t = target();
            if (t == 0) break; // unknown label
            playing_ = a.kind == FrameAction::Kind::GotoAndPlay;
            // The jump waits until the frame's remaining actions have run, and a later goto among
            // them replaces it.
            pendingJump_ = t;
            break;
        }
        case FrameAction::Kind::Dispatch: {
            if (a.event.empty()) break;
            Event e(a.event, a.bubbles);
            dispatchEvent(e);
            break;
        }
        case FrameAction::Kind::SetFlag:
            if (!a.flag.empty()) props().setFlag(a.flag, a.value);
            break;
        }
    }
}

void MovieClip::startSound(int frame) {
    auto tl = timeline_;
    if (!tl || frame < 1 || frame > tl->totalFrames()) return;
    const std::string& id = tl->frames[frame - 1].sound;
    if (id.empty()) return;
    if (soundSource_) {
        // Called through a copy, so the call may replace soundSource_ without destroying the
        // function that is running.
        auto play = soundSource_;
        play(id, soundVolume_);
    } else if (auto hook = soundHook()) {
        hook(*this, id);
    }
}

void MovieClip::advanceFrame() {
    auto self = weak_from_this().lock();
    // Children placed by this step start on their own first frame.
    auto snapshot = children();
    // A playing clip of 10 frames goes from 10 back to 1; a clip of one frame is not entered
    // again.
    if (playing_ && timeline_ && totalFrames() > 1)
        jumpTo(current_ >= totalFrames() ? 1 : current_ + 1);
    // Children advance even when this clip is stopped, but not those that this step removed.
    for (auto& c : snapshot)
        if (c->parent() == this) c->advanceFrame();
}

} // namespace rt
