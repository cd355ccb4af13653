/*
 * Owns a Cairo ARGB32 surface and gives pixel, fill, drawing, search and picture-file access to
 * it. Colours passed in or returned have straight alpha while the surface stores them
 * premultiplied, so the pixel methods convert on the way. Code that writes pixel memory directly
 * keeps one order: flush the surface, write, mark it dirty, then tell the viewers. Disposing
 * leaves a null surface, which the methods test for before they do nothing or return an empty
 * result.
 */
#include "rt/display/BitmapData.h"

#include "rt/display/DisplayObject.h"
#include "rt/render/ImageLimits.h"
#include "rt/render/JpegCodec.h"
#include "rt/render/PngCodec.h"
#include "rt/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace rt {

namespace {

std::string sizeError(int w, int h) {
    return "bitmap size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range (1.." +
           std::to_string(kMaxImageSide) + " a side, at most " + std::to_string(kMaxImagePixels) + " pixels)";
}

// Without transparency the given alpha is ignored and 0xFF is used. 0x80FF0000 is stored as
// 0x80800000 in a transparent bitmap, but as 0xFFFF0000 in an opaque one.
std::uint32_t toNative(std::uint32_t argb, bool transparent) {
    std::uint32_t a = transparent ? (argb >> 24) : 0xFF;
    return premultiply(a, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Integer pixel span of [lo, lo + len) clamped to [0, limit).
void pixelSpan(double lo, double len, int limit, int& begin, int& end) {
    // Both edges are rounded, not the length, so spans that meet at an edge neither overlap nor
    // leave a gap: start 0.6 and length 1 give pixels [1, 2). A non-finite edge counts as 0.
    // Clamping comes before the cast to keep the value within int: start -3 and length 5 give [0,
    // 2).
    double b = std::isfinite(lo) ? std::round(lo) : 0;
    double e = std::isfinite(lo + len) ? std::round(lo + len) : 0;
    begin = int(std::clamp(b, 0.0, double(limit)));
    end = int(std::clamp(e, 0.0, double(limit)));
}

} // namespace

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fill)
    : width_(width), height_(height), transparent_(transparent) {
    if (!imageSizeAllowed(width, height)) throw std::invalid_argument(sizeError(width, height));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // On failure Cairo hands back an error surface, not null. It is released here because the
    // destructor does not run when a constructor throws.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        throw std::runtime_error("cannot allocate a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " bitmap");
    }
    fillRect(rect(), fill);
}

