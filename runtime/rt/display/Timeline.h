#pragma once
// Timeline data shared by every instance of a symbol: frames counted from 1,
// labels, the children present on each frame and the frame actions.
#include "rt/display/Geom.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class DisplayObject;

// The closed set of things a frame can do when the playhead enters it.
struct FrameAction {
    enum class Kind { Stop, Play, GotoAndStop, GotoAndPlay, Dispatch, SetFlag };
    Kind kind = Kind::Stop;
    int frame = 0;          // goto target by number (when label is empty)
    std::string label;      // goto target by label
    std::string event;      // Dispatch: the event type
    bool bubbles = false;   // Dispatch
    std::string flag;       // SetFlag: the flag to set
    bool value = true;      // SetFlag: its value
    // Runs only when the clip's flag `ifFlag` equals `ifValue` (no condition when empty).
    std::string ifFlag;
    bool ifValue = true;
};

// One child instance on a frame. The same `key` on consecutive frames keeps
// the same object; a new key makes a new object.
struct FramePlacement {
    std::string key;
    std::string name;
    std::function<std::shared_ptr<DisplayObject>()> create;
    Matrix matrix;
    double alpha = 1;
    bool visible = true;
};

struct Frame {
    std::vector<FramePlacement> children; // bottom to top
    std::vector<FrameAction> actions;
    std::string sound; // a sound the frame starts, by id in its package
};

struct Timeline {
    std::vector<Frame> frames;               // frames[0] is frame 1
    std::map<std::string, int> labels;       // label -> frame number
    int totalFrames() const { return static_cast<int>(frames.size()); }
    std::optional<int> frameOf(const std::string& label) const {
        auto it = labels.find(label);
        if (it == labels.end()) return std::nullopt;
        return it->second;
    }
    // The label at or before a frame.
    std::string labelAt(int frame) const {
        std::string best;
        int bestFrame = 0;
        for (auto& [l, f] : labels)
            if (f <= frame && f > bestFrame) best = l, bestFrame = f;
        return best;
    }
};

} // namespace rt
