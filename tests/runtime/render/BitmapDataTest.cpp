/*
 * Checks a pixel buffer through its public calls: single pixel access, fills, copies, disposal,
 * size limits, and conversion to and from PNG and JPEG bytes. Colours go in and come out as
 * 0xAARRGGBB words with plain channels, so the expected values show what alpha and rounding do to
 * them. The codec tests make their damaged input from good pictures: the PNG ones patch the header
 * of an encoded bitmap and recompute its checksum with the helpers below, the JPEG ones cut or
 * alter a picture compressed by libjpeg. Each test makes its own bitmaps, so the order of the
 * tests does not matter.
 */
#include "rt/display/BitmapData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

using namespace rt;

namespace {

// CRC-32 worked out bit by bit: the register starts as all ones and is inverted at the end, as PNG
// wants for the checksum after each chunk. With n = 0 the result is 0.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero when it is not, so the
        // polynomial is mixed in just when a 1 is shifted out. From c = 1 one step gives
        // 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Stores x with its high byte first, the byte order of PNG integers, over four bytes that exist
// already: the vector is not grown, so at + 3 must lie inside it. 100000 is 0x000186A0 and becomes
// 00 01 86 A0.
void put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    v[at] = std::uint8_t(x >> 24);
    v[at + 1] = std::uint8_t(x >> 16);
    v[at + 2] = std::uint8_t(x >> 8);
    v[at + 3] = std::uint8_t(x);
}

// A JPEG of a flat colour, written by libjpeg itself.
std::vector<std::uint8_t> flatJpeg(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler has to be in place before jpeg_create_compress, which can itself report
    // errors. The standard one ends the process, so a failed compression stops the test program
    // here.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null pointer and size 0, libjpeg allocates the buffer itself and may replace
    // it as it grows, so out and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so this call comes after it, and the quality
    // after the defaults it overrides.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(std::size_t(w) * 3);
    for (int x = 0; x < w; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
    // libjpeg moves next_scanline on with each row it takes, so the same row is written h times
    // and the loop ends by itself.
    while (c.next_scanline < c.image_height) {
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    // jpeg_destroy_compress leaves the output buffer to its caller, so it is released here, after
    // the bytes were copied.
    free(out);
    return bytes;
}

} // namespace

TEST(BitmapDataPixels, SetAndGetAreUnpremultiplied) {
    struct Case {
        bool transparent;
        std::uint32_t set, expected;
    };
    // The partly transparent colours use channels of 00 or FF because these come back exactly:
    // white at alpha 0x40 is stored as 255 * 64 / 255 = 64 and read as 64 * 255 / 64 = 255.
    const std::vector<Case> cases = {
        {true, 0xFF336699, 0xFF336699},
        {true, 0x80FF0000, 0x80FF0000}, // 255 * 128 / 255 = 128 premultiplied, back to 255
        {true, 0x00123456, 0x00000000}, // nothing survives alpha 0
        {true, 0x40FFFFFF, 0x40FFFFFF},
        {false, 0x00123456, 0xFF123456}, // opaque buffers force alpha to FF
        {false, 0x80FF0000, 0xFFFF0000},
    };
    for (const auto& c : cases) {
        BitmapData bmp(3, 3, c.transparent, 0);
        bmp.setPixel32(1, 2, c.set);
        EXPECT_EQ(bmp.getPixel32(1, 2), c.expected) << std::hex << c.set;
        // A pixel that was not written still holds the fill colour 0, which an opaque buffer reads
        // as black with alpha FF.
        EXPECT_EQ(bmp.getPixel32(0, 0), c.transparent ? 0u : 0xFF000000u);
    }
}

TEST(BitmapDataPixels, OutOfRangeReadsAndWritesAreIgnored) {
    BitmapData bmp(2, 2, true, 0xFF00FF00);
    // In a 2x2 bitmap 2 is the first index past the end and -1 the last one before the start, on
    // each axis. The first pair is spelled out so that the braces after it take its type.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {1000000, 1000000}}) {
        bmp.setPixel32(x, y, 0xFFFFFFFF);
        EXPECT_EQ(bmp.getPixel32(x, y), 0u);
    }
    // The green area still spans the whole bitmap after the stray writes.
    EXPECT_EQ(bmp.getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00), (Rectangle{0, 0, 2, 2}));
}

