/*
 * Builds in memory a small PNG of a chosen size, with a header and an end chunk but no pixels, for
 * upload tests.
 */
#include "tests/server/TestServer.h"

namespace svs::test {

std::string tinyPng(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    auto be32 = [&](std::uint32_t v) {
        png += static_cast<char>(v >> 24);
        png += static_cast<char>(v >> 16);
        png += static_cast<char>(v >> 8);
        png += static_cast<char>(v);
    };
    be32(13);
    png += "IHDR";
    be32(width);
    be32(height);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    png += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0); // CRC, not checked
    be32(0);
    png += "IEND";
    be32(0xAE426082);
    return png;
}

} // namespace svs::test
