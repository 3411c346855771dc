#pragma once
// Easing curves: each maps the linear progress of a tween, 0 at its start and
// 1 at its end, to the progress of its value. Back and elastic curves leave
// [0, 1] on the way; every curve is exactly 0 at the start and 1 at the end.

#include <string_view>

namespace Engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// How far the back curves swing past their ends (about 10 %).
constexpr float kDefaultBackOvershoot = 1.70158f;

// `progress` is clamped to [0, 1]. `overshoot` shapes the back curves only.
float EvaluateEase(Ease ease, float progress, float overshoot = kDefaultBackOvershoot);

// The curve's name as settings and content spell it ("InOutBack").
std::string_view EaseName(Ease ease);
// Parses a name as EaseName gives it; leaves `out` untouched and answers false
// on anything else.
bool TryParseEase(std::string_view name, Ease& out);

}  // namespace Engine