TEST(BitmapDataPixels, FillRectIsClippedAndFillCoversTheBuffer) {
    BitmapData bmp(10, 10, true, 0x00000000);
    // The rectangle runs over x -5..2 and y 8..107; cut to the 10x10 bitmap it leaves x 0..2 and y
    // 8..9, which is {0, 8, 3, 2}.
    bmp.fillRect({-5, 8, 8, 100}, 0xFFFF0000);
    EXPECT_EQ(bmp.visibleBounds(), (Rectangle{0, 8, 3, 2}));
    EXPECT_EQ(bmp.getPixel32(2, 9), 0xFFFF0000u);
    EXPECT_EQ(bmp.getPixel32(3, 9), 0u);
    // The fill colour has alpha 0, but an opaque buffer stores FF for it, so all 16 pixels count
    // as visible.
    BitmapData opaque(4, 4, false, 0x00102030);
    EXPECT_EQ(opaque.getPixel32(3, 3), 0xFF102030u);
    EXPECT_EQ(opaque.visibleBounds(), (Rectangle{0, 0, 4, 4}));
}

TEST(BitmapDataPixels, CloneIsIndependentAndDisposeEmpties) {
    BitmapData a(4, 4, true, 0xFF0000FF);
    auto b = a.clone();
    // Only the copy is written to; if the two shared their pixels, the next line would read white
    // from a.
    b->setPixel32(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(a.getPixel32(0, 0), 0xFF0000FFu);
    EXPECT_EQ(b->getPixel32(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(b->getPixel32(3, 3), 0xFF0000FFu);
    // A disposed bitmap can still be called: reads give 0, bounds are empty, and copies and
    // encodings come back as null or no bytes instead of throwing.
    a.dispose();
    EXPECT_TRUE(a.disposed());
    EXPECT_EQ(a.getPixel32(0, 0), 0u);
    EXPECT_EQ(a.clone(), nullptr);
    EXPECT_TRUE(a.encodePNG().empty());
    a.fillRect(a.rect(), 0xFFFFFFFF); // no effect, no crash
    EXPECT_TRUE(a.visibleBounds().isEmpty());
}

TEST(BitmapDataPixels, ColorBoundsFindAndExclude) {
    BitmapData bmp(10, 10, true, 0xFFFFFFFF);
    // The two red pixels at (2, 3) and (6, 1) span x 2..6 and y 1..3, hence {2, 1, 5, 3} below.
    // Under the mask 0x00FF00FF red becomes 0x00FF0000 and the white around it 0x00FF00FF, so it
    // is the blue byte that tells them apart.
    bmp.setPixel32(2, 3, 0xFFFF0000);
    bmp.setPixel32(6, 1, 0xFFFF0000);
    // Red pixels found by their red channel only.
    EXPECT_EQ(bmp.getColorBoundsRect(0x00FF00FF, 0x00FF0000, true), (Rectangle{2, 1, 5, 3}));
    // Everything that is not pure white.
    EXPECT_EQ(bmp.getColorBoundsRect(0xFFFFFFFF, 0xFFFFFFFF, false), (Rectangle{2, 1, 5, 3}));
    // No pixel is green, and a search without a match gives an empty rectangle.
    EXPECT_TRUE(bmp.getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00, true).isEmpty());
}

TEST(BitmapDataPixels, DrawBitmapCopiesThroughTheMatrixAndIntoItself) {
    BitmapData src(2, 1, true, 0);
    src.setPixel32(0, 0, 0xFFFF0000);
    src.setPixel32(1, 0, 0xFF0000FF);
    BitmapData dst(6, 6, true, 0);
    dst.drawBitmap(src, Matrix::translation(3, 2));
    EXPECT_EQ(dst.getPixel32(3, 2), 0xFFFF0000u);
    EXPECT_EQ(dst.getPixel32(4, 2), 0xFF0000FFu);
    EXPECT_EQ(dst.visibleBounds(), (Rectangle{3, 2, 2, 1}));
    // Source and target are the same bitmap. Red moves from x 3 to 0; the blue pixel at x 4 stays,
    // because what would land on it comes from x 7, outside the bitmap.
    dst.drawBitmap(dst, Matrix::translation(-3, 0));
    EXPECT_EQ(dst.getPixel32(0, 2), 0xFFFF0000u);
    EXPECT_EQ(dst.getPixel32(4, 2), 0xFF0000FFu);
}

TEST(BitmapDataSize, BadSizesAreRefused) {
    // A side may be 1 to 8192 pixels long. 8192 x 8192 keeps to that on both sides and is refused
    // for its total of 67108864 pixels. The constructor reports by throwing, create by returning
    // null with a message.
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 5}, {8193, 1}, {1, 8193}, {8192, 8192}}) {
        EXPECT_THROW(BitmapData(w, h), std::invalid_argument) << w << "x" << h;
        std::string err;
        EXPECT_EQ(BitmapData::create(w, h, true, 0, &err), nullptr);
        EXPECT_FALSE(err.empty());
    }
    // The longest side is fine as long as the total stays small, here 131072 pixels.
    EXPECT_NE(BitmapData::create(8192, 16), nullptr);
}

