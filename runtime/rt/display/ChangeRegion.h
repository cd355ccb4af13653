#pragma once
// The part of the stage to draw again: a few whole-pixel rectangles in stage
// space, merged as they are added so that there are never many, or the whole
// stage.
#include "rt/display/Geom.h"

#include <vector>

typedef struct _cairo cairo_t;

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
    // Whether the local rectangle `r`, drawn through the context's matrix, touches the region.
    bool touchedFrom(cairo_t* cr, const Rectangle& r) const;

    // While set on a context whose device space is the stage's, content that
    // misses the region may be left out (each piece of it draws the same pixels
    // with or without the others).
    static void setCulling(cairo_t* cr, const ChangeRegion* region);
    static const ChangeRegion* culling(cairo_t* cr);

private:
    void mergeInto(Rectangle r);
    int width_ = 0, height_ = 0;
    bool full_ = false;
    std::vector<Rectangle> rects_;
};

} // namespace rt
