/*
 * Puts a character's bones into a pose after each frame, as turns and moves added to the rest pose
 * that was read when the bones were bound. A frame binds the bones if needed, finds the animator
 * and ragdoll, advances the ragdoll blend, computes the pose and writes it. The pose comes from
 * the playing state, blended with the one fading out, then with the fall, and is scaled last.
 * Binding has to come before the first write, since what the bones hold at that moment counts as
 * rest.
 */
#include "engine/animation/PoseDriver.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Ragdoll.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <fmt/core.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace Engine {

namespace {

// A ragdoll's fall takes about this many seconds to reach the ground.
constexpr float kRagdollFallSeconds = 0.6f;

bool TryParseBone(std::string_view name, Bone& out) {
    for (std::size_t i = 0; i < kBoneCount; ++i) {
        if (BoneName(static_cast<Bone>(i)) == name) {
            out = static_cast<Bone>(i);
            return true;
        }
    }
    return false;
}

// Bit for bit, so that -0 and 0, whose turns differ in the sign of a zero,
// are told apart: a cached turn stands for exactly the numbers it was made of.
bool SameBits(Vec3 a, Vec3 b) {
    return std::bit_cast<std::array<std::uint32_t, 3>>(a) ==
           std::bit_cast<std::array<std::uint32_t, 3>>(b);
}

// Strength 0.5 turns a 30 degree bend into 15 and halves the moves with it; 0 leaves the rest
// pose, and a negative strength bends the other way.
Pose Scaled(Pose pose, float strength) {
    for (BonePose& bone : pose.bones) {
        bone.euler *= strength;
        bone.offset *= strength;
    }
    return pose;
}

}  // namespace

void PoseDriver::SetBoneName(Bone bone, std::string objectName) {
    boneNames_[static_cast<std::size_t>(bone)] = std::move(objectName);
    // Bound bones go back to rest; the new names are looked up on the next pose.
    if (bound_) {
        // Rest goes back first, because the next binding reads whatever the bones hold as their
        // rest pose; a bent bone would otherwise stay bent for good.
        OnDisable();
        bound_ = false;
    }
}

Transform* PoseDriver::BoneTransform(Bone bone) const {
    return bones_[static_cast<std::size_t>(bone)].transform.Get();
}

void PoseDriver::SetPoseFamily(std::string stateName, PoseFamily family) {
    families_[std::move(stateName)] = family;
    // Either memo may hold the family this name had until now, so both are dropped. The suggested
    // families can stay, since the mapped ones are asked first.
    playingFamily_.known = false;
    fadingFamily_.known = false;
}

PoseFamily PoseDriver::PoseFamilyOf(std::string_view stateName) const {
    if (const auto mapped = families_.find(stateName); mapped != families_.end())
        return mapped->second;
    if (const auto known = suggestedFamilies_.find(stateName); known != suggestedFamilies_.end())
        return known->second;
    const PoseFamily suggested = DefaultPoseFamily(stateName);
    suggestedFamilies_.emplace(std::string(stateName), suggested);
    return suggested;
}

void PoseDriver::SetHeight(float height) {
    if (!std::isfinite(height) || height <= 0) {
        Log::Warning(
            fmt::format("PoseDriver on '{}': height {} is not a positive number; it stays {}.",
                        GetGameObject().Name(), height, height_));
        return;
    }
    height_ = height;
}

void PoseDriver::SetStrength(float strength) {
    if (!std::isfinite(strength)) {
        Log::Warning(fmt::format("PoseDriver on '{}': strength {} is not a number; it stays {}.",
                                 GetGameObject().Name(), strength, strength_));
        return;
    }
    strength_ = strength;
}

Pose PoseDriver::CurrentPose() const {
    return PoseOf(CurrentSources(World::Get()).animator.Get());
}

