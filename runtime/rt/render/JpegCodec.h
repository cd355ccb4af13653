#pragma once
// JPEG decoding through libjpeg-turbo, with size limits; bad data gives an error.
#include "rt/render/ImageLimits.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rt {

class JpegCodec {
public:
    static std::optional<DecodedImage> decode(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    static bool hasSignature(const std::uint8_t* data, std::size_t size);
};

} // namespace rt
