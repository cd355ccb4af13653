#pragma once
// A sprite with a timeline. Frames count from 1; on a frame change the
// timeline's children are rebuilt (kept while their run of frames goes on),
// and the actions of the entered frame run, by playing or by a jump. Frame 1
// is entered, with its actions, when the timeline is set.
//
// A jump asked while actions run (by an action or by a listener of a
// dispatched event) is taken once the running frame's actions are done; a
// chain of such jumps stops after kMaxJumps, with the clip stopped where it is.
//
// Identity: a timeline child is one object over one unbroken run of frames
// that place its key, however the playhead moves within the run (played or
// jumped); entering a frame of another run of the same key makes a new one.
// Wrapping from the last frame to the first is such a move too.
//
// Stacking: children added by code keep their places; the timeline's own
// keep the frame's order among themselves. A new timeline child goes just
// above the timeline child below it on its frame, else just below the one
// above it, else where the timeline's children last were (above the code
// child that was below them; at the bottom for a clip that never had any).
// An object that keeps its key keeps its transform unless the frame places it
// differently than the frame before (so code may move it). One that code
// removed stays out while its run goes on.
//
// Sounds: a frame's sound starts when the frame is entered on the stage; a
// clip entering it off the stage keeps it until it reaches the stage or is
// asked to play (play, gotoAndPlay), and drops it when it moves to another
// frame first. The clip holds its sounds while they play: its volume (times
// that of the clips it sits in) applies to them, and stop() and leaving the
// stage stop them.
#include "rt/display/Sprite.h"
#include "rt/display/Timeline.h"
#include "rt/display/TimelineSound.h"

#include <functional>
#include <memory>
#include <vector>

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

    // Also starts a sound the clip holds back off the stage.
    void play();
    // Also stops the clip's own timeline sounds.
    void stop();
    // A timeline of one frame (or none) does not move when playing.
    void nextFrame();
    void prevFrame();
    // Numbers past the end go to the last frame, below 1 to frame 1.
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label); // an unknown label leaves the clip where it is
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);

    // Timeline sounds. The clip's own volume (0 mutes it); a negative or
    // non-finite one is ignored. Setting it reaches the sounds in play of this
    // clip and of the clips inside it.
    double soundVolume() const { return soundVolume_; }
    void setSoundVolume(double v);
    // The volume its sounds play at: its own times that of every clip it sits in.
    double effectiveSoundVolume() const;
    // A frame's sound goes to the clip's sound source when the art loader set
    // one, otherwise to the hook (the runtime context's). Either gives back
    // the sound in play (or nullptr when nothing plays).
    using SoundHook =
        std::function<std::shared_ptr<TimelineSound>(MovieClip& clip, const std::string& soundId, double volume)>;
    static void setSoundHook(SoundHook hook);
    using SoundSource = std::function<std::shared_ptr<TimelineSound>(const std::string& soundId, double volume)>;
    // Set by the art loader: plays sounds from this clip's package.
    void setSoundSource(SoundSource play) { soundSource_ = std::move(play); }

    ~MovieClip() override;
    void advanceFrame() override;
    void notifyStageChange(bool added) override;

    static constexpr int kMaxJumps = 64;

private:
    // Moves the playhead to `frame` (clamped), runs what it asks for.
    void jumpTo(int frame);
    void enterFrame(int frame);
    void buildFrame(int frame);
    void runActions(int frame);
    // For each child of a frame, the first frame of the unbroken run of
    // frames that place its key.
    const std::vector<int>& runStarts(int frame);
    // Where the timeline's children were, taken from the last of them as they
    // leave, for a frame that later brings new ones where none is left.
    void rememberSlot(const std::vector<DisplayObjectPtr>& leaving);
    int slotIndex() const;
    // Puts the kept timeline children in the frame's order, in the places they hold.
    void restack(const std::vector<DisplayObjectPtr>& kept);
    // The live object of `key` that is a child of this clip, or nullptr.
    DisplayObjectPtr timelineChild(const std::string& key) const;
    int insertionIndex(const Frame& f, std::size_t index) const;
    void startSound(int frame);
    void startHeldSound();
    void playSound(const std::string& id);
    void stopSounds();
    void applySoundVolume();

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
        int run = 1; // the first frame of the run it was made for
        unsigned serial = 0; // the last frame build that kept it
    };
    std::map<std::string, Placed> placed_;
    // runStarts of every frame, worked out on the first move off frame 1.
    std::vector<std::vector<int>> runs_;
    unsigned buildSerial_ = 0;
    // The code child just below the timeline's children when last seen.
    std::weak_ptr<DisplayObject> slotBelow_;
    bool slotAtBottom_ = true;
    SoundSource soundSource_;
    std::vector<std::shared_ptr<TimelineSound>> sounds_; // in play
    std::string heldSound_; // entered off the stage, not started yet
    int actionDepth_ = 0;
    int pendingJump_ = 0; // a frame to enter once the running actions end, 0 for none
};

} // namespace rt
