/*
 * Plays sound through SDL_mixer, handing out numeric ids for decoded clips and for the voices
 * playing them. load stores a clip in a map, play looks it up and starts it on the single music
 * stream or on a free mixing channel, and takeFinished later collects the voices that have ended.
 * Each voice shares ownership of its clip, so the samples outlive an unload until the voice is
 * dropped. The mixer reuses channels, so a voice holds one only while channelVoice_ still names
 * it.
 */
#include "rt/sound/SdlAudio.h"

#include "rt/sound/SilentAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rt {

struct SdlAudio::Clip {
    std::vector<std::uint8_t> bytes;   // the music decoder reads from these while it plays
    Mix_Music* music = nullptr;
    Mix_Chunk* chunk = nullptr;
    // The mixer objects are freed in the destructor body, before the members go, so the music
    // never outlives the bytes it reads.
    ~Clip() {
        if (music) Mix_FreeMusic(music);
        if (chunk) Mix_FreeChunk(chunk);
    }
};

namespace {

// The sound system's own libraries (ALSA's, say) write their complaints
// straight to standard error while a device is looked for; the reason comes
// back through SDL's error instead, and the caller tells it in one line.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only when the old descriptor was saved, since the destructor could not put it
        // back otherwise.
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        // Flushed before the switch back, so that text buffered in the meantime goes to /dev/null
        // as well.
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

int mixVolume(double v) {
    // The negated test turns NaN into 0 along with negative values. 0.75 gives 96 of the mixer's
    // 128, and anything above 1 is held at 128.
    if (!(v > 0)) return 0;
    return static_cast<int>(std::lround(std::min(v, 1.0) * MIX_MAX_VOLUME));
}
} // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(std::string* error) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        if (error) *error = std::string("no audio device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    Mix_AllocateChannels(CHANNELS);
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // Chunks are converted to the mixer's real output format when loaded, so play must compute
    // offsets from the queried values, not the requested ones. 16-bit stereo gives 4 bytes a
    // frame.
    if (Mix_QuerySpec(&freq, &format, &channels)) {
        audio->frequency_ = freq;
        audio->frameBytes_ = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
    }
    return audio;
}

std::shared_ptr<AudioBackend> SdlAudio::openOrSilent(std::string* why) {
    std::string error;
    if (auto audio = open(&error)) {
        if (why) why->clear();
        return std::shared_ptr<AudioBackend>(std::move(audio));
    }
    if (why) *why = error;
    return std::make_shared<SilentAudio>();
}

