/*
 * Turns a tween's linear progress into eased progress and converts curves to and from their names.
 * EvaluateEase settles both ends itself and passes only progress strictly between 0 and 1 to
 * Curve, which picks the formula; the power, elastic, back and bounce families have helpers of
 * their own. The name table is indexed by the enum's value in both directions, so its order must
 * follow the enum's.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace Engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four arcs of one parabola, each shifted to its own low point. As n is d squared, the first
// reaches 1 at t = 1/d (about 0.364). The next bottoms out at 0.75 and is back at 0.75 + 0.25 = 1
// by t = 2/d, so the pieces meet without a jump.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d)
        return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The three flavours of one power curve t^n.
float InPower(float t, int n) {
    return std::pow(t, static_cast<float>(n));
}
float OutPower(float t, int n) {
    return 1.f - std::pow(1.f - t, static_cast<float>(n));
}
// The factor 2^(n-1) makes the halves meet at 0.5: for n = 3, 4 * 0.125 = 0.5. At t = 0.25 the
// result is 0.0625 and at t = 0.75 its mirror, 0.9375.
float InOutPower(float t, int n) {
    const float p = static_cast<float>(n);
    return t < 0.5f ? std::pow(2.f, p - 1.f) * std::pow(t, p)
                    : 1.f - std::pow(-2.f * t + 2.f, p) / 2.f;
}

float Elastic(Ease ease, float t) {
    // Amplitude 1 with the classic periods: 0.3 for the one-sided curves, 0.45
    // for the two-sided one.
    constexpr float c4 = 2.f * kPi / 3.f;
    // The two-sided formulas use 20t, so this period is measured on the progress of one half, 2t.
    constexpr float c5 = 2.f * kPi / 4.5f;
    switch (ease) {
        case Ease::InElastic:
            // The offset 10.75 puts the sine at -1 when t = 1, which gives exactly 1 on paper. At
            // t = 0 the formula leaves about -0.0005, which EvaluateEase's pinned start hides.
            return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * c4);
        case Ease::OutElastic:
            return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * c4) + 1.f;
        default:
            return t < 0.5f
                       ? -(std::pow(2.f, 20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * c5)) /
                             2.f
                       : std::pow(2.f, -20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * c5) /
                                 2.f +
                             1.f;
    }
}

float Back(Ease ease, float t, float s) {
    switch (ease) {
        case Ease::InBack:
            // With the default s of 1.70158 the lowest point is about -0.1, near t = 0.42; with s
            // = 0 this is a plain cubic.
            return (s + 1.f) * t * t * t - s * t * t;
        case Ease::OutBack: {
            const float u = t - 1.f;
            return 1.f + (s + 1.f) * u * u * u + s * u * u;
        }
        default: {
            // Each half is scaled down by two, which would halve the swing as well. The larger
            // factor makes up for it: the default s becomes about 2.595, and the dip is again
            // about 0.1.
            const float c = s * 1.525f;
            const float u = 2.f * t;
            return t < 0.5f ? (u * u * ((c + 1.f) * u - c)) / 2.f
                            : ((u - 2.f) * (u - 2.f) * ((c + 1.f) * (u - 2.f) + c) + 2.f) / 2.f;
        }
    }
}

float Curve(Ease ease, float t, float overshoot) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InQuad:
            return InPower(t, 2);
        case Ease::OutQuad:
            return OutPower(t, 2);
        case Ease::InOutQuad:
            return InOutPower(t, 2);
        case Ease::InCubic:
            return InPower(t, 3);
        case Ease::OutCubic:
            return OutPower(t, 3);
        case Ease::InOutCubic:
            return InOutPower(t, 3);
        case Ease::InQuart:
            return InPower(t, 4);
        case Ease::OutQuart:
            return OutPower(t, 4);
        case Ease::InOutQuart:
            return InOutPower(t, 4);
        case Ease::InQuint:
            return InPower(t, 5);
        case Ease::OutQuint:
            return OutPower(t, 5);
        case Ease::InOutQuint:
            return InOutPower(t, 5);
        case Ease::InExpo:
            return std::pow(2.f, 10.f * t - 10.f);
        case Ease::OutExpo:
            return 1.f - std::pow(2.f, -10.f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f
                            : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
        case Ease::InCirc:
            // Needs t no greater than 1, or the root is taken of a negative number; EvaluateEase
            // sees to that.
            return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f
                            : (std::sqrt(1.f - (-2.f * t + 2.f) * (-2.f * t + 2.f)) + 1.f) / 2.f;
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic:
            return Elastic(ease, t);
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack:
            return Back(ease, t, overshoot);
        case Ease::InBounce:
            // The in-curve is the out-curve turned around in both time and value.
            return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f
                            : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    // Reached only by a value outside the enum, which is then treated as linear.
    return t;
}

// The size is written out, so a name left out would compile and leave an empty entry at the end.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic", "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce"};

}  // namespace

// The first test is written as a negation so that a NaN progress also gives 0 and does not reach
// the curves.
float EvaluateEase(Ease ease, float progress, float overshoot) {
    // Pinned ends: a finished tween lands exactly on its end value whatever the
    // rounding of the curve's formula.
    if (!(progress > 0.f))
        return 0.f;
    if (progress >= 1.f)
        return 1.f;
    return Curve(ease, progress, overshoot);
}

// A negative value turns into a huge index in the cast, so it gets the fallback name too.
std::string_view EaseName(Ease ease) {
    const auto index = static_cast<std::size_t>(ease);
    return index < kNames.size() ? kNames[index] : std::string_view{"Linear"};
}

// The match is exact, including case: "InOutBack" is found at index 27, "inoutback" is not found.
bool TryParseEase(std::string_view name, Ease& out) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    return false;
}

}  // namespace Engine
