/*
 * Stands in for a real mixer by keeping only labels and flags and writing a journal line for each
 * accepted play, volume change and stop. load checks the leading bytes and drops the data; play
 * creates a voice, whose `ended` flag is the only notion of time here. An ended voice stays in the
 * map until takeFinished reports and erases it.
 */
#include "rt/sound/SilentAudio.h"

#include <charconv>
#include <cstring>

namespace rt {

bool SilentAudio::looksLikeSound(const std::vector<std::uint8_t>& b) {
    auto starts = [&](const char* magic, std::size_t at = 0) {
        std::size_t n = std::strlen(magic);
        return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
    };
    if (starts("ID3")) return true;                                    // MP3 with a tag
    // The frame sync is eleven set bits: all of the first byte and the top three of the second, so
    // FF FB passes and FF 1B does not.
    if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0) return true;   // MPEG frame sync
    if (starts("RIFF") && starts("WAVE", 8)) return true;
    return starts("OggS") || starts("fLaC");
}

std::string SilentAudio::number(double v) {
    char buf[32];
    // to_chars without a precision writes the shortest text that reads back as the same double,
    // whatever the locale; 32 characters are enough for any double.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

AudioBackend::ClipId SilentAudio::load(const std::string& label, std::vector<std::uint8_t> bytes, bool stream,
                                       std::string& error) {
    if (!looksLikeSound(bytes)) {
        error = bytes.empty() ? "no data" : "not a sound file";
        return 0;
    }
    ClipId id = nextClip_++;
    clips_[id] = {label, stream};
    return id;
}

void SilentAudio::unload(ClipId clip) { clips_.erase(clip); }

AudioBackend::VoiceId SilentAudio::play(ClipId clip, double startMs, int loops, double volume) {
    auto it = clips_.find(clip);
    if (it == clips_.end()) return 0;
    // Older streams are only marked as ended, not erased, so that the next takeFinished still
    // reports them.
    if (it->second.stream) {
        // One stream at a time, as with the mixer's music.
        for (auto& [id, v] : voices_)
            if (v.stream && !v.ended) v.ended = true;
    }
    VoiceId id = nextVoice_++;
    // The label is copied into the voice, so later journal lines work even after the clip is
    // unloaded.
    voices_[id] = {it->second.label, it->second.stream, false};
    std::string line = "play " + it->second.label + " vol=" + number(volume);
    if (startMs != 0) line += " start=" + number(startMs);
    if (loops != 0) line += " loops=" + std::to_string(loops);
    journal_.push_back(std::move(line));
    // An effect played once ends on the next poll; loops play until stopped.
    if (!it->second.stream && loops == 0) voices_[id].ended = true;
    return id;
}

void SilentAudio::setVolume(VoiceId voice, double volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    journal_.push_back("volume " + it->second.label + " " + number(volume));
}

void SilentAudio::stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    journal_.push_back("stop " + it->second.label);
    // Erasing the voice keeps it out of takeFinished, so a stopped voice is not also reported as
    // finished.
    voices_.erase(it);
}

bool SilentAudio::playing(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && !it->second.ended;
}

std::vector<AudioBackend::VoiceId> SilentAudio::takeFinished() {
    std::vector<VoiceId> out;
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->second.ended) {
            out.push_back(it->first);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

} // namespace rt
