#pragma once
// Named easing curves: progress in [0, 1] to eased progress.
#include <string_view>

namespace rt {

using Easing = double (*)(double);

// Names are matched without regard to case: "linear" and "none", and
// easeIn/easeOut/easeInOut/easeOutIn of Quad, Cubic, Quart, Quint, Sine,
// Expo, Circ, Elastic, Back and Bounce. Unknown names give nullptr.
Easing easingByName(std::string_view name);

namespace ease {
double linear(double t);
double inQuad(double t);
double outQuad(double t);
double inOutQuad(double t);
double inCubic(double t);
double outCubic(double t);
double inOutCubic(double t);
double inSine(double t);
double outSine(double t);
double inOutSine(double t);
double inExpo(double t);
double outExpo(double t);
double inOutExpo(double t);
double outBounce(double t);
double inBounce(double t);
double inOutBounce(double t);
} // namespace ease

} // namespace rt
