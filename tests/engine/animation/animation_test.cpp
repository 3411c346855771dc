/*
 * Tests animation from the clock up to the limbs: the animator's states and cross-fades, blend
 * shapes, and the pose driver that turns the current state into bone rotations, with a ragdoll
 * able to take over. The fixture builds objects from JSON or from a hand-made controller, and the
 * tests then either run whole frames or call Advance and Apply directly to look at one exact
 * moment. Expected numbers follow from frame length, clip length and speed, so changing a length
 * in the shared character JSON also changes the values checked here. Poses are judged mainly by
 * where limbs point, not by exact angles.
 */
#include "support/TestWorld.h"

#include "engine/animation/Animator.h"
#include "engine/animation/Pose.h"
#include "engine/animation/PoseDriver.h"
#include "engine/animation/Register.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Register.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Animator;
using Engine::AnimatorController;
using Engine::AnimatorState;
using Engine::Bone;
using Engine::GameObject;
using Engine::PoseDriver;
using Engine::PoseFamily;
using Engine::SkinnedMeshRenderer;
using Engine::Transform;
using Engine::Vec3;

// A frame time that adds up without rounding, so times land exactly.
constexpr float kFrame = 0.125f;

// A primitive character as the entity templates author it: the animator, the
// pose layer and the ragdoll switch on "Body", the limbs hanging from joints.
constexpr const char* kCharacter = R"({"objects": [
  {"name": "Body", "components": [
     {"type": "Animator", "controller": "Test", "defaultState": "Ani_Idle",
      "states": [{"name": "Ani_Run1", "length": 0.8},
                 {"name": "Ani_Idle", "length": 2},
                 {"name": "Ani_HitL", "length": 0.5, "loop": false},
                 {"name": "Ani_Idle1", "length": 2}]},
     {"type": "PoseDriver", "poses": {"Ani_Idle1": "LookAround"}},
     {"type": "Ragdoll"}],
   "children": [
     {"name": "Hips", "transform": {"position": [0, 0.9, 0]}, "children": [
        {"name": "Spine", "transform": {"position": [0, 0.1, 0]}, "children": [
           {"name": "Head", "transform": {"position": [0, 0.6, 0]}},
           {"name": "ArmL", "transform": {"position": [-0.3, 0.5, 0]}},
           {"name": "ArmR", "transform": {"position": [0.3, 0.5, 0]}}]},
        {"name": "LegL", "transform": {"position": [-0.15, 0, 0]}},
        {"name": "LegR", "transform": {"position": [0.15, 0, 0]}}]}]}]})";

// Gives each test a world with the animation and physics components registered, plus shortcuts to
// the parts of a character.
class AnimationTest : public Test::WorldFixture {
protected:
    AnimationTest() {
        // The JSON names its components by type, so the types are registered before a test
        // instantiates anything.
        Engine::RegisterAnimationComponents();
        Engine::RegisterPhysicsComponents();
    }

    // Builds the objects in the active scene, creating one when there is none, and returns the
    // first root. The JSON must therefore hold at least one object.
    GameObject& Instantiate(const std::string& json) {
        docs_.push_back(Engine::Document::Parse(json));
        EXPECT_TRUE(docs_.back() != nullptr);
        Engine::SceneManager& scenes = world().Scenes();
        Engine::Scene& scene =
            scenes.ActiveScene() != nullptr ? *scenes.ActiveScene() : scenes.CreateScene("Test");
        return *Engine::InstantiateObjects(docs_.back()->Objects(), &scene, nullptr, "test")
                    .front();
    }

    GameObject& Character() { return Instantiate(kCharacter); }

    // Dereferences the lookup directly, so the object must carry the component; the same goes for
    // DriverOf.
    static Animator& AnimatorOf(GameObject& body) { return *body.GetComponent<Animator>(); }
    static PoseDriver& DriverOf(GameObject& body) { return *body.GetComponent<PoseDriver>(); }

    // Builds an animated object without JSON, for tests that need only the clock and no bones. The
    // states keep the order in which they are passed.
    static GameObject& WithController(std::vector<AnimatorState> states,
                                      std::string defaultState = {}) {
        GameObject& object = GameObject::Create("Animated");
        AnimatorController controller("Test");
        for (AnimatorState& state : states)
            controller.AddState(std::move(state));
        controller.SetDefaultState(std::move(defaultState));
        object.AddComponent<Animator>().SetController(std::move(controller));
        return object;
    }

