#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "support/TestWorld.h"

namespace {

using Engine::Quat;
using Engine::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, YawTurnsForwardTowardsRight) {
    ExpectNear(Quat::FromEuler({0, 90, 0}) * Vec3::Forward(), {1, 0, 0});
    ExpectNear(Quat::FromEuler({0, -90, 0}) * Vec3::Forward(), {-1, 0, 0});
    // Positive pitch tips the forward axis downwards.
    ExpectNear(Quat::FromEuler({90, 0, 0}) * Vec3::Forward(), {0, -1, 0});
}

TEST(MathTest, EulerRoundTripsInRollPitchYawOrder) {
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 45}, {30, 0, 0}, {0, 0, 200}};
    for (const Vec3& e : cases) {
        const Quat q = Quat::FromEuler(e);
        const Quat back = Quat::FromEuler(q.ToEuler());
        EXPECT_LT(Engine::Angle(q, back), 1e-2f) << e.x << "," << e.y << "," << e.z;
    }
    // Roll applies first: a rolled then yawed right axis.
    const Quat q = Quat::FromEuler({0, 90, 90});
    ExpectNear(q * Vec3::Right(), Quat::FromEuler({0, 90, 0}) * (Quat::FromEuler({0, 0, 90}) * Vec3::Right()));
}

TEST(MathTest, HtmlColors) {
    Engine::Color c;
    ASSERT_TRUE(Engine::TryParseHtmlColor("#ff8000", c));
    EXPECT_FLOAT_EQ(c.r, 1.f);
    EXPECT_NEAR(c.g, 128 / 255.f, 1e-6);
    EXPECT_FLOAT_EQ(c.a, 1.f);
    ASSERT_TRUE(Engine::TryParseHtmlColor("#00000080", c));
    EXPECT_NEAR(c.a, 128 / 255.f, 1e-6);
    const Engine::Color before = c;
    EXPECT_FALSE(Engine::TryParseHtmlColor("ff8000", c));
    EXPECT_FALSE(Engine::TryParseHtmlColor("#ff80f", c));
    EXPECT_FALSE(Engine::TryParseHtmlColor("#zz0000", c));
    EXPECT_EQ(c, before) << "a failed parse leaves the colour untouched";
}

class TransformTest : public Test::WorldFixture {};

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    auto& parent = Engine::GameObject::Create("Parent");
    auto& child = Engine::GameObject::Create("Child", &parent.GetTransform());
    parent.GetTransform().SetPosition({15, 0, 0});
    parent.GetTransform().SetEulerAngles({0, -90, 0});
    child.GetTransform().SetLocalPosition({0, 0, 2});
    ExpectNear(child.GetTransform().Position(), {13, 0, 0});
    ExpectNear(child.GetTransform().Forward(), {-1, 0, 0});

    child.GetTransform().SetParent(nullptr);
    ExpectNear(child.GetTransform().Position(), {13, 0, 0});  // keeps its world pose
    child.GetTransform().LookAt(Vec3{13, 0, 10});
    ExpectNear(child.GetTransform().Forward(), {0, 0, 1});
}

}  // namespace
