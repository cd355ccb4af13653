/*
 * Plays a timeline by keeping a container's children, sounds and actions in step with the current
 * frame. Stepping, playing and goto calls meet in jumpTo, which has enterFrame build the frame,
 * start its sound and run its actions, in that order. A jump requested meanwhile is only noted in
 * pendingJump_ and followed once the actions are done. placed_ records through weak references
 * what the timeline put on the display list, so children that code added, moved or removed are
 * told apart from its own.
 */
#include "rt/display/MovieClip.h"

#include "rt/core/RuntimeContext.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <unordered_map>

namespace rt {

namespace {
// The sound layer's hook, the current runtime context's.
MovieClip::SoundHook& soundHook() { return RuntimeContext::current("the timeline sound hook").timelineSoundHook(); }
} // namespace

void MovieClip::setSoundHook(SoundHook hook) { soundHook() = std::move(hook); }

MovieClip::MovieClip() = default;

MovieClip::MovieClip(std::shared_ptr<const Timeline> timeline) { setTimeline(std::move(timeline)); }

MovieClip::~MovieClip() { stopSounds(); }

std::string MovieClip::className() const { return boundClassName().empty() ? "MovieClip" : boundClassName(); }

int MovieClip::totalFrames() const { return timeline_ ? std::max(1, timeline_->totalFrames()) : 1; }

std::string MovieClip::currentLabel() const { return timeline_ ? timeline_->labelAt(current_) : std::string(); }

std::string MovieClip::currentFrameLabel() const {
    if (!timeline_) return {};
    for (auto& [label, frame] : timeline_->labels)
        if (frame == current_) return label;
    return {};
}

void MovieClip::setTimeline(std::shared_ptr<const Timeline> timeline) {
    // Keeps the clip alive while actions run listeners that may drop the last reference; null
    // during construction, when there is no shared owner yet.
    auto self = weak_from_this().lock();
    stopSounds();
    heldSound_.clear();
    std::vector<DisplayObjectPtr> old;
    for (auto& [key, p] : placed_)
        if (auto o = p.object.lock()) old.push_back(std::move(o));
    placed_.clear();
    // Must come before the removals, since it reads the old children's indices; the new timeline's
    // first frame then goes in at that depth.
    rememberSlot(old);
    for (auto& o : old)
        if (o->parent() == this) removeChild(o);
    timeline_ = std::move(timeline);
    runs_.clear();
    current_ = 1;
    built_ = false;
    pendingJump_ = 0;
    if (timeline_) enterFrame(1);
}

void MovieClip::play() {
    playing_ = true;
    startHeldSound();
}

// Goes further than a Stop action, which only clears playing_: this also silences running sounds
// and drops a held one.
void MovieClip::stop() {
    playing_ = false;
    heldSound_.clear();
    stopSounds();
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

void MovieClip::gotoAndStop(const std::string& label) {
    if (!timeline_) return;
    auto f = timeline_->frameOf(label);
    // An unknown label changes nothing, not even whether the clip is playing.
    if (!f) return;
    gotoAndStop(*f);
}

void MovieClip::gotoAndPlay(int frame) {
    playing_ = true;
    jumpTo(frame);
    // Off stage the frame's sound is only held, and an explicit play request starts it. Inside an
    // action the jump is still pending, so the held sound would belong to the frame being left.
    if (actionDepth_ == 0) startHeldSound();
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
    // While a frame is being entered the jump is only recorded, so frames are never built inside
    // one another's actions; the last request wins.
    if (actionDepth_ > 0) {
        pendingJump_ = frame;
        return;
    }
    if (frame == current_ && built_) return;
    enterFrame(frame);
}

void MovieClip::enterFrame(int frame) {
    auto self = weak_from_this().lock();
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
        // A jump to the frame already shown does not rebuild it or run its actions again.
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

// Gives, for each child of the frame, the frame where its unbroken run of the same key began. A
// key on frames 1, 2 and 4 gets starts 1, 1 and 4, so going from 2 to 4 replaces the object while
// 1 to 2 keeps it. The table covers the whole timeline and is rebuilt when its sizes no longer
// match.
const std::vector<int>& MovieClip::runStarts(int frame) {
    const auto& frames = timeline_->frames;
    auto f = std::size_t(frame) - 1;
    if (runs_.size() != frames.size() || runs_[f].size() != frames[f].children.size()) {
        runs_.assign(frames.size(), {});
        std::unordered_map<std::string_view, int> before, now;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            now.clear();
            for (auto& p : frames[i].children) {
                auto it = before.find(p.key);
                int start = it != before.end() ? it->second : int(i) + 1;
                runs_[i].push_back(start);
                now.emplace(p.key, start);
            }
            std::swap(before, now);
        }
    }
    return runs_[f];
}

DisplayObjectPtr MovieClip::timelineChild(const std::string& key) const {
    auto it = placed_.find(key);
    if (it == placed_.end()) return nullptr;
    auto obj = it->second.object.lock();
    return obj && obj->parent() == this ? obj : nullptr;
}

// Notes the sibling just below the lowest leaving child, so later children can return to that
// depth. With bg, a, b and both a and b leaving, the lowest index is 1 and bg is remembered.
void MovieClip::rememberSlot(const std::vector<DisplayObjectPtr>& leaving) {
    int lowest = -1;
    for (auto& o : leaving) {
        int i = o->parent() == this ? getChildIndex(o.get()) : -1;
        if (i >= 0 && (lowest < 0 || i < lowest)) lowest = i;
    }
    if (lowest < 0) return; // none of them was here: the slot stays where it was
    slotAtBottom_ = lowest == 0;
    slotBelow_ = lowest == 0 ? std::weak_ptr<DisplayObject>() : std::weak_ptr<DisplayObject>(getChildAt(lowest - 1));
}

int MovieClip::slotIndex() const {
    if (slotAtBottom_) return 0;
    auto below = slotBelow_.lock();
    return below && below->parent() == this ? getChildIndex(below.get()) + 1 : 0;
}

// Reorders only the kept children among the indices they already hold, leaving others in place.
// With x, b, y, a and kept order a, b, the places 3 and 1 sort to 1 and 3, giving x, a, y, b.
void MovieClip::restack(const std::vector<DisplayObjectPtr>& kept) {
    std::vector<int> places;
    for (auto& o : kept) places.push_back(getChildIndex(o.get()));
    if (std::is_sorted(places.begin(), places.end())) return;
    std::sort(places.begin(), places.end());
    std::vector<DisplayObjectPtr> order = children();
    for (std::size_t j = 0; j < kept.size(); ++j) order[std::size_t(places[j])] = kept[j];
    // Everything before i is in place, so each move only shifts what comes after.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (getChildAt(int(i)) != order[i]) setChildIndex(order[i], int(i));
}

// Places a new child just above its nearest present neighbour earlier in the frame's list, else at
// the index of the nearest later one, pushing that up, else in the remembered slot.
int MovieClip::insertionIndex(const Frame& f, std::size_t index) const {
    for (std::size_t j = index; j-- > 0;)
        if (auto below = timelineChild(f.children[j].key)) return getChildIndex(below.get()) + 1;
    for (std::size_t j = index + 1; j < f.children.size(); ++j)
        if (auto above = timelineChild(f.children[j].key)) return getChildIndex(above.get());
    return slotIndex();
}

void MovieClip::buildFrame(int frame) {
    auto tl = timeline_;
    if (!tl || frame < 1 || frame > tl->totalFrames()) return;
    const Frame& f = tl->frames[frame - 1];
    // Frame 1 starts every run on it; later frames look their runs up.
    const std::vector<int>* runs = frame > 1 ? &runStarts(frame) : nullptr;
    auto runOf = [&](std::size_t i) { return runs ? (*runs)[i] : 1; };

    // Those whose run of frames ends here leave first.
    ++buildSerial_;
    bool anyStays = false;
    for (std::size_t i = 0; i < f.children.size(); ++i) {
        auto it = placed_.find(f.children[i].key);
        // The same key from a different run is a different placement: it stays unmarked and is
        // removed below.
        if (it == placed_.end() || it->second.run != runOf(i)) continue;
        it->second.serial = buildSerial_;
        if (auto o = it->second.object.lock(); o && o->parent() == this) anyStays = true;
    }
    std::vector<DisplayObjectPtr> leaving;
    for (auto it = placed_.begin(); it != placed_.end();) {
        if (it->second.serial == buildSerial_) {
            ++it;
            continue;
        }
        if (auto o = it->second.object.lock()) leaving.push_back(std::move(o));
        it = placed_.erase(it);
    }
    // The slot matters only when no timeline child remains to position new ones against, and it
    // must be read while the leaving ones are still children.
    if (!anyStays) rememberSlot(leaving);
    for (auto& o : leaving)
        if (o->parent() == this) removeChild(o);

    // Those that stay keep their places, in the frame's order among themselves.
    std::vector<DisplayObjectPtr> kept;
    for (auto& p : f.children) {
        auto it = placed_.find(p.key);
        if (it == placed_.end()) continue;
        auto obj = it->second.object.lock();
        if (!obj || obj->parent() != this) continue; // removed by code: stays out
        Placed& was = it->second;
        // Compares with what the timeline last set, not with the object's present state, so a
        // change made by code lasts until the timeline's own value changes.
        if (!(was.matrix == p.matrix)) obj->setMatrix(p.matrix), was.matrix = p.matrix;
        if (was.alpha != p.alpha) obj->setAlpha(p.alpha), was.alpha = p.alpha;
        if (was.visible != p.visible) obj->setVisible(p.visible), was.visible = p.visible;
        kept.push_back(std::move(obj));
    }
    if (kept.size() > 1) restack(kept);

    for (std::size_t i = 0; i < f.children.size(); ++i) {
        auto& p = f.children[i];
        // An entry also exists for a child that code removed or whose factory failed, so neither
        // is created again during the same run. A key repeated within the frame is placed once.
        if (placed_.count(p.key)) continue;
        DisplayObjectPtr obj;
        try {
            obj = p.create ? p.create() : nullptr;
        } catch (const std::exception&) {
            obj = nullptr;
        }
        placed_[p.key] = Placed{obj, p.matrix, p.alpha, p.visible, runOf(i), buildSerial_};
        if (!obj) continue;
        if (!p.name.empty()) obj->setName(p.name);
        obj->setMatrix(p.matrix);
        obj->setAlpha(p.alpha);
        obj->setVisible(p.visible);
        try {
            addChildAt(obj, std::clamp(insertionIndex(f, i), 0, numChildren()));
        } catch (const std::exception&) {
            continue; // the factory handed back something that cannot go here (this clip, an ancestor)
        }
    }
}

void MovieClip::runActions(int frame) {
    auto tl = timeline_;
    if (!tl || frame < 1 || frame > tl->totalFrames()) return;
    // The copied list stays valid while listeners run, even if one of them replaces the timeline.
    auto actions = tl->frames[frame - 1].actions;
    for (auto& a : actions) {
        if (!a.ifFlag.empty() && props().flag(a.ifFlag) != a.ifValue) continue;
        auto target = [&]() -> int {
            if (a.label.empty()) return std::clamp(a.frame, 1, totalFrames());
            auto f = timeline_ ? timeline_->frameOf(a.label) : std::nullopt;
            // Zero can stand for an unknown label because frame numbers are clamped to at least 1.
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
            // Later actions of this frame still run, and a later goto overrides this one: stop at
            // 5 followed by play at 8 lands on 8, playing, without building 5.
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
    // A sound held for an earlier frame is dropped, so at most the current frame's sound waits for
    // the stage.
    heldSound_.clear();
    auto tl = timeline_;
    if (!tl || frame < 1 || frame > tl->totalFrames()) return;
    const std::string& id = tl->frames[frame - 1].sound;
    if (id.empty()) return;
    if (onStage()) playSound(id);
    else heldSound_ = id;
}

void MovieClip::startHeldSound() {
    if (heldSound_.empty()) return;
    std::string id = std::move(heldSound_);
    // Emptied before playing, so a call back into this clip cannot start it twice; a moved-from
    // string is not guaranteed to be empty.
    heldSound_.clear();
    playSound(id);
}

void MovieClip::playSound(const std::string& id) {
    auto self = weak_from_this().lock();
    double volume = effectiveSoundVolume();
    std::shared_ptr<TimelineSound> sound;
    if (soundSource_) {
        // Calls a copy, so the source can be replaced during its own call.
        auto play = soundSource_;
        sound = play(id, volume);
    } else if (auto hook = soundHook()) {
        sound = hook(*this, id, volume);
    }
    // Finished sounds are dropped at each new start, which keeps the list from growing as the clip
    // loops.
    std::erase_if(sounds_, [](const std::shared_ptr<TimelineSound>& s) { return !s->playing(); });
    if (sound && sound->playing()) sounds_.push_back(std::move(sound));
}

void MovieClip::stopSounds() {
    // Takes the list first, so a sound's stop may call back into the clip without disturbing the
    // loop.
    auto sounds = std::move(sounds_);
    sounds_.clear();
    for (auto& s : sounds) s->stop();
}

double MovieClip::effectiveSoundVolume() const {
    double v = soundVolume_;
    for (const DisplayObject* p = parent(); p; p = p->parent())
        if (auto* clip = dynamic_cast<const MovieClip*>(p)) v *= clip->soundVolume_;
    return v;
}

void MovieClip::setSoundVolume(double v) {
    // Negative and non-finite values are ignored; there is no upper limit here.
    if (!std::isfinite(v) || v < 0) return;
    soundVolume_ = v;
    applySoundVolume();
}

void MovieClip::applySoundVolume() {
    if (!sounds_.empty()) {
        double v = effectiveSoundVolume();
        auto sounds = sounds_;
        for (auto& s : sounds) s->setVolume(v);
    }
    // The clips inside, however deep, through containers that are not clips.
    std::vector<DisplayObjectPtr> pending = children();
    while (!pending.empty()) {
        auto o = std::move(pending.back());
        pending.pop_back();
        if (auto* clip = dynamic_cast<MovieClip*>(o.get())) {
            // The nested clip walks its own children, so they are not added to the list here.
            clip->applySoundVolume();
        } else if (auto* box = dynamic_cast<DisplayObjectContainer*>(o.get())) {
            auto& kids = box->children();
            pending.insert(pending.end(), kids.begin(), kids.end());
        }
    }
}

void MovieClip::notifyStageChange(bool added) {
    auto self = weak_from_this().lock();
    if (!added) {
        heldSound_.clear();
        stopSounds();
    }
    Sprite::notifyStageChange(added);
    // Checked again because handling the addition may already have taken the clip off the stage.
    if (added && onStage()) startHeldSound();
}

void MovieClip::advanceFrame() {
    auto self = weak_from_this().lock();
    // Children placed by this step start on their own first frame.
    auto snapshot = children();
    // Wraps from the last frame to 1. A child present on every frame has run 1 throughout, so it
    // survives the wrap without being recreated. Single-frame clips do not re-enter their frame.
    if (playing_ && timeline_ && totalFrames() > 1)
        jumpTo(current_ >= totalFrames() ? 1 : current_ + 1);
    // Children advance even when this clip is stopped; those the step or an earlier sibling
    // removed are skipped.
    for (auto& c : snapshot)
        if (c->parent() == this) c->advanceFrame();
}

} // namespace rt
