#pragma once
// The entity manager's records: a shown entity (its id, asset, group, logic
// and its place among attached entities) and an entity group (a named set of
// entities with the settings of its instance pool).

#include "engine/core/Object.h"
#include "framework/instance/TemplateInstancePool.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Framework {

class EntityGroup;
class EntityLogic;

class Entity {
public:
    int Id() const { return id_; }
    const std::string& EntityAssetName() const { return assetName_; }
    // The instance's root object; none once it has been destroyed.
    Engine::GameObject* Handle() const { return handle_.Get(); }
    EntityGroup* GetEntityGroup() const { return group_; }
    EntityLogic* Logic() const { return logic_.Get(); }

private:
    friend class EntityComponent;
    friend class EntityGroup;
    int id_ = 0;
    std::string assetName_;
    Engine::Ref<Engine::GameObject> handle_;
    Engine::Ref<EntityLogic> logic_;
    EntityGroup* group_ = nullptr;
    int parentId_ = 0;
    std::vector<int> childIds_;
};

class EntityGroup {
public:
    const std::string& Name() const { return name_; }
    float InstanceAutoReleaseInterval() const { return pool_.AutoReleaseInterval(); }
    void SetInstanceAutoReleaseInterval(float seconds) { pool_.SetAutoReleaseInterval(seconds); }
    int InstanceCapacity() const { return pool_.Capacity(); }
    void SetInstanceCapacity(int capacity) { pool_.SetCapacity(capacity); }
    float InstanceExpireTime() const { return pool_.ExpireTime(); }
    void SetInstanceExpireTime(float seconds) { pool_.SetExpireTime(seconds); }
    // Groups of higher priority keep their instances when the game trims
    // pools; kept as authored.
    int InstancePriority() const { return priority_; }
    void SetInstancePriority(int priority) { priority_ = priority; }
    Engine::GameObject* GroupObject() const { return object_.Get(); }

    int EntityCount() const { return static_cast<int>(entities_.size()); }
    bool HasEntity(int entityId) const { return GetEntity(entityId) != nullptr; }
    bool HasEntity(std::string_view assetName) const { return GetEntity(assetName) != nullptr; }
    Entity* GetEntity(int entityId) const;
    Entity* GetEntity(std::string_view assetName) const;
    std::vector<Entity*> GetEntities(std::string_view assetName) const;
    // In show order.
    const std::vector<Entity*>& GetAllEntities() const { return entities_; }
    TemplateInstancePool& InstancePool() { return pool_; }

private:
    friend class EntityComponent;
    EntityGroup(std::string name, Engine::GameObject& object);

    std::string name_;
    int priority_ = 0;
    Engine::Ref<Engine::GameObject> object_;
    std::vector<Entity*> entities_;
    TemplateInstancePool pool_;
};

}  // namespace Framework
