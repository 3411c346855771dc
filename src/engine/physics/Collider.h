#pragma once
// Colliders: the shapes a scene object touches other objects with. A collider
// takes part in contact detection while it is enabled and its object is
// active in the hierarchy; the physics world of the current world picks it up
// at the next physics step (or query) and drops it at once when it is disabled
// or destroyed.
//
// A collider with no rigid body on its object or an ancestor is static: two
// static colliders never touch, so a trigger-enter or collision-enter always
// involves at least one collider with a rigid body (as the game expects of
// its trigger volumes). Colliders that share one rigid body are parts of the
// same body and never touch each other either.

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace Engine {

class PhysicsWorld;
class Rigidbody;
struct PhysicsBody;

class Collider : public Component {
public:
    enum class ShapeType { Box, Sphere, Capsule };

    ~Collider() override;

    virtual ShapeType GetShapeType() const = 0;

    // Offset of the shape from the object's origin, in the object's own space.
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger) { isTrigger_ = isTrigger; }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an active object and not being destroyed.
    bool IsActiveAndEnabled() const;

    // The rigid body on this object or its nearest ancestor, or none.
    Rigidbody* AttachedRigidbody() const;
    // The layer of the collider's object.
    int Layer() const;

    // Document fields: "center" [x, y, z], "isTrigger" and "enabled".
    void ReadFields(const DocumentNode& fields) override;

protected:
    Collider();
    // Tells the physics world that the shape's own dimensions changed.
    void MarkShapeChanged();

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    PhysicsBody* body_ = nullptr;
    std::uint32_t shapeVersion_ = 1;
    Vec3 center_{};
    bool isTrigger_ = false;
    bool enabled_ = true;
};

class BoxCollider final : public Collider {
public:
    ShapeType GetShapeType() const override { return ShapeType::Box; }
    // Edge lengths along the object's own axes.
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 size);

    // Collider fields and "size" [x, y, z].
    void ReadFields(const DocumentNode& fields) override;

private:
    Vec3 size_ = Vec3::One();
};

class SphereCollider final : public Collider {
public:
    ShapeType GetShapeType() const override { return ShapeType::Sphere; }
    float Radius() const { return radius_; }
    void SetRadius(float radius);

    // Collider fields and "radius".
    void ReadFields(const DocumentNode& fields) override;

private:
    float radius_ = 0.5f;
};

// A capsule along one of the object's axes; `Height` is the whole length,
// caps included, so a height below twice the radius makes a sphere.
class CapsuleCollider final : public Collider {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };

    ShapeType GetShapeType() const override { return ShapeType::Capsule; }
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    Axis Direction() const { return direction_; }
    void SetDirection(Axis direction);

    // Collider fields, "radius", "height" and "direction" (0, 1, 2 or "X", "Y", "Z").
    void ReadFields(const DocumentNode& fields) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    Axis direction_ = Axis::Y;
};

}  // namespace Engine
