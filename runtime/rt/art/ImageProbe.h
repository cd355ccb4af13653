#pragma once
// Reads the pixel size from the header of PNG or JPEG bytes without
// decoding them, so oversized pictures are refused before any allocation.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rt {

class ImageProbe {
public:
    struct Size {
        int width = 0, height = 0;
    };
    enum class Kind { Unknown, Png, Jpeg };

    static Kind kindOf(const std::uint8_t* data, std::size_t size);
    // nullopt when the bytes are neither, or the header is cut short.
    static std::optional<Size> sizeOf(const std::uint8_t* data, std::size_t size);
};

} // namespace rt
