#pragma once
// The game's entity logics: the common base Entity (it keeps the data the
// entity was shown with and places the entity at its start pose) and Effect, a
// short-lived visual effect that hides itself after its keep time.

#include "framework/entity/EntityLogic.h"
#include "zidi/entities/EntityData.h"

#include <memory>

namespace ZIDI {

class Entity : public Framework::EntityLogic {
public:
    // The framework entity's id.
    int Id() const { return EntityId(); }
    const EntityDataPtr& GetEntityData() const { return m_EntityData; }

    void OnShow(const Framework::UserData& userData) override;

protected:
    Entity() = default;

private:
    EntityDataPtr m_EntityData;
};

class Effect final : public Entity {
public:
    std::shared_ptr<EffectData> Data;

    void OnShow(const Framework::UserData& userData) override;
    void OnAttachTo(Framework::EntityLogic& parentEntity, Engine::Transform& parentTransform,
                    const Framework::UserData& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

    float ElapseSeconds() const { return m_ElapseSeconds; }

private:
    float m_ElapseSeconds = 0;
};

}  // namespace ZIDI
