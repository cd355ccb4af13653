#pragma once
// The short sound effects: each loaded once from the resource server's
// music folder and played on demand; the newest play of each effect can be
// stopped, earlier plays of the same effect sound on to their end.
#include <map>
#include <memory>
#include <string>

namespace rt {
class Sound;
class SoundChannel;
} // namespace rt

namespace game {

class SoundEffectManager {
public:
    static SoundEffectManager& getInstance();
    static void resetForTests();

    // Empties both tables and loads "Chime.mp3", "Coin.mp3" and "CoinDrop.mp3".
    void init();
    void load_sound(const std::string& file, double volume);
    void play_sound(const std::string& file, double volume);
    void play_pellet_drop() { play_sound("Chime.mp3", 0.75); }
    void play_coin_drop() { play_sound("CoinDrop.mp3", 1); }
    void stopSound(const std::string& file);
    void stop_all();

    bool isLoaded(const std::string& file) const;
    std::shared_ptr<rt::SoundChannel> newestChannel(const std::string& file) const;

private:
    static std::string addressOf(const std::string& file);
    void failed(const std::string& address, const std::string& why);

    std::map<std::string, std::shared_ptr<rt::Sound>> sounds_;
    std::map<std::string, std::shared_ptr<rt::SoundChannel>> channels_;
    bool playPending_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace game
