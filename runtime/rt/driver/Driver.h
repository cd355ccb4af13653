#pragma once
// Drives a stage by hand for tests and scenario runs: finds objects by
// dotted path, presses and clicks them through the real hit test, types into
// text fields, steps the loop and draws the stage into a PNG.
#include "rt/core/Loop.h"
#include "rt/display/Stage.h"

#include <memory>
#include <string>

namespace rt {

struct StepResult {
    bool ok = true;
    std::string message;
    static StepResult success(std::string m = {}) { return {true, std::move(m)}; }
    static StepResult failure(std::string m) { return {false, std::move(m)}; }
};

class Driver {
public:
    Driver(std::shared_ptr<Stage> stage, Loop& loop);
    ~Driver();

    // Paths are instance names joined by dots, from the document root: the
    // stage's first child when the path does not start at the stage itself.
    std::shared_ptr<DisplayObject> find(const std::string& path) const;
    // On the stage and visible along the whole parent chain.
    static bool isShown(const DisplayObject& o);
    // The dotted path of an object from the stage, for messages.
    static std::string pathOf(const DisplayObject* o);

    // Press, release and click at the object's centre. They fail when the object is
    // missing or not shown, or when another object would take the press.
    StepResult press(const std::string& path);
    StepResult release(const std::string& path);
    StepResult click(const std::string& path);
    StepResult moveTo(const std::string& path);
    // Clicks the field, then types each character as a key press.
    StepResult type(const std::string& path, const std::string& text);

    // Waits (on the loop's clock) until the path is shown or an event of that type
    // has been dispatched since the wait began.
    StepResult wait(const std::string& pathOrEvent, double seconds);
    StepResult frames(int n);
    StepResult millis(double ms);
    // Draws the whole stage into an opaque PNG.
    StepResult shot(const std::string& file) const;

    // Parses and runs one scenario step: "click PATH", "type PATH TEXT",
    // "wait EVENT-or-PATH SECONDS", "frames N", "ms N", "shot FILE.png".
    StepResult run(const std::string& step);

private:
    StepResult pointerAt(const std::string& path, const std::string& done, bool down, bool up);
    StepResult centreOf(const std::string& path, Point& at, std::shared_ptr<DisplayObject>& obj) const;
    std::shared_ptr<Stage> stage_;
    Loop& loop_;
};

} // namespace rt
