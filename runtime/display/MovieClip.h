#pragma once
// A sprite with a timeline. Frames count from 1; on a frame change the
// timeline's children are rebuilt (kept when their key goes on), and the
// actions of the entered frame run, by playing or by a jump.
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
    using SoundHook = std::function<void(MovieClip& clip, const std::string& soundId)>;
    static void setSoundHook(SoundHook hook);

    // Set by the art loader: plays sounds from this clip's package.
    void setSoundSource(std::function<void(const std::string&, double)> play) { soundSource_ = std::move(play); }

    void advanceFrame() override;

private:
    void enterFrame(int frame, bool runActions);
    void buildFrame(int frame);
    void runActions(int frame);
    std::shared_ptr<const Timeline> timeline_;
    int current_ = 1;
    bool playing_ = true;
    bool built_ = false;
    double soundVolume_ = 1;
    // Timeline-owned children by key.
    std::map<std::string, std::weak_ptr<DisplayObject>> placed_;
    std::function<void(const std::string&, double)> soundSource_;
    int actionDepth_ = 0;
};

} // namespace rt
