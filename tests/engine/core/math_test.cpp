#include "engine/core/Math.h"

#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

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
    ExpectNear(q * Vec3::Right(),
               Quat::FromEuler({0, 90, 0}) * (Quat::FromEuler({0, 0, 90}) * Vec3::Right()));
}

// Rotations are normalised inline, outside glm, on every move; the recorded
// runs stay the same only while the result is glm's to the bit.
TEST(MathTest, NormalizedIsGlmsNormalizeToTheBit) {
    const Quat cases[] = {{0, 0, 0, 1},
                          {0.1f, 0.2f, 0.3f, 0.9f},
                          {-3, 2.5f, 7, -0.25f},
                          {1e-20f, 0, 0, 1e-20f},
                          {1e18f, -1e18f, 3, 1},
                          {0, 0, 0, 0},
                          {0.5f, 0.5f, 0.5f, 0.5f}};
    for (const Quat& q : cases) {
        const glm::quat expected = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
        const Quat got = q.Normalized();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.x), std::bit_cast<std::uint32_t>(expected.x));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.y), std::bit_cast<std::uint32_t>(expected.y));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.z), std::bit_cast<std::uint32_t>(expected.z));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.w), std::bit_cast<std::uint32_t>(expected.w))
            << q.x << "," << q.y << "," << q.z << "," << q.w;
    }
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

// Moves of an ancestor reach the cached pose of a descendant whatever was
// read in between: nothing, only a middle transform, or all of them.
TEST_F(TransformTest, DescendantsFollowEveryMoveOfAnAncestor) {
    Engine::Transform& top = Engine::GameObject::Create("Top").GetTransform();
    Engine::Transform& middle = Engine::GameObject::Create("Middle", &top).GetTransform();
    Engine::Transform& leaf = Engine::GameObject::Create("Leaf", &middle).GetTransform();
    leaf.SetLocalPosition({0, 0, 1});
    ExpectNear(leaf.Position(), {0, 0, 1});

    top.SetPosition({1, 0, 0});
    top.SetPosition({2, 0, 0});  // a second move while the leaf is stale
    ExpectNear(leaf.Position(), {2, 0, 1});

    top.SetPosition({3, 0, 0});
    ExpectNear(middle.Position(), {3, 0, 0});  // the middle is read, the leaf not
    top.SetEulerAngles({0, 90, 0});
    middle.SetLocalPosition({0, 1, 0});
    ExpectNear(leaf.Position(), {4, 1, 0});

    // A subtree whose caches are clean moves below a parent that is stale.
    Engine::Transform& other = Engine::GameObject::Create("Other").GetTransform();
    other.SetPosition({0, 0, 10});
    middle.SetParent(&other, false);
    ExpectNear(leaf.Position(), {0, 1, 11});
    other.SetPosition({0, 0, 20});
    ExpectNear(leaf.Position(), {0, 1, 21});
}

// Setting a value a transform already holds is no move; taking a new parent
// always is, even one that leaves the local values as they were: the caches
// below must follow the new parent's moves from then on.
TEST_F(TransformTest, SettingWhatItHoldsIsNoMoveButANewParentAlwaysIs) {
    Engine::Transform& t = Engine::GameObject::Create("T").GetTransform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalEulerAngles({0, 30, 0});
    t.SetLocalScale({2, 2, 2});
    const std::uint64_t version = t.Version();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalEulerAngles({0, 30, 0});
    t.SetLocalScale({2, 2, 2});
    EXPECT_EQ(t.Version(), version);

    Engine::Transform& oldParent = Engine::GameObject::Create("Old").GetTransform();
    Engine::Transform& newParent = Engine::GameObject::Create("New").GetTransform();
    Engine::Transform& leaf = Engine::GameObject::Create("Leaf", &oldParent).GetTransform();
    leaf.SetLocalPosition({0, 0, 1});
    ExpectNear(leaf.Position(), {0, 0, 1});  // the leaf's cache is clean
    const std::uint64_t before = leaf.Version();
    leaf.SetParent(&newParent);  // both parents at the origin: local values unchanged
    EXPECT_NE(leaf.Version(), before);
    newParent.SetPosition({5, 0, 0});
    ExpectNear(leaf.Position(), {5, 0, 1});
}

// The version is what the physics world compares to see whether a collider
// moved: it has to change with each move of the transform or an ancestor,
// read or not, and never come back to a value it had, also when it goes
// below a parent that has moved less than the old one (however much less).
TEST_F(TransformTest, VersionChangesWithEveryMoveAndNeverReturns) {
    for (int calmMoves = 0; calmMoves < 8; ++calmMoves) {
        Engine::Transform& busy = Engine::GameObject::Create("Busy").GetTransform();
        Engine::Transform& calm = Engine::GameObject::Create("Calm").GetTransform();
        Engine::Transform& child = Engine::GameObject::Create("Child", &busy).GetTransform();
        for (int i = 0; i < 5; ++i)
            busy.SetPosition({static_cast<float>(i), 0, 0});
        for (int i = 0; i < calmMoves; ++i)
            calm.SetPosition({0, static_cast<float>(i), 0});
        std::vector<std::uint64_t> seen{child.Version()};
        const auto expectNew = [&](const char* what) {
            const std::uint64_t now = child.Version();
            for (const std::uint64_t old : seen)
                EXPECT_NE(now, old) << what << ", new parent moved " << calmMoves << " times";
            seen.push_back(now);
        };

        busy.SetPosition({9, 0, 0});
        expectNew("a parent's move");
        busy.SetPosition({8, 0, 0});
        expectNew("a second move with nothing read in between");
        (void)child.Position();
        EXPECT_EQ(child.Version(), seen.back()) << "reading changes nothing";
        child.SetLocalPosition({0, 1, 0});
        expectNew("its own move");
        child.SetParent(&calm);
        expectNew("a new parent");
        calm.SetPosition({0, 0, 1});
        expectNew("the new parent's move");
    }
}

}  // namespace
