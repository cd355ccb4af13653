#pragma once
// A sprite with a timeline. Frames count from 1; on a frame change the
// timeline's children are rebuilt (kept when their key goes on), and the
// actions of the entered frame run, by playing or by a jump. Frame 1 is
// entered, with its actions, when the timeline is set.
//
// A jump asked while actions run (by an action or by a listener of a
// dispatched event) is taken once the running frame's actions are done; a
// chain of such jumps stops after kMaxJumps, with the clip stopped where it is.
//
// Timeline children sit below children added by code. An object that keeps
// its key keeps its place, and its transform is only replaced when the frame
// places it differently than the frame before (so code may move it). One that
// code removed stays out while its key goes on.
#include "display/Sprite.h"
#include "display/Timeline.h"

#include <functional>

namespace rt {

class MovieClip : public Sprite {
public:
    MovieClip();
    explicit MovieClip(std::shared_ptr<const Timeline> timeline);
    std::string className() const override;

    void setTimeline(std::shared_ptr<const Timeline> timeline);
    std::shared_ptr<const Timeline> timeline() const { return timeline_; }

    int currentFrame() const { return current_; }
    int totalFrames() const;
    std::string currentLabel() const;
    std::string currentFrameLabel() const; // the label of exactly this frame, or ""
    bool isPlaying() const { return playing_; }

    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    // A timeline of one frame (or none) does not move when playing.
    void nextFrame();
    void prevFrame();
    // Numbers past the end go to the last frame, below 1 to frame 1.
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label); // an unknown label leaves the clip where it is
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);

    // Timeline sounds: the clip's volume, and a hook the sound layer installs.
    double soundVolume() const { return soundVolume_; }
    void setSoundVolume(double v) { soundVolume_ = v; }
    // A frame's sound goes to the clip's sound source when the art loader set
    // one, otherwise to the hook (one for the loop's thread).
    using SoundHook = std::function<void(MovieClip& clip, const std::string& soundId)>;
    static void setSoundHook(SoundHook hook);

    // Set by the art loader: plays sounds from this clip's package, at the clip's volume.
    void setSoundSource(std::function<void(const std::string&, double)> play) { soundSource_ = std::move(play); }

    void advanceFrame() override;

    static constexpr int kMaxJumps = 64;

private:
    // Moves the playhead to `frame` (clamped), runs what it asks for.
    void jumpTo(int frame);
    void enterFrame(int frame);
    void buildFrame(int frame);
    void runActions(int frame);
    void startSound(int frame);
    std::shared_ptr<const Timeline> timeline_;
    int current_ = 1;
    bool playing_ = true;
    bool built_ = false;
    double soundVolume_ = 1;
    // Timeline-owned children by key, with the placement last applied to each.
    struct Placed {
        std::weak_ptr<DisplayObject> object;
        Matrix matrix;
        double alpha = 1;
        bool visible = true;
    };
    std::map<std::string, Placed> placed_;
    std::function<void(const std::string&, double)> soundSource_;
    int actionDepth_ = 0;
    int pendingJump_ = 0; // a frame to enter once the running actions end, 0 for none
};

} // namespace rt
