#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/IndexSet.h"
#include "engine/physics/LayerBroadphase.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <string>

namespace Engine {

// The bodies the next sync looks at, and those of them whose transform told
// of a change, by their index in Impl::bodies.
struct BodyWakes {
    IndexSet awake;
    IndexSet told;
};

// The collision library's side of one collider. It watches its object's
// transform (see Impl::Settle), which wakes it.
struct PhysicsBody final : Transform::Watcher {
    void OnWatchedChange() override {
        wakes->awake.Insert(index);
        wakes->told.Insert(index);
    }

    BodyWakes* wakes = nullptr;  // the world's
    Collider* collider = nullptr;
    // New each time the body joins the collision world, so that a pair that
    // left and came back counts as new.
    std::uint32_t serial = 0;
    int layer = 0;  // the object's layer when the body joined
    // Compared only, never followed: the rigid body this collider moves with
    // as of the latest sync.
    const Rigidbody* rigidbody = nullptr;
    std::size_t index = 0;  // in Impl::bodies and Impl::synced
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
};

// How far a shape reaches from its origin along the world's axes, as its own
// getAabb works it out: a box or a capsule as far as its half extents turned
// by the pose's rotation, a sphere its radius every way.
struct ShapeReach {
    btVector3 halfExtents{0, 0, 0};  // a sphere's radius in x
    bool round = false;
};

// What the latest sync saw of a collider, kept side by side apart from the
// bodies. A sleeping collider is not looked at until it is told of a change
// (see Impl::Settle). A moving one is looked at every step, and most of its
// moves stay inside the box the broadphase keeps for its shape: for those the
// step needs nothing but what is kept here (the box, the latest bounds, the
// shape's reach) and the new pose, which waits here until something reads
// the collision object's (see FlushPose). The shape, the broadphase and the
// collision object, which lie all over memory, are not visited; what such a
// step reads comes first, in three cache lines.
struct alignas(64) SyncedState {
    // The transform and the object are known from the first sync: a collider
    // is made before it is attached.
    const Transform* transform = nullptr;
    PhysicsBody* body = nullptr;
    std::uint64_t transformVersion = 0;
    // What the shape was placed from at the latest sync.
    Vec3 center{};
    Vec3 scale{};
    bool inWorld = false;
    bool moving = false;    // joined with a rigid body
    bool watching = false;  // its body watches the transform
    bool watchesMoves = false;
    // Told of a new shape, which the fields above do not show, or not synced
    // yet.
    bool changed = true;
    // A pose the collision object has not been given yet.
    bool poseWaits = false;
    bool reachIsRound = false;
    btVector3 reach{0, 0, 0};  // see ShapeReach
    // The broadphase's box for the shape and the bounds it moved to latest,
    // while in the collision world.
    btDbvtVolume pairBox = btDbvtVolume::FromMM(btVector3(0, 0, 0), btVector3(0, 0, 0));
    btVector3 boundsMin{0, 0, 0};
    btVector3 boundsMax{0, 0, 0};
    btQuaternion waitingRotation = btQuaternion::getIdentity();
    btVector3 waitingPosition{0, 0, 0};

