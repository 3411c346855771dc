/*
 * Ties the names written in scene documents to concrete component types; changing a string here
 * breaks documents that use it, while a C++ class can be renamed freely.
 */
#include "engine/physics/Register.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

void RegisterPhysicsComponents() {
    ComponentTypeRegistry::Register<BoxCollider>("BoxCollider");
    ComponentTypeRegistry::Register<SphereCollider>("SphereCollider");
    ComponentTypeRegistry::Register<CapsuleCollider>("CapsuleCollider");
    ComponentTypeRegistry::Register<Rigidbody>("Rigidbody");
    ComponentTypeRegistry::Register<Ragdoll>("Ragdoll");
}

}  // namespace Engine
