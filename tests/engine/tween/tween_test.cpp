/*
 * Steps tweens through hand-driven world frames and checks the resulting values, callback counts
 * and handle states. A typical case starts a tween through Tweens, runs ten frames to reach the
 * middle of a one-second tween, compares with a value worked out by hand, then runs ten more to
 * reach the end. Tests built on the fixture share its world and a fresh Mover transform, while the
 * last two create worlds themselves, or none, because the lifetime of the world is what they
 * examine. Handles are deliberately kept past the end of their tweens, since a stale handle has to
 * report itself inactive.
 */
#include "engine/tween/Tween.h"

#include "support/TestWorld.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/FadeGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Ease;
using Engine::GameObject;
using Engine::Quat;
using Engine::Transform;
using Engine::Tween;
using Engine::Vec3;
namespace Tweens = Engine::Tweens;

// Twenty of these steps make one second, so RunFrames(10, kDt) lands halfway through a one-second
// tween.
constexpr float kDt = 0.05f;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Heading in degrees, with 0 along +Z, 90 along +X and -90 along -X. The argument order is x
// before z because the angle is measured from the Z axis.
float Yaw(const Transform& t) {
    const Vec3 f = t.Forward();
    return std::atan2(f.x, f.z) * Engine::kRadToDeg;
}

class TweenTest : public Test::WorldFixture {
protected:
    // The base fixture is constructed before this initialiser runs, and gtest builds a new fixture
    // for each test, so no test sees a position left by another.
    Transform& transform = GameObject::Create("Mover").GetTransform();
};

TEST_F(TweenTest, MoveLandsExactlyOnItsGoalWithTheDefaultEaseAndCompletesOnce) {
    transform.SetPosition({0.1f, 0.2f, 0.3f});
    const Vec3 goal{1.f / 3.f, 7.7f, -2.9f};
    int completions = 0;
    const Tween tween = Tweens::MoveTo(transform, goal, 0.5f).OnComplete([&] { ++completions; });
    ASSERT_TRUE(tween.IsActive());

    RunFrames(5, kDt);  // half-way: the default curve has covered three quarters
    // Ten frames make up the 0.5 s, so five are the middle. On y that gives 0.2 + 0.75 * 7.5 =
    // 5.825.
    ExpectNear(transform.Position(), Engine::Lerp(Vec3{0.1f, 0.2f, 0.3f}, goal, 0.75f));
    RunFrames(5, kDt);
    // Exact comparison on purpose: a goal such as 1/3 has no exact float form, so a last step
    // computed from start plus difference could miss it by a rounding error.
    EXPECT_EQ(transform.Position(), goal);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    // Frames after the end would expose a second completion call or a tween that was never
    // removed.
    RunFrames(3, kDt);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsConfigurableForNewTweens) {
    const Ease before = Tweens::DefaultEase();
    Tweens::SetDefaultEase(Ease::Linear);
    Tweens::MoveTo(transform, {10, 0, 0}, 1.f);
    // Restored before any frame runs, so the first tween passes only if it took Linear when it was
    // created. Linear gives 5 at half time, where the usual curve would give 7.5.
    Tweens::SetDefaultEase(before);
    Tweens::MoveTo(GameObject::Create("Other").GetTransform(), {10, 0, 0}, 1.f)
        .SetEase(Ease::InQuad);
    RunFrames(10, kDt);
    EXPECT_NEAR(transform.Position().x, 5.f, 1e-4f);
}

TEST_F(TweenTest, StartValuesAreTakenAfterTheDelayAndRelativeGoalsAddToThem) {
    // The 0.25 s delay spans five frames, and the 0.5 s move takes ten more after it.
    Tweens::MoveTo(transform, {1, 0, 0}, 0.5f).SetDelay(0.25f).SetRelative().SetEase(Ease::Linear);
    RunFrames(2, kDt);
    transform.SetPosition({5, 0, 0});  // moved by someone else before the tween begins
    // With the two frames before, this uses up the delay exactly, so the object must still stand
    // where it was put.
    RunFrames(3, kDt);
    EXPECT_EQ(transform.Position(), (Vec3{5, 0, 0}));
    RunFrames(10, kDt);
    // The relative goal of 1 is added to the 5 found when the delay ended. A start captured at
    // creation would have led to 1 instead.
    EXPECT_EQ(transform.Position(), (Vec3{6, 0, 0}));
}

