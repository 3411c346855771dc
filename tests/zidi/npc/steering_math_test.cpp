/*
 * Checks the static helpers behind NPC placement and general arithmetic against values worked out
 * by hand. The AIUtility tests need a world with objects in it and share the static store of
 * follow slots, which their fixture clears on both sides of a test. The MathUtil tests need no
 * world and mostly run tables of cases. Random helpers are tested by the properties their results
 * must have, not by a seeded sequence.
 */
#include "support/TestWorld.h"

#include "engine/core/UIScreen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "zidi/npc/AIUtility.h"
#include "zidi/npc/MathUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Engine::Vec3;
using ZIDI::AIUtility;
using ZIDI::MathUtil;

// Compares each component with a tolerance, since positions are float sums. A mismatch is reported
// but does not stop the test, so the remaining components and slots are still checked.
void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class AIUtilityTest : public Test::WorldFixture {
protected:
    // The slots are static and outlive a test. Clearing before keeps earlier leftovers out, and
    // clearing after keeps this test's slots from reaching the next one.
    AIUtilityTest() { AIUtility::ClearFollowPos(); }
    ~AIUtilityTest() override { AIUtility::ClearFollowPos(); }
};

TEST_F(AIUtilityTest, FormationFillsRowsAlternatelyAndTopsUpTheRowLeftShort) {
    struct Slot {
        Vec3 pos;
        int line = 0;
    };
    // Rows lie 1.5 apart in depth and places 0.8 apart sideways. Row 2 repeats row 1 shifted by
    // 0.3, so -0.4 becomes -0.1 and 1.2 becomes 1.5. Requests take two places in row 1, two in row
    // 2, and then return to row 1.
    const Slot expected[] = {
        {{-0.4f, 0, -1.5f}, 1}, {{0.4f, 0, -1.5f}, 1}, {{-0.1f, 0, -3}, 2}, {{0.7f, 0, -3}, 2},
        {{-1.2f, 0, -1.5f}, 1}, {{1.2f, 0, -1.5f}, 1}, {{-0.9f, 0, -3}, 2}, {{1.5f, 0, -3}, 2},
    };
    for (const Slot& e : expected) {
        // Starts at a value no row has, so a call that failed to write the row would be noticed.
        int line = -1;
        const Vec3 slot = AIUtility::GetPos(line);
        ExpectNear(slot, e.pos);
        EXPECT_EQ(line, e.line);
    }
    // Many more requests never leave a row past its capacity of 10.
    std::map<int, int> perRow;
    for (int i = 0; i < 200; ++i) {
        int line = 0;
        AIUtility::GetPos(line);
        ++perRow[line];
    }
    for (const auto& [row, n] : perRow)
        EXPECT_LE(n, 10) << "row " << row;
}

// Distances are taken from the origin: the two slots at 0.4 and 1.5 are both about 1.55 away, and
// the one at 4.5 comes last although it was given back first. After the clear, numbering restarts
// with the first slot of row 1.
TEST_F(AIUtilityTest, GivenBackSlotsAreReusedNearestFirstAndClearForgetsThem) {
    int line = 0;
    AIUtility::GetPos(line);
    AIUtility::AddDeadEnqueue({0, 0, -4.5f});
    AIUtility::AddDeadEnqueue({0.4f, 0, -1.5f});
    AIUtility::AddDeadEnqueue({-0.4f, 0, 1.5f});  // same distance: the earlier one goes first
    ExpectNear(AIUtility::GetPos(line), {0.4f, 0, -1.5f});
    ExpectNear(AIUtility::GetPos(line), {-0.4f, 0, 1.5f});
    ExpectNear(AIUtility::GetPos(line), {0, 0, -4.5f});

    AIUtility::AddDeadEnqueue({9, 9, 9});
    AIUtility::ClearFollowPos();
    ExpectNear(AIUtility::GetPos(line), {-0.4f, 0, -1.5f});
    EXPECT_EQ(line, 1);
}