TEST(BitmapDataPng, RoundTripKeepsPixelsAndAlpha) {
    BitmapData bmp(5, 4, true, 0);
    bmp.setPixel32(0, 0, 0xFFFF0000);
    bmp.setPixel32(4, 3, 0x80FF0000);
    bmp.setPixel32(2, 1, 0xFF123456);
    auto png = bmp.encodePNG();
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4). The
    // colour type is byte 25: 8 + 4 + 4, then width 4, height 4 and bit depth 1. The size is
    // asserted first so that the index is valid.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[25], 6); // colour type RGBA in the IHDR
    std::string err;
    auto back = BitmapData::decodePNG(png.data(), png.size(), &err);
    ASSERT_NE(back, nullptr) << err;
    EXPECT_EQ(back->width(), 5);
    EXPECT_EQ(back->height(), 4);
    EXPECT_TRUE(back->transparent());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(back->getPixel32(x, y), bmp.getPixel32(x, y)) << x << "," << y;
    // Compared with the literal too, since the loop above would not notice a value that both
    // bitmaps got wrong alike.
    EXPECT_EQ(back->getPixel32(4, 3), 0x80FF0000u);
}

TEST(BitmapDataPng, OpaqueBuffersWriteRgb) {
    BitmapData bmp(3, 2, false, 0xFF00FF00);
    auto png = bmp.encodePNG();
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[25], 2); // colour type RGB
    // decodeImage is not told the format; the JPEG test hands its bytes to the same function.
    auto back = BitmapData::decodeImage(png.data(), png.size());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->transparent());
    EXPECT_EQ(back->getPixel32(2, 1), 0xFF00FF00u);

    const std::string path = std::string(SV_BINARY_DIR) + "/render_test_opaque.png";
    ASSERT_TRUE(bmp.writePNG(path));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file must hold the same bytes that encodePNG returns.
    EXPECT_EQ(file, png);
    std::remove(path.c_str());
    EXPECT_FALSE(bmp.writePNG("/nonexistent-dir/x.png"));
}

