#pragma once
// PNG through libpng: encoding Cairo pixels (un-premultiplied RGBA, or RGB
// when opaque) and decoding with size limits; bad data gives an error.
#include "rt/render/ImageLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class PngCodec {
public:
    // `rows` is Cairo ARGB32 data (premultiplied, native 32-bit words).
    static std::vector<std::uint8_t> encode(const unsigned char* rows, int width, int height, int stride, bool alpha,
                                            std::string* error = nullptr);
    static std::optional<DecodedImage> decode(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    static bool hasSignature(const std::uint8_t* data, std::size_t size);
};

} // namespace rt
