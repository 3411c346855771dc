/*
 * Checks the easing curves as plain functions of progress, with no world or frames. A table gives
 * the midpoint of each listed curve; one test walks it, checks both ends and turns each name back
 * into its curve. The other test pins single values, input outside the range and names that do not
 * parse.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using Engine::Ease;
using Engine::EvaluateEase;

struct EaseCase {
    Ease ease;
    float atHalf;
};

// Values at the midpoint from the curves' closed forms.
constexpr EaseCase kCases[] = {
    {Ease::Linear, 0.5f},       {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f},
    {Ease::InOutSine, 0.5f},    {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
    {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
    {Ease::InOutQuart, 0.5f},   {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},
    {Ease::InOutQuint, 0.5f},   {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},
    {Ease::InOutExpo, 0.5f},    {Ease::InCirc, 0.1339746f},    {Ease::OutCirc, 0.8660254f},
    {Ease::InOutCirc, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
    {Ease::InOutElastic, 0.5f}, {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
    {Ease::InOutBack, 0.5f},    {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
    {Ease::InOutBounce, 0.5f},
};

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndHasItsMidpoint) {
    for (const EaseCase& c : kCases) {
        const std::string name(Engine::EaseName(c.ease));
        // Both ends are compared exactly, since a tween that finishes must land on its goal and
        // not just near it.
        EXPECT_EQ(EvaluateEase(c.ease, 0.f), 0.f) << name;
        EXPECT_EQ(EvaluateEase(c.ease, 1.f), 1.f) << name;
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.atHalf, 1e-5f) << name;
        Ease parsed = Ease::Linear;
        EXPECT_TRUE(Engine::TryParseEase(name, parsed)) << name;
        EXPECT_EQ(parsed, c.ease) << name;
    }
}

TEST(EaseTest, SpotValuesOvershootAndClamping) {
    EXPECT_NEAR(EvaluateEase(Ease::InOutBack, 0.25f), -0.0996818f, 1e-5f);
    // Mirrors the value at 0.25: the two add up to 1, so the overshoot past the end equals the dip
    // before the start.
    EXPECT_NEAR(EvaluateEase(Ease::InOutBack, 0.75f), 1.0996818f, 1e-5f);
    // 1 - 0.75 * 0.75 = 0.4375.
    EXPECT_NEAR(EvaluateEase(Ease::OutQuad, 0.25f), 0.4375f, 1e-6f);
    // In the last bounce: 7.5625 * (0.9 - 2.25 / 2.75)^2 + 0.9375 = 0.050625 + 0.9375 = 0.988125.
    EXPECT_NEAR(EvaluateEase(Ease::OutBounce, 0.9f), 0.988125f, 1e-5f);
    // A smaller overshoot swings less far past the start.
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, 0.f), 0.125f, 1e-6f);
    // Progress outside [0, 1], and not-a-number, is pinned to the ends.
    EXPECT_EQ(EvaluateEase(Ease::OutQuad, 2.f), 1.f);
    EXPECT_EQ(EvaluateEase(Ease::OutQuad, -1.f), 0.f);
    // Comparisons with not-a-number are false, so it needs a defined end of its own, which is the
    // start.
    EXPECT_EQ(EvaluateEase(Ease::InOutBack, std::numeric_limits<float>::quiet_NaN()), 0.f);

    Ease untouched = Ease::OutQuad;
    // An all-lowercase name is refused, and a refusal must leave the caller's value as it was.
    EXPECT_FALSE(Engine::TryParseEase("inoutback", untouched));
    EXPECT_FALSE(Engine::TryParseEase("", untouched));
    EXPECT_EQ(untouched, Ease::OutQuad);
}

}  // namespace
