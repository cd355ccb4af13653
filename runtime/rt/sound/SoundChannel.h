#pragma once
// One playing sound: its volume (0..1), fades stepped on the loop's clock,
// and stop. A channel asked for before its sound has loaded starts when the
// bytes arrive (unless stopped first). SOUND_COMPLETE when it ends by itself.
#include "rt/core/EventDispatcher.h"
#include "rt/sound/AudioBackend.h"

#include <memory>
#include <string>

namespace rt {

class SoundMixer;

class SoundChannel : public EventDispatcher, public std::enable_shared_from_this<SoundChannel> {
    struct Key {};

public:
    static inline const std::string SOUND_COMPLETE = "soundComplete";
    static constexpr double FADE_STEP_MS = 50;

    SoundChannel(Key, std::weak_ptr<SoundMixer> mixer, std::string label, double volume);
    ~SoundChannel() override;

    const std::string& label() const { return label_; }
    double volume() const { return volume_; }
    // Clamped to 0..1 (NaN is 0); ends a running fade.
    void setVolume(double v);
    // Steps the volume to `target` over durationMs in equal steps of about
    // FADE_STEP_MS (at most that long); stops
    // the channel at the end when `stopAtEnd`. A new fade or setVolume takes over.
    void fadeTo(double target, double durationMs, bool stopAtEnd = false);
    bool fading() const { return fadeTask_ != 0; }
    void stop();
    // Started and neither stopped nor ended.
    bool playing() const;
    bool started() const { return voice_ != 0; }
    bool ended() const { return ended_; }

    // The mixer's side.
    static std::shared_ptr<SoundChannel> make(std::weak_ptr<SoundMixer> mixer, std::string label, double volume);
    void startInternal(AudioBackend::VoiceId voice);
    void endInternal(bool dispatch);
    AudioBackend::VoiceId voiceInternal() const { return voice_; }

private:
    void applyVolume(double v);
    void cancelFade();
    void fadeStep();

    std::weak_ptr<SoundMixer> mixer_;
    std::string label_;
    double volume_;
    AudioBackend::VoiceId voice_ = 0;
    bool ended_ = false;
    // The fade in progress.
    std::uint64_t fadeTask_ = 0;
    std::uint64_t fadeLoopSerial_ = 0;
    double fadeFrom_ = 0, fadeTarget_ = 0, fadeStart_ = 0, fadeInterval_ = 0;
    int fadeSteps_ = 0, fadeDone_ = 0;
    bool fadeStops_ = false;
};

} // namespace rt
