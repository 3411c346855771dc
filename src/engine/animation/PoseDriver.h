#pragma once
// The pose layer of a primitive character: after every frame it bends the
// character's bones (child objects) into the pose of its animator's state,
// blending the state being faded out into the new one during a cross-fade.
// Which pose family a state shows comes from the document's "poses" map, else
// from the state's name (DefaultPoseFamily). While a ragdoll on the same object
// is switched on, the body falls, whatever the animator plays.
//
// The animator is looked up on the same object, else on its ancestors. Bones
// are found below the object by name (the descendant search) when the first
// pose is applied, and their pose at that moment is the rest pose.
//
// Document fields:
//   "bones":    {"Hips": "Pelvis", "ArmL": "Arms/Left", ...} (defaults: the bone names);
//   "poses":    {"Ani_Player2Run1": "Run", "Ani_Player2Idle1": "LookAround", ...};
//   "height":   the character's height in units, for moves such as falling (default 1.8);
//   "strength": scales every turn and move (default 1).

#include "engine/animation/Pose.h"
#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine {

class Animator;
class Ragdoll;
class World;

class PoseDriver final : public Behaviour {
public:
    static constexpr float kDefaultHeight = 1.8f;
    // Seconds for a ragdoll's fall to take over, or to hand the body back.
    static constexpr float kRagdollBlendSeconds = 0.25f;

    void SetBoneName(Bone bone, std::string objectName);
    const std::string& BoneObjectName(Bone bone) const {
        return boneNames_[static_cast<std::size_t>(bone)];
    }
    // None until the first pose is applied, or when no object has the bone's name.
    Transform* BoneTransform(Bone bone) const;

    void SetPoseFamily(std::string stateName, PoseFamily family);
    // The mapped family, else the one the name suggests.
    PoseFamily PoseFamilyOf(std::string_view stateName) const;

    float Height() const { return height_; }
    void SetHeight(float height);
    float Strength() const { return strength_; }
    void SetStrength(float strength);

    // The pose the bones are given now: the animator's states blended, then
    // the ragdoll's fall.
    Pose CurrentPose() const;

    // Advances the ragdoll blend by `deltaSeconds` and puts the bones in the
    // current pose. The after-frame hook calls it with the frame time, so the
    // pose shows the states as the frame's updates left them.
    void Apply(float deltaSeconds);

    void OnAfterFrame() override;
    // Leaves the bones at rest while the driver does not run.
    void OnDisable() override;
    void ReadFields(const DocumentNode& fields) override;

private:
    struct BoneSlot {
        Ref<Transform> transform;
        Vec3 restPosition{};
        Quat restRotation{};
        // Most bones of a pose hold still from one frame to the next (a
        // runner's spine and head, a standing body's legs): the turn last
        // written is kept with the rotation it made, so a bone whose turn and
        // rotation are unchanged costs no conversion and no write.
        bool turnCached = false;
        Vec3 cachedEuler{};
        Quat cachedTurn{};       // restRotation * the turn, as the bone is given it
        Quat writtenRotation{};  // what the bone held after that write
    };

    // The animator and the ragdoll the pose comes from, as the last search
    // found them. A search walks the components of the object (and of its
    // ancestors, for the animator) every frame, though they hardly ever
    // change; it is made again only when some component anywhere came or
    // went, or some object took a new parent, since it was made.
    struct Sources {
        Ref<Animator> animator;
        Ref<Ragdoll> ragdoll;
        std::uint64_t componentEpoch = 0;  // 0: never searched
        std::uint64_t hierarchyEpoch = 0;
    };

    // The family of the state last seen in one role (playing, fading out). A
    // state plays for many frames, so its name is compared with the one kept
    // instead of being hashed and looked up every frame.
    struct FamilyMemo {
        std::string stateName;
        PoseFamily family = PoseFamily::Stand;
        bool known = false;
    };

    // The sources, searched again when something a search reads changed.
    const Sources& CurrentSources(const World& world) const;
    void ApplyIn(const World& world, float deltaSeconds);
    Pose PoseOf(const Animator* animator) const;
    PoseFamily RememberedFamilyOf(const std::string& stateName, FamilyMemo& memo) const;
    void BindBones();
    void UpdateRagdoll(const Ragdoll* ragdoll, float deltaSeconds);
    void WriteBones(const Pose& pose);
    static void WriteTurn(BoneSlot& slot, Transform& bone, Vec3 euler);

    std::array<std::string, kBoneCount> boneNames_ = {"Hips", "Spine", "Head", "ArmL",
                                                      "ArmR", "LegL",  "LegR"};
    std::array<BoneSlot, kBoneCount> bones_{};
    bool bound_ = false;
    bool reportedNoAnimator_ = false;
    // Looked up by the animator's state names every frame: found without
    // making a string of the name.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    using FamilyMap = std::unordered_map<std::string, PoseFamily, NameHash, std::equal_to<>>;
    FamilyMap families_;
    // The families the names of unmapped states suggested, kept since the
    // suggestion reads the whole name.
    mutable FamilyMap suggestedFamilies_;
    mutable FamilyMemo playingFamily_;
    mutable FamilyMemo fadingFamily_;
    mutable Sources sources_;
    float height_ = kDefaultHeight;
    float strength_ = 1.f;
    float ragdollWeight_ = 0;   // 0: the animator's pose, 1: the fall
    float ragdollSeconds_ = 0;  // since the ragdoll was switched on
};

}  // namespace Engine