// Reads the ragdoll blend without advancing it, so asking for the pose between frames does not
// move the fall on.
Pose PoseDriver::PoseOf(const Animator* animator) const {
    Pose pose;
    if (animator != nullptr && animator->CurrentState() != nullptr) {
        pose = SamplePose(RememberedFamilyOf(animator->CurrentStateName(), playingFamily_),
                          animator->NormalizedTime(), height_);
        if (const AnimatorState* previous = animator->PreviousState()) {
            const Pose from = SamplePose(RememberedFamilyOf(previous->name, fadingFamily_),
                                         animator->PreviousNormalizedTime(), height_);
            // The outgoing state is the starting point: at transition weight 0 the body still
            // shows it alone, at 1 only the new state.
            pose = BlendPoses(from, pose, animator->TransitionWeight());
        }
    }
    if (ragdollWeight_ > 0) {
        // With the ragdoll on for 0.15 seconds from a weight of 0, the weight is 0.15 / 0.25 = 0.6
        // and the fall is sampled at 0.15 / 0.6 = 0.25, so the fall already dominates while it is
        // a quarter done. Past 0.6 seconds the time exceeds 1 and the fall holds its last pose.
        const Pose fall =
            SamplePose(PoseFamily::Fall, ragdollSeconds_ / kRagdollFallSeconds, height_);
        pose = BlendPoses(pose, fall, ragdollWeight_);
    }
    // Scaling by 1 changes no bit of a pose.
    return strength_ == 1.f ? pose : Scaled(pose, strength_);
}

// Each role has its own memo, so the two states of a cross-fade do not push each other out every
// frame.
PoseFamily PoseDriver::RememberedFamilyOf(const std::string& stateName, FamilyMemo& memo) const {
    if (!memo.known || memo.stateName != stateName) {
        memo.family = PoseFamilyOf(stateName);
        memo.stateName = stateName;
        memo.known = true;
    }
    return memo.family;
}

void PoseDriver::Apply(float deltaSeconds) {
    ApplyIn(World::Get(), deltaSeconds);
}

void PoseDriver::ApplyIn(const World& world, float deltaSeconds) {
    if (!bound_)
        BindBones();
    const Sources& sources = CurrentSources(world);
    UpdateRagdoll(sources.ragdoll.Get(), deltaSeconds);
    const Animator* animator = sources.animator.Get();
    if (animator == nullptr && !reportedNoAnimator_) {
        reportedNoAnimator_ = true;
        Log::Warning(fmt::format("PoseDriver on '{}' finds no animator; the body stands.",
                                 GetGameObject().Name()));
    }
    WriteBones(PoseOf(animator));
}

void PoseDriver::OnAfterFrame() {
    const World& world = World::Get();
    ApplyIn(world, world.GetTime().deltaTime);
}

// The slots stay bound with the same rest pose, so running again needs no new search. Bones that
// were not found are skipped.
void PoseDriver::OnDisable() {
    for (BoneSlot& slot : bones_) {
        if (Transform* bone = slot.transform.Get()) {
            bone->SetLocalPosition(slot.restPosition);
            bone->SetLocalRotation(slot.restRotation);
        }
    }
}

void PoseDriver::ReadFields(const DocumentNode& fields) {
    const DocumentNode bones = fields["bones"];
    for (const std::string& key : bones.Keys()) {
        Bone bone{};
        if (TryParseBone(key, bone)) {
            SetBoneName(bone, bones.GetString(key));
        } else {
            Log::Warning(fmt::format("PoseDriver on '{}': there is no bone '{}'.",
                                     GetGameObject().Name(), key));
        }
    }
    const DocumentNode poses = fields["poses"];
    for (const std::string& stateName : poses.Keys()) {
        const std::string familyName = poses.GetString(stateName);
        PoseFamily family{};
        if (TryParsePoseFamily(familyName, family)) {
            SetPoseFamily(stateName, family);
        } else {
            Log::Warning(fmt::format(
                "PoseDriver on '{}': state '{}' names no pose family '{}'; its name decides.",
                GetGameObject().Name(), stateName, familyName));
        }
    }
    if (fields.Has("height"))
        SetHeight(fields.GetFloat("height", height_));
    if (fields.Has("strength"))
        SetStrength(fields.GetFloat("strength", strength_));
}

