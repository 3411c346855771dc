#pragma once
// What a behaviour learns about a collision-enter: the other collider, its
// object and rigid body, and where the two touch. Each side gets its own
// record, seen from that side.

#include "engine/core/Math.h"

#include <vector>

namespace Engine {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vec3 point;            // midway between the two surfaces
    Vec3 normal;           // unit, from the other collider towards this one
    float separation = 0;  // negative while the shapes overlap
};

struct Collision {
    Collider* thisCollider = nullptr;
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Rigidbody* rigidbody = nullptr;    // the other collider's rigid body, if any
    std::vector<ContactPoint> contacts;
};

// The nearest hit of a ray.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

}  // namespace Engine
