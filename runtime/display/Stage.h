#pragma once
// The root of the display tree: its size, frame rate, keyboard focus and the
// routing of pointer and key input to the objects under the pointer.
#include "display/DisplayObjectContainer.h"

namespace rt {

enum class StageScaleMode { ExactFit, ShowAll, NoBorder, NoScale };

class Stage : public DisplayObjectContainer {
public:
    static constexpr int DEFAULT_WIDTH = 1104;
    static constexpr int DEFAULT_HEIGHT = 690;

    Stage(int width = DEFAULT_WIDTH, int height = DEFAULT_HEIGHT);
    ~Stage() override;
    std::string className() const override { return "Stage"; }

    // Stage is the root: every object added below it is on the stage.
    int stageWidth() const { return width_; }
    int stageHeight() const { return height_; }
    double frameRate() const;
    void setFrameRate(double fps); // forwards to the loop
    StageScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(StageScaleMode m) { scaleMode_ = m; }
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t rgb) { color_ = rgb; }

    DisplayObject* focus() const;
    void setFocus(const std::shared_ptr<DisplayObject>& obj); // fires FOCUS_OUT then FOCUS_IN

    // Installs the frame pipeline on the current loop: timelines, ENTER_FRAME
    // broadcast, then the handlers registered after (tweens, drawing).
    void attachToLoop();

    // Input, in stage coordinates.
    void pointerMove(double x, double y);
    void pointerDown(double x, double y);
    void pointerUp(double x, double y);
    void pointerWheel(double x, double y, int delta);
    void keyDown(std::uint32_t charCode, std::uint32_t keyCode, bool shift = false, bool ctrl = false);
    void keyUp(std::uint32_t charCode, std::uint32_t keyCode);
    Point pointer() const { return pointer_; }
    bool pointerIsDown() const { return down_; }

    // The topmost interactive object that would take a press at (x, y), or nullptr (the stage).
    std::shared_ptr<DisplayObject> hitTarget(double x, double y) const;

    // The pointer shown (hand over buttons), and whether it is hidden.
    bool wantsHandCursor() const;
    void setPointerHidden(bool hidden) { pointerHidden_ = hidden; }
    bool pointerHidden() const { return pointerHidden_; }

    // Drawing needed since the last frame was shown.
    void invalidate() { invalid_ = true; }
    bool takeInvalid() { bool v = invalid_; invalid_ = false; return v; }

private:
    void updateOver(double x, double y);
    int width_, height_;
    StageScaleMode scaleMode_ = StageScaleMode::ExactFit;
    std::uint32_t color_ = 0xFFFFFF;
    std::weak_ptr<DisplayObject> focus_;
    std::weak_ptr<DisplayObject> over_;
    std::weak_ptr<DisplayObject> pressed_;
    Point pointer_;
    bool down_ = false;
    bool pointerHidden_ = false;
    bool invalid_ = true;
    double lastClickTime_ = -1e9;
    std::weak_ptr<DisplayObject> lastClickTarget_;
    std::uint64_t frameHandler_ = 0;
};

} // namespace rt