    const GameObject* object = nullptr;
    const Collider* collider = nullptr;
    std::uint64_t rigidbodyEpoch = 0;
    std::uint32_t shapeVersion = 0;
    int layer = 0;  // the object's layer when the body joined
    bool enabled = true;
    btVector3 shapeDimensions{0, 0, 0};  // the scaled dimensions the shape was built with
};

namespace {

// Surfaces closer than this count as touching.
constexpr float kContactOffset = 0.001f;
// The length of a ray that has no end.
constexpr float kEndlessRay = 100000.f;
// Shapes are never thinner than this.
constexpr float kMinExtent = 1e-4f;

btVector3 ToBullet(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

PhysicsBody* BodyOf(const btCollisionObject* object) {
    return object == nullptr ? nullptr : static_cast<PhysicsBody*>(object->getUserPointer());
}

PhysicsBody* BodyOf(const btBroadphaseProxy* proxy) {
    return BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b)
        std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

bool KeyHolds(std::uint64_t key, std::uint32_t serial) {
    return static_cast<std::uint32_t>(key >> 32) == serial ||
           static_cast<std::uint32_t>(key) == serial;
}

bool IsValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float AxisOf(Vec3 v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Box: half extents; sphere: (radius, 0, 0); capsule: (radius, cylinder length, axis).
btVector3 ScaledDimensions(const Collider& collider, Vec3 lossyScale) {
    const Vec3 scale = Abs(lossyScale);
    switch (collider.GetShapeType()) {
        case Collider::ShapeType::Box: {
            const Vec3 half = Scale(static_cast<const BoxCollider&>(collider).Size(), scale) * 0.5f;
            return {std::max(half.x, kMinExtent), std::max(half.y, kMinExtent),
                    std::max(half.z, kMinExtent)};
        }
        case Collider::ShapeType::Sphere: {
            const float largest = std::max({scale.x, scale.y, scale.z});
            const float radius = static_cast<const SphereCollider&>(collider).Radius() * largest;
            return {std::max(radius, kMinExtent), 0, 0};
        }
        case Collider::ShapeType::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            const int axis = static_cast<int>(capsule.Direction());
            const float across =
                std::max(AxisOf(scale, (axis + 1) % 3), AxisOf(scale, (axis + 2) % 3));
            const float radius = std::max(capsule.Radius() * across, kMinExtent);
            const float length = capsule.Height() * AxisOf(scale, axis);
            return {radius, std::max(length - 2 * radius, 0.f), static_cast<btScalar>(axis)};
        }
    }
    return {kMinExtent, kMinExtent, kMinExtent};
}

ShapeReach ReachOf(Collider::ShapeType type, const btCollisionShape& shape) {
    ShapeReach reach;
    switch (type) {
        case Collider::ShapeType::Box: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            const btScalar margin = box.getMargin();
            reach.halfExtents =
                box.getHalfExtentsWithoutMargin() + btVector3(margin, margin, margin);
            break;
        }
        case Collider::ShapeType::Sphere:
            reach.halfExtents = {shape.getMargin(), 0, 0};
            reach.round = true;
            break;
        case Collider::ShapeType::Capsule: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const btScalar radius = capsule.getRadius();
            reach.halfExtents = {radius, radius, radius};
            reach.halfExtents[capsule.getUpAxis()] = radius + capsule.getHalfHeight();
            break;
        }
    }
    return reach;
}

// The bounds the collision world gives the broadphase for a shape at `pose`:
// the shape's own, grown by the contact threshold.
void BoundsOf(const ShapeReach& reach, const btTransform& pose, btVector3& boundsMin,
              btVector3& boundsMax) {
    const btVector3& center = pose.getOrigin();
    btVector3 extent;
    if (reach.round) {
        const btScalar radius = reach.halfExtents.x();
        extent = btVector3(radius, radius, radius);
    } else {
        const btMatrix3x3 turned = pose.getBasis().absolute();
        extent = reach.halfExtents.dot3(turned[0], turned[1], turned[2]);
    }
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    boundsMin = center - extent;
    boundsMax = center + extent;
    boundsMin -= threshold;
    boundsMax += threshold;
}

// What the collision world's own update of a shape's bounds would work out.
[[maybe_unused]] bool AgreesWithTheShape(const btCollisionShape& shape, const btTransform& pose,
                                         const btVector3& boundsMin, const btVector3& boundsMax) {
    btVector3 shapeMin;
    btVector3 shapeMax;
    shape.getAabb(pose, shapeMin, shapeMax);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    shapeMin -= threshold;
    shapeMax += threshold;
    for (int axis = 0; axis < 3; ++axis) {
        if (shapeMin[axis] != boundsMin[axis] || shapeMax[axis] != boundsMax[axis])
            return false;
    }
    return true;
}

// The collision world hands a moving shape's bounds to the broadphase only
// while they are of a sane size.
bool IsModest(const btVector3& boundsMin, const btVector3& boundsMax) {
    return (boundsMax - boundsMin).length2() < btScalar(1e12);
}

std::unique_ptr<btCollisionShape> MakeShape(Collider::ShapeType type, const btVector3& d) {
    switch (type) {
        case Collider::ShapeType::Box:
            return std::make_unique<btBoxShape>(d);
        case Collider::ShapeType::Sphere:
            return std::make_unique<btSphereShape>(d.x());
        case Collider::ShapeType::Capsule: {
            const int axis = static_cast<int>(d.z());
            if (axis == 0)
                return std::make_unique<btCapsuleShapeX>(d.x(), d.y());
            if (axis == 2)
                return std::make_unique<btCapsuleShapeZ>(d.x(), d.y());
            return std::make_unique<btCapsuleShape>(d.x(), d.y());
        }
    }
    return std::make_unique<btSphereShape>(kMinExtent);
}

bool HasTouchingPoint(const btPersistentManifold& manifold) {
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        if (manifold.getContactPoint(i).getDistance() <= kContactOffset)
            return true;
    }
    return false;
}

