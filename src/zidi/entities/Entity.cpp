/*
 * Places entities when they are shown and runs the life of visual effects. The base show unpacks
 * the entity data from the user data, and the effect's show builds on it, so it must call the base
 * first. An effect then attaches itself to its owner if that owner exists, and its update counts
 * time until it hides itself.
 */
#include "zidi/entities/Entity.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "framework/core/Log.h"
#include "framework/core/Text.h"
#include "framework/entity/EntityComponent.h"
#include "zidi/core/GameEntry.h"

namespace ZIDI {

void Entity::OnShow(const Framework::UserData& userData) {
    Framework::EntityLogic::OnShow(userData);
    // The pointer form of any_cast answers null on a mismatch instead of throwing. The type must
    // match exactly: a shared_ptr to a derived data class is not converted and counts as invalid.
    const auto* data = std::any_cast<EntityDataPtr>(&userData);
    if (!data || !*data) {
        // Drops the data of an earlier show, so a reused instance does not keep it.
        m_EntityData.reset();
        Framework::Log::Error("Entity data is invalid.");
        return;
    }
    m_EntityData = *data;
    GetGameObject().SetName(Framework::Text::Format("[Entity {0}]", Id()));
    GetTransform().SetLocalPosition(m_EntityData->Position());
    GetTransform().SetLocalRotation(m_EntityData->Rotation());
}

void Effect::OnShow(const Framework::UserData& userData) {
    Entity::OnShow(userData);
    Data = std::dynamic_pointer_cast<EffectData>(GetEntityData());
    if (!Data)
        return;
    m_ElapseSeconds = 0;
    Framework::EntityComponent* entities = GameEntry::Entity();
    // Owner id 0 means no owner. The effect then stays at the start pose that the base show gave
    // it.
    if (Data->OwnerEntityId == 0 || !entities || !entities->HasEntity(Data->OwnerEntityId))
        return;
    entities->AttachEntity(Id(), Data->OwnerEntityId, Data->Parent.Get());
}

void Effect::OnAttachTo(Framework::EntityLogic& parentEntity, Engine::Transform& parentTransform,
                        const Framework::UserData& userData) {
    Entity::OnAttachTo(parentEntity, parentTransform, userData);
    // Replaces the start position with one relative to the new parent.
    if (Data)
        GetTransform().SetLocalPosition(Data->LocalPosition);
}

void Effect::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    Entity::OnUpdate(elapseSeconds, realElapseSeconds);
    m_ElapseSeconds += elapseSeconds;
    // A keep time of 0 or less means no self-hiding. With 2 s, the first update that brings the
    // sum to 2 or more hides the effect.
    if (Data && Data->KeepTime() > 0 && m_ElapseSeconds >= Data->KeepTime()) {
        if (Framework::EntityComponent* entities = GameEntry::Entity())
            entities->HideEntity(*this);
    }
}

}  // namespace ZIDI
