#pragma once
// The intro movie's controller: the play button, which ends the intro once
// (Intro::gameStarted), and the sound button, which sets the player's sound
// choice before any music plays (mc_test: frame 1 sound on, 2 off).
#include <memory>

namespace rt {
class DisplayObject;
class MovieClip;
class Event;
} // namespace rt

namespace game {

class MainViewController;

class Intro : public std::enable_shared_from_this<Intro> {
public:
    static inline bool gameStarted = false;

    static std::shared_ptr<Intro> create(const std::shared_ptr<rt::MovieClip>& movie,
                                         const std::shared_ptr<MainViewController>& shell);
    Intro(std::weak_ptr<rt::MovieClip> movie, std::weak_ptr<MainViewController> shell);

    // A child anywhere under the movie, by instance name.
    std::shared_ptr<rt::DisplayObject> find(const std::string& name) const;
    void onPlay();
    void onSoundToggle();

private:
    void wire();
    void showSoundChoice();

    std::weak_ptr<rt::MovieClip> movie_;
    std::weak_ptr<MainViewController> shell_;
};

} // namespace game