void AddBehavioursOf(const GameObject& object, std::vector<Ref<Behaviour>>& out) {
    for (const auto& component : object.Components()) {
        if (auto* behaviour = ComponentCast<Behaviour>(component.get()))
            out.emplace_back(behaviour);
    }
}

// The behaviours that hear about the contacts of `collider`: those of its
// object and, when its rigid body sits on another object, those of that one.
std::vector<Ref<Behaviour>> ReceiversOf(const Collider& collider) {
    std::vector<Ref<Behaviour>> receivers;
    const GameObject& own = collider.GetGameObject();
    AddBehavioursOf(own, receivers);
    if (const Rigidbody* body = collider.AttachedRigidbody(); body != nullptr) {
        if (&body->GetGameObject() != &own)
            AddBehavioursOf(body->GetGameObject(), receivers);
    }
    return receivers;
}

// A contact found in a step, kept until the step's detection is over.
struct PendingContact {
    Ref<Collider> a;
    Ref<Collider> b;
    std::vector<ContactPoint> pointsOfA;  // normals towards a
};

PendingContact MakePendingContact(const PhysicsBody& a, const PhysicsBody& b,
                                  const btPersistentManifold& manifold) {
    PendingContact contact{Ref<Collider>(a.collider), Ref<Collider>(b.collider), {}};
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        const btManifoldPoint& point = manifold.getContactPoint(i);
        if (point.getDistance() > kContactOffset)
            continue;
        const btVector3 middle = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
        contact.pointsOfA.push_back(
            {FromBullet(middle), FromBullet(point.m_normalWorldOnB), point.getDistance()});
    }
    return contact;
}

Collision CollisionFor(Collider& self, Collider& other, const std::vector<ContactPoint>& pointsOfA,
                       bool selfIsA) {
    Collision collision;
    collision.thisCollider = &self;
    collision.collider = &other;
    collision.gameObject = &other.GetGameObject();
    collision.rigidbody = other.AttachedRigidbody();
    collision.contacts = pointsOfA;
    if (!selfIsA) {
        for (ContactPoint& point : collision.contacts)
            point.normal = -point.normal;
    }
    return collision;
}

}  // namespace

