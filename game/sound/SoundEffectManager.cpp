/*
 * Keeps two tables keyed by full address, one of sounds and one of the newest channel of each.
 * Playing a file that is not in the first table sets a pending flag and goes through load_sound,
 * which stores the sound and calls play_sound again. A load error takes the sound out of the
 * table, so that a later play loads it afresh. The mute flag is read after the lookup, so a muted
 * effect is still loaded.
 */
#include "game/sound/SoundEffectManager.h"

#include "rt/core/Event.h"
#include "rt/core/Loop.h"
#include "game/main/Constants.h"
#include "game/main/Services.h"
#include "game/sound/BackGroundMusic.h"
#include "rt/sound/Sound.h"
#include "rt/sound/SoundChannel.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

std::unique_ptr<SoundEffectManager>& slot() {
    static std::unique_ptr<SoundEffectManager> instance;
    return instance;
}

constexpr double kBufferMs = 1000;

} // namespace

SoundEffectManager& SoundEffectManager::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<SoundEffectManager>();
    return *s;
}

void SoundEffectManager::resetForTests() { slot().reset(); }

std::string SoundEffectManager::addressOf(const std::string& file) { return Constants::SERVER_MUSIC + file; }

void SoundEffectManager::init() {
    sounds_.clear();
    channels_.clear();
    // The volume matters only to a pending play; with none pending, these calls just load.
    for (const char* f : {"Chime.mp3", "Coin.mp3", "CoinDrop.mp3"}) load_sound(f, 0.75);
}

bool SoundEffectManager::isLoaded(const std::string& file) const { return sounds_.count(addressOf(file)) != 0; }

std::shared_ptr<rt::SoundChannel> SoundEffectManager::newestChannel(const std::string& file) const {
    auto it = channels_.find(addressOf(file));
    return it == channels_.end() ? nullptr : it->second;
}

void SoundEffectManager::load_sound(const std::string& file, double volume) {
    std::string address = addressOf(file);
    if (sounds_.count(address)) {
        Tracer::out("SoundEffectManager > load_sound : " + file + " is loaded already");
        return;
    }
    auto mixer = Services::getInstance().sound;
    if (!mixer) {
        Tracer::out("SoundEffectManager > load_sound : no sound in this run, " + file + " stays silent");
        // Left set, the flag would make the next successful load play a sound nobody asked for.
        playPending_ = false;
        return;
    }
    auto sound = std::make_shared<rt::Sound>(mixer);
    // The error handler uses this object and may run after it is gone; the token expires together
    // with the manager.
    std::weak_ptr<int> alive = alive_;
    sound->addEventListener(rt::IOEvents::IO_ERROR, rt::ListenerId::keyed(this, "error"), [this, alive, address](rt::Event& e) {
        if (alive.expired()) return;
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        failed(address, err ? err->text : "the load failed");
    });
    sound->load(address, kBufferMs, false);
    sounds_[address] = sound;
    if (playPending_) {
        // Cleared before the play, so the request is used up once.
        playPending_ = false;
        play_sound(file, volume);
    }
}

void SoundEffectManager::failed(const std::string& address, const std::string& why) {
    Tracer::out("SoundEffectManager > load error : " + why);
    // Loaded again at its next play. The sound goes after its own dispatch.
    auto it = sounds_.find(address);
    if (it == sounds_.end()) return;
    auto gone = it->second;
    sounds_.erase(it);
    rt::Loop* loop = rt::Loop::currentOrNull();
    // The posted task does nothing; its capture keeps the sound alive while the sound's own error
    // handler is still running.
    if (loop) loop->post([gone] {});
}

void SoundEffectManager::play_sound(const std::string& file, double volume) {
    std::string address = addressOf(file);
    auto it = sounds_.find(address);
    if (it == sounds_.end()) {
        Tracer::out("SoundEffectManager > play_sound : loading " + file + " first");
        playPending_ = true;
        load_sound(file, volume);
        return;
    }
    if (BackGroundMusic::isMuted) return;
    // Replacing the entry puts an earlier channel of this file out of reach of stop_all too.
    channels_[address] = it->second->play(0, 0, volume);
}

void SoundEffectManager::stopSound(const std::string& file) {
    auto it = channels_.find(addressOf(file));
    if (it == channels_.end()) {
        Tracer::out("SoundEffectManager > stopSound : " + file + " was never played");
        return;
    }
    if (it->second) it->second->stop();
}

void SoundEffectManager::stop_all() {
    // The entries stay in the table, so newestChannel still returns a stopped channel.
    for (auto& [address, channel] : channels_)
        if (channel) channel->stop();
}

} // namespace game
