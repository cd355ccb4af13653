#pragma once
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/Graphics.h"

namespace rt {

class Sprite : public DisplayObjectContainer {
public:
    std::string className() const override;
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }
    Rectangle contentBounds() const override { return graphics_.bounds(); }
    bool hitTestContent(Point local) const override { return graphics_.hitTest(local); }
    void drawContent(cairo_t* cr) const override { graphics_.draw(cr); }

    // A sprite's hit area stands in for its own shape when set.
    std::shared_ptr<DisplayObject> hitArea() const { return hitArea_; }
    void setHitArea(std::shared_ptr<DisplayObject> h) { hitArea_ = std::move(h); }

private:
    Graphics graphics_{this};
    std::shared_ptr<DisplayObject> hitArea_;
};

// A leaf with graphics, which never takes the pointer itself: its parent does.
class Shape : public DisplayObject {
public:
    std::string className() const override;
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }
    Rectangle contentBounds() const override { return graphics_.bounds(); }
    bool hitTestContent(Point local) const override { return graphics_.hitTest(local); }
    void drawContent(cairo_t* cr) const override { graphics_.draw(cr); }

private:
    Graphics graphics_{this};
};

} // namespace rt
