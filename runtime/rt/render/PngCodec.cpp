/*
 * Converts between PNG data in memory and Cairo's premultiplied 32-bit pixels. Encoding unpacks
 * the pixels into rows of plain bytes and hands them to libpng, which appends to a vector;
 * decoding has libpng bring its input to four bytes per pixel and then premultiplies them. libpng
 * reports errors through a callback that stores the message and jumps back to the function that
 * made the calls. The buffers live in the public methods, outside the frames that are jumped over.
 */
#include "rt/render/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace rt {

namespace {

struct ErrorSink {
    // Left empty when a failure came without a message, and the callers then use a general text.
    char message[256] = {0};
};

void onPngError(png_structp png, png_const_charp msg) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    if (sink) std::snprintf(sink->message, sizeof sink->message, "%s", msg ? msg : "PNG error");
    // libpng requires that an error handler does not return, so the message has to be stored
    // before this jump.
    png_longjmp(png, 1);
}

// Warnings are dropped and work goes on, unlike in the JPEG reader, which treats them as errors.
void onPngWarning(png_structp, png_const_charp) {}

struct ReadSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap. With 100 bytes, 96 read and 8 wanted,
    // 4 < 8 raises the error before anything is copied.
    if (src->size - src->pos < n) png_error(png, "PNG data is truncated");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

void writeToMemory(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

void flushNothing(png_structp) {}

// The libpng calls of an encode, apart so that longjmp crosses no C++ frame
// with live objects of its own.
bool writePng(std::vector<std::uint8_t>& out, std::vector<png_bytep>& rows, int width, int height, bool alpha,
              ErrorSink& sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in any libpng call below returns here a second time, and both structs are freed in
    // this one place.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writeToMemory, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool readPng(ReadSource& src, std::vector<std::uint8_t>& rgba, std::vector<png_bytep>& rows, int& width, int& height,
             bool& hasAlpha, ErrorSink& sink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, readFromMemory);
    // Set before the header is read, so that libpng itself refuses an overlong side. The area
    // needs its own check below: 8192 by 8192 passes here but exceeds the pixel limit.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
    if (!imageSizeAllowed(w, h)) png_error(png, "PNG image is too large");
    // Transparency can also come from a tRNS chunk, which the expansion below turns into an alpha
    // channel. Without counting it, a filler would be asked for as well.
    hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // From here each step removes one difference between PNG kinds: palettes and low depths become
    // 8-bit samples, 16-bit samples are cut to 8, grey becomes RGB, and pixels without alpha get
    // an opaque fourth byte.
    png_set_expand(png);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image run all the passes of an interlaced picture.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below assume four bytes per pixel; a longer row would be written past its
    // place.
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4) png_error(png, "unexpected PNG row layout");
    rgba.resize(std::size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + std::size_t(y) * w * 4;
    png_read_image(png, rows.data());
    // Reads on to the end of the file, so data cut off after the last pixel is still refused.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = int(w);
    height = int(h);
    return true;
}

void setError(std::string* error, const std::string& msg) {
    if (error) *error = msg;
}

} // namespace

bool PngCodec::hasSignature(const std::uint8_t* data, std::size_t size) {
    // The length is tested first because the comparison reads eight bytes.
    return data && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

std::vector<std::uint8_t> PngCodec::encode(const unsigned char* pixels, int width, int height, int stride, bool alpha,
                                           std::string* error) {
    std::vector<std::uint8_t> out;
    // The stride counts bytes and may exceed the row, but not fall short of it; a negative one is
    // refused here too.
    if (!pixels || !imageSizeAllowed(width, height) || stride < width * 4) {
        setError(error, "PNG encode: no pixels or bad size");
        return out;
    }
    const int channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> packed(std::size_t(width) * height * channels);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) {
        auto* src = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(y) * stride);
        std::uint8_t* dst = packed.data() + std::size_t(y) * width * channels;
        rows[y] = dst;
        for (int x = 0; x < width; ++x) {
            // PNG stores colour without premultiplying: 0x80800000 becomes 0x80FF0000,
            // half-transparent full red. Without alpha the colour bytes are written as they are
            // and the top byte is ignored.
            std::uint32_t p = alpha ? unpremultiply(src[x]) : src[x];
            *dst++ = std::uint8_t(p >> 16);
            *dst++ = std::uint8_t(p >> 8);
            *dst++ = std::uint8_t(p);
            if (alpha) *dst++ = std::uint8_t(p >> 24);
        }
    }
    ErrorSink sink;
    // Only a first guess at the compressed size; the vector grows when it is too small.
    out.reserve(packed.size() / 4 + 1024);
    if (!writePng(out, rows, width, height, alpha, sink)) {
        setError(error, std::string("PNG encode: ") + (sink.message[0] ? sink.message : "libpng failed"));
        // Drops a half-written file, so that an empty result means failure.
        out.clear();
    }
    return out;
}

std::optional<DecodedImage> PngCodec::decode(const std::uint8_t* data, std::size_t size, std::string* error) {
    if (!hasSignature(data, size)) {
        setError(error, "not PNG data");
        return std::nullopt;
    }
    ReadSource src{data, size, 0};
    std::vector<std::uint8_t> rgba;
    std::vector<png_bytep> rows;
    int w = 0, h = 0;
    bool hasAlpha = false;
    ErrorSink sink;
    if (!readPng(src, rgba, rows, w, h, hasAlpha, sink)) {
        setError(error, std::string("bad PNG: ") + (sink.message[0] ? sink.message : "libpng failed"));
        return std::nullopt;
    }
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.hasAlpha = hasAlpha;
    img.pixels.resize(std::size_t(w) * h);
    const std::uint8_t* s = rgba.data();
    for (auto& p : img.pixels) {
        // The reverse of the step in encode: red 255 with alpha 128 gives (255 * 128 + 127) / 255
        // = 128, so the word is 0x80800000.
        p = premultiply(s[3], s[0], s[1], s[2]);
        s += 4;
    }
    return img;
}

} // namespace rt