TEST_F(TweenTest, FramesTweensAdvanceAfterTheEveryFrameHooksAndFromTheirFirstFrame) {
    // Samples the position on both sides of the tween advance within one frame. At 10 units per
    // second and 0.1 s frames, each advance adds one unit.
    struct Watcher : Engine::Behaviour {
        std::vector<float> inUpdate, afterFrame;
        Tween tween;
        void OnFrameUpdate() override {
            // Made inside the world's first frame, before the manager exists.
            if (tween.IsNone())
                tween = Tweens::MoveTo(GetTransform(), {0, 0, 10}, 1.f).SetEase(Ease::Linear);
            inUpdate.push_back(GetTransform().Position().z);
        }
        void OnAfterFrame() override { afterFrame.push_back(GetTransform().Position().z); }
    };
    Watcher& watcher = GameObject::Create("Watcher").AddComponent<Watcher>();
    RunFrames(2, 0.1f);
    // Stops here if a hook did not run, because the lines below index into the vectors.
    ASSERT_EQ(watcher.afterFrame.size(), 2u);
    // The tween was created during this frame's OnFrameUpdate and has already moved by the time
    // OnAfterFrame runs.
    EXPECT_NEAR(watcher.afterFrame[0], 1.f, 1e-4f);
    // The second update still sees 1, the result of the first frame, which places the advance
    // after the update hooks.
    EXPECT_NEAR(watcher.inUpdate[1], 1.f, 1e-4f);
    EXPECT_NEAR(watcher.afterFrame[1], 2.f, 1e-4f);
}

TEST_F(TweenTest, PhysicsTweensAdvanceByTheFixedStep) {
    const Tween tween =
        Tweens::MoveTo(transform, {1, 0, 0}, 1.f).SetUpdate(Engine::UpdateType::Physics);
    RunFrames(1, 0.05f);  // two physics steps of 0.02 s
    // The remaining 0.01 s of the frame is too short for another step. A tween driven by frame
    // time would report 0.05.
    EXPECT_NEAR(tween.Elapsed(), 0.04f, 1e-5f);
}

// Yaws are in degrees, and yawAtHalf is the heading expected after half of a linear one-second
// turn.
struct RotationCase {
    const char* name;
    float startYaw;
    float goalYaw;
    Engine::RotateMode mode;
    float yawAtHalf;
};

TEST_F(TweenTest, RotationsTakeTheFastestPathOrTurnThroughEulerAngles) {
    // From 350 to 10 both modes finish in the same rotation, so only the middle tells them apart:
    // Fastest covers 20 degrees and passes 0, while Euler counts down through 340 degrees and
    // passes 180.
    const RotationCase cases[] = {
        {"fastest across zero", 350, 10, Engine::RotateMode::Fastest, 0},
        {"fastest from a negative yaw", -90, 0, Engine::RotateMode::Fastest, -45},
        {"euler the long way", 350, 10, Engine::RotateMode::Euler, 180},
        {"euler full turn", 0, 360, Engine::RotateMode::Euler, 180},
    };
    for (const RotationCase& c : cases) {
        Transform& t = GameObject::Create(c.name).GetTransform();
        t.SetLocalEulerAngles({0, c.startYaw, 0});
        Tweens::LocalRotateTo(t, {0, c.goalYaw, 0}, 1.f, c.mode).SetEase(Ease::Linear);
        RunFrames(10, kDt);
        // Measuring the angle between two rotations avoids reading Euler angles back, where 0 and
        // 360 would look different although they are the same heading.
        EXPECT_NEAR(
            std::fabs(Engine::Angle(t.LocalRotation(), Quat::FromEuler({0, c.yawAtHalf, 0}))), 0.f,
            0.05f)
            << c.name;
        RunFrames(10, kDt);
        EXPECT_NEAR(Engine::Angle(t.LocalRotation(), Quat::FromEuler({0, c.goalYaw, 0})), 0.f,
                    0.01f)
            << c.name;
    }
}

TEST_F(TweenTest, LookAtTurnsTowardsThePointAndStaysPutWhenStandingOnIt) {
    Tweens::LookAt(transform, {10, 0, 0}, 1.f).SetEase(Ease::Linear);
    Transform& onPoint = GameObject::Create("OnPoint").GetTransform();
    onPoint.SetEulerAngles({0, 30, 0});
    // Aiming at its own position leaves no direction to turn to, so the 30 degree heading has to
    // survive.
    Tweens::LookAt(onPoint, onPoint.Position(), 1.f);
    RunFrames(10, kDt);
    EXPECT_NEAR(Yaw(transform), 45.f, 0.05f);
    RunFrames(10, kDt);
    ExpectNear(transform.Forward(), {1, 0, 0});
    EXPECT_NEAR(Yaw(onPoint), 30.f, 1e-3f);
}