    // Where a limb's tip points, in the body's space: a hanging limb points
    // along -y, an upright bone along +y.
    static Vec3 LimbDirection(GameObject& body, Bone bone) {
        // Rotation() includes the parents' turns, unlike LocalRotation(), so a leaning spine also
        // moves the arms' direction. The result equals the body's space only while the body itself
        // is not turned, as in these tests. An unrotated limb gives (0, -1, 0); one swung level to
        // the front has z near 1.
        return DriverOf(body).BoneTransform(bone)->Rotation() * Vec3{0, -1, 0};
    }
    static Vec3 UpDirection(GameObject& body, Bone bone) {
        return DriverOf(body).BoneTransform(bone)->Rotation() * Vec3::Up();
    }

private:
    // Keeps every parsed document alive for the whole test body, not just for the call that
    // instantiates it.
    std::vector<std::unique_ptr<Engine::Document>> docs_;
};

// ---------------------------------------------------------------------------
// Animator

TEST_F(AnimationTest, CrossFadeLastsItsShareOfTheLeavingStateAndNamesTheNewStateAtOnce) {
    GameObject& body = Character();
    Animator& animator = AnimatorOf(body);
    ASSERT_EQ(animator.CurrentStateName(), "Ani_Idle");

    // 0.5 of the two-second idle: one second of blending.
    animator.CrossFade("Ani_Run1", 0.5f);
    EXPECT_EQ(animator.CurrentStateName(), "Ani_Run1");
    EXPECT_TRUE(animator.IsInTransition());
    ASSERT_NE(animator.PreviousState(), nullptr);
    EXPECT_EQ(animator.PreviousState()->name, "Ani_Idle");
    EXPECT_FLOAT_EQ(animator.TransitionWeight(), 0.f);

    // Four frames make 0.5 s, half of the one-second blend. The entering state already runs
    // meanwhile: 0.5 s of its 0.8 s clip is 0.625.
    RunFrames(4, kFrame);
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_FLOAT_EQ(animator.TransitionWeight(), 0.5f);
    EXPECT_FLOAT_EQ(animator.NormalizedTime(), 0.5f / 0.8f);

    // Callers repeat the same cross-fade every frame; it must neither restart
    // the blend nor the state.
    for (int i = 0; i < 4; ++i) {
        animator.CrossFade("Ani_Run1", 0.5f);
        RunFrames(1, kFrame);
    }
    // Eight frames in all complete the second. The normalized time is 1.25, past 1, because a loop
    // counts its passes instead of wrapping; a restart by the repeated calls would have left it
    // lower.
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.PreviousState(), nullptr);
    EXPECT_FLOAT_EQ(animator.TransitionWeight(), 1.f);
    EXPECT_FLOAT_EQ(animator.NormalizedTime(), 1.f / 0.8f);

    // The speed scales the blend too, and a fixed-time fade ignores lengths.
    animator.SetSpeed(2.f);
    animator.CrossFadeInFixedTime("Ani_HitL", 0.5f);
    RunFrames(1, kFrame);
    // At speed 2 the 0.125 s frame counts as 0.25 s, which is half of the 0.5 s fade and also half
    // of the 0.5 s clip, so both readings are 0.5.
    EXPECT_FLOAT_EQ(animator.TransitionWeight(), 0.5f);
    EXPECT_FLOAT_EQ(animator.NormalizedTime(), 0.5f);

    // Interrupted: the state that was faded into is the one faded out.
    animator.CrossFade("Ani_Idle", 1.f);
    // Ani_Run1 was still half weighted when this fade began, yet the state reported as leaving is
    // the newer one, and the entering state starts from 0.
    ASSERT_NE(animator.PreviousState(), nullptr);
    EXPECT_EQ(animator.PreviousState()->name, "Ani_HitL");
    EXPECT_FLOAT_EQ(animator.NormalizedTime(), 0.f);

    // Play jumps and ends the blend.
    animator.Play("Ani_Run1");
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.CurrentStateName(), "Ani_Run1");
    EXPECT_FLOAT_EQ(animator.NormalizedTime(), 0.f);
}

