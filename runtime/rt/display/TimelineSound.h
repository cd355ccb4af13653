#pragma once
// A sound that a clip's frame started, as the sound layer hands it back to
// the clip: the clip keeps it while it plays, so that its volume, a stop or
// its leaving the stage reach the sound.
namespace rt {

class TimelineSound {
public:
    virtual ~TimelineSound() = default;
    virtual void setVolume(double volume) = 0;
    virtual void stop() = 0;
    virtual bool playing() const = 0;
};

} // namespace rt