// Playback is halted first, then voices and clips are released while the mixer is still open,
// because their destructors call into it.
SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    voices_.clear();
    clips_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioBackend::ClipId SdlAudio::load(const std::string&, std::vector<std::uint8_t> bytes, bool stream,
                                    std::string& error) {
    if (bytes.empty()) {
        error = "no data";
        return 0;
    }
    auto clip = std::make_shared<Clip>();
    clip->bytes = std::move(bytes);
    // This reads the clip's own buffer without copying it, so the bytes have to be moved into the
    // clip first and stay unchanged while music uses them. The 1 passed to the loaders makes them
    // close the reader.
    SDL_RWops* rw = SDL_RWFromConstMem(clip->bytes.data(), static_cast<int>(clip->bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return 0;
    }
    if (stream) {
        clip->music = Mix_LoadMUS_RW(rw, 1);
    } else {
        clip->chunk = Mix_LoadWAV_RW(rw, 1);
        clip->bytes.clear();   // decoded into the chunk
        clip->bytes.shrink_to_fit();
    }
    if (!clip->music && !clip->chunk) {
        error = std::string("cannot decode: ") + Mix_GetError();
        return 0;
    }
    ClipId id = nextClip_++;
    clips_[id] = std::move(clip);
    return id;
}

void SdlAudio::unload(ClipId clip) { clips_.erase(clip); }

// A voice remembers its channel number even after the channel has gone to a newer voice, so
// callers check here before touching the channel on its behalf.
bool SdlAudio::ownsChannel(VoiceId voice, int channel) const {
    return channel >= 0 && channel < CHANNELS && channelVoice_[static_cast<std::size_t>(channel)] == voice;
}

AudioBackend::VoiceId SdlAudio::play(ClipId clipId, double startMs, int loops, double volume) {
    auto it = clips_.find(clipId);
    if (it == clips_.end()) return 0;
    auto clip = it->second;
    VoiceId id = nextVoice_++;
    Voice voice;
    voice.clip = clip;
    int extra = loops < 0 ? -1 : loops;
    if (clip->music) {
        // The replaced music voice is queued in finished_, so the next takeFinished reports it
        // although it did not reach its end.
        if (musicVoice_) {
            finished_.push_back(musicVoice_);
            voices_.erase(musicVoice_);
            musicVoice_ = 0;
        }
        Mix_VolumeMusic(mixVolume(volume));
        // Mix_PlayMusic counts plays while Mix_PlayChannel counts repeats: loops of 2 becomes 3
        // here and stays 2 for an effect.
        if (Mix_PlayMusic(clip->music, extra < 0 ? -1 : extra + 1) != 0) return 0;
        if (startMs > 0) Mix_SetMusicPosition(startMs / 1000.0);
        voice.channel = -1;
        musicVoice_ = id;
    } else {
        Mix_Chunk* chunk = clip->chunk;
        if (startMs > 0 && frequency_ > 0 && frameBytes_ > 0) {
            // A chunk has no seek: play a view that starts part-way in.
            auto skip = static_cast<Uint32>(startMs / 1000.0 * frequency_) * static_cast<Uint32>(frameBytes_);
            // The offset is a whole number of frames, so channels stay in step: 500 ms at 44100 Hz
            // with 4-byte frames is 22050 * 4 = 88200 bytes. A start at or past the end plays
            // nothing and gives 0.
            if (skip >= chunk->alen) return 0;
            Mix_Chunk* view = Mix_QuickLoad_RAW(chunk->abuf + skip, chunk->alen - skip);
            if (!view) return 0;
            // The view borrows the clip's samples, and freeing it leaves them alone. The voice
            // keeps both, with `partial` declared after `clip` so that the view is destroyed
            // first.
            voice.partial = std::shared_ptr<void>(view, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
            chunk = view;
        }
        int channel = Mix_PlayChannel(-1, chunk, extra);
        if (channel < 0 || channel >= CHANNELS) return 0;
        Mix_Volume(channel, mixVolume(volume));
        // A channel the mixer reused belonged to a voice that has ended.
        if (VoiceId old = channelVoice_[static_cast<std::size_t>(channel)]) {
            finished_.push_back(old);
            voices_.erase(old);
        }
        channelVoice_[static_cast<std::size_t>(channel)] = id;
        voice.channel = channel;
    }
    voices_[id] = std::move(voice);
    return id;
}

void SdlAudio::setVolume(VoiceId voice, double volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // Music has one volume for the whole stream, so only the current music voice may change it.
    if (it->second.channel < 0) {
        if (voice == musicVoice_) Mix_VolumeMusic(mixVolume(volume));
    } else if (ownsChannel(voice, it->second.channel)) {
        Mix_Volume(it->second.channel, mixVolume(volume));
    }
}

void SdlAudio::stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (it->second.channel < 0) {
        if (voice == musicVoice_) {
            Mix_HaltMusic();
            musicVoice_ = 0;
        }
    } else if (ownsChannel(voice, it->second.channel)) {
        Mix_HaltChannel(it->second.channel);
        channelVoice_[static_cast<std::size_t>(it->second.channel)] = 0;
    }
    // Erased after the halt, since this may release the last reference to the clip. A voice
    // stopped here is not added to finished_.
    voices_.erase(it);
}

bool SdlAudio::playing(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    if (it->second.channel < 0) return voice == musicVoice_ && Mix_PlayingMusic();
    return ownsChannel(voice, it->second.channel) && Mix_Playing(it->second.channel);
}

// Sweeps out voices that no longer play and adds them to those play() already queued. Every
// reported voice has left voices_, so its id comes back once.
std::vector<AudioBackend::VoiceId> SdlAudio::takeFinished() {
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!playing(it->first)) {
            if (it->second.channel >= 0 && ownsChannel(it->first, it->second.channel))
                channelVoice_[static_cast<std::size_t>(it->second.channel)] = 0;
            if (it->first == musicVoice_) musicVoice_ = 0;
            finished_.push_back(it->first);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<VoiceId> out;
    out.swap(finished_);
    return out;
}

} // namespace rt
