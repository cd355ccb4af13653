/*
 * Decodes JPEG data held in memory into opaque 32-bit pixels. The signature is checked first, then
 * libjpeg fills a packed RGB buffer row by row, and that buffer is repacked into the picture.
 * Errors leave libjpeg by longjmp and come back as a message and an empty result.
 */
#include "rt/render/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace rt {

namespace {

struct JpegError {
    // Must stay the first member: libjpeg holds only a pointer to it, and onJpegError casts that
    // back to the whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {0};
};

void onJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // The handler may not return to libjpeg, whose default one would end the process.
    std::longjmp(err->jump, 1);
}

// Warnings are corrupt data (bad markers, a premature end): refused too, so
// that a damaged picture is reported rather than shown half grey.
void onJpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) onJpegError(cinfo);
}

bool readJpeg(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& rgb, int& width, int& height,
              JpegError& err) {
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    err.mgr.emit_message = onJpegMessage;
    // Errors in the calls below land here. The pixel buffer belongs to the caller, so the jump
    // skips no destructor of it.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Checked from the header alone, before any pixel memory is sized by it.
    if (!imageSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(err.message, sizeof err.message, "JPEG image is too large");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        std::snprintf(err.message, sizeof err.message, "unsupported JPEG colour layout");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const std::size_t w = cinfo.output_width, h = cinfo.output_height;
    rgb.resize(w * h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows are packed: at width 100, row 2 starts at byte 600.
        JSAMPROW row = rgb.data() + std::size_t(cinfo.output_scanline) * w * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    width = int(w);
    height = int(h);
    return true;
}

} // namespace

bool JpegCodec::hasSignature(const std::uint8_t* data, std::size_t size) {
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

std::optional<DecodedImage> JpegCodec::decode(const std::uint8_t* data, std::size_t size, std::string* error) {
    if (!hasSignature(data, size)) {
        if (error) *error = "not JPEG data";
        return std::nullopt;
    }
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    JpegError err;
    if (!readJpeg(data, size, rgb, w, h, err)) {
        if (error) *error = std::string("bad JPEG: ") + (err.message[0] ? err.message : "libjpeg failed");
        return std::nullopt;
    }
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.hasAlpha = false;
    img.pixels.resize(std::size_t(w) * h);
    const std::uint8_t* s = rgb.data();
    for (auto& p : img.pixels) {
        // Alpha is full, so no premultiplying is needed: bytes 12 34 56 become 0xFF123456.
        p = 0xFF000000u | (std::uint32_t(s[0]) << 16) | (std::uint32_t(s[1]) << 8) | s[2];
        s += 3;
    }
    return img;
}

} // namespace rt
