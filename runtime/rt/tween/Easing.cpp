/*
 * Computes eased progress from linear progress: plain formulas for the curves, and a lookup that
 * turns a transition name into one of them. The formulas keep no state and do not clamp, so
 * callers pass 0 to 1; the elastic and back curves return values outside that range on the way.
 * The static curves and the pairs made from the outIn template are reached from other code through
 * easingByName alone.
 */
#include "rt/tween/Easing.h"

#include "rt/data/Text.h"

#include <cmath>
#include <string>

namespace rt {
namespace ease {

double linear(double t) { return t; }
double inQuad(double t) { return t * t; }
double outQuad(double t) { return -t * (t - 2); }
double inOutQuad(double t) { return t < 0.5 ? 2 * t * t : -2 * t * t + 4 * t - 1; }
double inCubic(double t) { return t * t * t; }
double outCubic(double t) { t -= 1; return t * t * t + 1; }
double inOutCubic(double t) { return t < 0.5 ? 4 * t * t * t : 0.5 * std::pow(2 * t - 2, 3) + 1; }
static double inQuart(double t) { return t * t * t * t; }
static double outQuart(double t) { t -= 1; return 1 - t * t * t * t; }
static double inOutQuart(double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(t - 1, 4); }
static double inQuint(double t) { return std::pow(t, 5); }
static double outQuint(double t) { return std::pow(t - 1, 5) + 1; }
static double inOutQuint(double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 16 * std::pow(t - 1, 5) + 1; }
double inSine(double t) { return 1 - std::cos(t * M_PI / 2); }
double outSine(double t) { return std::sin(t * M_PI / 2); }
double inOutSine(double t) { return -0.5 * (std::cos(M_PI * t) - 1); }
// 2^-10 is about 0.001, not 0, so the exact start is returned by itself; outExpo does the same for
// its end and inOutExpo for both.
double inExpo(double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }
double outExpo(double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }
double inOutExpo(double t) {
    if (t == 0 || t == 1) return t;
    return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, -20 * t + 10);
}
// Rounding can bring t a hair past 1; the max then keeps sqrt from a negative number, which would
// give NaN.
static double inCirc(double t) { return 1 - std::sqrt(std::max(0.0, 1 - t * t)); }
static double outCirc(double t) { t -= 1; return std::sqrt(std::max(0.0, 1 - t * t)); }
static double inOutCirc(double t) {
    return t < 0.5 ? 0.5 * (1 - std::sqrt(std::max(0.0, 1 - 4 * t * t)))
                   : 0.5 * (std::sqrt(std::max(0.0, 1 - std::pow(2 * t - 2, 2))) + 1);
}
static double outElastic(double t) {
    if (t == 0 || t == 1) return t;
    // The shift by a quarter period puts the sine at -1 for t = 0, so the curve leaves from 1 - 1
    // = 0.
    const double p = 0.3, s = p / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * (2 * M_PI) / p) + 1;
}
static double inElastic(double t) { return 1 - outElastic(1 - t); }
// The two halves swing with a period of 0.45 of the whole, not the 0.3 of
// the one-sided curves: each half is half as long, so the wobble is kept.
static double inOutElastic(double t) {
    if (t == 0 || t == 1) return t;
    const double p = 0.45, s = p / 4;
    // u runs from -1 to 1. At u = 0 the wave is -1 and both branches give 0.5, so the halves meet.
    double u = 2 * t - 1;
    double wave = std::sin((u - s) * (2 * M_PI) / p);
    return u < 0 ? -0.5 * std::pow(2, 10 * u) * wave : 0.5 * std::pow(2, -10 * u) * wave + 1;
}
static const double kBack = 1.70158;
// The cubic first dips below 0: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
static double inBack(double t) { return t * t * ((kBack + 1) * t - kBack); }
static double outBack(double t) { t -= 1; return t * t * ((kBack + 1) * t + kBack) + 1; }
static double inOutBack(double t) {
    const double s = kBack * 1.525;
    if (t < 0.5) { t *= 2; return 0.5 * (t * t * ((s + 1) * t - s)); }
    t = 2 * t - 2;
    return 0.5 * (t * t * ((s + 1) * t + s) + 2);
}
double outBounce(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) { t -= 1.5 / 2.75; return 7.5625 * t * t + 0.75; }
    if (t < 2.5 / 2.75) { t -= 2.25 / 2.75; return 7.5625 * t * t + 0.9375; }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
double inBounce(double t) { return 1 - outBounce(1 - t); }
double inOutBounce(double t) { return t < 0.5 ? 0.5 * inBounce(2 * t) : 0.5 * outBounce(2 * t - 1) + 0.5; }

// easeOutIn: out for the first half, in for the second.
template <double (*Out)(double), double (*In)(double)> double outIn(double t) {
    // Each half runs at double speed and half height. With the quad pair, 0.25 gives 0.5 * 0.75 =
    // 0.375 and 0.75 gives 0.5 * 0.25 + 0.5 = 0.625.
    return t < 0.5 ? 0.5 * Out(2 * t) : 0.5 * In(2 * t - 1) + 0.5;
}

} // namespace ease

Easing easingByName(std::string_view name) {
    std::string n = toLower(name);
    struct Entry { const char* name; Easing fn; };
    using namespace ease;
    // Keys must be in lower case, because they are compared with the lowered name.
    static const Entry table[] = {
        {"linear", linear}, {"none", linear}, {"easenone", linear},
        {"easeinquad", inQuad}, {"easeoutquad", outQuad}, {"easeinoutquad", inOutQuad}, {"easeoutinquad", outIn<outQuad, inQuad>},
        {"easeincubic", inCubic}, {"easeoutcubic", outCubic}, {"easeinoutcubic", inOutCubic}, {"easeoutincubic", outIn<outCubic, inCubic>},
        {"easeinquart", inQuart}, {"easeoutquart", outQuart}, {"easeinoutquart", inOutQuart}, {"easeoutinquart", outIn<outQuart, inQuart>},
        {"easeinquint", inQuint}, {"easeoutquint", outQuint}, {"easeinoutquint", inOutQuint}, {"easeoutinquint", outIn<outQuint, inQuint>},
        {"easeinsine", inSine}, {"easeoutsine", outSine}, {"easeinoutsine", inOutSine}, {"easeoutinsine", outIn<outSine, inSine>},
        {"easeinexpo", inExpo}, {"easeoutexpo", outExpo}, {"easeinoutexpo", inOutExpo}, {"easeoutinexpo", outIn<outExpo, inExpo>},
        {"easeincirc", inCirc}, {"easeoutcirc", outCirc}, {"easeinoutcirc", inOutCirc}, {"easeoutincirc", outIn<outCirc, inCirc>},
        {"easeinelastic", inElastic}, {"easeoutelastic", outElastic}, {"easeinoutelastic", inOutElastic}, {"easeoutinelastic", outIn<outElastic, inElastic>},
        {"easeinback", inBack}, {"easeoutback", outBack}, {"easeinoutback", inOutBack}, {"easeoutinback", outIn<outBack, inBack>},
        {"easeinbounce", inBounce}, {"easeoutbounce", outBounce}, {"easeinoutbounce", inOutBounce}, {"easeoutinbounce", outIn<outBounce, inBounce>},
    };
    for (auto& e : table)
        if (n == e.name) return e.fn;
    // Null leaves the default to the caller; Tweener::addTween falls back to outExpo.
    return nullptr;
}

} // namespace rt
