#pragma once
// Vector drawing commands kept for drawing, bounds and shape hit tests.
//
// Fills and lines follow the classic pen model: every segment drawn while a
// fill is open adds to it (each outline closed back to its start), every
// segment drawn with a line style adds to the stroke, lines are drawn over the
// fill they were drawn with, and fills use the even-odd rule. A fill or line
// at alpha 0 draws nothing but still counts for bounds and hits. Commands
// with non-finite numbers are ignored.
#include "rt/display/Geom.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;

namespace rt {

class BitmapData;
class DisplayObject;

class Graphics {
public:
    // The object drawing these commands, marked changed by every new command
    // (and shown again when a bitmap it fills with changes).
    explicit Graphics(DisplayObject* owner = nullptr) : owner_(owner) {}
    ~Graphics();
    // Copies take the commands, never the owner.
    Graphics(const Graphics& o) : commands_(o.commands_), compiled_(o.compiled_) {}
    Graphics& operator=(const Graphics& o);

    void clear();
    void beginFill(std::uint32_t rgb, double alpha = 1.0);
    void beginBitmapFill(std::shared_ptr<BitmapData> bmp, const Matrix& m = {}, bool repeat = true,
                         bool smooth = false);
    void endFill();
    // thickness 0 is a hairline (one device pixel). NaN thickness ends lines.
    void lineStyle(double thickness, std::uint32_t rgb = 0, double alpha = 1.0, bool noCaps = false);
    void lineStyleNone();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cx, double cy, double x, double y);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH);
    void drawCircle(double x, double y, double r);
    void drawEllipse(double x, double y, double w, double h);

    bool empty() const { return commands_.empty(); }
    Rectangle bounds() const;
    // Inside a fill, or on a stroke, at a local point.
    bool hitTest(Point local) const;
    void draw(cairo_t* cr) const;

    struct Command;
    const std::vector<Command>& commands() const { return commands_; }

    enum class Op { BeginFill, BeginBitmapFill, EndFill, LineStyle, MoveTo, LineTo, CurveTo, CubicTo, Rect, RoundRect, Ellipse };
    struct Command {
        Op op;
        double v[6] = {0, 0, 0, 0, 0, 0};
        std::uint32_t color = 0;
        double alpha = 1;
        bool flag = false;
        std::shared_ptr<BitmapData> bitmap;
        Matrix matrix;
    };

    // The commands resolved into filled and stroked paths (built on demand).
    struct Compiled;

private:
    void push(Command c);
    void changed();
    void leaveBitmaps();
    const Compiled& compiled() const;
    DisplayObject* owner_ = nullptr;
    std::vector<Command> commands_;
    mutable std::shared_ptr<const Compiled> compiled_;
};

} // namespace rt
