/*
 * Tests sound playback with no audio device and no network. A SilentAudio backend writes plays,
 * volume changes and stops to a text journal, and a fake fetcher holds requests until a test
 * answers them. Sounds and effects both go through a mixer, which takes an answer only on the
 * loop, so a test must drain the loop before events fire or a voice starts. Fades run on the same
 * manual clock and move only when a test advances it. The last tests cover the default file
 * fetcher, the voice wrapper, labels and file signatures.
 */
#include "rt/sound/SilentAudio.h"
#include "rt/sound/Sound.h"
#include "rt/sound/SoundChannel.h"
#include "rt/sound/SoundMixer.h"
#include "rt/sound/VoiceSound.h"

#include "rt/core/Loop.h"
#include "rt/fs/Files.h"
#include "tests/runtime/store/ScratchDir.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using rt::SoundChannel;
using Lines = std::vector<std::string>;

// The leading ID3 tag is what makes the backend accept these bytes as a sound.
const std::vector<std::uint8_t> MP3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};

// A fetcher whose answers the test gives by hand.
struct FakeFetcher {
    // One pending request. It stays open until a test calls one of its two callbacks.
    struct Call {
        std::string url;
        std::function<void(std::vector<std::uint8_t>)> ok;
        std::function<void(std::string)> fail;
    };
    std::vector<Call> calls;
    rt::SoundMixer::Fetcher fn() {
        return [this](const std::string& url, auto ok, auto fail) { calls.push_back({url, ok, fail}); };
    }
};

class SoundTest : public svtest::ManualLoopTest {
protected:
    std::shared_ptr<rt::SilentAudio> audio = std::make_shared<rt::SilentAudio>();
    // Declared before the mixer because fn() captures this object's address: it must exist when
    // the mixer is created and be destroyed after the fixture lets go of the mixer.
    FakeFetcher fetcher;
    std::shared_ptr<rt::SoundMixer> mixer = rt::SoundMixer::create(audio, fetcher.fn());

    // A music stream that is playing at full volume.
    std::shared_ptr<SoundChannel> playingMusic(rt::Sound& s) {
        s.load("http://res.example/music/music.mp3?v=3", 1000);
        // Start 0 and 999 loops, so the stream does not end by itself during a test.
        auto ch = s.play(0, 999);
        // Takes the latest request, not the first, since a test may already have loaded other
        // sounds.
        fetcher.calls.back().ok(MP3);
        loop.drain();
        // Drops the play line, so a test's journal begins with its own actions.
        audio->clearJournal();
        return ch;
    }
};

TEST_F(SoundTest, MusicPlaysOnceItsBytesArrive) {
    rt::Sound s(mixer);
    int complete = 0;
    s.addEventListener(rt::Event::COMPLETE, [&](rt::Event&) { ++complete; });
    ASSERT_TRUE(s.load("http://res.example/music/music.mp3?v=3", 1000));
    // A Sound loads once: the second call returns false and makes no request, which the single
    // fetch below confirms.
    EXPECT_FALSE(s.load("http://res.example/other.mp3"));
    // Playing before the bytes arrive gives a channel that waits. Its start, loops and volume are
    // kept and show up in the play line later.
    auto ch = s.play(500, 2, 0.5);
    ASSERT_EQ(fetcher.calls.size(), 1u);
    EXPECT_EQ(fetcher.calls[0].url, "http://res.example/music/music.mp3?v=3");
    EXPECT_FALSE(ch->started());
    fetcher.calls[0].ok(MP3);
    EXPECT_TRUE(audio->journal().empty());   // the answer is taken on the loop
    loop.drain();
    EXPECT_EQ(complete, 1);
    EXPECT_TRUE(ch->playing());
    EXPECT_EQ(audio->journal(), Lines{"play music.mp3 vol=0.5 start=500 loops=2"});
    ch->setVolume(0.25);
    ch->stop();
    ch->setVolume(1);   // after stop: nothing
    EXPECT_EQ(audio->journal(), (Lines{"play music.mp3 vol=0.5 start=500 loops=2", "volume music.mp3 0.25",
                                       "stop music.mp3"}));
    EXPECT_FALSE(ch->playing());
}