struct PhysicsWorld::Impl final : LayerBroadphase::Rules {
    // Keeps pairs out of the broadphase that could never report a contact.
    struct PairFilter final : btOverlapFilterCallback {
        explicit PairFilter(const Impl& owner) : impl(owner) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0)
                return false;
            if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
                return false;
            const PhysicsBody* a = BodyOf(p0);
            const PhysicsBody* b = BodyOf(p1);
            return a == nullptr || b == nullptr || impl.CanTouch(*a, *b);
        }
        const Impl& impl;
    };

    Impl() {
        layerMasks.fill(kAllLayers);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Static colliders keep their bounds until they move; only the moved
        // ones are brought up to date (see Sync).
        collisionWorld.setForceUpdateAllAabbs(false);
    }

    ~Impl() override {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            PhysicsBody& body = *bodies[i];
            if (synced[i].inWorld)
                collisionWorld.removeCollisionObject(&body.object);
            body.StopWatching();
            body.collider->world_ = nullptr;
            body.collider->body_ = nullptr;
        }
    }

    bool CanTouch(const PhysicsBody& a, const PhysicsBody& b) const {
        if (a.rigidbody != nullptr && a.rigidbody == b.rigidbody)
            return false;
        return LayersTouch(a.layer, b.layer);
    }

    int LayerOfObject(const void* clientObject) const override {
        const PhysicsBody* body = BodyOf(static_cast<const btCollisionObject*>(clientObject));
        return body != nullptr ? body->layer : LayerBroadphase::kAnyLayer;
    }

    bool LayersTouch(int a, int b) const override {
        if (!IsValidLayer(a) || !IsValidLayer(b))
            return true;
        return (layerMasks[static_cast<std::size_t>(a)] >> b & 1u) != 0;
    }

    // Brings the awake bodies up to date, in the order of `bodies`: the order
    // the broadphase meets their pairs in, and so the order of the contacts,
    // is the one a walk over every body would give.
    void Sync() {
        // The rigid body found up the hierarchy changes only when rigid
        // bodies come or go or an object takes a new parent; both counters
        // only grow, so their sum changes whenever either does.
        const std::uint64_t epoch = RigidbodyEpoch();
        const bool hierarchyChanged = epoch != syncedEpoch;
        syncedEpoch = epoch;
        if (hierarchyChanged)
            SyncEveryBody();
        else
            wakes.awake.ForEach([&](std::size_t index) { SyncAwakeBody(index); });
    }

    // Rare, and no watch tells which bodies it reaches.
    void SyncEveryBody() {
        for (std::size_t index = 0; index < synced.size(); ++index) {
            wakes.told.Erase(index);
            SyncBody(*synced[index].body);
            Settle(synced[index], index);
        }
    }

    void SyncAwakeBody(std::size_t index) {
        SyncedState& state = synced[index];
        if (IsQuietMover(state, index)) {
            if (state.transform->Version() != state.transformVersion)
                FollowMove(state);
            return;
        }
        wakes.told.Erase(index);
        if (MayHaveChanged(state))
            SyncBody(*state.body);
        Settle(state, index);
    }

    // A body in the collision world with a rigid body moves at any step,
    // and stays awake; it watches its transform for everything but moves,
    // which it looks for itself. Any other body falls asleep, watching its
    // transform for everything. A move, a new parent, a new layer, a change
    // of activity or a destroy is told, and the collider tells when it is
    // enabled or takes a new shape: nothing else can change what SyncBody
    // would do.
    void Settle(SyncedState& state, std::size_t index) {
        const bool sleeps = !state.inWorld || !state.moving;
        if (!sleeps && state.watching && !state.watchesMoves)
            return;  // settled as a mover before
        if (sleeps) {
            FlushPose(state);
            wakes.awake.Erase(index);
        }
        state.transform->Watch(*state.body, sleeps);
        state.watching = true;
        state.watchesMoves = sleeps;
    }

    // A moving body told of nothing since the latest sync, and with no new
    // shape: all that may have changed is its pose.
    bool IsQuietMover(const SyncedState& state, std::size_t index) const {
        return state.inWorld && state.moving && state.watching && !state.watchesMoves &&
               !state.changed && !wakes.told.Contains(index);
    }

    std::uint64_t RigidbodyEpoch() const { return rigidbodyEpoch + Transform::HierarchyEpoch(); }

    // False only when SyncBody would find nothing to do.
    static bool MayHaveChanged(const SyncedState& state) {
        if (state.changed)
            return true;
        const bool wanted =
            state.enabled && state.object->ActiveInHierarchy() && !state.collider->IsDestroying();
        if (!state.inWorld)
            return wanted;
        return !wanted || state.transform->Version() != state.transformVersion ||
               state.object->Layer() != state.layer;
    }

    void SyncBody(PhysicsBody& body) {
        SyncedState& state = synced[body.index];
        state.changed = false;
        Collider& collider = *body.collider;
        if (state.object == nullptr) {
            state.object = &collider.GetGameObject();
            state.transform = &state.object->GetTransform();
        }
        if (!collider.IsActiveAndEnabled()) {
            if (state.inWorld)
                Leave(body);
            return;
        }
        const GameObject& object = collider.GetGameObject();
        const bool moved = state.transform->Version() != state.transformVersion;
        const std::uint64_t epoch = RigidbodyEpoch();
        if (!state.inWorld || state.rigidbodyEpoch != epoch) {
            state.rigidbodyEpoch = epoch;
            const Rigidbody* rigidbody = collider.AttachedRigidbody();
            // Static or moving, and which body it belongs to, are fixed while
            // it is in the collision world.
            if (state.inWorld && rigidbody != body.rigidbody)
                Leave(body);
            body.rigidbody = rigidbody;
        }
        if (state.inWorld && object.Layer() != state.layer)
            Leave(body);
        if (!state.inWorld) {
            Join(body);
        } else if (moved || collider.shapeVersion_ != state.shapeVersion) {
            Place(body);
        }
    }

    void Join(PhysicsBody& body) {
        SyncedState& state = synced[body.index];
        body.layer = body.collider->GetGameObject().Layer();
        state.layer = body.layer;
        Place(body);
        const bool isStatic = body.rigidbody == nullptr;
        body.object.setCollisionFlags(isStatic ? btCollisionObject::CF_STATIC_OBJECT : 0);
        body.object.forceActivationState(isStatic ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        if (++nextSerial == 0)
            nextSerial = 1;
        body.serial = nextSerial;
        const int group =
            isStatic ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter;
        const int mask = isStatic ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter
                                  : btBroadphaseProxy::AllFilter;
        collisionWorld.addCollisionObject(&body.object, group, mask);
        state.inWorld = true;
        state.moving = !isStatic;
        TakeBoundsFromBroadphase(state, *body.object.getBroadphaseHandle());
        ++inWorldCount;
    }

    void Leave(PhysicsBody& body) {
        collisionWorld.removeCollisionObject(&body.object);
        synced[body.index].inWorld = false;
        --inWorldCount;
        std::erase_if(touching, [&](std::uint64_t key) { return KeyHolds(key, body.serial); });
    }

    bool InWorld(const PhysicsBody& body) const { return synced[body.index].inWorld; }

    // Puts the body's shape where its collider is now.
    void Place(PhysicsBody& body) {
        SyncedState& state = synced[body.index];
        const Collider& collider = *body.collider;
        const Transform& transform = *state.transform;
        state.scale = transform.LossyScale();
        state.center = collider.Center();
        const btVector3 dimensions = ScaledDimensions(collider, state.scale);
        const bool newShape = !body.shape || dimensions != state.shapeDimensions;
        if (newShape) {
            body.shape = MakeShape(collider.GetShapeType(), dimensions);
            state.shapeDimensions = dimensions;
            const ShapeReach reach = ReachOf(collider.GetShapeType(), *body.shape);
            state.reach = reach.halfExtents;
            state.reachIsRound = reach.round;
            body.object.setCollisionShape(body.shape.get());
            // The pairs' narrowphase state was made for the old shape.
            if (state.inWorld) {
                broadphase.getOverlappingPairCache()->cleanProxyFromPairs(
                    body.object.getBroadphaseHandle(), &dispatcher);
            }
        }
        state.shapeVersion = collider.shapeVersion_;
        MoveTo(state, newShape);
    }

    // A quiet mover's move: the collider is as the latest sync left it, so
    // unless the scale changed, only the pose is new.
    void FollowMove(SyncedState& state) {
        if (state.transform->LossyScale() != state.scale) {
            Place(*state.body);
            return;
        }
        MoveTo(state, false, true);
    }

    // With `poseMayWait`, the collision object learns of the pose only when
    // it is read: a crowd's moves mostly stay inside their boxes and far from
    // every other shape.
    void MoveTo(SyncedState& state, bool newShape, bool poseMayWait = false) {
        const Transform& transform = *state.transform;
        const Vec3 position = transform.TransformPoint(state.center);
        const Quat rotation = transform.Rotation();
        const btQuaternion turn(rotation.x, rotation.y, rotation.z, rotation.w);
        const btTransform pose(turn, ToBullet(position));
        if (poseMayWait) {
            // The pose is made again from the same two when it is read.
            state.waitingRotation = turn;
            state.waitingPosition = pose.getOrigin();
            state.poseWaits = true;
        } else {
            state.body->object.setWorldTransform(pose);
            state.poseWaits = false;
        }
        state.transformVersion = transform.Version();
        if (state.inWorld)
            UpdateBounds(state, pose, newShape);
    }

    // Before the collision object's pose is read: by the pair tests, by a
    // query, or by the collision world's own update of its bounds. Only an
    // awake body's pose waits.
    static void FlushPose(SyncedState& state) {
        if (!state.poseWaits)
            return;
        state.body->object.setWorldTransform(
            btTransform(state.waitingRotation, state.waitingPosition));
        state.poseWaits = false;
    }

    void FlushPairPoses() {
        const btBroadphasePairArray& pairs =
            broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            for (const btBroadphaseProxy* proxy : {pairs[i].m_pProxy0, pairs[i].m_pProxy1}) {
                if (const PhysicsBody* body = BodyOf(proxy))
                    FlushPose(synced[body->index]);
            }
        }
    }

    // A query reads the poses of whatever it meets.
    void SyncForQuery() {
        Sync();
        wakes.awake.ForEach([&](std::size_t index) { FlushPose(synced[index]); });
    }

    // Does what the collision world's update of the body's bounds would,
    // which is nothing but taking note of them while the broadphase's box
    // still holds them: the broadphase hears of the move only when it must
    // take a new box, and then first of the bounds it did not hear of.
    void UpdateBounds(SyncedState& state, const btTransform& pose, bool newShape) {
        PhysicsBody& body = *state.body;
        btVector3 boundsMin;
        btVector3 boundsMax;
        BoundsOf({state.reach, state.reachIsRound}, pose, boundsMin, boundsMax);
        assert(AgreesWithTheShape(*body.shape, pose, boundsMin, boundsMax));
        const bool handedOver = !state.moving || IsModest(boundsMin, boundsMax);
        if (!newShape && handedOver &&
            LayerBroadphase::BoxHolds(state.pairBox, boundsMin, boundsMax)) {
            state.boundsMin = boundsMin;
            state.boundsMax = boundsMax;
            return;
        }
        btBroadphaseProxy& proxy = *body.object.getBroadphaseHandle();
        LayerBroadphase::SetLatestBounds(proxy, state.boundsMin, state.boundsMax);
        FlushPose(state);
        collisionWorld.updateSingleAabb(&body.object);
        TakeBoundsFromBroadphase(state, proxy);
    }

    static void TakeBoundsFromBroadphase(SyncedState& state, const btBroadphaseProxy& proxy) {
        state.pairBox = LayerBroadphase::PairBoxOf(proxy);
        state.boundsMin = proxy.m_aabbMin;
        state.boundsMax = proxy.m_aabbMax;
    }

    void Add(Collider& collider) {
        auto body = std::make_unique<PhysicsBody>();
        body->wakes = &wakes;
        body->collider = &collider;
        body->index = bodies.size();
        body->object.setUserPointer(body.get());
        collider.world_ = owner;
        collider.body_ = body.get();
        SyncedState state;
        state.collider = &collider;
        state.body = body.get();
        state.enabled = collider.IsEnabled();
        synced.push_back(state);
        bodies.push_back(std::move(body));
        wakes.awake.PushBack(true);
        wakes.told.PushBack(false);
    }

    void Remove(PhysicsBody& body) {
        if (InWorld(body))
            Leave(body);
        body.StopWatching();
        const std::size_t index = body.index;
        if (index + 1 != bodies.size()) {
            std::swap(bodies[index], bodies.back());
            std::swap(synced[index], synced.back());
            bodies[index]->index = index;
        }
        wakes.awake.MoveLastTo(index);
        wakes.told.MoveLastTo(index);
        bodies.pop_back();
        synced.pop_back();
    }

    // Finds the pairs touching now; those that were not touching after the
    // previous step become pending contacts.
    void Detect() {
        collisionWorld.computeOverlappingPairs();
        FlushPairPoses();
        dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(),
                                             collisionWorld.getDispatchInfo(), &dispatcher);
        std::vector<std::uint64_t> now;
        std::vector<std::uint64_t> entering;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
            const PhysicsBody* a = BodyOf(manifold.getBody0());
            const PhysicsBody* b = BodyOf(manifold.getBody1());
            // The matrix may have changed since the broadphase made the pair.
            if (a == nullptr || b == nullptr || !CanTouch(*a, *b))
                continue;
            if (!HasTouchingPoint(manifold))
                continue;
            const std::uint64_t key = PairKey(a->serial, b->serial);
            now.push_back(key);
            if (std::binary_search(touching.begin(), touching.end(), key))
                continue;
            if (std::find(entering.begin(), entering.end(), key) != entering.end())
                continue;
            entering.push_back(key);
            pending.push_back(MakePendingContact(*a, *b, manifold));
        }
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        touching = std::move(now);
    }

    void Deliver() {
        const std::vector<PendingContact> contacts = std::move(pending);
        pending.clear();
        for (const PendingContact& contact : contacts) {
            Collider* a = contact.a.Get();
            Collider* b = contact.b.Get();
            if (a == nullptr || b == nullptr)
                continue;
            if (a->IsTrigger() || b->IsTrigger()) {
                SendTriggerEnter(contact.a, contact.b);
                SendTriggerEnter(contact.b, contact.a);
            } else {
                SendCollisionEnter(contact.a, contact.b, contact.pointsOfA, true);
                SendCollisionEnter(contact.b, contact.a, contact.pointsOfA, false);
            }
        }
    }

    static void SendTriggerEnter(const Ref<Collider>& self, const Ref<Collider>& other) {
        if (!self || !other || !self->IsActiveAndEnabled())
            return;
        for (const Ref<Behaviour>& receiver : ReceiversOf(*self)) {
            Behaviour* behaviour = receiver.Get();
            Collider* otherCollider = other.Get();
            if (behaviour == nullptr || otherCollider == nullptr)
                continue;
            if (behaviour->IsActiveAndEnabled())
                behaviour->OnTriggerEnter(*otherCollider);
        }
    }

    static void SendCollisionEnter(const Ref<Collider>& self, const Ref<Collider>& other,
                                   const std::vector<ContactPoint>& pointsOfA, bool selfIsA) {
        if (!self || !other || !self->IsActiveAndEnabled())
            return;
        const Collision collision = CollisionFor(*self, *other, pointsOfA, selfIsA);
        for (const Ref<Behaviour>& receiver : ReceiversOf(*self)) {
            Behaviour* behaviour = receiver.Get();
            if (behaviour == nullptr || !other)
                continue;
            if (behaviour->IsActiveAndEnabled())
                behaviour->OnCollisionEnter(collision);
        }
    }

    bool Accepts(const btBroadphaseProxy* proxy, std::uint32_t layerMask, bool hitTriggers) const {
        const PhysicsBody* body = BodyOf(proxy);
        if (body == nullptr)
            return false;
        if (!hitTriggers && body->collider->IsTrigger())
            return false;
        return IsValidLayer(body->layer) && (layerMask >> body->layer & 1u) != 0;
    }

    // Bullet's default pools hold 4,096 contact manifolds and 4,096 pair
    // algorithms, about 4 MiB that are all touched at start; a level has a few
    // dozen touching pairs at once, and past its pool Bullet allocates one by one.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kPooledPairs;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kPooledPairs;
        return info;
    }
    static constexpr int kPooledPairs = 256;

    btDefaultCollisionConfiguration configuration{PoolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    LayerBroadphase broadphase{*this};
    PairFilter filter{*this};
    btCollisionWorld collisionWorld{&dispatcher, &broadphase, &configuration};
    PhysicsWorld* owner = nullptr;
    // Side by side, in the same order: the order the colliders are brought
    // up to date in, and so the order the broadphase meets their pairs.
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::vector<SyncedState> synced;
    BodyWakes wakes;
    std::array<std::uint32_t, 32> layerMasks{};
    std::vector<std::uint64_t> touching;  // sorted pair keys after the latest step
    std::vector<PendingContact> pending;
    std::uint64_t rigidbodyEpoch = 1;
    std::uint64_t syncedEpoch = 0;  // RigidbodyEpoch() at the latest sync
    std::uint32_t nextSerial = 0;
    std::size_t inWorldCount = 0;
};

