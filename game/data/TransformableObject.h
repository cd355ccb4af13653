#pragma once
// The base of anything placed on a boutique floor: position, stacking order
// and size (a negative scale mirrors). Positions are not a number until set.
#include <limits>

namespace game {

class TransformableObject {
public:
    virtual ~TransformableObject() = default;

    double x_pos = std::numeric_limits<double>::quiet_NaN();
    double y_pos = std::numeric_limits<double>::quiet_NaN();
    double z_pos = std::numeric_limits<double>::quiet_NaN();
    double scale = 1;
};

} // namespace game
