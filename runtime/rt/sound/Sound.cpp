/*
 * Links one fetched sound to the channels that play it. load asks the mixer for the bytes, and the
 * answer goes to arrived, which decodes them into a backend clip, or to fail. Channels requested
 * before that wait in waiting_, and are then started or ended before the event goes out.
 */
#include "rt/sound/Sound.h"

#include "rt/sound/SoundChannel.h"
#include "rt/sound/SoundMixer.h"

namespace rt {

Sound::Sound(std::shared_ptr<SoundMixer> mixer) : mixer_(std::move(mixer)) {}

Sound::~Sound() {
    if (clip_ && mixer_) mixer_->backend().unload(clip_);
}

bool Sound::load(const std::string& url, double bufferTimeMs, bool stream) {
    // requested_ is never reset, so a sound loads once, even if that load fails.
    if (requested_ || !mixer_) return false;
    requested_ = true;
    url_ = url;
    bufferTime_ = bufferTimeMs;
    stream_ = stream;
    // The callbacks hold a bare `this`; the weak pointer expires with the sound, so a late answer
    // does not touch a destroyed object.
    std::weak_ptr<int> alive = alive_;
    mixer_->fetch(
        url, alive,
        [this, alive](std::vector<std::uint8_t> bytes) {
            if (alive.lock()) arrived(std::move(bytes));
        },
        [this, alive](std::string error) {
            if (alive.lock()) fail(error);
        });
    return true;
}

void Sound::arrived(std::vector<std::uint8_t> bytes) {
    bytes_ = static_cast<double>(bytes.size());
    std::string error;
    clip_ = mixer_->backend().load(SoundMixer::labelOf(url_), std::move(bytes), stream_, error);
    if (!clip_) {
        fail(error);
        return;
    }
    // The list is moved out before the loop, so a play() made meanwhile cannot disturb it.
    // Channels that ended while waiting are skipped.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting)
        if (!w.channel->ended()) mixer_->startInternal(w.channel, clip_, w.startMs, w.loops);
    Event e(Event::COMPLETE);
    dispatchEvent(e);
}

void Sound::fail(const std::string& error) {
    // Set before any channel is ended, so a play() called in response gets an ended channel and
    // does not join the queue.
    failed_ = true;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting) {
        mixer_->releaseInternal(w.channel.get());
        w.channel->endInternal(false);
    }
    ErrorEvent e(IOEvents::IO_ERROR, SoundMixer::labelOf(url_) + ": " + error);
    dispatchEvent(e);
}

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops, double volume) {
    auto ch = SoundChannel::make(mixer_, SoundMixer::labelOf(url_), volume);
    // Without a mixer, before load or after a failure there is nothing to start the channel, so it
    // is ended at once.
    if (!mixer_ || failed_ || (!requested_)) {
        ch->endInternal(false);
        return ch;
    }
    if (clip_) {
        mixer_->startInternal(ch, clip_, startMs, loops);
    } else {
        mixer_->trackInternal(ch);
        waiting_.push_back({ch, startMs, loops});
    }
    return ch;
}

void Sound::close() {
    for (auto& w : waiting_) w.channel->stop();
    waiting_.clear();
    if (clip_ && mixer_) mixer_->backend().unload(clip_);
    // Zeroed so that the destructor does not unload the same clip again.
    clip_ = 0;
}

} // namespace rt