TEST_F(SoundTest, AFadeIsSteppedOnTheClock) {
    rt::Sound s(mixer);
    auto ch = playingMusic(s);
    // 130 ms in steps of at most 50 ms: three steps of 43.33 ms.
    ch->fadeTo(0.25, 130);
    // The first step is due at 43.33 ms, so 43 ms must write nothing and the next millisecond
    // triggers it.
    loop.advance(43);
    EXPECT_TRUE(audio->journal().empty());
    loop.advance(1);
    // Each step moves (1 - 0.25) / 3 = 0.25, which gives 0.75, 0.5 and 0.25.
    EXPECT_EQ(audio->journal(), Lines{"volume music.mp3 0.75"});
    loop.advance(43);   // 87 ms
    loop.advance(43);   // 130 ms
    EXPECT_EQ(audio->journal(), (Lines{"volume music.mp3 0.75", "volume music.mp3 0.5", "volume music.mp3 0.25"}));
    EXPECT_FALSE(ch->fading());
    EXPECT_EQ(ch->volume(), 0.25);
    EXPECT_TRUE(ch->playing());
    loop.advance(1000);
    EXPECT_EQ(audio->journal().size(), 3u);
}

TEST_F(SoundTest, AFadeOutThatStopsAndFadesThatAreTakenOver) {
    rt::Sound s(mixer);
    auto ch = playingMusic(s);
    // 100 ms makes two steps of 50 ms, to 0.5 and to 0. The last argument makes the channel stop
    // after the final step.
    ch->fadeTo(0, 100, true);
    loop.advance(100);
    EXPECT_EQ(audio->journal(), (Lines{"volume music.mp3 0.5", "volume music.mp3 0", "stop music.mp3"}));
    EXPECT_FALSE(ch->playing());

    rt::Sound s2(mixer);
    auto ch2 = playingMusic(s2);
    ch2->fadeTo(0, 200, true);
    // Four steps from 1 to 0 are 0.25 apart, so one step has been written by now.
    loop.advance(50);
    ch2->setVolume(0.5);   // takes over: the fade stops here
    loop.advance(500);
    // The 500 ms after setVolume add nothing: the remaining steps and the stop at the end are both
    // cancelled.
    EXPECT_EQ(audio->journal(), (Lines{"volume music.mp3 0.75", "volume music.mp3 0.5"}));
    EXPECT_TRUE(ch2->playing());

    audio->clearJournal();
    // Two steps from 0.5 to 1. The first writes 0.75, and the stop cancels the second.
    ch2->fadeTo(1, 100);
    loop.advance(50);
    ch2->stop();
    loop.advance(500);
    EXPECT_EQ(audio->journal(), (Lines{"volume music.mp3 0.75", "stop music.mp3"}));
}

TEST_F(SoundTest, EffectsPlayTogetherAndAreFetchedOnce) {
    auto a = mixer->playEffect("sounds/Coin.mp3", 0.75);
    auto b = mixer->playEffect("sounds/Coin.mp3", 0.75);
    auto c = mixer->playEffect("sounds/CoinDrop.mp3", 1);
    // Three plays make two requests, because the second Coin.mp3 joins the fetch that is already
    // out.
    ASSERT_EQ(fetcher.calls.size(), 2u);
    int completed = 0;
    for (auto& ch : {a, b, c}) ch->addEventListener(SoundChannel::SOUND_COMPLETE, [&](rt::Event&) { ++completed; });
    // Channels still waiting for their bytes count as active.
    EXPECT_EQ(mixer->activeChannels(), 3u);
    // Answered in reverse order, to show that voices start in the order the bytes arrive and not
    // in the order of the calls.
    fetcher.calls[1].ok(MP3);
    fetcher.calls[0].ok(MP3);
    loop.drain();
    EXPECT_EQ(audio->journal(), (Lines{"play CoinDrop.mp3 vol=1", "play Coin.mp3 vol=0.75", "play Coin.mp3 vol=0.75"}));
    loop.drain();   // the silent backend ends effects on the next poll
    EXPECT_EQ(completed, 3);
    EXPECT_EQ(mixer->activeChannels(), 0u);

    mixer->playEffect("sounds/Coin.mp3", 0.3);   // cached: plays at once
    EXPECT_EQ(fetcher.calls.size(), 2u);
    EXPECT_EQ(audio->journal().back(), "play Coin.mp3 vol=0.3");
}

