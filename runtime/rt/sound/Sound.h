#pragma once
// A sound fetched from an address (a file path works directly): music is
// streamed (decoded as it plays), effects are decoded whole. play() may be
// called at once: the channel starts when the bytes are in. COMPLETE when
// loaded, IOEvents::IO_ERROR (an ErrorEvent) when the bytes cannot be
// fetched or decoded; a late answer for a destroyed sound is dropped.
#include "rt/core/EventDispatcher.h"
#include "rt/sound/AudioBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace rt {

class SoundChannel;
class SoundMixer;

class Sound : public EventDispatcher {
public:
    explicit Sound(std::shared_ptr<SoundMixer> mixer);
    ~Sound() override;

    // `bufferTimeMs` is kept for callers; the fetcher brings the whole file
    // before playing begins. False when this sound was loaded before.
    bool load(const std::string& url, double bufferTimeMs = 1000, bool stream = true);
    // Plays from startMs, then `loops` more times from there. A channel is
    // always returned; after a load failure it has ended without playing.
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0, double volume = 1.0);
    // Stops waiting channels and forgets the bytes; playing channels go on.
    void close();

    const std::string& url() const { return url_; }
    double bufferTime() const { return bufferTime_; }
    bool loaded() const { return clip_ != 0; }
    bool failed() const { return failed_; }
    double bytesLoaded() const { return bytes_; }
    double bytesTotal() const { return bytes_; }

private:
    struct Waiting {
        std::shared_ptr<SoundChannel> channel;
        double startMs;
        int loops;
    };
    void arrived(std::vector<std::uint8_t> bytes);
    void fail(const std::string& error);

    std::shared_ptr<SoundMixer> mixer_;
    std::string url_;
    double bufferTime_ = 1000;
    bool stream_ = true;
    bool requested_ = false;
    bool failed_ = false;
    double bytes_ = 0;
    AudioBackend::ClipId clip_ = 0;
    std::vector<Waiting> waiting_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace rt