TEST_F(TweenTest, AReaimedLookAtStartsOverFromWhereItStandsTowardsTheNewPoint) {
    int completions = 0;
    const Tween look =
        Tweens::LookAt(transform, {10, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete([&] {
            ++completions;
        });
    RunFrames(10, kDt);
    ASSERT_NEAR(Yaw(transform), 45.f, 0.05f);
    // The turn left is -135 degrees, so its middle is 45 - 67.5 = -22.5.
    ASSERT_TRUE(look.Reaim({-10, 0, 0}));  // from 45 degrees round to -90
    RunFrames(10, kDt);
    EXPECT_NEAR(Yaw(transform), -22.5f, 0.05f) << "half-way on a whole new timeline";
    // A full second has passed since the tween was created. Had the old timeline carried on, it
    // would have completed by now.
    EXPECT_EQ(completions, 0);
    RunFrames(10, kDt);
    ExpectNear(transform.Forward(), {-1, 0, 0});
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);

    // Only a look-at tween that is still running can be aimed anew.
    EXPECT_FALSE(look.Reaim({0, 0, 10})) << "completed";
    const Tween move = Tweens::MoveTo(transform, {1, 0, 0}, 1.f);
    EXPECT_FALSE(move.Reaim({0, 0, 10}));
    // Running and of the right kind, yet refused once it has been appended to a sequence.
    const Tween inner = Tweens::LookAt(transform, {0, 0, 10}, 1.f);
    Tweens::NewSequence().Append(inner);
    EXPECT_FALSE(inner.Reaim({0, 0, -10}));
}

// A hint to the memory of a tween's record: known while the tween runs, the
// same across a reaim (the record stays), none once it has gone.
TEST_F(TweenTest, ARunningTweensRecordIsKnownAndStaysPutAcrossAReaim) {
    EXPECT_TRUE(Tween().Memory().empty());
    const Tween look = Tweens::LookAt(transform, {10, 0, 0}, 1.f);
    const Tween move = Tweens::MoveTo(transform, {1, 0, 0}, 0.5f);
    // Kept from before the reaim for comparison. Just the address and size are compared later; the
    // bytes are not read.
    const auto lookRecord = look.Memory();
    const auto moveRecord = move.Memory();
    ASSERT_FALSE(lookRecord.empty());
    ASSERT_FALSE(moveRecord.empty());
    // Either record may come first in memory, so both orders are accepted.
    EXPECT_TRUE(lookRecord.data() + lookRecord.size() <= moveRecord.data() ||
                moveRecord.data() + moveRecord.size() <= lookRecord.data())
        << "two records overlap";

    RunFrames(2, kDt);
    ASSERT_TRUE(look.Reaim({-10, 0, 0}));
    EXPECT_EQ(look.Memory().data(), lookRecord.data());
    EXPECT_EQ(look.Memory().size(), lookRecord.size());
    // No frame runs between the kill and the check, so the record has to be gone at once.
    look.Kill();
    EXPECT_TRUE(look.Memory().empty()) << "killed";
    // Brings the total to 1.1 s, well past the 0.5 s of the move.
    RunFrames(20, kDt);
    EXPECT_TRUE(move.Memory().empty()) << "completed";
}

TEST_F(TweenTest, LinearPathMovesAtAnEvenSpeedFromTheStartThroughEveryPoint) {
    transform.SetPosition({0, 0, 0});
    Engine::PathOptions options;
    options.orientToPath = true;
    // The current position is the implied first point, so the path is two legs of 10 units.
    // Covering 20 units in 2 s means 5 units for every ten frames.
    Tweens::MoveAlongPath(transform, {{0, 0, 10}, {10, 0, 10}}, 2.f, options).SetEase(Ease::Linear);
    RunFrames(10, kDt);
    ExpectNear(transform.Position(), {0, 0, 5});
    ExpectNear(transform.Forward(), {0, 0, 1});
    RunFrames(10, kDt);
    // The corner itself: only the position is checked, as the direction changes here from +Z to
    // +X.
    ExpectNear(transform.Position(), {0, 0, 10});
    RunFrames(10, kDt);
    ExpectNear(transform.Position(), {5, 0, 10});
    ExpectNear(transform.Forward(), {1, 0, 0});
    RunFrames(10, kDt);
    EXPECT_EQ(transform.Position(), (Vec3{10, 0, 10}));
}

TEST_F(TweenTest, CurvedPathPassesThroughItsPointsAndKeepsTheObjectLevelInTopDownMode) {
    transform.SetPosition({0, 0, 0});
    Engine::PathOptions options;
    options.type = Engine::PathType::CatmullRom;
    options.mode = Engine::PathMode::TopDown2D;
    options.orientToPath = true;
    Tweens::MoveAlongPath(transform, {{5, 4, 5}, {10, 0, 0}}, 1.f, options).SetEase(Ease::Linear);
    RunFrames(10, kDt);
    // The path is symmetric, so half its length is its middle point.
    ExpectNear(transform.Position(), {5, 4, 5}, 0.05f);
    EXPECT_NEAR(transform.Forward().y, 0.f, 1e-4f);
    RunFrames(10, kDt);
    EXPECT_EQ(transform.Position(), (Vec3{10, 0, 0}));
}

TEST_F(TweenTest, YoyoLoopsComeBackAndEndlessLoopsCompleteAtTheEndOfTheirLoop) {
    float value = 0;
    int completions = 0;
    // Getter and setter work on a local variable, so this tween has no scene object behind it.
    Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10.f, 1.f)
        .SetEase(Ease::Linear)
        .SetLoops(2, Engine::LoopType::Yoyo)
        .OnComplete([&] { ++completions; });
    float endless = 0;
    const Tween forever =
        Tweens::To([&] { return endless; }, [&](float v) { endless = v; }, 1.f, 1.f)
            .SetEase(Ease::Linear)
            .SetLoops(-1);
    RunFrames(30, kDt);
    // At 1.5 s the yoyo is halfway back from 10 to 0, and the endless tween is halfway through its
    // second pass from 0 to 1. Nothing has completed, although one loop of the yoyo is over.
    EXPECT_NEAR(value, 5.f, 1e-3f);
    EXPECT_NEAR(endless, 0.5f, 1e-3f);
    EXPECT_EQ(completions, 0);
    RunFrames(10, kDt);
    EXPECT_EQ(value, 0.f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(forever.IsActive());
    // An endless tween has no last loop to wait for, so completing it writes the end value of a
    // single loop.
    forever.Complete();
    EXPECT_EQ(endless, 1.f);
    EXPECT_FALSE(forever.IsActive());
}

// The flag goes to Kill: false leaves x at the 5 reached halfway without a callback, true jumps to
// the goal of 10 and calls back once.
struct KillCase {
    bool complete;
    float expectedX;
    int expectedCompletions;
};

TEST_F(TweenTest, KillLeavesTheValueOrCompletesItAndStaleHandlesStayInactive) {
    for (const KillCase c : {KillCase{false, 5.f, 0}, KillCase{true, 10.f, 1}}) {
        transform.SetPosition({0, 0, 0});
        int completions = 0;
        const Tween tween =
            Tweens::MoveTo(transform, {10, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete([&] {
                ++completions;
            });
        RunFrames(10, kDt);
        tween.Kill(c.complete);
        EXPECT_FALSE(tween.IsActive());
        RunFrames(5, kDt);
        EXPECT_NEAR(transform.Position().x, c.expectedX, 1e-4f) << c.complete;
        EXPECT_EQ(completions, c.expectedCompletions) << c.complete;

        // The freed slot goes to the next tween; the old handle must not reach it.
        const Tween next = Tweens::MoveTo(transform, {0, 0, 0}, 1.f);
        // Shows that the slot really was reused. Without that, the inactive old handle would say
        // nothing about telling two occupants of one slot apart.
        EXPECT_EQ(next.Id().index, tween.Id().index);
        EXPECT_FALSE(tween.IsActive());
        tween.Kill(true);
        EXPECT_TRUE(next.IsActive());
        // Frees the slot and leaves nothing moving the transform when the next case begins.
        next.Kill();
    }
    // A handle that never had a tween is harmless.
    const Tween none;
    none.SetEase(Ease::InBack).Kill(true);
    EXPECT_FALSE(none.IsActive());
}

TEST_F(TweenTest, KillFromInsideItsOwnUpdateCompletesOnceAfterTheAdvance) {
    transform.SetPosition({0, 0, 0});
    int completions = 0;
    // Declared before it is assigned, because the callback captures the handle by reference and
    // kills through it.
    Tween tween;
    tween = Tweens::MoveTo(transform, {10, 0, 0}, 1.f)
                .OnUpdate([&] { tween.Kill(true); })
                .OnComplete([&] { ++completions; });
    RunFrames(1, kDt);
    // One frame covers a twentieth of the move, so reaching 10 is the work of Kill(true) called in
    // mid-update.
    EXPECT_EQ(transform.Position().x, 10.f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, KillingATargetsTweensFindsThemThroughItsSceneObject) {
    GameObject& other = GameObject::Create("Other");
    Tweens::MoveTo(transform, {1, 0, 0}, 1.f);
    Tweens::ScaleTo(transform, 2.f, 1.f);
    const Tween untouched = Tweens::MoveTo(other.GetTransform(), {1, 0, 0}, 1.f);
    // Both tweens were started on the Transform, yet they are found and counted through the
    // GameObject that owns it.
    EXPECT_EQ(Tweens::Kill(transform.GetGameObject()), 2u);
    EXPECT_EQ(Tweens::ActiveCount(), 1u);
    EXPECT_TRUE(untouched.IsActive());
    // Completing writes the goal at once; no frame runs before the position is checked.
    EXPECT_EQ(Tweens::KillAll(true), 1u);
    EXPECT_EQ(other.GetTransform().Position(), (Vec3{1, 0, 0}));
}

TEST_F(TweenTest, TweensOfADestroyedTargetStopQuietly) {
    int completions = 0;
    GameObject& mover = GameObject::Create("Doomed");
    Engine::FadeGroup& group = GameObject::Create("Panel").AddComponent<Engine::FadeGroup>();
    Engine::Color color = Engine::Color::White();
    GameObject& holder = GameObject::Create("Holder");
    const Tween move =
        Tweens::MoveTo(mover.GetTransform(), {1, 0, 0}, 1.f).OnComplete([&] { ++completions; });
    const Tween fade = Tweens::FadeTo(group, 0.f, 1.f).OnComplete([&] { ++completions; });
    // The setter touches only a local colour, so holder is passed in to tie the tween's life to a
    // scene object.
    const Tween tint = Tweens::ColorTo(
                           holder, [&] { return color; }, [&](Engine::Color c) { color = c; },
                           Engine::Color(1, 0, 0), 1.f)
                           .OnComplete([&] { ++completions; });
    RunFrames(5, kDt);
    // Taken midway from white to red, so any further advance would change green and blue and show
    // up below.
    const Engine::Color tintBefore = color;
    world().Destroy(mover);
    world().Destroy(group.GetGameObject());
    world().Destroy(holder);
    // Runs to 1.25 s in total, beyond the 1 s durations, so a surviving tween would have
    // completed.
    RunFrames(20, kDt);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(tint.IsActive());
    EXPECT_EQ(color, tintBefore) << "the setter must not run once its owner is gone";
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST(TweenWorldTest, ANewWorldStartsWithoutTheTweensOfTheLastOne) {
    Engine::Log::SetConsoleEnabled(false);
    // The callback holds a copy of this pointer, which makes the use count show whether the
    // callback was destroyed.
    const auto held = std::make_shared<int>(0);
    {
        Engine::World world;
        Transform& t = GameObject::Create("Mover").GetTransform();
        // Ten seconds against a single 0.1 s frame, so the tween cannot end by itself before the
        // world does.
        Tweens::MoveTo(t, {1, 0, 0}, 10.f).OnComplete([held] { ++*held; });
        world.RunFrame(0.1f);
        EXPECT_EQ(Tweens::ActiveCount(), 1u);
    }
    EXPECT_EQ(held.use_count(), 1) << "the tweens go with their world";
    Engine::World world;
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
    Transform& t = GameObject::Create("Mover").GetTransform();
    // The second world has to advance tweens too, not merely start empty: one 0.1 s frame finishes
    // this move.
    Tweens::MoveTo(t, {1, 0, 0}, 0.1f);
    world.RunFrame(0.1f);
    EXPECT_EQ(t.Position(), (Vec3{1, 0, 0}));
}

TEST(TweenWorldTest, WithoutAWorldTweensAreRefusedWithAnError) {
    ::Test::LogCapture log;
    float value = 0;
    // No fixture and no World here, so creation has to return an empty handle and log the reason.
    const Tween tween = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.f, 1.f);
    EXPECT_TRUE(tween.IsNone());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no world"));
}

}  // namespace
