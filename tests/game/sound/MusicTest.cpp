// The music and the effects on a manual clock over the silent backend: the
// fades step by step, changes and stops, the mute flag, and the effects.
#include "rt/core/Loop.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Services.h"
#include "game/sound/BackGroundMusic.h"
#include "rt/sound/SilentAudio.h"
#include "rt/sound/SoundChannel.h"
#include "game/sound/SoundEffectManager.h"
#include "rt/sound/SoundMixer.h"

#include <gtest/gtest.h>

namespace {

using game::BackGroundMusic;

// The length 4 is given because a string made from the literal alone would end at its first zero
// byte, leaving 13 bytes in all instead of 16.
std::vector<std::uint8_t> wav() {
    std::string s = std::string("RIFF") + std::string("\x24\x00\x00\x00", 4) + "WAVEfmt ";
    return {s.begin(), s.end()};
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::GameState::resetForTests();
        clock = std::make_shared<rt::ManualClock>();
        loop = std::make_unique<rt::Loop>(clock);
        audio = std::make_shared<rt::SilentAudio>();
        // Notes each request before answering it within the same call, so fetched counts failed
        // loads too. An address containing "broken" fails; the others get the short header above.
        mixer = rt::SoundMixer::create(audio, [this](const std::string& url, auto ok, auto fail) {
            fetched.push_back(rt::SoundMixer::labelOf(url));
            if (url.find("broken") != std::string::npos) fail("no such file");
            else ok(wav());
        });
        // The mixer is put into Services before the music is initialised, so that it is there for
        // whatever the music asks of it.
        game::Services::getInstance().sound = mixer;
        game::Constants::SERVER_MUSIC = "http://res.example/stylvane/music/";
        music = &BackGroundMusic::getInstance();
        music->init();
        loop->drain();
    }
    void TearDown() override {
        // The game state goes first, while the mixer and the loop still exist; the loop goes last.
        game::GameState::resetForTests();
        mixer.reset();
        loop.reset();
    }
    void step(int n = 1) {
        // Advances in separate 50 ms ticks, not in one leap, so that n counts the steps of a fade.
        for (int i = 0; i < n; ++i) loop->advance(50);
        loop->drain();
    }

    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::SilentAudio> audio;
    std::shared_ptr<rt::SoundMixer> mixer;
    std::vector<std::string> fetched;
    BackGroundMusic* music = nullptr;
};

TEST_F(MusicTest, FadesInInFourteenStepsAndOutInEleven) {
    music->set_music("SGCity_aud.mp3");
    auto ch = music->currentChannel();
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->volume(), 0);
    step(13);
    // Each step adds 0.075, so thirteen give 0.975. A fourteenth would reach 1.05, so the volume
    // ends at exactly 1.
    EXPECT_NEAR(ch->volume(), 0.975, 1e-9);
    step();
    EXPECT_EQ(ch->volume(), 1);
    music->stopMusic();
    step(10);
    // Ten steps of 0.1 down from 1 leave a tiny rounding remainder above zero, so the channel is
    // still open and it takes the eleventh step to end it.
    EXPECT_GT(ch->volume(), 0);
    EXPECT_LT(ch->volume(), 1e-9);
    EXPECT_FALSE(ch->ended());
    step();
    EXPECT_TRUE(ch->ended() || !ch->playing());
    // Started again: the same music from 50 ms, fading in.
    music->startMusic();
    auto again = music->currentChannel();
    EXPECT_NE(again, ch);
    step(14);
    EXPECT_EQ(again->volume(), 1);
}

TEST_F(MusicTest, TheSameFileChangesNothingAndTwoQuickChangesCrossFadeOnlyTheMiddleOne) {
    music->set_music("a.mp3");
    step(14);
    auto a = music->currentChannel();
    music->set_music("a.mp3");
    EXPECT_EQ(music->currentChannel(), a);
    EXPECT_EQ(a->volume(), 1);
    music->set_music("b.mp3");
    auto b = music->currentChannel();
    EXPECT_EQ(music->fadingOutChannel(), a);
    // Four steps leave a at about 0.6 and b at 0.3, so both are in mid-fade when the third music
    // arrives.
    step(4);
    music->set_music("c.mp3");
    // The first old music stops at once; the middle one fades; only the newest fades in.
    EXPECT_FALSE(a->playing());
    EXPECT_EQ(music->fadingOutChannel(), b);
    auto c = music->currentChannel();
    step(3);
    EXPECT_NEAR(c->volume(), 0.225, 1e-9);
    // b turns round from 0.3. Had it gone on fading in, three more steps would have brought it to
    // 0.525.
    EXPECT_LT(b->volume(), 0.31);
    step(11);
    EXPECT_FALSE(b->playing());
    EXPECT_FALSE(music->fadingOutChannel());
}

TEST_F(MusicTest, StartingTwiceLeavesNoChannelOutOfReach) {
    music->set_music("a.mp3");
    auto first = music->currentChannel();
    // The program comes to the front while the music plays.
    music->startMusic();
    // The playing channel is stopped when the new one starts; otherwise it would sound on with
    // nothing left to stop it.
    EXPECT_FALSE(first->playing());
    music->stopMusic();
    step(12);
    // Asks the mixer, not the music, so a channel the music had lost track of would still be
    // counted. Twelve steps are one more than a full fade-out needs.
    EXPECT_EQ(mixer->activeChannels(), 0u);
}

TEST_F(MusicTest, MutedMusicLoadsWithoutPlayingAndEffectsFollowTheChoice) {
    BackGroundMusic::isMuted = true;
    music->set_music("a.mp3");
    EXPECT_FALSE(music->currentChannel());
    auto& fx = music->effects();
    fx.play_sound("magical_sweep_01.mp3", 0.75);
    EXPECT_TRUE(fx.isLoaded("magical_sweep_01.mp3"));
    EXPECT_FALSE(fx.newestChannel("magical_sweep_01.mp3"));
    BackGroundMusic::isMuted = false;
    // The music chosen while muted was remembered, so starting is enough to get a channel without
    // naming the file again.
    music->startMusic();
    ASSERT_TRUE(music->currentChannel());
    // Two plays of one effect: both sound, stopSound stops the newer.
    fx.play_sound("Coin.mp3", 0.75);
    // Taken before the second play, after which the same call returns the newer channel.
    auto one = fx.newestChannel("Coin.mp3");
    fx.play_sound("Coin.mp3", 0.75);
    auto two = fx.newestChannel("Coin.mp3");
    loop->drain();
    fx.stopSound("Coin.mp3");
    EXPECT_FALSE(two->playing());
    EXPECT_NE(one, two);
    // A change of music stops the effects.
    fx.play_sound("Chime.mp3", 0.75);
    auto chime = fx.newestChannel("Chime.mp3");
    music->set_music("b.mp3");
    EXPECT_FALSE(chime->playing());
}

TEST_F(MusicTest, AnEffectThatFailedToLoadIsLoadedAgainAtItsNextPlay) {
    auto& fx = music->effects();
    fx.play_sound("broken.mp3", 1);
    // The failure has to be dealt with before the next play, or that play could find the first
    // load still under way.
    loop->drain();
    loop->drain();
    EXPECT_FALSE(fx.isLoaded("broken.mp3"));
    fx.play_sound("broken.mp3", 1);
    // Two fetches show that a failed load is not remembered as final.
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), "broken.mp3"), 2);
}

} // namespace
