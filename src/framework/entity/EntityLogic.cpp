/*
 * Default hooks of an entity's logic, which switch its object on and off and move it between
 * parents. OnInit records the layer and parent that OnHide and OnDetachFrom later restore, so it
 * has to run before them.
 */
#include "framework/entity/EntityLogic.h"

#include "engine/scene/GameObject.h"
#include "framework/core/Log.h"
#include "framework/entity/Entity.h"

namespace Framework {

int EntityLogic::EntityId() const {
    return entity_ != nullptr ? entity_->Id() : 0;
}

bool EntityLogic::Visible() const {
    return available_ && GetGameObject().ActiveSelf();
}

void EntityLogic::SetVisible(bool visible) {
    if (!available_) {
        Log::Warning("Entity '{0}' is not available.", Name());
        return;
    }
    if (GetGameObject().ActiveSelf() == visible)
        return;
    GetGameObject().SetActive(visible);
}

// Runs once per logic instance, so a reused instance goes back to the state recorded here, not to
// that of its latest show.
void EntityLogic::OnInit(const UserData& /*userData*/) {
    originalLayer_ = GetGameObject().Layer();
    originalParent_ = Engine::Ref(GetTransform().Parent());
}

void EntityLogic::OnRecycle() {}

void EntityLogic::OnShow(const UserData& /*userData*/) {
    // Set before SetVisible, which refuses while the logic is unavailable.
    available_ = true;
    SetVisible(true);
}

void EntityLogic::OnHide(bool /*isShutdown*/, const UserData& /*userData*/) {
    GetGameObject().SetLayer(originalLayer_);
    // Switched off while still available: with the flag cleared first, SetVisible would only log
    // and leave the object active.
    SetVisible(false);
    available_ = false;
}

void EntityLogic::OnAttached(EntityLogic& /*childEntity*/, Engine::Transform& /*parentTransform*/,
                             const UserData& /*userData*/) {}

void EntityLogic::OnDetached(EntityLogic& /*childEntity*/, const UserData& /*userData*/) {}

void EntityLogic::OnAttachTo(EntityLogic& /*parentEntity*/, Engine::Transform& parentTransform,
                             const UserData& /*userData*/) {
    GetTransform().SetParent(&parentTransform);
}

void EntityLogic::OnDetachFrom(EntityLogic& /*parentEntity*/, const UserData& /*userData*/) {
    GetTransform().SetParent(originalParent_.Get());
}

void EntityLogic::OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

}  // namespace Framework