// Each row starts a state, runs some frames and reads the normalized time. Eight frames are one
// second: the loop reaches 1 / 0.8 = 1.25, while the one-shot would reach 2 and is held at 1. Run
// backwards from 0.5 for half a second, it would reach -0.5 and is held at 0.
TEST_F(AnimationTest, NormalizedTimeFollowsSpeedAndLoop) {
    struct Case {
        const char* state;
        // Counted in clip lengths, not seconds: 2.5 means halfway through the third pass.
        float startTime;
        float speed;
        int frames;
        float expected;
    };
    const Case cases[] = {
        {"Loop", 0.f, 1.f, 8, 1.25f},    // one second of a 0.8 s loop
        {"Loop", 0.f, 1.5f, 8, 1.875f},  // faster
        {"Loop", 0.f, 0.f, 8, 0.f},      // paused
        {"Once", 0.f, 1.f, 8, 1.f},      // a one-shot holds its end
        {"Once", 0.f, 0.5f, 4, 0.5f},
        {"Once", 0.5f, -1.f, 4, 0.f},  // backwards stops at the start
        {"Loop", 2.5f, 1.f, 0, 2.5f},  // started late
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " speed " + std::to_string(c.speed));
        GameObject& object = WithController({{"Loop", 0.8f, true}, {"Once", 0.5f, false}});
        Animator& animator = *object.GetComponent<Animator>();
        animator.Play(c.state, 0, c.startTime);
        animator.SetSpeed(c.speed);
        RunFrames(c.frames, kFrame);
        // A tolerance is needed because 0.8 has no exact binary form, although the frame time
        // does.
        EXPECT_NEAR(animator.NormalizedTime(), c.expected, 1e-5f);
        // Removes the row's object so that the frames of later rows do not update it as well.
        world().DestroyImmediate(object);
    }
}

TEST_F(AnimationTest, UnknownStatesAndLayersAreLoggedOnceAndChangeNothing) {
    GameObject& object = WithController({{"Run", 0.8f, true}, {"Idle", 2.f, true}}, "Idle");
    Animator& animator = *object.GetComponent<Animator>();
    RunFrames(2, kFrame);

    // The calls are repeated with a frame between them, so a message that came back each frame
    // would be counted three times.
    for (int i = 0; i < 3; ++i) {
        animator.CrossFade("Ani_Missing", 0.2f);
        animator.Play("Ani_Missing");
        // The state exists, so this call can fail only because of its layer.
        animator.CrossFade("Run", 0.2f, 1);
        RunFrames(1, kFrame);
    }
    // CrossFade and Play ask for the same missing name, and together they may log it only once.
    EXPECT_EQ(log.Count("Ani_Missing"), 1u);
    EXPECT_EQ(log.Count("no layer 1"), 1u);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_FALSE(animator.IsInTransition());
    // Two frames before the loop and three inside it make 0.625 s of the two-second idle, or
    // 0.3125. A bad call that restarted the state would give less.
    EXPECT_FLOAT_EQ(animator.NormalizedTime(), 5 * kFrame / 2.f);

    // A NaN speed would turn every later time into NaN. The speed must still read 1, the rate at
    // which the frames above ran.
    animator.SetSpeed(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(animator.Speed(), 1.f);
}

TEST_F(AnimationTest, BadControllerEntriesAreLoggedAndTheRestStillPlays) {
    GameObject& object = Instantiate(R"({"objects": [{"name": "Npc", "components": [
        {"type": "Animator", "controller": "Npc", "defaultState": "Ani_Nowhere",
         "states": [{"name": "Ani_Walk", "length": 0}, {"name": "Ani_Walk", "length": 3},
                    {"length": 1}, {"name": "Ani_Run", "length": -2, "loop": false}]}]}]})");
    const Animator& animator = AnimatorOf(object);
    // Four entries leave two states: the second Ani_Walk and the entry without a name are dropped,
    // while a bad length alone does not remove a state.
    ASSERT_EQ(animator.Controller().States().size(), 2u);
    EXPECT_EQ(animator.CurrentStateName(),
              "Ani_Walk");  // the unknown default falls back to the first
    // The first Ani_Walk is the one kept, with its length of 0 replaced by 1; had the duplicate
    // won, this would read 3.
    EXPECT_FLOAT_EQ(animator.Controller().FindState("Ani_Walk")->length, 1.f);
    EXPECT_FALSE(animator.Controller().FindState("Ani_Run")->loop);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "'Ani_Walk' is defined twice"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "no default state 'Ani_Nowhere'"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "state 'Ani_Run' has length -2"));

    // A controller with no states answers empty names and ignores calls.
    GameObject& empty =
        Instantiate(R"({"objects": [{"name": "Empty", "components": [{"type": "Animator"}]}]})");
    // This animator has neither states nor a controller name, so both the call and the frame run
    // with no current state.
    Animator& none = AnimatorOf(empty);
    none.CrossFade("Ani_Run", 0.2f);
    RunFrames(1, kFrame);
    EXPECT_EQ(none.CurrentStateName(), "");
    EXPECT_FLOAT_EQ(none.NormalizedTime(), 0.f);
}