TEST(BitmapDataPng, BadDataIsAnErrorNeverACrash) {
    BitmapData bmp(4, 4, true, 0xFF336699);
    const auto good = bmp.encodePNG();
    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
    };
    // Eight bytes are the bare signature, and 20 end inside IHDR, right after the width. Dropping
    // the last 20 bytes removes the 12-byte IEND chunk and 8 bytes of the chunk before it.
    std::vector<Case> cases = {
        {"empty", {}},
        {"garbage", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"truncated in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"truncated in the data", std::vector<std::uint8_t>(good.begin(), good.end() - 20)},
    };
    auto badCrc = good;
    // The CRC follows the signature, the length, the type and 13 data bytes: 8 + 4 + 4 + 13 = 29.
    badCrc[29] ^= 0xFF; // the IHDR CRC
    cases.push_back({"bad header checksum", badCrc});
    // A well formed header claiming 100000 x 100000 pixels.
    auto huge = good;
    put32(huge, 16, 100000);
    put32(huge, 20, 100000);
    // The CRC covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12. It is made to
    // match again so that the size is what gets the picture refused, not the checksum.
    put32(huge, 29, crc32(huge.data() + 12, 17));
    cases.push_back({"huge dimensions", huge});
    auto wide = good;
    put32(wide, 16, 8000);
    put32(wide, 20, 8000); // each side allowed, the total not
    put32(wide, 29, crc32(wide.data() + 12, 17));
    cases.push_back({"too many pixels", wide});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        EXPECT_EQ(BitmapData::decodePNG(c.bytes.data(), c.bytes.size(), &err), nullptr);
        EXPECT_FALSE(err.empty());
        // Cleared so that the message of the first decoder cannot stand in for one the second
        // failed to give.
        err.clear();
        EXPECT_EQ(BitmapData::decodeImage(c.bytes.data(), c.bytes.size(), &err), nullptr);
        EXPECT_FALSE(err.empty());
    }
    // A null pointer is refused even with a length given, and the error string may be left out.
    EXPECT_EQ(BitmapData::decodePNG(nullptr, 100), nullptr);
}

TEST(BitmapDataJpeg, DecodesAndRefusesBadData) {
    const auto jpg = flatJpeg(16, 8, 200, 40, 10);
    std::string err;
    auto img = BitmapData::decodeImage(jpg.data(), jpg.size(), &err);
    ASSERT_NE(img, nullptr) << err;
    EXPECT_EQ(img->width(), 16);
    EXPECT_EQ(img->height(), 8);
    EXPECT_FALSE(img->transparent());
    std::uint32_t p = img->getPixel32(7, 3);
    EXPECT_EQ(p >> 24, 0xFFu);
    // JPEG is lossy: converting and quantising the colour rounds it, so each channel may be off by
    // up to 3.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 40, 3);
    EXPECT_NEAR(int(p & 0xFF), 10, 3);

    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
    };
    // The frame header (FF C0) claiming no colour components.
    auto corrupt = jpg;
    // Counted from the FF, the frame header has the marker (2 bytes), length (2), precision (1),
    // height (2) and width (2), so the component count is at i + 9. The loop bound keeps that
    // index inside the data.
    for (std::size_t i = 0; i + 10 < corrupt.size(); ++i)
        if (corrupt[i] == 0xFF && corrupt[i + 1] == 0xC0) {
            corrupt[i + 9] = 0;
            break;
        }
    const std::vector<Case> cases = {
        {"signature only", {0xFF, 0xD8, 0xFF}},
        {"signature and garbage", {0xFF, 0xD8, 0xFF, 0xE0, 0, 3, 1, 2, 3, 4, 5, 6}},
        {"truncated", std::vector<std::uint8_t>(jpg.begin(), jpg.begin() + std::ptrdiff_t(jpg.size() / 2))},
        {"damaged data", corrupt},
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        err.clear();
        EXPECT_EQ(BitmapData::decodeImage(c.bytes.data(), c.bytes.size(), &err), nullptr);
        EXPECT_FALSE(err.empty());
    }
}
