/*
 * The PNG bytes travel in a string built from a range, so zero bytes survive.
 */
#include "tests/game/common/ArtFolder.h"

#include "rt/display/BitmapData.h"

namespace gametest {

std::string pngText(int w, int h, std::uint32_t argb) {
    rt::BitmapData b(w, h, true, argb);
    auto png = b.encodePNG();
    return std::string(png.begin(), png.end());
}

} // namespace gametest
