#pragma once
// The background music: one piece at a time from the resource server's
// music folder, looped from 50 ms into the file, faded in (0.075 every
// 50 ms) and out (0.1 every 50 ms), cross-faded when it changes. It owns the
// player's one sound choice, isMuted, and the sound effects. Every change
// and every stop also stops the effects.
//
// Exactly one channel is current and at most one fades out; starting the
// music again while it plays stops the playing channel first, so no channel
// is ever left sounding out of reach.
#include <memory>
#include <string>

namespace rt {
class Sound;
class SoundChannel;
class Timer;
} // namespace rt

namespace game {

class SoundEffectManager;

class BackGroundMusic {
public:
    static inline bool isMuted = false;
    static constexpr int GOOD_LOOP_OFFSET = 50;
    static constexpr int LOOPS = 999999;
    static constexpr double STEP_MS = 50;
    static constexpr double FADE_IN_STEP = 0.075;
    static constexpr double FADE_OUT_STEP = 0.1;

    static BackGroundMusic& getInstance();
    static bool exists();
    static void resetForTests();

    BackGroundMusic();
    ~BackGroundMusic();

    void init();
    void set_music(const std::string& file, int dur = 0);
    void startMusic();
    void stopMusic();

    const std::string& musicAddress() const { return address_; }
    const std::shared_ptr<rt::SoundChannel>& currentChannel() const { return current_; }
    const std::shared_ptr<rt::SoundChannel>& fadingOutChannel() const { return fadingOut_; }
    SoundEffectManager& effects() { return effects_; }

private:
    void fadeInStep();
    void fadeOutStep();
    void startFadeOut(const std::shared_ptr<rt::SoundChannel>& channel);

    std::string address_;
    std::shared_ptr<rt::Sound> music_;
    std::shared_ptr<rt::SoundChannel> current_;
    std::shared_ptr<rt::SoundChannel> fadingOut_;
    double fadeInLevel_ = 0;
    double fadeOutLevel_ = 1;
    std::unique_ptr<rt::Timer> fadeIn_;
    std::unique_ptr<rt::Timer> fadeOut_;
    SoundEffectManager& effects_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace game
