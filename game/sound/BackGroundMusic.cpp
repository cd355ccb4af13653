/*
 * Plays one looping piece with the help of two timers, one raising the current channel's volume
 * and one lowering that of the channel being left. A change of piece hands the old channel to the
 * fade-out, then loads the new sound and starts it at volume 0. While muted, the piece is loaded
 * but not started, so startMusic can begin it later. After stopMusic the channel stays current
 * while it fades, so both channel pointers can name the same channel, and several branches test
 * for that.
 */
#include "game/sound/BackGroundMusic.h"

#include "rt/core/Event.h"
#include "rt/core/Timer.h"
#include "game/main/Constants.h"
#include "game/main/Services.h"
#include "rt/sound/Sound.h"
#include "rt/sound/SoundChannel.h"
#include "game/sound/SoundEffectManager.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

std::unique_ptr<BackGroundMusic>& slot() {
    static std::unique_ptr<BackGroundMusic> instance;
    return instance;
}

constexpr double kBufferMs = 1000;

} // namespace

BackGroundMusic& BackGroundMusic::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<BackGroundMusic>();
    return *s;
}

bool BackGroundMusic::exists() { return bool(slot()); }

void BackGroundMusic::resetForTests() {
    // isMuted is static and would outlive the instance, so it is put back separately.
    slot().reset();
    isMuted = false;
}

BackGroundMusic::BackGroundMusic()
    : fadeIn_(std::make_unique<rt::Timer>(STEP_MS, 0)), fadeOut_(std::make_unique<rt::Timer>(STEP_MS, 0)),
      effects_(SoundEffectManager::getInstance()) {
    fadeIn_->addEventListener(rt::TimerEvents::TIMER, rt::ListenerId::keyed(this, "in"), [this](rt::Event&) { fadeInStep(); });
    fadeOut_->addEventListener(rt::TimerEvents::TIMER, rt::ListenerId::keyed(this, "out"), [this](rt::Event&) { fadeOutStep(); });
}

BackGroundMusic::~BackGroundMusic() {
    if (current_) current_->stop();
    if (fadingOut_) fadingOut_->stop();
}

void BackGroundMusic::init() {
    fadeOutLevel_ = 1;
    fadeInLevel_ = 0;
    effects_.init();
}

void BackGroundMusic::set_music(const std::string& file, int /*dur*/) {
    std::string address = Constants::SERVER_MUSIC + file;
    // A repeat is recognised by its address alone, even after stopMusic; startMusic is what starts
    // the same piece again.
    if (address == address_) {
        Tracer::out("BackGroundMusic > set_music : " + file + " plays already");
        return;
    }
    effects_.stop_all();
    address_ = address;
    if (music_) {
        // Only one channel can fade at a time, so a third piece arriving during a cross-fade cuts
        // the oldest one off.
        if (fadingOut_ && fadingOut_ != current_) {
            fadingOut_->stop();
            fadingOut_.reset();
        }
        if (current_) startFadeOut(current_);
    }
    fadeIn_->stop();
    current_.reset();
    auto mixer = Services::getInstance().sound;
    if (!mixer) {
        Tracer::out("BackGroundMusic > set_music : no sound in this run, " + file + " stays silent");
        music_.reset();
        return;
    }
    music_ = std::make_shared<rt::Sound>(mixer);
    std::weak_ptr<int> alive = alive_;
    music_->addEventListener(rt::IOEvents::IO_ERROR, rt::ListenerId::keyed(this, "error"), [alive](rt::Event& e) {
        if (alive.expired()) return;
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        Tracer::out("BackGroundMusic > load error : " + (err ? err->text : std::string("the load failed")));
    });
    music_->load(address, kBufferMs, true);
    if (!isMuted) startMusic();
}

void BackGroundMusic::startMusic() {
    if (!music_) return;
    // A channel still playing would be out of reach once another is current.
    if (current_ && current_ != fadingOut_) current_->stop();
    // The volume and fadeInLevel_ both begin at 0, so the first step sets 0.075.
    current_ = music_->play(GOOD_LOOP_OFFSET, LOOPS, 0);
    fadeInLevel_ = 0;
    fadeIn_->reset();
    fadeIn_->start();
}

void BackGroundMusic::stopMusic() {
    if (!current_) {
        effects_.stop_all();
        return;
    }
    fadeIn_->stop();
    if (fadingOut_ && fadingOut_ != current_) fadingOut_->stop();
    startFadeOut(current_);
    effects_.stop_all();
}

void BackGroundMusic::startFadeOut(const std::shared_ptr<rt::SoundChannel>& channel) {
    fadingOut_ = channel;
    // The fade begins at the present volume, so there is no jump: a channel at 0.45 is stopped on
    // the fifth step.
    fadeOutLevel_ = channel->volume();
    fadeOut_->reset();
    fadeOut_->start();
}

void BackGroundMusic::fadeInStep() {
    if (!current_) {
        fadeIn_->stop();
        return;
    }
    fadeInLevel_ += FADE_IN_STEP;
    // Thirteen steps give 0.975 and the fourteenth 1.05, which is held to 1 after about 700 ms.
    if (fadeInLevel_ >= 1) {
        current_->setVolume(1);
        fadeIn_->stop();
        return;
    }
    current_->setVolume(fadeInLevel_);
}

void BackGroundMusic::fadeOutStep() {
    if (!fadingOut_) {
        fadeOut_->stop();
        return;
    }
    fadeOutLevel_ -= FADE_OUT_STEP;
    // From full volume, ten subtractions leave a tiny positive remainder in floating point, so the
    // channel stops on the eleventh step.
    if (fadeOutLevel_ <= 0) {
        fadeOut_->stop();
        fadingOut_->stop();
        fadingOut_.reset();
        return;
    }
    fadingOut_->setVolume(fadeOutLevel_);
}

} // namespace game
