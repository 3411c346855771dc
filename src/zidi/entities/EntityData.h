#pragma once
// Entity data: the identity and start values an entity is shown with. The
// caller makes a new record for each show; the entity keeps it for its life.

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <memory>

namespace Engine {
class Transform;
}

namespace ZIDI {

class EntityData {
public:
    virtual ~EntityData() = default;

    int Id() const { return m_Id; }
    int TypeId() const { return m_TypeId; }
    Engine::Vec3 Position() const { return m_Position; }
    void SetPosition(Engine::Vec3 position) { m_Position = position; }
    Engine::Quat Rotation() const { return m_Rotation; }
    void SetRotation(Engine::Quat rotation) { m_Rotation = rotation; }

protected:
    EntityData() = default;
    // A fresh serial entity id.
    explicit EntityData(int typeId);
    EntityData(int entityId, int typeId) : m_Id(entityId), m_TypeId(typeId) {}

private:
    int m_Id = 0;
    int m_TypeId = 0;
    Engine::Vec3 m_Position{0, 0, 0};
    Engine::Quat m_Rotation = Engine::Quat::Identity();
};

class DefaultEntityData : public EntityData {
public:
    DefaultEntityData() = default;
    explicit DefaultEntityData(int typeId) : EntityData(typeId) {}
    DefaultEntityData(int entityId, int typeId) : EntityData(entityId, typeId) {}

    int OwnerEntityId = 0;                  // 0: no owner
    Engine::Ref<Engine::Transform> Parent;  // none: the owner's root
    Engine::Vec3 LocalPosition{0, 0, 0};
};

class EffectData final : public DefaultEntityData {
public:
    EffectData() = default;
    explicit EffectData(int typeId) : DefaultEntityData(typeId), m_KeepTime(3.f) {}
    EffectData(int entityId, int typeId) : DefaultEntityData(entityId, typeId) {}

    float KeepTime() const { return m_KeepTime; }
    void SetKeepTime(float seconds) { m_KeepTime = seconds; }

private:
    float m_KeepTime = 0;
};

class PlayerRootData final : public DefaultEntityData {
public:
    using DefaultEntityData::DefaultEntityData;
    int PlayerId = 0;
    int CarId = 0;
    float MoveSpeed = 0;
    float CarSpeed = 0;
    float MotorSpeed = 0;
};

class DropMoneyData final : public DefaultEntityData {
public:
    using DefaultEntityData::DefaultEntityData;
};

class PoliceBulletData final : public DefaultEntityData {
public:
    using DefaultEntityData::DefaultEntityData;
};

// Entities are shown with their data as user data, always held as this type.
using EntityDataPtr = std::shared_ptr<EntityData>;

}  // namespace ZIDI
