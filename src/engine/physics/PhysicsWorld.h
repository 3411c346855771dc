#pragma once
// The physics world of a world: it mirrors the enabled colliders of the
// active objects into a collision world, and after each physics step's hooks
// it moves them to their transforms, finds the pairs that began touching in
// this step and tells the behaviours of both objects:
//   OnTriggerEnter(other)      when either collider is a trigger,
//   OnCollisionEnter(collision) otherwise.
// A pair is reported once per entering; it must part before it is reported
// again. The receivers of a collider's side are the enabled behaviours of its
// object and, when its rigid body sits on an ancestor, of that object too.
// Contacts are buffered during detection and delivered after it; a receiving
// collider that an earlier handler disabled, deactivated or destroyed gets
// nothing.
//
// Layers: two colliders touch only when the layer collision matrix lets their
// objects' layers touch (all pairs do by default).
//
// The collision library stays inside PhysicsWorld.cpp and its broadphase.

#include "engine/core/Math.h"
#include "engine/physics/Collision.h"
#include "engine/scene/World.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Engine {

class Collider;
class Rigidbody;

class PhysicsWorld final : public WorldSystem {
public:
    static constexpr std::uint32_t kAllLayers = 0xffffffffu;

    // The physics world of `world`, made and added to its systems on first
    // use; it lives as long as that world.
    static PhysicsWorld& GetOrCreate(World& world);
    // The physics world of the current world, or none when it has not been
    // made yet (or there is no world).
    static PhysicsWorld* FindCurrent();

private:
    struct CreationKey {
        explicit CreationKey() = default;
    };

public:
    // Made only through GetOrCreate.
    PhysicsWorld(World& world, CreationKey);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static constexpr FrameSlot kFrameSlots[] = {FrameOrder::kPhysicsWorld};
    std::span<const FrameSlot> FrameSlots() const override { return kFrameSlots; }
    void Run(FramePhase phase, float seconds) override;
    // Brings the collision world up to date with the scene (colliders joining
    // or leaving, moved transforms) without looking for contacts.
    void SyncTransforms();

    // The layer collision matrix, symmetric.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // The layers that `layer` touches, one bit each.
    std::uint32_t CollisionMaskOf(int layer) const;

    // The nearest collider that a ray from `origin` along `direction` hits
    // within `maxDistance`, among the layers of `layerMask`. A ray that starts
    // inside a shape does not hit that shape.
    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(),
                 std::uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    // Every collider that overlaps the sphere, among the layers of `layerMask`.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                         std::uint32_t layerMask = kAllLayers,
                                         bool hitTriggers = true);

    // Colliders known to this world, and those taking part in contacts now.
    std::size_t ColliderCount() const;
    std::size_t ActiveColliderCount() const;
    // Colliders the next step looks at: those moving with a rigid body and
    // those told of a change since the latest step. A static collider left
    // alone costs a step nothing.
    std::size_t AwakeColliderCount() const;
    // Pairs touching after the latest step.
    std::size_t TouchingPairCount() const;
    // Pairs the broadphase holds: colliders whose bounds overlap, on layers
    // that touch, one of them moving.
    std::size_t BroadphasePairCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void OnColliderEnabledChanged(Collider& collider);
    void OnColliderShapeChanged(Collider& collider);
    void OnRigidbodiesChanged();

    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