const PoseDriver::Sources& PoseDriver::CurrentSources(const World& world) const {
    const std::uint64_t components = world.ComponentEpoch();
    const std::uint64_t hierarchy = Transform::HierarchyEpoch();
    // A search that found nothing is kept too, so a missing animator costs no walk per frame.
    // Either count changing is enough to search again, because a new parent can bring another
    // animator without any component being added.
    if (sources_.componentEpoch != components || sources_.hierarchyEpoch != hierarchy) {
        sources_.animator = GetGameObject().GetComponentInParent<Animator>();
        sources_.ragdoll = GetGameObject().GetComponent<Ragdoll>();
        sources_.componentEpoch = components;
        sources_.hierarchyEpoch = hierarchy;
    }
    return sources_;
}

void PoseDriver::BindBones() {
    // Set even when bones are missing, so the search is not repeated each frame; a child added
    // later is picked up only after SetBoneName asks for a new binding.
    bound_ = true;
    std::string missing;
    for (std::size_t i = 0; i < kBoneCount; ++i) {
        BoneSlot& slot = bones_[i];
        Transform* bone = GetTransform().FindDescendant(boneNames_[i]);
        slot.transform = bone;
        if (bone == nullptr) {
            missing += missing.empty() ? boneNames_[i] : ", " + boneNames_[i];
            continue;
        }
        slot.restPosition = bone->LocalPosition();
        slot.restRotation = bone->LocalRotation();
        // The cached product contains the previous rest rotation, so it must not outlive it.
        slot.turnCached = false;
    }
    // A character made of fewer parts still moves the ones it has.
    if (!missing.empty()) {
        Log::Warning(fmt::format("PoseDriver on '{}' finds no bones {}; they keep still.",
                                 GetGameObject().Name(), missing));
    }
}

void PoseDriver::UpdateRagdoll(const Ragdoll* ragdoll, float deltaSeconds) {
    const bool fallen = ragdoll != nullptr && ragdoll->IsRagdollEnabled();
    // A frame of 0.05 seconds moves the weight by 0.05 / 0.25 = 0.2, so five such frames hand the
    // body over fully. A negative time counts as 0.
    const float step = std::max(0.f, deltaSeconds) / kRagdollBlendSeconds;
    ragdollWeight_ =
        fallen ? std::min(1.f, ragdollWeight_ + step) : std::max(0.f, ragdollWeight_ - step);
    // The fall keeps its pose while the body is handed back, and starts anew
    // only once the animator has the whole body again.
    if (fallen) {
        ragdollSeconds_ += std::max(0.f, deltaSeconds);
    } else if (ragdollWeight_ <= 0) {
        ragdollSeconds_ = 0;
    }
}

void PoseDriver::WriteBones(const Pose& pose) {
    for (std::size_t i = 0; i < kBoneCount; ++i) {
        BoneSlot& slot = bones_[i];
        Transform* bone = slot.transform.Get();
        if (bone == nullptr)
            continue;
        WriteTurn(slot, *bone, pose.bones[i].euler);
        // The offset is added to the stored rest position rather than the current one, so moves do
        // not pile up from frame to frame.
        bone->SetLocalPosition(slot.restPosition + pose.bones[i].offset);
    }
}

// Gives the bone exactly the rotation the turn makes from the rest pose. A
// turn whose bits match the last one reuses its product; when the bone still
// holds what that product made, the write would change nothing and is
// skipped. Anything that turned the bone since (a rest pose, a debugger) gets
// the product written again.
void PoseDriver::WriteTurn(BoneSlot& slot, Transform& bone, Vec3 euler) {
    if (!slot.turnCached || !SameBits(slot.cachedEuler, euler)) {
        slot.turnCached = true;
        slot.cachedEuler = euler;
        slot.cachedTurn = slot.restRotation * Quat::FromEuler(euler);
    } else if (bone.LocalRotation() == slot.writtenRotation) {
        return;
    }
    bone.SetLocalRotation(slot.cachedTurn);
    // Read back from the bone, so the next comparison is with what it really holds and not with
    // the product it was given.
    slot.writtenRotation = bone.LocalRotation();
}

}  // namespace Engine