// ---------------------------------------------------------------------------
// Blend shapes

TEST_F(AnimationTest, BlendShapeWeightsClampToTheirRangeAndBadCallsChangeNothing) {
    GameObject& man = GameObject::Create("ManMesh");
    auto& mesh = man.AddComponent<SkinnedMeshRenderer>();
    // Indices follow the order of adding, so HandR is 0 and HandL is 1; an unknown name gives -1.
    mesh.AddBlendShape({"HandR"});
    mesh.AddBlendShape({"HandL"});
    EXPECT_EQ(mesh.GetBlendShapeIndex("HandL"), 1);
    EXPECT_EQ(mesh.GetBlendShapeIndex("Tail"), -1);

    struct Case {
        float set;
        float expected;
    };
    // The hand fade runs from 1000 down: the shape stays full until the fade is below 100.
    const Case cases[] = {{50.f, 50.f},    {1000.f, 100.f},
                          {100.5f, 100.f}, {-5.f, 0.f},
                          {99.f, 99.f},    {std::numeric_limits<float>::quiet_NaN(), 99.f}};
    // The rows share one shape and run in order. The NaN row expects 99 because that is what the
    // row before it left, so reordering the rows breaks it.
    for (const Case& c : cases) {
        mesh.SetBlendShapeWeight(0, c.set);
        EXPECT_FLOAT_EQ(mesh.GetBlendShapeWeight(0), c.expected) << "set " << c.set;
    }
    // The other shape must be untouched by all the writes to shape 0.
    EXPECT_FLOAT_EQ(mesh.GetBlendShapeWeight(1), 0.f);

    for (int i = 0; i < 3; ++i)
        mesh.SetBlendShapeWeight(2, 40.f);
    // Index 2 is one past the last shape. Reads outside the range answer 0, and three bad writes
    // leave a single message.
    EXPECT_FLOAT_EQ(mesh.GetBlendShapeWeight(2), 0.f);
    EXPECT_FLOAT_EQ(mesh.GetBlendShapeWeight(-1), 0.f);
    EXPECT_EQ(log.Count("shape 2 is ignored"), 1u);
}

TEST_F(AnimationTest, BlendShapePartsGrowWithTheWeightAndReturnToRest) {
    GameObject& bag = Instantiate(R"({"objects": [{"name": "Bag", "components": [
        {"type": "SkinnedMeshRenderer",
         "blendShapes": ["Pulse", {"name": "Full", "target": "Sack", "scale": [2, 3, 1], "offset": [0, 0.5, 0],
                                   "weight": 50}]}],
        "children": [{"name": "Sack", "transform": {"position": [0, 1, 0], "scale": [2, 2, 2]}}]}]})");
    RunFrames(1, kFrame);
    auto& mesh = *bag.GetComponent<SkinnedMeshRenderer>();
    Transform& sack = *bag.GetTransform().Find("Sack");
    ASSERT_EQ(mesh.BlendShapeCount(), 2);
    EXPECT_EQ(mesh.GetBlendShapeName(1), "Full");
    EXPECT_FLOAT_EQ(mesh.GetBlendShapeWeight(1), 50.f);
    // At weight 50 the shape is half applied. The scale factors (2, 3, 1) become (1.5, 2, 1) and
    // multiply the rest scale of 2 into (3, 4, 2); half of the 0.5 offset lifts the part from 1 to
    // 1.25.
    EXPECT_EQ(sack.LocalScale(), (Vec3{3, 4, 2}));
    EXPECT_EQ(sack.LocalPosition(), (Vec3{0, 1.25f, 0}));

    // A pulse every frame, as the fades drive it, must not creep.
    for (int i = 0; i <= 100; ++i)
        mesh.SetBlendShapeWeight(1, static_cast<float>(i));
    // Full weight gives 2 * 2 = 4 and 2 * 3 = 6. That holds only if each write starts from the
    // rest scale; multiplying the current one would compound over the hundred steps.
    EXPECT_NEAR(sack.LocalScale().x, 4.f, 1e-5f);
    EXPECT_NEAR(sack.LocalScale().y, 6.f, 1e-5f);
    for (int i = 100; i >= 0; --i)
        mesh.SetBlendShapeWeight(1, static_cast<float>(i));
    // At weight 0 the authored scale and position must be back, not merely something close to the
    // previous step.
    EXPECT_NEAR(sack.LocalScale().x, 2.f, 1e-5f);
    EXPECT_NEAR(sack.LocalScale().y, 2.f, 1e-5f);
    EXPECT_NEAR(sack.LocalPosition().y, 1.f, 1e-5f);
}