std::shared_ptr<BitmapData> BitmapData::create(int width, int height, bool transparent, std::uint32_t fill,
                                               std::string* error) {
    if (!imageSizeAllowed(width, height)) {
        if (error) *error = sizeError(width, height);
        return nullptr;
    }
    // Turns the constructor's exceptions, a failed allocation among them, into a null result with
    // a message.
    try {
        return std::make_shared<BitmapData>(width, height, transparent, fill);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

BitmapData::~BitmapData() { dispose(); }

void BitmapData::dispose() {
    if (!surface_) return;
    cairo_surface_destroy(surface_);
    // The pointer is cleared before the viewers are told, so they already find the bitmap
    // disposed. A second call stops at the first line and tells nobody.
    surface_ = nullptr;
    changed();
}

void BitmapData::markDirty() {
    if (surface_) cairo_surface_mark_dirty(surface_);
    changed();
}

void BitmapData::addViewer(DisplayObject* o) {
    // A viewer is listed once however often it is added, so a single removeViewer takes it off.
    if (o && std::find(viewers_.begin(), viewers_.end(), o) == viewers_.end()) viewers_.push_back(o);
}

void BitmapData::removeViewer(DisplayObject* o) { std::erase(viewers_, o); }

void BitmapData::changed() {
    // markChanged must not add or remove viewers of this bitmap, as that would alter the list
    // during the loop.
    for (DisplayObject* v : viewers_) v->markChanged();
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
    if (!surface_) return nullptr;
    auto copy = std::make_shared<BitmapData>(width_, height_, transparent_, 0);
    cairo_surface_flush(surface_);
    cairo_surface_flush(copy->surface_);
    // Both surfaces have the same format and width and so the same stride, which lets one block
    // copy take all rows, padding included.
    const int stride = cairo_image_surface_get_stride(surface_);
    std::memcpy(cairo_image_surface_get_data(copy->surface_), cairo_image_surface_get_data(surface_),
                std::size_t(stride) * height_);
    copy->markDirty();
    return copy;
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    cairo_surface_flush(surface_);
    // The stride counts bytes, so the row is found through a byte pointer before `x` counts whole
    // 32-bit pixels. Widening `y` first keeps the product from overflowing an int.
    const unsigned char* row = cairo_image_surface_get_data(surface_) + std::size_t(y) * cairo_image_surface_get_stride(surface_);
    return unpremultiply(reinterpret_cast<const std::uint32_t*>(row)[x]);
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    cairo_surface_flush(surface_);
    unsigned char* row = cairo_image_surface_get_data(surface_) + std::size_t(y) * cairo_image_surface_get_stride(surface_);
    reinterpret_cast<std::uint32_t*>(row)[x] = toNative(argb, transparent_);
    // Only this pixel is marked dirty, but the viewers are told on every call; for a large area
    // fillRect tells them just once.
    cairo_surface_mark_dirty_rectangle(surface_, x, y, 1, 1);
    changed();
}

void BitmapData::fillRect(const Rectangle& r, std::uint32_t argb) {
    if (!surface_) return;
    int x0, x1, y0, y1;
    pixelSpan(r.x, r.width, width_, x0, x1);
    pixelSpan(r.y, r.height, height_, y0, y1);
    // A rectangle that is empty, or lies wholly outside, ends here without telling the viewers.
    if (x0 >= x1 || y0 >= y1) return;
    cairo_surface_flush(surface_);
    const std::uint32_t v = toNative(argb, transparent_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        std::fill(row + x0, row + x1, v);
    }
    cairo_surface_mark_dirty_rectangle(surface_, x0, y0, x1 - x0, y1 - y0);
    changed();
}

void BitmapData::draw(const DisplayObject& source, const Matrix& matrix, const std::optional<Rectangle>& clip,
                      bool smoothing) {
    if (!surface_ || !Renderer::drawable(matrix)) return;
    cairo_t* cr = cairo_create(surface_);
    if (clip) {
        // The clip is set before the matrix is applied, so it is measured in this bitmap's pixels,
        // not in the source's units. A negative size becomes 0 and clips everything away; Cairo
        // itself would extend the rectangle the other way.
        cairo_rectangle(cr, clip->x, clip->y, std::max(0.0, clip->width), std::max(0.0, clip->height));
        cairo_clip(cr);
    }
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty);
    cairo_transform(cr, &cm);
    Renderer renderer;
    renderer.setForceSmoothing(smoothing);
    renderer.renderContents(cr, source);
    cairo_destroy(cr);
    changed();
}

void BitmapData::drawBitmap(const BitmapData& source, const Matrix& matrix, bool smoothing) {
    if (!surface_ || !source.surface_ || !Renderer::drawable(matrix)) return;
    // Drawing a buffer into itself reads what it writes: go through a copy.
    std::shared_ptr<BitmapData> copy;
    const BitmapData* src = &source;
    if (&source == this) {
        copy = clone();
        src = copy.get();
    }
    cairo_t* cr = cairo_create(surface_);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty);
    cairo_transform(cr, &cm);
    cairo_set_source_surface(cr, src->surface_, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // The rectangle passes through the matrix like the picture does, so the fill covers just the
    // source's transformed area.
    cairo_rectangle(cr, 0, 0, src->width_, src->height_);
    cairo_fill(cr);
    cairo_destroy(cr);
    changed();
}

Rectangle BitmapData::getColorBoundsRect(std::uint32_t mask, std::uint32_t color, bool findColor) const {
    if (!surface_) return {};
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // The box starts inside out, so the first hit sets all four sides, and `r` still at -1 means
    // that nothing was found.
    int l = width_, t = height_, r = -1, b = -1;
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width_; ++x) {
            // The comparison uses straight-alpha colours. `color` must have no bits outside
            // `mask`, or it can equal no pixel. A mask of 0xFF000000 with color 0 and findColor
            // false gives the box around all pixels that are not fully transparent.
            bool hit = ((unpremultiply(row[x]) & mask) == color) == findColor;
            if (!hit) continue;
            l = std::min(l, x);
            r = std::max(r, x);
            t = std::min(t, y);
            b = std::max(b, y);
        }
    }
    if (r < 0) return {};
    // The last column and row belong to the box: hits from x = 2 to x = 5 give a width of 4.
    return {double(l), double(t), double(r - l + 1), double(b - t + 1)};
}

