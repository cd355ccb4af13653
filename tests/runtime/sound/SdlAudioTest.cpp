/*
 * Opens the SDL audio backend under a chosen driver and checks both outcomes: a silent fallback
 * with a reason, or playback of generated WAV data. AudioDriver must be built before the backend
 * opens, because SDL takes its driver from the environment then. The playback test follows voices
 * through play, unload, stop and takeFinished.
 */
#include "rt/sound/SdlAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        // Copied into a string, because the pointer from getenv may no longer hold after setenv.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        ::setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (old_) ::setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        else ::unsetenv("SDL_AUDIODRIVER");
    }

private:
    // Empty when the variable was not set, so that the destructor removes it instead of leaving an
    // empty value.
    std::optional<std::string> old_;
};

// A mono 16-bit PCM WAV file of `ms` milliseconds at 8 kHz.
std::vector<std::uint8_t> wav(int ms) {
    // 2000 ms gives 16000 samples, which is 32000 bytes of data.
    const std::uint32_t rate = 8000, samples = rate * ms / 1000, data = samples * 2;
    std::vector<std::uint8_t> b;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(t[i])); };
    // The RIFF size leaves out its own first eight bytes: the 44 byte header less 8 is 36, plus
    // the samples.
    tag("RIFF"); u32(36 + data); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    tag("data"); u32(data);
    for (std::uint32_t i = 0; i < samples; ++i) u16(std::uint16_t(std::int16_t(8000 * std::sin(i * 0.3))));
    return b;
}

TEST(SdlAudio, WithoutAUsableDeviceTheSilentBackendTakesOver) {
    AudioDriver driver("no-such-audio-driver");
    std::string why;
    auto backend = rt::SdlAudio::openOrSilent(&why);
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->name(), "silent");
    EXPECT_FALSE(why.empty());
}

TEST(SdlAudio, PlaysEffectsAndMusicOnTheDummyDevice) {
    AudioDriver driver("dummy");
    std::string error;
    auto audio = rt::SdlAudio::open(&error);
    if (!audio) GTEST_SKIP() << "SDL has no dummy audio driver here: " << error;
    {
        // A mixer that starts leaves no reason behind (a window run prints one when there is).
        audio.reset();
        std::string why;
        auto started = rt::SdlAudio::openOrSilent(&why);
        EXPECT_NE(started->name(), "silent");
        EXPECT_EQ(why, "");
    }
    audio = rt::SdlAudio::open(&error);
    ASSERT_TRUE(audio) << error;

    std::string loadError;
    auto clip = audio->load("beep.wav", wav(2000), false, loadError);
    ASSERT_NE(clip, 0u) << loadError;
    EXPECT_EQ(audio->load("junk", {1, 2, 3, 4, 5, 6, 7, 8}, false, loadError), 0u);
    EXPECT_FALSE(loadError.empty());

    auto a = audio->play(clip, 0, 0, 0.75);
    auto b = audio->play(clip, 1000, 0, 1);    // starts half-way
    EXPECT_EQ(audio->play(clip, 5000, 0, 1), 0u);   // past the end
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_TRUE(audio->playing(a));
    EXPECT_TRUE(audio->playing(b));
    audio->setVolume(a, 0.5);
    audio->unload(clip);   // voices keep what they play
    EXPECT_TRUE(audio->playing(a));
    audio->stop(a);
    EXPECT_FALSE(audio->playing(a));
    EXPECT_TRUE(audio->playing(b));
    // A voice stopped by the caller is not reported as finished.
    EXPECT_TRUE(audio->takeFinished().empty());

    auto music = audio->load("music.wav", wav(2000), true, loadError);
    ASSERT_NE(music, 0u) << loadError;
    auto m1 = audio->play(music, 0, 3, 1);
    ASSERT_NE(m1, 0u);
    EXPECT_TRUE(audio->playing(m1));
    auto m2 = audio->play(music, 0, 0, 1);   // one stream at a time
    EXPECT_FALSE(audio->playing(m1));
    EXPECT_TRUE(audio->playing(m2));
    auto done = audio->takeFinished();
    // The first music voice was displaced by the second, not stopped by the caller, so it is
    // reported, although its loops had not run out.
    EXPECT_EQ(done, std::vector<rt::AudioBackend::VoiceId>{m1});
    audio->stop(m2);
    audio->stop(b);
    audio->stop(12345);   // unknown voices are ignored
}

} // namespace