// A and B differ by 3 and 4 on two axes, which gives the distance 5. They also share a depth of 5,
// so once C is removed the tie goes to A, which was added earlier. Removing C twice is allowed and
// changes nothing.
TEST_F(AIUtilityTest, DistanceAndDepthRanking) {
    auto& a = Engine::GameObject::Create("A").GetTransform();
    auto& b = Engine::GameObject::Create("B").GetTransform();
    auto& c = Engine::GameObject::Create("C").GetTransform();
    a.SetPosition({0, 0, 5});
    b.SetPosition({3, 4, 5});
    c.SetPosition({0, 0, 9});
    EXPECT_FLOAT_EQ(AIUtility::GetDistance(a, a), 0.f);
    EXPECT_FLOAT_EQ(AIUtility::GetDistance(a, b), 5.f);

    EXPECT_EQ(AIUtility::GetMaxZAnt(), nullptr);
    AIUtility::AddAntSortMaxZ(a);
    AIUtility::AddAntSortMaxZ(c);
    AIUtility::AddAntSortMaxZ(b);
    EXPECT_EQ(AIUtility::GetMaxZAnt(), &c);
    AIUtility::RemoveAnt(c);
    AIUtility::RemoveAnt(c);
    EXPECT_EQ(AIUtility::GetMaxZAnt(), &a);

    world().Destroy(a.GetGameObject());
    world().Destroy(b.GetGameObject());
    RunFrames(1);
    EXPECT_EQ(AIUtility::GetMaxZAnt(), nullptr) << "destroyed transforms drop out of the ranking";
}

