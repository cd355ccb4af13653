#pragma once
// A backend that plays nothing and journals what it was asked:
//   "play Coin.mp3 vol=0.75", "play music.mp3 vol=1 start=500 loops=999",
//   "volume music.mp3 0.5", "stop music.mp3".
// Bytes must still look like a sound file (MP3, WAV, Ogg, FLAC), so that load
// errors show in headless runs too. A stream plays until stopped (or
// replaced by another stream); an effect played once ends on the next poll,
// a looping one when stopped.
#include "rt/sound/AudioBackend.h"

#include <map>
#include <memory>

namespace rt {

class SilentAudio final : public AudioBackend {
public:
    std::string name() const override { return "silent"; }
    ClipId load(const std::string& label, std::vector<std::uint8_t> bytes, bool stream, std::string& error) override;
    void unload(ClipId clip) override;
    VoiceId play(ClipId clip, double startMs, int loops, double volume) override;
    void setVolume(VoiceId voice, double volume) override;
    void stop(VoiceId voice) override;
    bool playing(VoiceId voice) const override;
    std::vector<VoiceId> takeFinished() override;

    const std::vector<std::string>& journal() const { return journal_; }
    void clearJournal() { journal_.clear(); }

    // Whether the first bytes are those of a sound file we could decode.
    static bool looksLikeSound(const std::vector<std::uint8_t>& bytes);
    // Shortest decimal text of a volume ("0.75", "1", "0").
    static std::string number(double v);

private:
    struct Clip {
        std::string label;
        bool stream = false;
    };
    struct Voice {
        std::string label;
        bool stream = false;
        bool ended = false;
    };
    std::map<ClipId, Clip> clips_;
    std::map<VoiceId, Voice> voices_;
    ClipId nextClip_ = 1;
    VoiceId nextVoice_ = 1;
    std::vector<std::string> journal_;
};

} // namespace rt
