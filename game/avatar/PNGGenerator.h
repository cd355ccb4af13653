#pragma once
// The look picture: the dressed figure of an avatar controller drawn at its
// natural size (scale 1, its origin at the picture's corner) into 200 by 400
// transparent pixels. The figure is taken out of its parent for the drawing,
// without its mask, and put back exactly as it was: the same parent, the
// same place among the parent's children, the same scales, position and mask.
// Whatever reaches beyond 200 by 400 from the origin is cut off.
#include <cstdint>
#include <memory>
#include <vector>

namespace rt {
class BitmapData;
}

namespace game {

class AvatarController;

class PNGGenerator {
public:
    static constexpr int LOOK_PNG_WIDTH = 200;
    static constexpr int LOOK_PNG_HEIGHT = 400;

    PNGGenerator() = delete;

    // The look picture; nullptr (traced) when there is no controller or it
    // has no avatar clip yet.
    static std::shared_ptr<rt::BitmapData> generate_look_bitmap(const std::shared_ptr<AvatarController>& controller);
    // The same picture as PNG bytes (RGBA); empty when there is no picture.
    static std::vector<std::uint8_t> generate_look_png(const std::shared_ptr<AvatarController>& controller);
};

} // namespace game
