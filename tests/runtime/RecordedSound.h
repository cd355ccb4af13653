#pragma once
// A timeline sound that plays nothing and records what reaches it, as a
// sound hook or player hands it to a clip.
#include "rt/display/TimelineSound.h"

#include <string>

namespace rttest {

struct RecordedSound : rt::TimelineSound {
    std::string id;
    double volume = 0;
    bool stopped = false;
    void setVolume(double v) override { volume = v; }
    void stop() override { stopped = true; }
    bool playing() const override { return !stopped; }
};

} // namespace rttest
