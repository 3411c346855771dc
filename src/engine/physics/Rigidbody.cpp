#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Document.h"

namespace Engine {

// Which colliders move and which stay depends on where the rigid bodies are.
Rigidbody::Rigidbody() {
    if (PhysicsWorld* physics = PhysicsWorld::FindCurrent())
        physics->OnRigidbodiesChanged();
}

Rigidbody::~Rigidbody() {
    if (PhysicsWorld* physics = PhysicsWorld::FindCurrent())
        physics->OnRigidbodiesChanged();
}

void Rigidbody::ReadFields(const DocumentNode& fields) {
    SetIsKinematic(fields.GetBool("isKinematic", isKinematic_));
    SetUseGravity(fields.GetBool("useGravity", useGravity_));
    SetVelocity(fields.GetVec3("velocity", velocity_));
}

}  // namespace Engine
