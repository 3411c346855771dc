#pragma once
// Procedural poses of the primitive characters: a handful of families of
// motion (run, strike, fall, ...), each a function of a state's normalised
// time that bends seven bones away from their rest pose. A pose is a set of
// local Euler turns (degrees) and local moves; the pose driver adds them to the
// rest pose of the character's bones.
//
// Bone conventions: a limb's origin is its joint (shoulder, hip) and the limb
// hangs down from it along -y; "Hips" carries the whole body, so turning or
// lowering it moves everything below it.

#include "engine/core/Math.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace Engine {

enum class PoseFamily {
    Stand,
    Walk,
    Run,
    StrikeLeft,
    StrikeRight,
    StrikeBoth,
    Fall,
    Drive,
    Kick,
    Surrender,
    LookAround,
    Leap,
    Aim,
    RunAim,
    Stagger,
    Phone,
};
inline constexpr std::size_t kPoseFamilyCount = 16;

enum class Bone { Hips, Spine, Head, ArmL, ArmR, LegL, LegR };
inline constexpr std::size_t kBoneCount = 7;

struct BonePose {
    Vec3 euler{};   // local turn in degrees, after the rest rotation
    Vec3 offset{};  // local move, added to the rest position
};

struct Pose {
    std::array<BonePose, kBoneCount> bones{};

    BonePose& operator[](Bone bone) { return bones[static_cast<std::size_t>(bone)]; }
    const BonePose& operator[](Bone bone) const { return bones[static_cast<std::size_t>(bone)]; }
};

// The family's name as documents write it ("Run", "StrikeLeft", ...).
std::string_view PoseFamilyName(PoseFamily family);
bool TryParsePoseFamily(std::string_view name, PoseFamily& out);
// The bone's default object name ("Hips", "ArmL", ...).
std::string_view BoneName(Bone bone);

// The family a state name suggests when nothing maps it: a name holding "Run"
// runs, "HitL" strikes left, "Death" falls, and so on; Stand for anything else.
PoseFamily DefaultPoseFamily(std::string_view stateName);

// Whether the family repeats with every pass of its state (run, walk) or plays
// once and holds its last pose (strikes, fall, surrender).
bool IsCyclicPoseFamily(PoseFamily family);

// The pose of `family` at `normalizedTime` passes into its state, for a
// character `height` units tall. Cyclic families use the fraction of the
// time, the others the time clamped to [0, 1].
Pose SamplePose(PoseFamily family, float normalizedTime, float height);

// Component-wise blend: `weight` 0 gives `from`, 1 gives `to`.
Pose BlendPoses(const Pose& from, const Pose& to, float weight);

}  // namespace Engine
