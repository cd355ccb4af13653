#pragma once
// Keeps a picture of the stage up to date: each update draws again only the
// region that changed since the last one (ChangeCollector), in one pass over
// the objects that touch it, or the whole stage when the region covers most
// of it. A frame with no change draws nothing. The pixels are exactly those a
// full redraw would give: the objects are drawn whole into a scratch picture
// (a clip edge would change how Cairo rasterises what it cuts) and the
// region's rectangles copied into the frame.
#include "rt/display/ChangeRegion.h"
#include "rt/render/Renderer.h"

#include <memory>

namespace rt {

class BitmapData;
class Stage;

class StageRenderer {
public:
    // Above this share of the stage's area a region is drawn as the whole stage.
    static constexpr double kFullShare = 0.5;

    StageRenderer();
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Brings the picture up to date with `stage`; the region drawn (empty when
    // nothing changed: nothing was drawn). The first update draws everything.
    const ChangeRegion& update(Stage& stage);
    // The picture: an opaque buffer of the stage's size (null before the first update).
    const std::shared_ptr<BitmapData>& frame() const { return frame_; }
    // The next update draws the whole stage.
    void redrawAll() { redrawAll_ = true; }
    // Counts, for tests and benchmarks.
    std::uint64_t fullRedraws() const { return fullRedraws_; }
    std::uint64_t partialRedraws() const { return partialRedraws_; }

    Renderer& renderer() { return renderer_; }

private:
    Renderer renderer_;
    ChangeRegion region_;
    std::shared_ptr<BitmapData> frame_, scratch_;
    bool redrawAll_ = true;
    std::uint64_t fullRedraws_ = 0, partialRedraws_ = 0;
};

} // namespace rt
