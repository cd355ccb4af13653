#pragma once
// What plays sound: the SDL mixer in a window run, or the silent backend
// (headless runs, tests, and any run without an audio device).
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

class AudioBackend {
public:
    using ClipId = std::uint64_t;    // 0 is never a clip
    using VoiceId = std::uint64_t;   // 0 is never a voice

    virtual ~AudioBackend() = default;
    virtual std::string name() const = 0;

    // Decodes `bytes`; a stream is music (one at a time), anything else an
    // effect (many at once). 0, with `error`, when the bytes are no sound.
    virtual ClipId load(const std::string& label, std::vector<std::uint8_t> bytes, bool stream,
                        std::string& error) = 0;
    // Voices still playing the clip go on to their end.
    virtual void unload(ClipId clip) = 0;
    // Plays from startMs and then `loops` more times from startMs; 0 when it cannot play.
    virtual VoiceId play(ClipId clip, double startMs, int loops, double volume) = 0;
    virtual void setVolume(VoiceId voice, double volume) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual bool playing(VoiceId voice) const = 0;
    // Voices that ended by themselves since the last call (polled on the loop).
    virtual std::vector<VoiceId> takeFinished() = 0;
};

} // namespace rt
