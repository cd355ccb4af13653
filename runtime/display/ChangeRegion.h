#pragma once
// The part of the stage to draw again: a few whole-pixel rectangles in stage
// space, merged as they are added so that there are never many, or the whole
// stage.
#include "display/Geom.h"

#include <vector>

namespace rt {

class ChangeRegion {
public:
    static constexpr std::size_t kMaxRects = 8;

    // `width` x `height`: the stage; rectangles are clipped to it.
    ChangeRegion(int width = 0, int height = 0);
    void reset(int width, int height);

    // Adds a stage rectangle, rounded out to whole pixels.
    void add(const Rectangle& r);
    void setFull();
    void clear();

    bool empty() const { return rects_.empty(); }
    bool full() const { return full_; }
    const std::vector<Rectangle>& rects() const { return rects_; }
    Rectangle bounds() const;
    double area() const;
    // Whether `r` (stage space) touches the region.
    bool intersects(const Rectangle& r) const;

private:
    void mergeInto(Rectangle r);
    int width_ = 0, height_ = 0;
    bool full_ = false;
    std::vector<Rectangle> rects_;
};

} // namespace rt