TEST_F(SoundTest, LoadErrorsAreEvents) {
    struct Case {
        const char* what;
        bool fetchFails;
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"fetch failed", true, {}, "music.mp3: status 404"},
        {"not a sound", false, {'<', 'h', 't', 'm', 'l', '>'}, "music.mp3: not a sound file"},
        {"empty body", false, {}, "music.mp3: no data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that calls[0] is this case's own request.
        fetcher.calls.clear();
        audio->clearJournal();
        rt::Sound s(mixer);
        std::vector<std::string> errors;
        s.addEventListener(rt::IOEvents::IO_ERROR,
                           [&](rt::Event& e) { errors.push_back(dynamic_cast<rt::ErrorEvent&>(e).text); });
        // A COMPLETE would add an entry, so comparing with the one expected message also proves
        // that it did not fire.
        s.addEventListener(rt::Event::COMPLETE, [&](rt::Event&) { errors.push_back("complete?"); });
        s.load("http://res.example/music.mp3");
        // This channel waits through the failure, while the one below is asked for after it. Both
        // must come out ended.
        auto waiting = s.play();
        if (c.fetchFails) fetcher.calls[0].fail("status 404");
        else fetcher.calls[0].ok(c.bytes);
        loop.drain();
        EXPECT_EQ(errors, Lines{c.message});
        EXPECT_TRUE(waiting->ended());
        EXPECT_FALSE(waiting->playing());
        auto late = s.play();
        EXPECT_TRUE(late->ended());
        // Volume and fade on an ended channel must do nothing. 200 ms is longer than the whole
        // fade, and the journal still stays empty.
        late->setVolume(0.5);
        late->fadeTo(0, 100);
        loop.advance(200);
        EXPECT_TRUE(audio->journal().empty());
        EXPECT_EQ(mixer->activeChannels(), 0u);
    }
}

TEST_F(SoundTest, AnEffectThatCannotLoadReportsOnItsChannelAndIsTriedAgain) {
    auto ch = mixer->playEffect("sounds/Missing.mp3");
    std::string error;
    // playEffect hands back only a channel, so that is where the load error has to arrive.
    ch->addEventListener(rt::IOEvents::IO_ERROR, [&](rt::Event& e) { error = dynamic_cast<rt::ErrorEvent&>(e).text; });
    fetcher.calls[0].fail("no such file");
    loop.drain();
    EXPECT_EQ(error, "Missing.mp3: no such file");
    EXPECT_EQ(mixer->activeChannels(), 0u);
    // A failure is not cached: the same path is fetched again.
    mixer->playEffect("sounds/Missing.mp3");
    EXPECT_EQ(fetcher.calls.size(), 2u);
}

TEST_F(SoundTest, LateAnswersForADestroyedSoundAreDropped) {
    auto s = std::make_unique<rt::Sound>(mixer);
    s->load("music.mp3");
    auto ch = s->play();
    // The sound goes while its fetch is still out. The late answer must not touch it or start the
    // waiting channel.
    s.reset();
    fetcher.calls[0].ok(MP3);
    loop.drain();
    EXPECT_TRUE(audio->journal().empty());
}

TEST_F(SoundTest, ANewStreamEndsThePreviousOne) {
    rt::Sound first(mixer), second(mixer);
    auto a = playingMusic(first);
    int ended = 0;
    // The first stream has 999 loops, so this event comes from being replaced and not from
    // reaching its end.
    a->addEventListener(SoundChannel::SOUND_COMPLETE, [&](rt::Event&) { ++ended; });
    second.load("http://res.example/city.mp3");
    auto b = second.play();
    fetcher.calls.back().ok(MP3);
    loop.drain();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(a->playing());
    EXPECT_TRUE(b->playing());
}

