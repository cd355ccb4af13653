#pragma once
// A timeline sound on a voice of the audio backend, as a clip holds it.
#include "rt/display/TimelineSound.h"
#include "rt/sound/AudioBackend.h"

#include <memory>

namespace rt {

class VoiceSound final : public TimelineSound {
public:
    VoiceSound(std::weak_ptr<AudioBackend> backend, AudioBackend::VoiceId voice)
        : backend_(std::move(backend)), voice_(voice) {}
    // Clamped to 0..1 (NaN is 0); nothing once the voice has ended.
    void setVolume(double volume) override;
    void stop() override;
    bool playing() const override;

private:
    std::weak_ptr<AudioBackend> backend_;
    AudioBackend::VoiceId voice_;
};

} // namespace rt
