#pragma once
// The root of the display tree: its size, frame rate, keyboard focus and the
// routing of pointer and key input to the objects under the pointer.
#include "rt/display/DisplayObjectContainer.h"

#include <utility>
#include <vector>

namespace rt {

class RuntimeContext;

enum class StageScaleMode { ExactFit, ShowAll, NoBorder, NoScale };

class Stage : public DisplayObjectContainer {
public:
    static constexpr int DEFAULT_WIDTH = 1104;
    static constexpr int DEFAULT_HEIGHT = 690;

    Stage(int width = DEFAULT_WIDTH, int height = DEFAULT_HEIGHT);
    ~Stage() override;
    std::string className() const override { return "Stage"; }

    // The runtime context the stage was made in (a stage needs one); aborts
    // when used after that context ended.
    RuntimeContext& runtime() const;

    // Stage is the root: every object added below it is on the stage.
    int stageWidth() const { return width_; }
    int stageHeight() const { return height_; }
    double frameRate() const;
    void setFrameRate(double fps); // forwards to the loop
    StageScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(StageScaleMode m) { scaleMode_ = m; }
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t rgb) {
        if ((rgb & 0xFFFFFF) != color_) color_ = rgb & 0xFFFFFF, markChanged();
    }

    DisplayObject* focus() const;
    void setFocus(const std::shared_ptr<DisplayObject>& obj); // fires FOCUS_OUT then FOCUS_IN

    // Installs the frame pipeline on the current loop at order 0: timelines of
    // the clips on the stage, the ENTER_FRAME broadcast, then a fresh look at
    // what is under a still pointer. Tweens run at order 100, drawing at 1000.
    void attachToLoop();
    // One turn of that pipeline (what the frame handler runs).
    void frame();

    // Input, in stage coordinates. Events go to the topmost interactive object
    // under the pointer (see hitTarget), or to the stage over nothing.
    // A release goes to the object under the pointer; CLICK to the lowest
    // object holding both the pressed one and that one (so a release outside
    // gives the pressed object RELEASE_OUTSIDE, and the click to their common
    // ancestor). A second click on the same doubleClickEnabled object within
    // kDoubleClickMs of the loop clock is a DOUBLE_CLICK instead.
    void pointerMove(double x, double y);
    void pointerDown(double x, double y);
    void pointerUp(double x, double y);
    void pointerWheel(double x, double y, int delta);
    void keyDown(std::uint32_t charCode, std::uint32_t keyCode, bool shift = false, bool ctrl = false);
    void keyUp(std::uint32_t charCode, std::uint32_t keyCode);
    Point pointer() const { return pointer_; }
    bool pointerIsDown() const { return down_; }

    // The topmost interactive object that would take a press at (x, y), or
    // nullptr (the stage). By drawn shape, through masks; invisible subtrees
    // and masks are skipped, alpha does not matter. An object with
    // mouseEnabled off is transparent itself, but its children may take the
    // press; mouseChildren off makes the container take its children's hits.
    // Non-interactive content (a Shape, a Bitmap) gives the hit to its parent.
    std::shared_ptr<DisplayObject> hitTarget(double x, double y) const;

    // The pointer shown (hand over buttons), and whether it is hidden.
    bool wantsHandCursor() const;
    void setPointerHidden(bool hidden) { pointerHidden_ = hidden; }
    bool pointerHidden() const { return pointerHidden_; }

    // Whether anything was changed since the last frame was drawn (see
    // ChangeCollector, which takes the changes).
    bool hasChanges() const { return changeFlagsInternal() != 0 || !changedAreas_.empty(); }
    // A stage rectangle to draw again (what a removed object covered).
    void addChangedArea(const Rectangle& r);
    std::vector<Rectangle> takeChangedAreasInternal() { return std::exchange(changedAreas_, {}); }

    // Asks for the stage to be drawn and shown right after the pointer event
    // being handled instead of at the next frame (gestures that follow the
    // pointer). The window takes the request once the event is handled.
    void updateAfterEvent() { drawRequested_ = true; }
    bool takeDrawRequest() { return std::exchange(drawRequested_, false); }

    static constexpr double kDoubleClickMs = 500;

private:
    // Sends OUT / ROLL_OUT / ROLL_OVER / OVER when the object under (x, y)
    // changed; returns that object.
    std::shared_ptr<DisplayObject> updateOver(double x, double y);
    void dispatchTo(const std::shared_ptr<DisplayObject>& target, Event& e);
    std::shared_ptr<DisplayObject> focusPtr() const;
    int width_, height_;
    StageScaleMode scaleMode_ = StageScaleMode::ExactFit;
    std::uint32_t color_ = 0xFFFFFF;
    std::weak_ptr<DisplayObject> focus_;
    std::weak_ptr<DisplayObject> over_;
    // over_ and its ancestors below the stage when it was entered, innermost first.
    std::vector<std::weak_ptr<DisplayObject>> overChain_;
    std::weak_ptr<DisplayObject> pressed_;
    Point pointer_;
    bool down_ = false;
    bool pointerHidden_ = false;
    bool drawRequested_ = false;
    std::vector<Rectangle> changedAreas_;
    double lastClickTime_ = -1e9;
    std::weak_ptr<DisplayObject> lastClickTarget_;
    std::uint64_t frameHandler_ = 0;
    std::uint64_t loopSerial_ = 0;
    bool pressedStage_ = false; // the press was over nothing
    bool pointerKnown_ = false;
    RuntimeContext* runtime_;
    std::weak_ptr<const void> runtimeAlive_;
};

} // namespace rt