TEST_F(AIUtilityTest, InViewMeansInFrontOfTheCameraAndInsideItsViewport) {
    Engine::UIScreen::SetSize({1080, 1920});
    // Looking along +z from 10 units back, 60 degrees high, portrait: at 10
    // units ahead the view reaches about 5.77 up and 3.25 sideways.
    auto& object = Engine::GameObject::Create("Main Camera");
    object.GetTransform().SetPosition({0, 0, -10});
    auto& camera = object.AddComponent<Engine::Camera>();
    struct Case {
        const char* what = nullptr;
        Vec3 point;
        bool inView = false;
    };
    // The figures come from tan 30°, about 0.577, times 10 for the height, and that times
    // 1080/1920 for the width. So 3.5 sideways and 6 down are just outside, while 3 and 5.5 are
    // inside.
    const Case cases[] = {
        {"straight ahead", {0, 0, 0}, true},
        {"near a corner", {3.f, 5.5f, 0}, true},
        {"behind the camera, though it projects on screen", {0, 0, -20}, false},
        {"nearer than the near plane", {0, 0, -9.9f}, false},
        {"off the side", {3.5f, 0, 0}, false},
        {"below the bottom edge", {0, -6.f, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIUtility::IsInCameraView(camera, c.point), c.inView) << c.what;

    // A viewport half the screen wide sees half as far to the side.
    EXPECT_TRUE(AIUtility::IsInCameraView(camera, {2.f, 0, 0}));
    // Half the width halves the aspect ratio, so the view now reaches about 1.62 sideways: 2 falls
    // outside and 1 stays inside.
    camera.SetViewport({0, 0, 0.5f, 1});
    EXPECT_FALSE(AIUtility::IsInCameraView(camera, {2.f, 0, 0}));
    EXPECT_TRUE(AIUtility::IsInCameraView(camera, {1.f, 0, 0}));
    // The screen size is static, so it is put back for the tests that follow.
    Engine::UIScreen::ResetSize();
}

TEST(MathUtilTest, ConvertToKMG) {
    struct Case {
        double data;
        int places;
        const char* unit;
        double value;
    };
    // Halves go to the even neighbour: 998.5 gives 998 and 7.25 gives 7.2. The unit is chosen from
    // the magnitude before rounding, so 999999 reads 1000 K and not 1 M. T is the largest unit,
    // and negative places act as 0.
    const Case cases[] = {
        {999.5, 0, "", 1000},      {998.5, 0, "", 998},     {1500, 1, "K", 1.5},
        {-2500000, 1, "M", -2.5},  {999999, 0, "K", 1000},  {2.5e9, 0, "G", 2},
        {7.25e12, 1, "T", 7.2},    {3e15, 0, "T", 3000},    {0, 2, "", 0},
        {1234.5678, 2, "K", 1.23}, {1234.5678, -3, "K", 1}, {-999, 0, "", -999},
    };
    for (const Case& c : cases) {
        // Filled beforehand to prove that small numbers clear the unit to empty instead of leaving
        // it untouched.
        std::string unit = "stale";
        EXPECT_DOUBLE_EQ(MathUtil::ConvertToKMG(c.data, unit, c.places), c.value) << c.data;
        EXPECT_EQ(unit, c.unit) << c.data;
    }
}

TEST(MathUtilTest, LinearLoop01) {
    struct Case {
        float t, interval, delay, value;
    };
    // The value rises for 1 s, holds at 1 for the interval, falls for 1 s and holds at 0 for the
    // interval. With an interval of 2, 2.5 is in the upper hold, 3.5 is halfway down and 5 is in
    // the lower hold. Times before the delay, or negative ones, give 0.
    const Case cases[] = {
        {0.5f, 0, 0, 0.5f},   {1.5f, 0, 0, 0.5f}, {2, 0, 0, 0},       {1, 0, 0, 1},
        {0.25f, 2, 0, 0.25f}, {2.5f, 2, 0, 1},    {3.5f, 2, 0, 0.5f}, {5, 2, 0, 0},
        {0.9f, 0, 1, 0},      {-5, 0, 0, 0},      {1.5f, 0, 1, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MathUtil::LinearLoop01(c.t, c.interval, c.delay), c.value, 1e-5f)
            << c.t << " " << c.interval << " " << c.delay;
}

TEST(MathUtilTest, BezierListEndsAtTheEndPointAndLeavesTheStartOut) {
    const Vec3 start{0, 0, 0}, end{10, 0, 4}, control{5, 6, 2};
    const auto points = MathUtil::GetBeizerList(start, end, control, 50);
    ASSERT_EQ(points.size(), 50u);
    EXPECT_EQ(points.back(), end);
    ExpectNear(points[24], {5, 3, 2});  // t = 0.5: a quarter of each end, half the control
    EXPECT_TRUE(MathUtil::GetBeizerList(start, end, control, 0).empty());
    EXPECT_TRUE(MathUtil::GetBeizerList(start, end, control, -3).empty());
}

TEST(MathUtilTest, ShufflesKeepTheElementsAndSortRandomMovesEveryOne) {
    // Each pass shuffles the result of the pass before, so either order is accepted here. From a
    // fresh {1, 2} only {2, 1} moves both elements, which the next check demands.
    std::vector<int> two{1, 2};
    for (int i = 0; i < 20; ++i) {
        MathUtil::SortRandom(two);
        EXPECT_TRUE(two == (std::vector<int>{2, 1}) || two == (std::vector<int>{1, 2}));
    }
    std::vector<int> pair{1, 2};
    MathUtil::SortRandom(pair);
    EXPECT_EQ(pair, (std::vector<int>{2, 1}));

    std::vector<int> one{5}, none;
    MathUtil::SortRandom(one);
    MathUtil::SortRandom(none);
    EXPECT_EQ(one, std::vector<int>{5});

    for (int round = 0; round < 50; ++round) {
        std::vector<int> many(9);
        std::iota(many.begin(), many.end(), 0);
        MathUtil::SortRandom(many);
        for (int i = 0; i < 9; ++i)
            EXPECT_NE(many[i], i) << "no element stays in place";
    }

    int arr[] = {1, 2, 3, 4, 5};
    // The shuffle works in place and returns a view of the same array, hence the equal data
    // pointers. Sorting a copy shows that no element was lost or doubled.
    const auto shuffled = MathUtil::RandomArr(arr);
    EXPECT_EQ(shuffled.data(), arr);
    std::vector<int> sorted(std::begin(arr), std::end(arr));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(MathUtil::RandomArr(std::span<int>()).empty());
}

TEST(MathUtilTest, SwapAndRandomRanges) {
    ::Test::LogCapture log;
    std::vector<int> list{1, 2, 3};
    MathUtil::Swap(list, 0, 2);
    EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
    // Index 3 is one past the end of three elements, so the list stays as it was and a warning is
    // logged.
    MathUtil::Swap(list, 1, 3);
    EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "nothing is swapped"));

    for (int i = 0; i < 200; ++i) {
        const int n = MathUtil::Random(2, 5);
        EXPECT_GE(n, 2);
        EXPECT_LT(n, 5);
        const float f = MathUtil::Random(-1.f, 1.f);
        EXPECT_GE(f, -1.f);
        EXPECT_LT(f, 1.f);
    }
    // With equal bounds the half-open range is empty, and the bound itself is returned.
    EXPECT_EQ(MathUtil::Random(4, 4), 4);
}

}  // namespace
