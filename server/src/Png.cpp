/*
 * Builds a complete PNG in memory without a compression library. bandedPng lays out the pixel
 * rows, zlibStored wraps them as an uncompressed zlib stream, and chunk frames the header, the
 * pixels and the end mark with a length and a checksum.
 */
#include "server/src/Png.h"

#include <array>
#include <string_view>

namespace svs {

namespace {

// Table-driven CRC-32, the table being built once on the first call. Both the start value and the
// result are inverted, so passing an earlier result as crc continues that checksum over more data.
std::uint32_t crc32(const unsigned char* data, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void be32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void chunk(std::vector<unsigned char>& out, std::string_view type, const std::vector<unsigned char>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    // Kept as an index because the inserts may move the buffer. The checksum covers the type and
    // the data but not the length, so an empty chunk still has one over its four type bytes.
    std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    be32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<unsigned char> zlibStored(const std::vector<unsigned char>& raw) {
    std::vector<unsigned char> z = {0x78, 0x01};
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets a final block. A stored block's
    // length has 16 bits: 70000 bytes become blocks of 65535 and 4465, the second marked last.
    do {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // The length and then its complement go low byte first, unlike the big-endian checksum at
        // the end.
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 is taken over the raw bytes, not the block headers; reducing at each step keeps the
    // sums from overflowing.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    return z;
}

} // namespace

std::vector<unsigned char> bandedPng(std::uint32_t width, std::uint32_t height, std::uint32_t base,
                                     std::uint32_t accent) {
    std::vector<unsigned char> raw;
    raw.reserve((width * 3 + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        // Integer division sets the band: with a height of 100, rows 33 to 65 get the accent. A
        // height of 1 gets none.
        std::uint32_t rgb = y >= height / 3 && y < height * 2 / 3 ? accent : base;
        for (std::uint32_t x = 0; x < width; ++x) {
            raw.push_back(static_cast<unsigned char>(rgb >> 16));
            raw.push_back(static_cast<unsigned char>(rgb >> 8));
            raw.push_back(static_cast<unsigned char>(rgb));
        }
    }
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    be32(header, width);
    be32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", {});
    return png;
}

} // namespace svs
