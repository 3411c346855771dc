#pragma once

namespace Engine {

// Names the physics component types for scene documents: "BoxCollider",
// "SphereCollider", "CapsuleCollider", "Rigidbody", "Ragdoll".
void RegisterPhysicsComponents();

}  // namespace Engine