Rectangle BitmapData::visibleBounds() const {
    if (!surface_) return {};
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    int l = width_, t = height_, r = -1, b = -1;
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        // Premultiplying leaves alpha as it is, so the stored top byte can be tested without
        // converting the pixel. Rows are visited downwards, so the latest row with a visible pixel
        // is the bottom edge.
        int first = -1, last = -1;
        for (int x = 0; x < width_; ++x)
            if (row[x] >> 24) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        l = std::min(l, first);
        r = std::max(r, last);
        t = std::min(t, y);
        b = y;
    }
    if (r < 0) return {};
    return {double(l), double(t), double(r - l + 1), double(b - t + 1)};
}

std::vector<std::uint8_t> BitmapData::encodePNG() const {
    if (!surface_) return {};
    cairo_surface_flush(surface_);
    return PngCodec::encode(cairo_image_surface_get_data(surface_), width_, height_,
                            cairo_image_surface_get_stride(surface_), transparent_);
}

bool BitmapData::writePNG(const std::string& path) const {
    auto bytes = encodePNG();
    // Encoding comes before opening, since opening truncates: a bitmap that gives no bytes leaves
    // an existing file untouched.
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing writes out what is still buffered, so a late write error shows in the stream state
    // tested next.
    out.close();
    return bool(out);
}

namespace {

// The decoded pixels are copied unconverted, so a codec must deliver them in the surface's own
// premultiplied 32-bit form, its rows following one another without padding. Its size must be one
// the constructor accepts, as that throws otherwise.
std::shared_ptr<BitmapData> fromDecoded(const DecodedImage& img) {
    auto bmp = std::make_shared<BitmapData>(img.width, img.height, img.hasAlpha, 0);
    cairo_surface_t* s = bmp->surface();
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(data + std::size_t(y) * stride, img.pixels.data() + std::size_t(y) * img.width,
                    std::size_t(img.width) * 4);
    bmp->markDirty();
    return bmp;
}

} // namespace

std::shared_ptr<BitmapData> BitmapData::decodePNG(const std::uint8_t* data, std::size_t size, std::string* error) {
    auto img = PngCodec::decode(data, size, error);
    return img ? fromDecoded(*img) : nullptr;
}

std::shared_ptr<BitmapData> BitmapData::decodeJPEG(const std::uint8_t* data, std::size_t size, std::string* error) {
    auto img = JpegCodec::decode(data, size, error);
    return img ? fromDecoded(*img) : nullptr;
}

std::shared_ptr<BitmapData> BitmapData::decodeImage(const std::uint8_t* data, std::size_t size, std::string* error) {
    // The leading bytes choose the decoder. Data with a PNG signature that fails to decode is not
    // tried as JPEG; the PNG decoder's result stands.
    if (PngCodec::hasSignature(data, size)) return decodePNG(data, size, error);
    if (JpegCodec::hasSignature(data, size)) return decodeJPEG(data, size, error);
    if (error) *error = "not a PNG or JPEG picture";
    return nullptr;
}

} // namespace rt
