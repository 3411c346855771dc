// The pose driver keeps the turn it wrote to each bone and skips the bones
// whose turn holds still. Whatever it skips, every bone must hold exactly the
// rotation its turn makes from the rest pose, as if it were computed anew
// each frame, to the bit (signs of zeros included): after a hold, after
// something else turned or moved the bone, after a rest pose and after the
// bones were bound again. The head rests unturned, the other bones turned.

#include "support/TestWorld.h"

#include "engine/animation/Animator.h"
#include "engine/animation/Pose.h"
#include "engine/animation/PoseDriver.h"
#include "engine/animation/Register.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Register.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

using Engine::Animator;
using Engine::Bone;
using Engine::GameObject;
using Engine::PoseDriver;
using Engine::Quat;
using Engine::Transform;

// Bones with turned rest poses, so that a turn written without its rest
// rotation, or with another bone's, shows; and a spare arm to bind to.
constexpr const char* kCharacter = R"({"objects": [
  {"name": "Body", "components": [
     {"type": "Animator", "controller": "Test", "defaultState": "Ani_Idle",
      "states": [{"name": "Ani_Run1", "length": 0.8},
                 {"name": "Ani_Idle", "length": 2},
                 {"name": "Ani_HitL", "length": 0.5, "loop": false}]},
     {"type": "PoseDriver"},
     {"type": "Ragdoll"}],
   "children": [
     {"name": "Hips", "transform": {"position": [0, 0.9, 0], "rotation": [0, 30, 0]}, "children": [
        {"name": "Spine", "transform": {"position": [0, 0.1, 0], "rotation": [5, 0, 0]}, "children": [
           {"name": "Head", "transform": {"position": [0, 0.6, 0]}},
           {"name": "ArmL", "transform": {"position": [-0.3, 0.5, 0], "rotation": [0, 0, -10]}},
           {"name": "ArmR", "transform": {"position": [0.3, 0.5, 0], "rotation": [0, 0, 10]}},
           {"name": "SpareArm", "transform": {"position": [0.3, 0.5, 0], "rotation": [20, 0, 0]}}]},
        {"name": "LegL", "transform": {"position": [-0.15, 0, 0], "rotation": [0, -5, 0]}},
        {"name": "LegR", "transform": {"position": [0.15, 0, 0], "rotation": [0, 5, 0]}}]}]}]})";

using QuatBits = std::array<std::uint32_t, 4>;
QuatBits BitsOf(Quat q) {
    return std::bit_cast<QuatBits>(q);
}

class PoseWritesTest : public Test::WorldFixture {
protected:
    PoseWritesTest() {
        Engine::RegisterAnimationComponents();
        Engine::RegisterPhysicsComponents();
        doc_ = Engine::Document::Parse(kCharacter);
        Engine::Scene& scene = world().Scenes().CreateScene("Test");
        body_ = Engine::InstantiateObjects(doc_->Objects(), &scene, nullptr, "test").front();
        // The rest poses, as the first pose will bind them.
        RememberRest();
    }

    // The rest poses, as the next bind will take them.
    void RememberRest() {
        for (std::size_t b = 0; b < Engine::kBoneCount; ++b) {
            const std::string& name = Driver().BoneObjectName(static_cast<Bone>(b));
            rest_[b] = RestOf(name);
            restPositions_[b] = body_->GetTransform().FindDescendant(name)->LocalPosition();
        }
    }

    PoseDriver& Driver() { return *body_->GetComponent<PoseDriver>(); }
    Animator& AnimatorOfBody() { return *body_->GetComponent<Animator>(); }
    Transform& BoneOf(Bone bone) { return *Driver().BoneTransform(bone); }
    Quat RestOf(const std::string& name) {
        return body_->GetTransform().FindDescendant(name)->LocalRotation();
    }

    // Every bone against the turn of the pose the driver gives now, made the
    // long way from the rest pose.
    void ExpectEveryBoneHoldsItsTurn(const std::string& when) {
        SCOPED_TRACE(when);
        const Engine::Pose pose = Driver().CurrentPose();
        for (std::size_t b = 0; b < Engine::kBoneCount; ++b) {
            const Quat expected = (rest_[b] * Quat::FromEuler(pose.bones[b].euler)).Normalized();
            const Transform& bone = BoneOf(static_cast<Bone>(b));
            EXPECT_EQ(BitsOf(bone.LocalRotation()), BitsOf(expected))
                << Driver().BoneObjectName(static_cast<Bone>(b));
            EXPECT_EQ(bone.LocalPosition(), restPositions_[b] + pose.bones[b].offset)
                << Driver().BoneObjectName(static_cast<Bone>(b));
        }
    }

    std::unique_ptr<Engine::Document> doc_;
    GameObject* body_ = nullptr;
    std::array<Quat, Engine::kBoneCount> rest_{};
    std::array<Engine::Vec3, Engine::kBoneCount> restPositions_{};
};

TEST_F(PoseWritesTest, EveryBoneHoldsExactlyTheTurnOfItsPoseWhateverWasSkipped) {
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a run", [&] { AnimatorOfBody().Play("Ani_Run1", 0, 0.25f); }},
        {"the run held still", [&] { AnimatorOfBody().SetSpeed(0); }},
        {"an arm turned and the hips moved from outside while the pose holds",
         [&] {
             BoneOf(Bone::ArmL).SetLocalRotation(Quat::FromEuler({40, 0, 0}));
             BoneOf(Bone::Hips).SetLocalPosition({1, 2, 3});
         }},
        {"every bone back at rest, then posed again",
         [&] {
             body_->SetActive(false);
             body_->SetActive(true);
         }},
        {"a weaker pose of the same frame", [&] { Driver().SetStrength(0.5f); }},
        {"a cross-fade",
         [&] {
             AnimatorOfBody().SetSpeed(1);
             AnimatorOfBody().CrossFade("Ani_HitL", 0.2f);
         }},
        {"the arm bound to another bone",
         [&] {
             Driver().SetBoneName(Bone::ArmR, "SpareArm");
             // The bones went back to rest; the next pose binds them as they are now.
             RememberRest();
         }},
        {"the fall", [&] { body_->GetComponent<Engine::Ragdoll>()->EnableRagdoll(); }},
    };
    for (const auto& step : steps) {
        step.change();
        for (int frame = 0; frame < 3; ++frame) {
            RunFrames(1);
            ExpectEveryBoneHoldsItsTurn(std::string(step.what) + ", frame " +
                                        std::to_string(frame));
        }
    }
}

}  // namespace