PhysicsWorld& PhysicsWorld::GetOrCreate(World& world) {
    // The world owns it: it goes after the world's scenes have unloaded.
    return world.GetOrCreateSystem<PhysicsWorld>(world, CreationKey{});
}

PhysicsWorld* PhysicsWorld::FindCurrent() {
    World* world = World::Find();
    return world != nullptr ? world->FindSystem<PhysicsWorld>() : nullptr;
}

PhysicsWorld::PhysicsWorld(World& /*world*/, CreationKey) : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Run(FramePhase /*phase*/, float /*seconds*/) {
    impl_->Sync();
    impl_->Detect();
    impl_->Deliver();
}

void PhysicsWorld::SyncTransforms() {
    impl_->Sync();
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!IsValidLayer(layerA) || !IsValidLayer(layerB)) {
        Log::Warning("Can not set the collision of layers " + std::to_string(layerA) + " and " +
                     std::to_string(layerB) + ": layers are 0 to 31.");
        return;
    }
    auto& masks = impl_->layerMasks;
    const auto set = [&](int from, int to) {
        std::uint32_t& mask = masks[static_cast<std::size_t>(from)];
        mask = ignore ? mask & ~(1u << to) : mask | (1u << to);
    };
    set(layerA, layerB);
    set(layerB, layerA);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    return !impl_->LayersTouch(layerA, layerB);
}

