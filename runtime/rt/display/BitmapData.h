#pragma once
// A pixel buffer: premultiplied ARGB32 (Cairo's native format), transparent
// or opaque, that any subtree can be drawn into.
#include "rt/display/Geom.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace rt {

class DisplayObject;

class BitmapData {
public:
    // fill is 0xAARRGGBB (unpremultiplied); an opaque buffer ignores its alpha.
    // Throws std::invalid_argument unless 0 < width, height <= 8192 and
    // width x height <= 16M pixels (see create for a form that does not throw).
    BitmapData(int width, int height, bool transparent = true, std::uint32_t fill = 0xFFFFFFFF);
    // nullptr, with the reason in *error, for a size out of range.
    static std::shared_ptr<BitmapData> create(int width, int height, bool transparent = true,
                                              std::uint32_t fill = 0xFFFFFFFF, std::string* error = nullptr);
    ~BitmapData();
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }
    bool disposed() const { return surface_ == nullptr; }
    void dispose();
    std::shared_ptr<BitmapData> clone() const;

    // 0xAARRGGBB, unpremultiplied. Out of range reads give 0.
    std::uint32_t getPixel32(int x, int y) const;
    void setPixel32(int x, int y, std::uint32_t argb);
    void fillRect(const Rectangle& r, std::uint32_t argb);

    // Draws `source` (its children and content, without its own transform)
    // through `matrix`, clipped to `clip` when given. The source's own
    // matrix, alpha, visibility, filters and mask are not applied; its
    // children's are. `smoothing` smooths every bitmap drawn.
    void draw(const DisplayObject& source, const Matrix& matrix = {}, const std::optional<Rectangle>& clip = {},
              bool smoothing = false);
    void drawBitmap(const BitmapData& source, const Matrix& matrix = {}, bool smoothing = false);

    // The smallest rectangle holding every pixel where (pixel & mask) == color
    // (findColor) or != color (otherwise).
    Rectangle getColorBoundsRect(std::uint32_t mask, std::uint32_t color, bool findColor = true) const;
    // The rectangle of pixels whose alpha is above 0; empty when none.
    Rectangle visibleBounds() const;

    // PNG with alpha (RGBA) or without it for an opaque buffer.
    std::vector<std::uint8_t> encodePNG() const;
    bool writePNG(const std::string& path) const;
    // Decoders; nullptr with a reason in *error on bad data.
    static std::shared_ptr<BitmapData> decodePNG(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    static std::shared_ptr<BitmapData> decodeJPEG(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    // Either of the two, by signature.
    static std::shared_ptr<BitmapData> decodeImage(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);

    // Cairo's surface (null once disposed). Call markDirty after writing its
    // pixels directly.
    cairo_surface_t* surface() const { return surface_; }
    void markDirty();

    // Objects that show these pixels (a Bitmap, a bitmap fill) are marked
    // changed whenever the pixels change. They register and leave themselves.
    void addViewer(DisplayObject* o);
    void removeViewer(DisplayObject* o);

private:
    void changed();
    std::vector<DisplayObject*> viewers_;
    int width_, height_;
    bool transparent_;
    cairo_surface_t* surface_ = nullptr;
};

} // namespace rt
