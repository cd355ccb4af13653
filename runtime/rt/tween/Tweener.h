#pragma once
// Property tweens of display objects over the loop's clock, updated on every
// frame. A new tween of a property takes that property over from older
// tweens of the same object (their other properties go on). Tweens hold
// their object weakly: a tween never outlives its object.
#include "rt/tween/Easing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class DisplayObject;
class Loop;

enum class TweenProperty { X, Y, Alpha, ScaleX, ScaleY, Width, Height, Rotation };

struct TweenSpec {
    std::vector<std::pair<TweenProperty, double>> to;
    double time = 0;             // seconds
    double delay = 0;            // seconds
    std::string transition;      // easing name; empty or unknown: "easeOutExpo"
    std::function<void()> onComplete;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
};

class Tweener {
public:
    // The engine of the current runtime context, made on first use (aborts
    // without a context). It follows the thread's current loop.
    static Tweener& instance();

    Tweener() = default;
    ~Tweener();
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    void addTween(const std::shared_ptr<DisplayObject>& target, TweenSpec desc);
    // Stops every tween of `target` where it is (no completion call-backs).
    void removeTweens(const DisplayObject* target);
    // Stops the tweens of some properties only.
    void removeTweens(const DisplayObject* target, const std::vector<TweenProperty>& props);
    bool isTweening(const DisplayObject* target) const;
    std::size_t count() const { return tweens_.size(); }
    // Drops every tween (no completion call-backs). Tests need not call it:
    // each has a context, and so an engine, of its own.
    void reset();

    // Runs on every frame; public for tests that want to update without a frame.
    void update();

    static double get(const DisplayObject& o, TweenProperty p);
    static void set(DisplayObject& o, TweenProperty p, double v);

private:
    struct Channel {
        TweenProperty prop;
        double from = 0, to = 0;
        bool active = true;
    };
    struct Tween {
        std::weak_ptr<DisplayObject> target;
        const DisplayObject* key = nullptr;
        std::vector<Channel> channels;
        double start = 0;     // ms on the loop clock, delay included
        double duration = 0;  // ms
        Easing easing = nullptr;
        bool started = false;
        bool removed = false;
        std::function<void()> onComplete, onStart, onUpdate;
    };
    void ensureAttached();
    std::vector<std::shared_ptr<Tween>> tweens_;
    Loop* loop_ = nullptr;
    std::uint64_t loopSerial_ = 0;
    std::uint64_t handler_ = 0;
    // The frame handler does nothing once the engine is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace rt