std::uint32_t PhysicsWorld::CollisionMaskOf(int layer) const {
    return IsValidLayer(layer) ? impl_->layerMasks[static_cast<std::size_t>(layer)] : kAllLayers;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, bool hitTriggers) {
    const float length = direction.Magnitude();
    if (length < 1e-6f || !(maxDistance > 0))
        return false;
    impl_->SyncForQuery();
    const float reach = std::isfinite(maxDistance) ? maxDistance : kEndlessRay;
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + direction / length * reach);

    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t, const Impl& i, std::uint32_t m, bool tr)
            : ClosestRayResultCallback(f, t), impl(i), mask(m), triggers(tr) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl.Accepts(proxy, mask, triggers);
        }
        const Impl& impl;
        std::uint32_t mask;
        bool triggers;
    } callback(from, to, *impl_, layerMask, hitTriggers);

    impl_->collisionWorld.rayTest(from, to, callback);
    if (!callback.hasHit())
        return false;
    hit.collider = BodyOf(callback.m_collisionObject)->collider;
    hit.point = FromBullet(callback.m_hitPointWorld);
    hit.normal = FromBullet(callback.m_hitNormalWorld).Normalized();
    hit.distance = callback.m_closestHitFraction * reach;
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius,
                                                   std::uint32_t layerMask, bool hitTriggers) {
    impl_->SyncForQuery();
    btSphereShape shape(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));

    struct Callback final : btCollisionWorld::ContactResultCallback {
        Callback(const btCollisionObject& p, const Impl& i, std::uint32_t m, bool tr)
            : probe(p), impl(i), mask(m), triggers(tr) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl.Accepts(proxy, mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int,
                                 int, const btCollisionObjectWrapper* b, int, int) override {
            if (point.getDistance() > kContactOffset)
                return 0;
            const btCollisionObject* other = a->getCollisionObject() == &probe
                                                 ? b->getCollisionObject()
                                                 : a->getCollisionObject();
            if (const PhysicsBody* body = BodyOf(other); body != nullptr) {
                if (std::find(found.begin(), found.end(), body->collider) == found.end())
                    found.push_back(body->collider);
            }
            return 0;
        }
        const btCollisionObject& probe;
        const Impl& impl;
        std::uint32_t mask;
        bool triggers;
        std::vector<Collider*> found;
    } callback(probe, *impl_, layerMask, hitTriggers);

    impl_->collisionWorld.contactTest(&probe, callback);
    return std::move(callback.found);
}