// ---------------------------------------------------------------------------
// Pose driver

TEST_F(AnimationTest, EachPoseFamilyMovesTheLimbsItShould) {
    // Each row names a state, the moment to show it, the family its name must resolve to, and a
    // check on the resulting limbs.
    struct Case {
        const char* state;  // names the family through the defaults or the document's map
        float normalizedTime;
        PoseFamily family;
        std::function<bool(GameObject&)> reads;
    };
    // Directions have length 1, so a component tells the angle: a limb with y below -0.99 hangs
    // almost straight down, and z above 0.6 means it is swung at least about 37 degrees to the
    // front.
    const auto forward = [](Vec3 v) { return v.z; };
    const auto up = [](Vec3 v) { return v.y; };
    const Case cases[] = {
        {"Ani_Player2Idle", 0.f, PoseFamily::Stand,
         [&](GameObject& b) {
             return up(LimbDirection(b, Bone::ArmL)) < -0.99f &&
                    up(LimbDirection(b, Bone::LegL)) < -0.99f;
         }},
        {"Ani_Player2Run1", 0.25f, PoseFamily::Run,
         [&](GameObject& b) {
             // A quarter into the cycle the left leg is forward and the right one back. The left
             // arm swings against the left leg, and the spine leans forward.
             return forward(LimbDirection(b, Bone::LegL)) > 0.6f &&
                    forward(LimbDirection(b, Bone::LegR)) < -0.6f &&
                    forward(LimbDirection(b, Bone::ArmL)) < -0.6f &&
                    forward(UpDirection(b, Bone::Spine)) > 0.2f;
         }},
        {"Ani_NpcWalk", 0.25f, PoseFamily::Walk,
         [&](GameObject& b) {
             // The upper bound matters as much as the lower: a run's stride, above 0.6 in the row
             // before, must not pass for a walk.
             const float leg = forward(LimbDirection(b, Bone::LegL));
             return leg > 0.3f && leg < 0.6f;
         }},
        {"Ani_Player2HitL", 0.3f, PoseFamily::StrikeLeft,
         [&](GameObject& b) {
             // Only the striking arm goes forward; the other must be drawn back, which tells this
             // family from the two-armed strike.
             return forward(LimbDirection(b, Bone::ArmL)) > 0.6f &&
                    forward(LimbDirection(b, Bone::ArmR)) < 0.f;
         }},
        {"Ani_Player2HitR", 0.3f, PoseFamily::StrikeRight,
         [&](GameObject& b) {
             return forward(LimbDirection(b, Bone::ArmR)) > 0.6f &&
                    forward(LimbDirection(b, Bone::ArmL)) < 0.f;
         }},
        {"Ani_Player2HitM", 0.3f, PoseFamily::StrikeBoth,
         [&](GameObject& b) {
             return forward(LimbDirection(b, Bone::ArmR)) > 0.7f &&
                    forward(LimbDirection(b, Bone::ArmL)) > 0.7f;
         }},
        {"Ani_Player2Death", 1.f, PoseFamily::Fall,
         [&](GameObject& b) {
             // Checked at the end of the clip: the hips' up axis no longer points up, and they
             // have sunk from their authored height of 0.9 to below 0.3.
             const Transform& hips = *DriverOf(b).BoneTransform(Bone::Hips);
             return up(UpDirection(b, Bone::Hips)) < 0.1f && hips.Position().y < 0.3f;
         }},
        {"Ani_Player2DriveBike", 0.f, PoseFamily::Drive,
         [&](GameObject& b) {
             // A seated pose: the legs point almost level to the front while the arms reach
             // forward.
             return forward(LimbDirection(b, Bone::LegL)) > 0.9f &&
                    forward(LimbDirection(b, Bone::ArmR)) > 0.6f;
         }},
        {"Ani_Player2Kick", 0.5f, PoseFamily::Kick,
         [&](GameObject& b) {
             // A positive y means the kicking leg points above the horizontal, while the other one
             // stays straight under the body.
             return up(LimbDirection(b, Bone::LegR)) > 0.f &&
                    up(LimbDirection(b, Bone::LegL)) < -0.99f;
         }},
        {"Ani_Player2Surrender", 1.f, PoseFamily::Surrender,
         [&](GameObject& b) {
             return up(LimbDirection(b, Bone::ArmL)) > 0.9f &&
                    up(LimbDirection(b, Bone::ArmR)) > 0.9f;
         }},
        {"Ani_Idle1", 0.25f, PoseFamily::LookAround,
         [&](GameObject& b) {
             // The state gets its family from the JSON's pose map here. The absolute value accepts
             // a turn to either side; 0.7 is roughly 45 degrees.
             const Vec3 face = DriverOf(b).BoneTransform(Bone::Head)->Rotation() * Vec3::Forward();
             return std::abs(face.x) > 0.7f;
         }},
        {"Ani_NpcSwoop", 1.f, PoseFamily::Leap,
         [&](GameObject& b) {
             // The hips are pitched forward and the arm is raised above the horizontal.
             return forward(UpDirection(b, Bone::Hips)) > 0.7f &&
                    up(LimbDirection(b, Bone::ArmL)) > 0.f;
         }},
        {"Ani_Police2Aming", 0.f, PoseFamily::Aim,
         [&](GameObject& b) {
             // The aiming arm alone would also fit the running variant in the next row, so the
             // straight leg decides.
             return forward(LimbDirection(b, Bone::ArmR)) > 0.95f &&
                    up(LimbDirection(b, Bone::LegL)) < -0.99f;
         }},
        {"Ani_Police2Attack", 0.25f, PoseFamily::RunAim,
         [&](GameObject& b) {
             // The same raised arm, but at a quarter of the cycle the left leg must be in
             // mid-stride.
             return forward(LimbDirection(b, Bone::ArmR)) > 0.95f &&
                    forward(LimbDirection(b, Bone::LegL)) > 0.6f;
         }},
        {"Ani_Player2BeAttack", 0.2f, PoseFamily::Stagger,
         [&](GameObject& b) { return forward(UpDirection(b, Bone::Spine)) < -0.3f; }},
        {"Ani_NpcCell", 0.f, PoseFamily::Phone,
         [&](GameObject& b) {
             // One arm is raised and the other hangs, which separates this from the surrender pose
             // with both arms up.
             return up(LimbDirection(b, Bone::ArmR)) > 0.7f &&
                    up(LimbDirection(b, Bone::ArmL)) < -0.9f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        GameObject& body = Character();
        Animator& animator = AnimatorOf(body);
        AnimatorController controller("Player");
        // The clip lasts one second, and it loops only for a cyclic family. A one-shot holds its
        // end, so rows at time 1 can show the final pose instead of wrapping to the start.
        controller.AddState({c.state, 1.f, Engine::IsCyclicPoseFamily(c.family)});
        animator.SetController(std::move(controller));
        animator.Play(c.state, 0, c.normalizedTime);
        EXPECT_EQ(DriverOf(body).PoseFamilyOf(c.state), c.family);
        // Applying with zero seconds poses the body at exactly the time given to Play; running a
        // frame would move the clip on.
        DriverOf(body).Apply(0);
        EXPECT_TRUE(c.reads(body));
        world().DestroyImmediate(body);
    }
}

TEST_F(AnimationTest, CrossFadeBlendsThePosesWithoutAJump) {
    GameObject& body = Character();
    Animator& animator = AnimatorOf(body);
    PoseDriver& driver = DriverOf(body);
    animator.Play("Ani_Run1", 0, 0.25f);  // left leg far forward
    driver.Apply(0);
    // The full stride is kept as the baseline for both ends of the blend.
    const float runLeg = LimbDirection(body, Bone::LegL).z;

    animator.CrossFadeInFixedTime("Ani_Idle", 1.6f);
    driver.Apply(0);
    // At the start of the fade the idle has no weight yet, so the leg must not have moved. The
    // fade is 1.6 s, exactly two passes of the 0.8 s run.
    EXPECT_NEAR(LimbDirection(body, Bone::LegL).z, runLeg, 1e-4f);

    // One whole pass of the run: the leaving clip is where it was, half faded.
    animator.Advance(0.8f);
    driver.Apply(0);
    const float halfway = LimbDirection(body, Bone::LegL).z;
    // The value must lie clearly between the idle's 0 and the full stride. A blend that jumped to
    // either end would fail one of the two bounds.
    EXPECT_GT(halfway, 0.1f);
    EXPECT_LT(halfway, runLeg - 0.1f);

    animator.Advance(0.8f);
    driver.Apply(0);
    EXPECT_FALSE(animator.IsInTransition());
    // Both advances add up to the whole 1.6 s, so only the idle is left and the leg hangs straight
    // down.
    EXPECT_NEAR(LimbDirection(body, Bone::LegL).y, -1.f, 1e-4f);
}

TEST_F(AnimationTest, RagdollFallsWhateverTheAnimatorPlaysAndGivesTheBodyBack) {
    GameObject& body = Character();
    AnimatorOf(body).Play("Ani_Run1");
    auto& ragdoll = *body.GetComponent<Engine::Ragdoll>();
    const Transform& hips = *body.GetTransform().Find("Hips");
    RunFrames(2, kFrame);
    // The hips are authored at 0.9, and running keeps them near that height, so the drop below can
    // only come from the ragdoll.
    EXPECT_GT(hips.Position().y, 0.8f);

    ragdoll.EnableRagdoll();
    // One second is given for the fall, so the check sees the collapsed body, not a stage of the
    // blend.
    RunFrames(8, kFrame);
    EXPECT_LT(hips.Position().y, 0.3f);
    EXPECT_LT(UpDirection(body, Bone::Hips).y, 0.1f);

    ragdoll.DisableRagdoll();
    // The driver blends back to the animation, so the upright pose is checked after half a second
    // and not at once.
    RunFrames(4, kFrame);
    EXPECT_GT(hips.Position().y, 0.8f);
    // The ragdoll overrides the pose only; the animator kept its state throughout.
    EXPECT_EQ(AnimatorOf(body).CurrentStateName(), "Ani_Run1");
}

// The driver keeps the animator and the ragdoll it found until something that
// search reads changes: each change below must reach the very next pose.
TEST_F(AnimationTest, ThePoseFollowsTheAnimatorAndRagdollThereAreNow) {
    // Makes an object whose single state stands at a quarter of its clip. No frames run in this
    // test, so the animators do not move and their poses can be sampled again for comparison.
    const auto rig = [](const char* name, const char* state) -> Animator& {
        GameObject& object = GameObject::Create(name);
        AnimatorController controller(name);
        controller.AddState({state, 0.8f, true});
        Animator& animator = object.AddComponent<Animator>();
        animator.SetController(std::move(controller));
        animator.Play(state, 0, 0.25f);
        return animator;
    };
    Animator& runner = rig("RigA", "Ani_Run1");
    Animator& looker = rig("RigB", "Ani_Look1");
    // The body has no animator of its own yet, so the driver must take the one on its parent.
    GameObject& body = GameObject::Create("Body", &runner.GetTransform());
    PoseDriver& driver = body.AddComponent<PoseDriver>();
    const auto poseOf = [&driver](const Animator& animator) {
        // Computes the expected pose straight from an animator, using the driver's height and name
        // mapping, without going through Apply.
        return Engine::SamplePose(driver.PoseFamilyOf(animator.CurrentStateName()),
                                  animator.NormalizedTime(), driver.Height());
    };
    const auto posesMatch = [](const Engine::Pose& a, const Engine::Pose& b) {
        for (std::size_t i = 0; i < Engine::kBoneCount; ++i) {
            // Compared exactly: the same inputs must give the same numbers, and a tolerance might
            // hide a pose from the wrong animator.
            if (a.bones[i].euler != b.bones[i].euler || a.bones[i].offset != b.bones[i].offset)
                return false;
        }
        return true;
    };
    driver.Apply(0);
    EXPECT_TRUE(posesMatch(driver.CurrentPose(), poseOf(runner))) << "the parent's animator";

    // A nearer animator wins over the parent's. It plays an idle, so its pose differs from the run
    // and shows which one was used.
    Animator& own = body.AddComponent<Animator>();
    AnimatorController idle("Own");
    idle.AddState({"Ani_Idle", 2.f, true});
    own.SetController(std::move(idle));
    own.Play("Ani_Idle", 0, 0.5f);
    driver.Apply(0);
    EXPECT_TRUE(posesMatch(driver.CurrentPose(), poseOf(own))) << "an animator added nearer";

    // No frame runs between the destruction and the next Apply, so the driver must already stop
    // using the component.
    world().Destroy(own);
    driver.Apply(0);
    EXPECT_TRUE(posesMatch(driver.CurrentPose(), poseOf(runner))) << "the nearer one destroyed";

    body.GetTransform().SetParent(&looker.GetTransform());
    driver.Apply(0);
    EXPECT_TRUE(posesMatch(driver.CurrentPose(), poseOf(looker))) << "a new parent";

    auto& ragdoll = body.AddComponent<Engine::Ragdoll>();
    ragdoll.EnableRagdoll();
    // A step as long as the whole blend brings the ragdoll in fully with one call.
    driver.Apply(PoseDriver::kRagdollBlendSeconds);
    const Engine::Pose fallen = driver.CurrentPose();
    EXPECT_LT(fallen[Bone::Hips].offset.y, -0.1f) << "a ragdoll added and switched on";
    world().Destroy(ragdoll);
    // The same length blends it out again, so the comparison with the animator's pose can be
    // exact.
    driver.Apply(PoseDriver::kRagdollBlendSeconds);
    EXPECT_TRUE(posesMatch(driver.CurrentPose(), poseOf(looker))) << "the ragdoll destroyed";
}

TEST_F(AnimationTest, MissingBonesAreLoggedAndDeactivationLeavesTheRestPose) {
    GameObject& body = Instantiate(R"({"objects": [{"name": "Npc", "components": [
        {"type": "Animator", "states": ["Ani_NpcRun1"]},
        {"type": "PoseDriver", "bones": {"ArmL": "Arms/Left", "Tail": "Tail"}, "poses": {"Ani_NpcRun1": "Sprint"}}],
        "children": [{"name": "Arms", "children": [{"name": "Left"}]}, {"name": "LegL"}]}]})");
    RunFrames(2, kFrame);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "no bone 'Tail'"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "no pose family 'Sprint'"));
    // All bones that were not found are named in one message. ArmL is absent from the list because
    // the map finds it by path, and LegL because a child bears its name.
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "finds no bones Hips, Spine, Head, ArmR, LegR"));
    const Transform& arm = *body.GetTransform().Find("Arms/Left");
    EXPECT_EQ(DriverOf(body).BoneTransform(Bone::ArmL), &arm);
    // The unknown family is ignored, and the state falls back to the family its name gives by
    // default.
    EXPECT_EQ(DriverOf(body).PoseFamilyOf("Ani_NpcRun1"), PoseFamily::Run);

    AnimatorOf(body).Play("Ani_NpcRun1", 0, 0.25f);
    // A frame of zero length applies the pose without moving the clip from its quarter mark, where
    // the arm is well away from rest.
    RunFrames(1, 0.f);
    EXPECT_GT(Engine::Angle(arm.LocalRotation(), Engine::Quat::Identity()), 20.f);
    body.SetActive(false);
    // The rest pose must be back as soon as the object is switched off, with no frame in between.
    // It is the identity because the JSON gives this arm no transform.
    EXPECT_EQ(arm.LocalRotation(), Engine::Quat::Identity());
}

