/*
 * Turns addresses into playing channels and keeps those channels alive in active_ until they stop,
 * fail or finish. playEffect() starts a cached clip directly; otherwise the channel waits in the
 * address's Effect entry while one fetch serves all the calls for it, and effectLoaded() or
 * effectFailed() then settles the waiting ones. Finished voices are collected by poll(), which a
 * loop pump runs. Event listeners can call back into the mixer, so lists are moved or copied and
 * entries released before events go out.
 */
#include "rt/sound/SoundMixer.h"

#include "rt/core/Loop.h"
#include "rt/fs/Files.h"
#include "rt/sound/SoundChannel.h"

#include <algorithm>

namespace rt {

std::shared_ptr<SoundMixer> SoundMixer::create(std::shared_ptr<AudioBackend> backend, Fetcher fetcher) {
    auto m = std::make_shared<SoundMixer>(Key{}, std::move(backend), std::move(fetcher));
    // The pump exists only when a loop is current here; without one, poll() has to be called by
    // hand. It holds the mixer weakly, so the loop does not keep it alive.
    if (auto* loop = Loop::currentOrNull()) {
        std::weak_ptr<SoundMixer> weak = m;
        m->pump_ = loop->addPump([weak] {
            if (auto mixer = weak.lock()) mixer->poll();
        });
        m->loopSerial_ = loop->serial();
    }
    return m;
}

SoundMixer::SoundMixer(Key, std::shared_ptr<AudioBackend> backend, Fetcher fetcher)
    : backend_(std::move(backend)), fetcher_(fetcher ? std::move(fetcher) : fileFetcher()) {}

SoundMixer::~SoundMixer() {
    // The pump id is valid only on the loop that issued it, hence the serial check.
    if (pump_)
        if (auto* loop = Loop::currentOrNull(); loop && loop->serial() == loopSerial_) loop->removePump(pump_);
    for (auto& [url, e] : effects_)
        if (e.clip) backend_->unload(e.clip);
}

SoundMixer::Fetcher SoundMixer::fileFetcher(Fetcher network) {
    return [network](const std::string& url, std::function<void(std::vector<std::uint8_t>)> ok,
                     std::function<void(std::string)> fail) {
        std::string path;
        if (url.rfind("file://", 0) == 0) path = url.substr(7);
        else if (url.find("://") == std::string::npos) path = url;
        if (path.empty()) {
            if (network) return network(url, std::move(ok), std::move(fail));
            fail("no fetcher for " + url);
            return;
        }
        std::string error;
        // The read is limited to 64 MiB. Its answer is given inside this call, and fetch() is what
        // moves it to a later turn.
        auto bytes = Files::read(path, &error, 64u << 20);
        if (bytes) ok(std::move(*bytes));
        else fail(error);
    };
}

std::string SoundMixer::labelOf(const std::string& url) {
    // The query and fragment go first, so a slash inside them is not taken for a path separator:
    // "a/b.mp3?x=/y" gives "b.mp3".
    std::string s = url.substr(0, url.find_first_of("?#"));
    auto slash = s.find_last_of('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

void SoundMixer::fetch(const std::string& url, std::weak_ptr<void> owner,
                       std::function<void(std::vector<std::uint8_t>)> ok, std::function<void(std::string)> fail) {
    auto* loop = Loop::currentOrNull();
    if (!loop) {
        fail("no loop to answer on");
        return;
    }
    auto serial = loop->serial();
    // Shared by the copies of deliver in both callbacks, so only the first answer counts even if a
    // fetcher calls ok and fail, or one of them twice.
    auto answered = std::make_shared<bool>(false);
    // Every answer goes through the loop, so it never lands inside the caller's call.
    auto deliver = [serial, answered, owner](std::function<void()> fn) {
        if (*answered) return;
        *answered = true;
        auto* l = Loop::currentOrNull();
        if (!l || l->serial() != serial) return;
        // The owner is tested when the posted task runs, not when it is queued, because it may
        // expire in between.
        l->post([owner, fn = std::move(fn)] {
            if (!owner.expired()) fn();
        });
    };
    fetcher_(
        url,
        [deliver, ok](std::vector<std::uint8_t> bytes) {
            deliver([ok, bytes = std::move(bytes)]() mutable { ok(std::move(bytes)); });
        },
        [deliver, fail](std::string error) { deliver([fail, error] { fail(error); }); });
}

std::shared_ptr<SoundChannel> SoundMixer::playEffect(const std::string& url, double volume) {
    auto ch = SoundChannel::make(weak_from_this(), labelOf(url), volume);
    auto& e = effects_[url];
    if (e.clip) {
        startInternal(ch, e.clip, 0, 0);
        return ch;
    }
    // While waiting, active_ holds the only strong reference on the mixer's side; the waiting list
    // is weak, so a channel stopped early can go away.
    trackInternal(ch);
    e.waiting.push_back(ch);
    if (!e.loading) {
        // Set before the fetch so further calls for this address join the waiting list.
        e.loading = true;
        std::weak_ptr<SoundMixer> self = weak_from_this();
        // Don't use e after this call: without a loop the failure comes at once and effectFailed()
        // erases the entry.
        fetch(
            url, self,
            [self, url](std::vector<std::uint8_t> bytes) {
                if (auto m = self.lock()) m->effectLoaded(url, std::move(bytes));
            },
            [self, url](std::string error) {
                if (auto m = self.lock()) m->effectFailed(url, error);
            });
    }
    return ch;
}

void SoundMixer::effectLoaded(const std::string& url, std::vector<std::uint8_t> bytes) {
    auto& e = effects_[url];
    std::string error;
    AudioBackend::ClipId clip = backend_->load(labelOf(url), std::move(bytes), false, error);
    if (!clip) {
        effectFailed(url, error);
        return;
    }
    e.clip = clip;
    e.loading = false;
    // Moved out so the cached entry keeps no list of channels already served.
    auto waiting = std::move(e.waiting);
    for (auto& w : waiting)
        if (auto ch = w.lock(); ch && !ch->ended()) startInternal(ch, clip, 0, 0);
}

void SoundMixer::effectFailed(const std::string& url, const std::string& error) {
    auto it = effects_.find(url);
    if (it == effects_.end()) return;
    // Taken before the erase, which would destroy the list. With the entry gone, a listener that
    // plays the address again starts a new fetch.
    auto waiting = std::move(it->second.waiting);
    effects_.erase(it);   // a later call tries again
    for (auto& w : waiting) {
        auto ch = w.lock();
        if (!ch || ch->ended()) continue;
        releaseInternal(ch.get());
        // Passing false leaves out SOUND_COMPLETE, so a failed load reports only the error event.
        ch->endInternal(false);
        ErrorEvent ev(IOEvents::IO_ERROR, labelOf(url) + ": " + error);
        ch->dispatchEvent(ev);
    }
}

void SoundMixer::startInternal(const std::shared_ptr<SoundChannel>& ch, AudioBackend::ClipId clip, double startMs,
                               int loops) {
    // The volume is read now, so changes and fade steps made while waiting count.
    auto voice = backend_->play(clip, startMs, loops, ch->volume());
    ch->startInternal(voice);
    if (voice) trackInternal(ch);
    else releaseInternal(ch.get());
}

void SoundMixer::trackInternal(const std::shared_ptr<SoundChannel>& ch) {
    // A channel that waited for its bytes is already listed, so a second call must not add it
    // twice.
    if (std::find(active_.begin(), active_.end(), ch) == active_.end()) active_.push_back(ch);
}

void SoundMixer::releaseInternal(const SoundChannel* ch) {
    std::erase_if(active_, [ch](const std::shared_ptr<SoundChannel>& c) { return c.get() == ch; });
}

void SoundMixer::stopAll() {
    // Iterates over a copy because each stop() erases its channel from active_.
    auto all = active_;
    for (auto& ch : all) ch->stop();
}

void SoundMixer::poll() {
    auto done = backend_->takeFinished();
    if (done.empty()) return;
    std::vector<std::shared_ptr<SoundChannel>> ended;
    // Collects first and dispatches afterwards, since a SOUND_COMPLETE listener may play or stop
    // sounds and so change active_. Channels still waiting have voice 0 and are skipped.
    for (auto& ch : active_)
        if (ch->voiceInternal() && std::find(done.begin(), done.end(), ch->voiceInternal()) != done.end())
            ended.push_back(ch);
    for (auto& ch : ended) {
        releaseInternal(ch.get());
        // If an earlier listener in this pass stopped the channel, endInternal() returns without
        // an event.
        ch->endInternal(true);
    }
}

} // namespace rt
