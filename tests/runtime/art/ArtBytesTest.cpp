// The byte-level readers under the package: base64 and the picture-size probe.
#include "tests/runtime/art/ArtFixtures.h"

#include "rt/art/Base64.h"
#include "rt/art/ImageProbe.h"

#include <gtest/gtest.h>

using namespace rt;
using namespace arttest;

namespace {

// The lengths 0 to 6 cover each remainder of a division by three, and so endings with no, one and
// two padding signs, in both directions.
TEST(Base64, DecodesTheStandardVectors) {
    // RFC 4648, section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto& [plain, coded] : vectors) {
        SCOPED_TRACE(coded);
        EXPECT_EQ(Base64::encode(bytesOf(std::string(plain))), coded);
        std::vector<std::uint8_t> out;
        std::string error;
        ASSERT_TRUE(Base64::decode(coded, out, &error)) << error;
        EXPECT_EQ(out, bytesOf(std::string(plain)));
    }
    // Every byte value survives, and line breaks in the text are skipped.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = std::uint8_t(i);
    std::string coded = Base64::encode(all);
    // The 256 bytes become 344 characters. Offset 76 is a multiple of four, so the break falls
    // between two groups.
    coded.insert(76, "\r\n");
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(Base64::decode(coded, back));
    EXPECT_EQ(back, all);
}

// Each text breaks one rule. In the bit cases the last digit carries more than the bytes need: 'h'
// is 33, binary 100001, and before "==" its low four bits must be zero, as in "Zg==". '9' is 61,
// binary 111101, and before a single '=' its low two bits must be zero, as in "Zm8=". The reason
// is searched for within the message, so the message may say more.
TEST(Base64, RefusesWhatIsNotBase64) {
    const std::pair<const char*, const char*> bad[] = {
        {"Zm9v!", "invalid base64 character at offset 4"},
        {"Zm9", "truncated"},
        {"Z===", "misplaced '='"},
        {"Zg=", "incomplete padding"},
        {"Zg==Zg==", "data after padding"},
        {"Zh==", "non-zero bits before padding"}, // 'h' leaves bits that no byte holds
        {"Zm9=", "non-zero bits before padding"},
    };
    for (auto& [text, why] : bad) {
        SCOPED_TRACE(text);
        std::vector<std::uint8_t> out;
        std::string error;
        EXPECT_FALSE(Base64::decode(text, out, &error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

// JPEG markers by hand: SOI, an APP0 segment, then a frame header.
std::vector<std::uint8_t> jpegHeader(std::uint8_t sof, int w, int h, bool withApp = true) {
    std::vector<std::uint8_t> d = {0xFF, 0xD8};
    if (withApp) {
        // The length 0x0010 counts its own two bytes and the 14 after them; a reader has to jump
        // by it to reach the frame header.
        d.insert(d.end(), {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    }
    // The frame header gives the height before the width, both high byte first. The bytes end
    // after the component count although the length says 17, so a probe must get the size without
    // the full segment.
    d.insert(d.end(), {0xFF, sof, 0x00, 0x11, 0x08, std::uint8_t(h >> 8), std::uint8_t(h), std::uint8_t(w >> 8),
                       std::uint8_t(w), 0x03});
    return d;
}

TEST(ImageProbe, ReadsSizesFromHeadersAlone) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ImageProbe::Kind kind;
        int w, h; // 0, 0: no size
    };
    // Takes the vector by value, so the shortened copy leaves the source as it was.
    auto cut = [](std::vector<std::uint8_t> v, std::size_t n) {
        v.resize(n);
        return v;
    };
    // The cuts fall at chosen places. In a PNG the width is at bytes 16 to 19 and the height at 20
    // to 23, so 20 bytes hold only the width. The JPEG frame header starts at byte 20 after APP0,
    // so 24 bytes end before its size. A segment length of 0 is less than the two bytes of the
    // length itself, and a reader that trusted it would not move forward properly.
    const Case cases[] = {
        {"PNG", pngHeader(640, 480), ImageProbe::Kind::Png, 640, 480},
        {"PNG of a huge claim", pngHeader(100000, 3), ImageProbe::Kind::Png, 100000, 3},
        {"PNG cut inside IHDR", cut(pngHeader(640, 480), 20), ImageProbe::Kind::Png, 0, 0},
        {"PNG signature only", cut(pngHeader(1, 1), 8), ImageProbe::Kind::Png, 0, 0},
        {"baseline JPEG after APP0", jpegHeader(0xC0, 300, 200), ImageProbe::Kind::Jpeg, 300, 200},
        {"progressive JPEG", jpegHeader(0xC2, 1, 4096, false), ImageProbe::Kind::Jpeg, 1, 4096},
        {"JPEG with a huffman table first", [] {
             auto d = jpegHeader(0xC0, 9, 7, false);
             // Inserted right behind the two SOI bytes. The marker 0xC4 lies among the frame
             // markers 0xC0 to 0xCF, so a plain range test would take it for one.
             d.insert(d.begin() + 2, {0xFF, 0xC4, 0x00, 0x03, 0x00}); // DHT is not a frame header
             return d;
         }(), ImageProbe::Kind::Jpeg, 9, 7},
        {"JPEG cut in the frame header", cut(jpegHeader(0xC0, 300, 200), 24), ImageProbe::Kind::Jpeg, 0, 0},
        {"JPEG with a scan before any frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}, ImageProbe::Kind::Jpeg, 0, 0},
        {"JPEG segment of length 0", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x00, 0xFF, 0xC0}, ImageProbe::Kind::Jpeg, 0, 0},
        {"neither", bytesOf(std::string("GIF89a......")), ImageProbe::Kind::Unknown, 0, 0},
        {"empty", {}, ImageProbe::Kind::Unknown, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The kind depends on the signature alone, so files cut short still report Png or Jpeg
        // even where no size can be read.
        EXPECT_EQ(ImageProbe::kindOf(c.bytes.data(), c.bytes.size()), c.kind);
        auto size = ImageProbe::sizeOf(c.bytes.data(), c.bytes.size());
        if (c.w == 0) {
            EXPECT_FALSE(size.has_value());
        } else {
            ASSERT_TRUE(size.has_value());
            EXPECT_EQ(size->width, c.w);
            EXPECT_EQ(size->height, c.h);
        }
    }
}

} // namespace