TEST_F(AnimationTest, TheSameFramesGiveTheSamePoses) {
    // Records every bone of a short, busy run: cross-fades, a speed change and a ragdoll.
    const auto record = [this] {
        GameObject& body = Character();
        Animator& animator = AnimatorOf(body);
        std::vector<Engine::Quat> rotations;
        // Ninety frames at 60 per second are 1.5 s. The changes come at fixed frame numbers, so
        // both runs receive the same input.
        for (int frame = 0; frame < 90; ++frame) {
            if (frame == 5)
                animator.CrossFade("Ani_Run1", 0.1f);
            if (frame == 30) {
                animator.SetSpeed(1.5f);
                // A share of 0.01 of the 0.8 s run is 0.008 s, shorter than one frame, so this
                // covers a blend that begins and ends within a single step.
                animator.CrossFade("Ani_HitL", 0.01f);
            }
            if (frame == 45)
                animator.CrossFade("Ani_Run1", 0.2f);
            if (frame == 60)
                body.GetComponent<Engine::Ragdoll>()->EnableRagdoll();
            RunFrames(1, 1.f / 60.f);
            // Turning an index into a Bone relies on the enum's values running from 0 without
            // gaps.
            for (std::size_t b = 0; b < Engine::kBoneCount; ++b)
                rotations.push_back(
                    DriverOf(body).BoneTransform(static_cast<Bone>(b))->LocalRotation());
        }
        // The character is removed before the second recording, so both runs start with no other
        // body in the world.
        world().DestroyImmediate(body);
        return rotations;
    };
    const std::vector<Engine::Quat> first = record();
    const std::vector<Engine::Quat> second = record();
    // Exact equality over every bone and frame: a single differing bit of state carried over from
    // the first run would show here.
    EXPECT_EQ(first, second);
}

}  // namespace