TEST_F(SoundTest, TheFileFetcherReadsPathsAndRefusesNetworkAddressesWithoutAFetcher) {
    svtest::ScratchDir dir;
    ASSERT_TRUE(rt::Files::write(dir / "Chime.mp3", std::string(MP3.begin(), MP3.end())));
    auto fileMixer = rt::SoundMixer::create(audio);
    struct Case {
        std::string url;
        std::string want;   // "complete" or the error text
    } cases[] = {
        {(dir / "Chime.mp3").string(), "complete"},
        {"file://" + (dir / "Chime.mp3").string(), "complete"},
        {(dir / "Absent.mp3").string(), "Absent.mp3: cannot open"},
        {"https://res.example/Chime.mp3", "Chime.mp3: no fetcher for https://res.example/Chime.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        rt::Sound s(fileMixer);
        std::string got;
        s.addEventListener(rt::Event::COMPLETE, [&](rt::Event&) { got = "complete"; });
        s.addEventListener(rt::IOEvents::IO_ERROR, [&](rt::Event& e) { got = dynamic_cast<rt::ErrorEvent&>(e).text; });
        s.load(c.url);
        EXPECT_EQ(got, "");   // never inside load()
        loop.drain();
        // Compares only the beginning, so an error may carry more detail after the wanted text.
        EXPECT_EQ(got.substr(0, c.want.size()), c.want);
    }
}

// How a clip holds a timeline sound on a backend voice: its volume and a
// stop reach the voice while it plays, and nothing once it has ended.
TEST(VoiceSound, ReachesTheVoiceWhileItPlays) {
    auto audio = std::make_shared<rt::SilentAudio>();
    std::string error;
    auto clip = audio->load("intro.mp3", MP3, true, error);
    ASSERT_NE(clip, 0u) << error;
    rt::VoiceSound sound(audio, audio->play(clip, 0, 0, 1));
    EXPECT_TRUE(sound.playing());
    sound.setVolume(0.5);
    sound.setVolume(7); // clamped
    sound.stop();
    EXPECT_FALSE(sound.playing());
    sound.setVolume(0.25);
    sound.stop();
    // The volume of 7 is recorded as 1, and the two calls after the stop leave no line. A play
    // with 0 for start and loops omits both.
    EXPECT_EQ(audio->journal(), (Lines{"play intro.mp3 vol=1", "volume intro.mp3 0.5", "volume intro.mp3 1",
                                       "stop intro.mp3"}));
    rt::VoiceSound orphan(std::weak_ptr<rt::AudioBackend>(), 1); // the backend is gone
    EXPECT_FALSE(orphan.playing());
    orphan.stop();
}

TEST(SoundLabels, LabelsAndNumbers) {
    // The label is what follows the last slash, without query or fragment.
    EXPECT_EQ(rt::SoundMixer::labelOf("http://h/a/b/Coin.mp3?x=1#f"), "Coin.mp3");
    EXPECT_EQ(rt::SoundMixer::labelOf("Coin.mp3"), "Coin.mp3");
    // Numbers print without trailing zeros, and the journal comparisons above depend on that.
    EXPECT_EQ(rt::SilentAudio::number(0.75), "0.75");
    EXPECT_EQ(rt::SilentAudio::number(1), "1");
    EXPECT_EQ(rt::SilentAudio::number(0.3), "0.3");
}

// RIFF alone is not enough, since AVI files begin with it too: bytes 8 to 11 must read WAVE. 0xFF
// 0x10 fails because an MPEG frame header needs the top three bits of its second byte set.
TEST(SoundLabels, SoundFileSignatures) {
    using B = std::vector<std::uint8_t>;
    struct Case {
        B bytes;
        bool sound;
    } cases[] = {
        {{'I', 'D', '3', 4}, true},
        {{0xFF, 0xFB, 0x90, 0x64}, true},   // an MPEG-1 layer III frame header
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, true},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, false},
        {{'O', 'g', 'g', 'S'}, true},
        {{0xFF, 0x10}, false},
        {{'I', 'D'}, false},
        {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::SilentAudio::looksLikeSound(c.bytes), c.sound);
}

} // namespace
