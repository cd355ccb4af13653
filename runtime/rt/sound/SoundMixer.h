#pragma once
// The program's sound: a backend (SDL mixer or silent), the fetcher that
// brings sound bytes from an address, the channels in play, and one-shot
// effects (cached per address). Channels that end by themselves are noticed
// on the loop (a pump) and get SOUND_COMPLETE.
#include "rt/sound/AudioBackend.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class SoundChannel;

class SoundMixer : public std::enable_shared_from_this<SoundMixer> {
    struct Key {};

public:
    using Fetcher = std::function<void(const std::string& url, std::function<void(std::vector<std::uint8_t>)> ok,
                                       std::function<void(std::string)> fail)>;

    // Without a fetcher, fileFetcher() is used.
    static std::shared_ptr<SoundMixer> create(std::shared_ptr<AudioBackend> backend, Fetcher fetcher = {});
    SoundMixer(Key, std::shared_ptr<AudioBackend> backend, Fetcher fetcher);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // Reads file paths and file:// addresses itself (answering on a later
    // turn of the loop) and hands anything else to `network`, or fails.
    static Fetcher fileFetcher(Fetcher network = {});
    // "Coin.mp3" for "http://host/sounds/Coin.mp3?v=2".
    static std::string labelOf(const std::string& url);

    AudioBackend& backend() { return *backend_; }
    const std::shared_ptr<AudioBackend>& backendPtr() const { return backend_; }

    // Fetches through the fetcher; the answer always comes on a later turn
    // of the loop, and is dropped when `owner` has expired by then.
    void fetch(const std::string& url, std::weak_ptr<void> owner, std::function<void(std::vector<std::uint8_t>)> ok,
               std::function<void(std::string)> fail);

    // A one-shot effect at `volume`; it starts once its bytes are in. A load
    // failure is an IOEvents::IO_ERROR (ErrorEvent) on the returned channel.
    std::shared_ptr<SoundChannel> playEffect(const std::string& url, double volume = 1.0);
    void stopAll();
    // Channels started or waiting to start, not yet ended.
    std::size_t activeChannels() const { return active_.size(); }

    // Channels' side: starts `ch` on `clip` and keeps it until it ends.
    void startInternal(const std::shared_ptr<SoundChannel>& ch, AudioBackend::ClipId clip, double startMs,
                       int loops);
    void trackInternal(const std::shared_ptr<SoundChannel>& ch);
    void releaseInternal(const SoundChannel* ch);
    // Notices channels that ended by themselves.
    void poll();

private:
    struct Effect {
        AudioBackend::ClipId clip = 0;
        bool loading = false;
        std::vector<std::weak_ptr<SoundChannel>> waiting;
    };
    void effectLoaded(const std::string& url, std::vector<std::uint8_t> bytes);
    void effectFailed(const std::string& url, const std::string& error);

    std::shared_ptr<AudioBackend> backend_;
    Fetcher fetcher_;
    std::map<std::string, Effect> effects_;
    std::vector<std::shared_ptr<SoundChannel>> active_;
    std::uint64_t pump_ = 0;
    std::uint64_t loopSerial_ = 0;
};

} // namespace rt
