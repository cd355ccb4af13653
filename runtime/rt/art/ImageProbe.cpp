/*
 * Recognises PNG and JPEG by their leading bytes and reads width and height straight from the
 * header. Each read is preceded by a check against the given size, so truncated input ends in
 * nullopt. Zero dimensions are passed on as found.
 */
#include "rt/art/ImageProbe.h"

namespace rt {

namespace {
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
int be16(const std::uint8_t* p) { return (int(p[0]) << 8) | p[1]; }
} // namespace

ImageProbe::Kind ImageProbe::kindOf(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8) {
        bool isPng = true;
        for (int i = 0; i < 8; ++i) isPng = isPng && data[i] == png[i];
        if (isPng) return Kind::Png;
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Kind::Jpeg;
    return Kind::Unknown;
}

std::optional<ImageProbe::Size> ImageProbe::sizeOf(const std::uint8_t* data, std::size_t size) {
    switch (kindOf(data, size)) {
    case Kind::Png: {
        // Signature, then the IHDR chunk: length, "IHDR", width, height.
        if (size < 24 || data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return std::nullopt;
        std::uint32_t w = be32(data + 16), h = be32(data + 20);
        // Larger values would not fit the int fields of Size.
        if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
        return Size{int(w), int(h)};
    }
    case Kind::Jpeg: {
        // Walk the marker segments up to the first start-of-frame.
        std::size_t i = 2;
        // Four bytes cover the marker and the length that follows it.
        while (i + 4 <= size) {
            if (data[i] != 0xFF) return std::nullopt;
            std::uint8_t m = data[i + 1];
            if (m == 0xFF) { ++i; continue; } // fill byte
            // These markers stand alone, with no length field to skip.
            if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) { i += 2; continue; }
            if (m == 0xD9 || m == 0xDA) return std::nullopt; // end or scan before any frame header
            int len = be16(data + i + 2);
            // The length counts its own two bytes, so less than 2 is malformed.
            if (len < 2) return std::nullopt;
            bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
            if (sof) {
                if (i + 9 > size) return std::nullopt;
                // Height is stored before width, after the one-byte sample precision.
                return Size{be16(data + i + 7), be16(data + i + 5)};
            }
            // A segment at 2 with length 16 puts the next marker at 20.
            i += 2 + std::size_t(len);
        }
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

} // namespace rt
