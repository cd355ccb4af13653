#pragma once
// The SDL mixer: one music stream (Mix_Music, decoded as it plays) and
// effects on up to CHANNELS mixing channels. Opened only when a window run
// asks for sound; with no usable audio device openOrSilent gives the silent
// backend instead, without error.
#include "rt/sound/AudioBackend.h"

#include <map>
#include <memory>
#include <vector>

namespace rt {

class SdlAudio final : public AudioBackend {
public:
    static constexpr int CHANNELS = 32;

    // Nothing (with `error`) when SDL audio or the mixer cannot start.
    static std::unique_ptr<SdlAudio> open(std::string* error = nullptr);
    // The mixer, or the silent backend when it cannot start; `why` is then
    // the reason (and empty when the mixer started).
    static std::shared_ptr<AudioBackend> openOrSilent(std::string* why = nullptr);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    std::string name() const override { return "sdl"; }
    ClipId load(const std::string& label, std::vector<std::uint8_t> bytes, bool stream, std::string& error) override;
    void unload(ClipId clip) override;
    VoiceId play(ClipId clip, double startMs, int loops, double volume) override;
    void setVolume(VoiceId voice, double volume) override;
    void stop(VoiceId voice) override;
    bool playing(VoiceId voice) const override;
    std::vector<VoiceId> takeFinished() override;

private:
    struct Clip;
    struct Voice {
        std::shared_ptr<Clip> clip;
        int channel = -1;               // -1: the music stream
        std::shared_ptr<void> partial;  // a chunk starting part-way in, when started late
    };
    SdlAudio() = default;
    bool ownsChannel(VoiceId voice, int channel) const;

    std::map<ClipId, std::shared_ptr<Clip>> clips_;
    std::map<VoiceId, Voice> voices_;
    std::vector<VoiceId> channelVoice_ = std::vector<VoiceId>(CHANNELS, 0);
    VoiceId musicVoice_ = 0;
    std::vector<VoiceId> finished_;
    ClipId nextClip_ = 1;
    VoiceId nextVoice_ = 1;
    int frequency_ = 0;
    int frameBytes_ = 0;
};

} // namespace rt