std::size_t PhysicsWorld::ColliderCount() const {
    return impl_->bodies.size();
}

std::size_t PhysicsWorld::ActiveColliderCount() const {
    return impl_->inWorldCount;
}

std::size_t PhysicsWorld::AwakeColliderCount() const {
    return impl_->wakes.awake.Count();
}

std::size_t PhysicsWorld::TouchingPairCount() const {
    return impl_->touching.size();
}

std::size_t PhysicsWorld::BroadphasePairCount() const {
    return static_cast<std::size_t>(
        impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}

void PhysicsWorld::Register(Collider& collider) {
    impl_->Add(collider);
}

void PhysicsWorld::Unregister(Collider& collider) {
    PhysicsBody* body = collider.body_;
    collider.world_ = nullptr;
    collider.body_ = nullptr;
    if (body != nullptr)
        impl_->Remove(*body);
}

void PhysicsWorld::OnColliderEnabledChanged(Collider& collider) {
    PhysicsBody* body = collider.body_;
    if (body == nullptr)
        return;
    SyncedState& state = impl_->synced[body->index];
    state.enabled = collider.IsEnabled();
    if (state.enabled) {
        impl_->wakes.awake.Insert(body->index);
    } else if (state.inWorld) {
        // Dropped at once, as a destroyed collider is.
        impl_->Leave(*body);
    }
}

void PhysicsWorld::OnColliderShapeChanged(Collider& collider) {
    if (collider.body_ == nullptr)
        return;
    impl_->synced[collider.body_->index].changed = true;
    impl_->wakes.awake.Insert(collider.body_->index);
}

void PhysicsWorld::OnRigidbodiesChanged() {
    ++impl_->rigidbodyEpoch;
}

}  // namespace Engine
