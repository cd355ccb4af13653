#pragma once
// A label that rises 40 px and fades out over three seconds, centred on a
// point, in the game font with a pink glow and a drop shadow; it removes
// itself from its parent when the fade ends. The caller adds it to a layer.
#include "rt/display/TextField.h"

#include <memory>
#include <string>

namespace game {

class FloatingText : public rt::TextField {
public:
    static constexpr double OUT_TIME = 3;
    // Makes the label and starts its rise.
    static std::shared_ptr<FloatingText> create(const std::string& text, double x, double y);
};

} // namespace game
