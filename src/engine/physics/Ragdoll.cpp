/*
 * Pushes one stored flag onto the colliders and rigid bodies below the object, once at creation
 * and again on each switch. No list of bones is kept, so one attached later keeps its own state
 * until the next push.
 */
#include "engine/physics/Ragdoll.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace Engine {

void Ragdoll::SetRagdollEnabled(bool enabled) {
    ragdollEnabled_ = enabled;
    ApplyToBones();
}

void Ragdoll::OnCreate() {
    ApplyToBones();
}

void Ragdoll::ReadFields(const DocumentNode& fields) {
    // Only stores the flag, with its current value as the fallback; the bones follow when
    // ApplyToBones next runs.
    ragdollEnabled_ = fields.GetBool("ragdollEnabled", ragdollEnabled_);
}

void Ragdoll::ApplyToBones() const {
    // The bones are the descendants; the body's own object keeps its colliders.
    for (const Transform* child : GetTransform().Children()) {
        const GameObject& bone = child->GetGameObject();
        std::vector<Collider*> colliders;
        bone.GetComponentsInChildren(colliders, true);
        for (Collider* collider : colliders)
            collider->SetEnabled(ragdollEnabled_);
        std::vector<Rigidbody*> bodies;
        bone.GetComponentsInChildren(bodies, true);
        for (Rigidbody* body : bodies)
            body->SetIsKinematic(!ragdollEnabled_);
    }
}

}  // namespace Engine
