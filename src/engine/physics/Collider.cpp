/*
 * Holds the colliders' shape settings and reports changes to the physics world. A collider
 * registers with the current world's PhysicsWorld when built and unregisters when destroyed; in
 * between, changes of geometry go through MarkShapeChanged and switching on or off through
 * SetEnabled. Without a current world nothing is registered, so each notice first checks world_.
 * The ReadFields overrides read the common fields first and use the setters, so loaded values get
 * the same checks and notices as values set in code.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <string>

namespace Engine {
namespace {

// NaN fails the comparison too, so it also becomes 0 with a warning.
float NonNegative(float value, const char* what) {
    if (value >= 0)
        return value;
    Log::Warning(std::string("A collider's ") + what + " can not be negative; " +
                 std::to_string(value) + " is taken as 0.");
    return 0;
}

Vec3 NonNegative(Vec3 value, const char* what) {
    return {NonNegative(value.x, what), NonNegative(value.y, what), NonNegative(value.z, what)};
}

}  // namespace

Collider::Collider() {
    if (World* world = World::Find())
        PhysicsWorld::GetOrCreate(*world).Register(*this);
}

Collider::~Collider() {
    if (world_ != nullptr)
        world_->Unregister(*this);
}

void Collider::SetCenter(Vec3 center) {
    center_ = center;
    MarkShapeChanged();
}

void Collider::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    // Changed before the call, so the physics world sees the new state when it asks the collider.
    enabled_ = enabled;
    if (world_ != nullptr)
        world_->OnColliderEnabledChanged(*this);
}

void Collider::MarkShapeChanged() {
    // Counted even without a world, so a changed shape can be told from an older version of
    // itself.
    ++shapeVersion_;
    if (world_ != nullptr)
        world_->OnColliderShapeChanged(*this);
}

// The order matters: a collider being destroyed answers false before its game object is asked for.
bool Collider::IsActiveAndEnabled() const {
    return enabled_ && !IsDestroying() && GetGameObject().ActiveInHierarchy();
}

Rigidbody* Collider::AttachedRigidbody() const {
    return GetGameObject().GetComponentInParent<Rigidbody>();
}

int Collider::Layer() const {
    return GetGameObject().Layer();
}

void Collider::ReadFields(const DocumentNode& fields) {
    // The current value is handed in as the fallback for each field.
    SetCenter(fields.GetVec3("center", center_));
    SetIsTrigger(fields.GetBool("isTrigger", isTrigger_));
    SetEnabled(fields.GetBool("enabled", enabled_));
}

void BoxCollider::SetSize(Vec3 size) {
    size_ = NonNegative(size, "size");
    MarkShapeChanged();
}

void BoxCollider::ReadFields(const DocumentNode& fields) {
    Collider::ReadFields(fields);
    SetSize(fields.GetVec3("size", size_));
}

void SphereCollider::SetRadius(float radius) {
    radius_ = NonNegative(radius, "radius");
    MarkShapeChanged();
}

void SphereCollider::ReadFields(const DocumentNode& fields) {
    Collider::ReadFields(fields);
    SetRadius(fields.GetFloat("radius", radius_));
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = NonNegative(radius, "radius");
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = NonNegative(height, "height");
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(Axis direction) {
    direction_ = direction;
    MarkShapeChanged();
}

void CapsuleCollider::ReadFields(const DocumentNode& fields) {
    Collider::ReadFields(fields);
    SetRadius(fields.GetFloat("radius", radius_));
    SetHeight(fields.GetFloat("height", height_));
    const DocumentNode direction = fields["direction"];
    if (direction.IsNull())
        return;
    const std::string name = direction.IsString() ? direction.AsString() : std::string();
    // The number 2 and the string "Z" both give 2. Names must be upper case; "z", a list or a bool
    // gives -1 and is refused below, before the cast to Axis.
    const int index = direction.IsNumber() ? direction.AsInt(-1)
                      : name == "X"        ? 0
                      : name == "Y"        ? 1
                      : name == "Z"        ? 2
                                           : -1;
    if (index < 0 || index > 2) {
        Log::Warning("Unknown capsule direction '" + direction.Dump() + "' on '" +
                     GetGameObject().Name() + "'; it stays along Y.");
        return;
    }
    SetDirection(static_cast<Axis>(index));
}

}  // namespace Engine
