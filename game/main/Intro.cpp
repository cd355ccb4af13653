/*
 * Runs the intro movie's two buttons and hands over to the shell when play is pressed. create()
 * builds the object and wires the clicks; a sound click flips the choice shared with the
 * background music and shows it again, and a play click ends the intro through the shell's
 * exit_intro(). The movie and the shell are held weakly, so the intro keeps neither alive and its
 * steps are skipped for whichever is gone.
 */
#include "game/main/Intro.h"

#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "game/events/Tracker.h"
#include "game/main/MainViewController.h"
#include "game/sound/BackGroundMusic.h"

#include <functional>

namespace game {

namespace {

// Looks among the direct children first, then goes down child by child, so a direct match wins
// over a deeper one of the same name. A null or childless start gives nullptr.
std::shared_ptr<rt::DisplayObject> findIn(const std::shared_ptr<rt::DisplayObject>& from, const std::string& name) {
    auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(from);
    if (!c) return nullptr;
    if (auto direct = c->getChildByName(name)) return direct;
    for (auto& child : c->children())
        if (auto found = findIn(child, name)) return found;
    return nullptr;
}

// The listener's key has to be the same when it is added and when onPlay() removes it.
const char* const kPlayKey = "intro:play";
const char* const kSoundKey = "intro:sound";

} // namespace

std::shared_ptr<Intro> Intro::create(const std::shared_ptr<rt::MovieClip>& movie,
                                     const std::shared_ptr<MainViewController>& shell) {
    // Wiring waits until the shared_ptr exists: weak_from_this() is still empty inside the
    // constructor.
    auto intro = std::make_shared<Intro>(movie, shell);
    intro->wire();
    return intro;
}

Intro::Intro(std::weak_ptr<rt::MovieClip> movie, std::weak_ptr<MainViewController> shell)
    : movie_(std::move(movie)), shell_(std::move(shell)) {}

std::shared_ptr<rt::DisplayObject> Intro::find(const std::string& name) const { return findIn(movie_.lock(), name); }

void Intro::wire() {
    std::weak_ptr<Intro> weak = weak_from_this();
    for (const char* name : {"play_btn", "test_btn"}) {
        auto btn = find(name);
        if (!btn) continue;
        btn->setButtonMode(true);
        btn->setUseHandCursor(true);
        // The clip's inner parts stop taking the mouse, so a click lands on the button itself.
        if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(btn)) c->setMouseChildren(false);
    }
    if (auto play = find("play_btn"))
        play->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, kPlayKey), [weak](rt::Event&) {
            if (auto i = weak.lock()) i->onPlay();
        });
    if (auto test = find("test_btn"))
        test->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, kSoundKey), [weak](rt::Event&) {
            if (auto i = weak.lock()) i->onSoundToggle();
        });
    showSoundChoice();
}

void Intro::showSoundChoice() {
    // Muted gives frame 2 and volume 0, unmuted frame 1 and volume 1, so the picture and the
    // movie's own sound agree.
    bool muted = BackGroundMusic::isMuted;
    if (auto indicator = std::dynamic_pointer_cast<rt::MovieClip>(find("mc_test"))) indicator->gotoAndStop(muted ? 2 : 1);
    if (auto movie = movie_.lock()) movie->setSoundVolume(muted ? 0 : 1);
}

void Intro::onSoundToggle() {
    BackGroundMusic::isMuted = !BackGroundMusic::isMuted;
    showSoundChoice();
}

void Intro::onPlay() {
    // The flag is static, so a second click, even on another Intro object, does nothing until a
    // reset clears it.
    if (gameStarted) return;
    gameStarted = true;
    auto play = find("play_btn");
    if (play) {
        play->removeEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, kPlayKey));
        play->setButtonMode(false);
        play->setUseHandCursor(false);
        // The clip that holds the button and its vText.
        if (auto holder = dynamic_cast<rt::MovieClip*>(play->parent())) holder->stop();
    }
    Tracker::track_first_time(Tracker::PLAY_GAME);
    if (auto shell = shell_.lock()) shell->exit_intro();
}

} // namespace game
