#pragma once
// A sliding tooltip: a rounded box with a text, shown beside a target while
// the pointer is over a hover clip (ROLL_OVER shows, ROLL_OUT hides). It
// slides in over SLIDE_FRAMES frames from SLIDE_DISTANCE px nearer the
// target, fading in. "left"/"right" says which way from the target's centre
// the box extends; "top"/"bottom" puts it above or below the target. Target
// and hover clip are held weakly: destroy() (or the tooltip's end) removes
// its listeners, and is safe when they are gone. The tooltip never takes the
// pointer itself.
#include "rt/display/Sprite.h"

#include <memory>
#include <string>

namespace rt {

class TextField;

enum class TooltipH { Left, Right };
enum class TooltipV { Top, Bottom };

struct TooltipSkin {
    std::uint32_t fill = 0xFFFFFF;
    double fillAlpha = 0.95;
    std::uint32_t border = 0xCC0066;
    std::uint32_t textColor = 0x333333;
    std::string font = "Arial";
    double fontSize = 12;
    bool bold = true;
    double padding = 6;
    double corner = 10;   // ellipse size of the corners
    double gap = 4;       // between the target and the box
};

class Tooltip : public Sprite {
    struct Key {};

public:
    static constexpr int SLIDE_FRAMES = 6;
    static constexpr double SLIDE_DISTANCE = 10;

    // Presets: "default", "pink", "dark", "light"; any other name gives "default".
    static TooltipSkin skin(const std::string& name);
    static TooltipH horizontalOf(const std::string& s);   // "left" or else right
    static TooltipV verticalOf(const std::string& s);     // "bottom" or else top

    static std::shared_ptr<Tooltip> create(const std::string& text, const std::string& skinName = "default");
    explicit Tooltip(Key);
    ~Tooltip() override;
    std::string className() const override { return "Tooltip"; }

    void setText(const std::string& text);
    const std::string& text() const;
    void setOrientation(TooltipH h, TooltipV v);
    TooltipH horizontal() const { return h_; }
    TooltipV vertical() const { return v_; }

    // Shows beside `target` in `layer` (default: the target's parent) while
    // the pointer is over `hover` (default: the target).
    void attach(const std::shared_ptr<DisplayObject>& target, const std::shared_ptr<DisplayObject>& hover = nullptr,
                const std::shared_ptr<DisplayObjectContainer>& layer = nullptr);
    void show();
    void hide();
    void destroy();
    bool showing() const { return showing_; }
    bool sliding() const { return slideFrame_ < SLIDE_FRAMES && showing_; }

    // Where the box rests when shown, in the layer's space.
    Point restingPosition() const;

private:
    void build(const TooltipSkin& skin);
    void redraw();
    void onEnterFrame(Event& e);
    void detachListeners();

    TooltipSkin skin_;
    std::shared_ptr<TextField> label_;
    TooltipH h_ = TooltipH::Right;
    TooltipV v_ = TooltipV::Top;
    std::weak_ptr<DisplayObject> target_;
    std::weak_ptr<DisplayObject> hover_;
    std::weak_ptr<DisplayObjectContainer> layer_;
    bool showing_ = false;
    bool destroyed_ = false;
    int slideFrame_ = SLIDE_FRAMES;
    Point rest_;
};

} // namespace rt
