/*
 * Takes one sound from waiting through playing to ended; ended_ is set by stop(), a failed start
 * or endInternal() and is not cleared again. A volume change reaches the backend only with a live
 * voice and is otherwise just stored, ready for the mixer to read at the start. A fade is a chain
 * of single loop tasks in which each fadeStep() schedules the next, and setVolume(), fadeTo() and
 * stop() break that chain first. Tasks hold the channel weakly, so a fade does not keep it alive.
 */
#include "rt/sound/SoundChannel.h"

#include "rt/core/Loop.h"
#include "rt/sound/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {
double clampVolume(double v) {
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(v > 0)) return 0;
    return std::min(v, 1.0);
}
} // namespace

SoundChannel::SoundChannel(Key, std::weak_ptr<SoundMixer> mixer, std::string label, double volume)
    : mixer_(std::move(mixer)), label_(std::move(label)), volume_(clampVolume(volume)) {}

std::shared_ptr<SoundChannel> SoundChannel::make(std::weak_ptr<SoundMixer> mixer, std::string label, double volume) {
    return std::make_shared<SoundChannel>(Key{}, std::move(mixer), std::move(label), volume);
}

SoundChannel::~SoundChannel() { cancelFade(); }

void SoundChannel::applyVolume(double v) {
    volume_ = clampVolume(v);
    if (voice_ && !ended_)
        if (auto m = mixer_.lock()) m->backend().setVolume(voice_, volume_);
}

void SoundChannel::setVolume(double v) {
    cancelFade();
    applyVolume(v);
}

void SoundChannel::cancelFade() {
    if (!fadeTask_) return;
    // A task id belongs to the loop that gave it; with another loop current, or none, the id is
    // just dropped.
    if (auto* loop = Loop::currentOrNull(); loop && loop->serial() == fadeLoopSerial_) loop->cancel(fadeTask_);
    fadeTask_ = 0;
}

void SoundChannel::fadeTo(double target, double durationMs, bool stopAtEnd) {
    cancelFade();
    if (ended_) return;
    auto* loop = Loop::currentOrNull();
    // 120 ms gives ceil(120 / 50) = 3 steps, 40 ms apart. Without a loop or a positive duration
    // the target applies at once.
    int steps = (loop && durationMs > 0) ? static_cast<int>(std::ceil(durationMs / FADE_STEP_MS)) : 0;
    if (steps <= 0) {
        applyVolume(target);
        if (stopAtEnd) stop();
        return;
    }
    fadeFrom_ = volume_;
    fadeTarget_ = clampVolume(target);
    fadeSteps_ = steps;
    fadeDone_ = 0;
    fadeStops_ = stopAtEnd;
    fadeLoopSerial_ = loop->serial();
    fadeStart_ = loop->now();
    fadeInterval_ = durationMs / steps;
    std::weak_ptr<SoundChannel> self = weak_from_this();
    fadeTask_ = loop->scheduleAt(fadeStart_ + fadeInterval_, [self] {
        if (auto c = self.lock()) c->fadeStep();
    });
}

void SoundChannel::fadeStep() {
    // This task has already fired, so its id is cleared before stop() could try to cancel it.
    fadeTask_ = 0;
    ++fadeDone_;
    bool last = fadeDone_ >= fadeSteps_;
    // From 0.2 to 0.8 in 3 steps this gives 0.4, 0.6, then the exact target with no rounding left
    // over.
    applyVolume(last ? fadeTarget_ : fadeFrom_ + (fadeTarget_ - fadeFrom_) * fadeDone_ / fadeSteps_);
    if (last) {
        if (fadeStops_) stop();
        return;
    }
    auto* loop = Loop::currentOrNull();
    if (!loop || loop->serial() != fadeLoopSerial_) return;
    std::weak_ptr<SoundChannel> self = weak_from_this();
    // Step k is due at start + k * interval, however late the previous one ran.
    fadeTask_ = loop->scheduleAt(fadeStart_ + fadeInterval_ * (fadeDone_ + 1), [self] {
        if (auto c = self.lock()) c->fadeStep();
    });
}

void SoundChannel::stop() {
    cancelFade();
    if (ended_) return;
    ended_ = true;
    auto m = mixer_.lock();
    if (m && voice_) m->backend().stop(voice_);
    // This may drop the last owning reference, so no member is touched afterwards.
    if (m) m->releaseInternal(this);
}

bool SoundChannel::playing() const {
    if (!voice_ || ended_) return false;
    auto m = mixer_.lock();
    return m && m->backend().playing(voice_);
}

void SoundChannel::startInternal(AudioBackend::VoiceId voice) {
    voice_ = voice;
    if (!voice) ended_ = true;
}

void SoundChannel::endInternal(bool dispatch) {
    if (ended_) return;
    cancelFade();
    // Set before the event, so a listener already sees ended() as true.
    ended_ = true;
    if (dispatch) {
        Event e(SOUND_COMPLETE);
        dispatchEvent(e);
    }
}

} // namespace rt
