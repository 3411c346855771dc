#pragma once
// The entity manager: entity groups, and the entities shown in them from
// `.template` assets. Showing an entity loads its template through the
// resource loader (on a later frame; an instance kept in the group's pool is
// reused at once), builds it under the group's object, adds the requested
// logic to its root and runs the logic's hooks; success or failure is then
// fired on the event bus with the caller's user data. Entities may be
// attached to one another; hiding a parent hides its children first.
//
// Document fields: "instanceRoot" (path of the object groups are made under,
// below this object or anywhere in the scene; default a child "Entity
// Instances"), "entityGroups" ([{"name", "instanceAutoReleaseInterval",
// "instanceCapacity", "instanceExpireTime", "instancePriority"}]).

#include "framework/core/UserData.h"
#include "framework/entity/Entity.h"
#include "framework/entity/EntityLogic.h"
#include "framework/instance/InstanceManager.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {
class Transform;
}

namespace Framework {

class EntityComponent final : public InstanceManager {
public:
    EntityComponent();
    ~EntityComponent() override;

    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnCreate() override;
    void OnFrameUpdate() override;
    void OnDestroy() override;

    bool HasEntityGroup(std::string_view name) const { return GetEntityGroup(name) != nullptr; }
    EntityGroup* GetEntityGroup(std::string_view name) const { return groups_.Find(name); }
    std::vector<EntityGroup*> GetAllEntityGroups() const { return groups_.All(); }
    int EntityGroupCount() const { return groups_.Count(); }
    // False (and logged) for an empty name or one that exists already.
    bool AddEntityGroup(const std::string& name, float instanceAutoReleaseInterval = 60.f,
                        int instanceCapacity = 16, float instanceExpireTime = 60.f,
                        int instancePriority = 0);

    // Success or failure comes as an event. An id that is shown or loading
    // already, an unknown group, an empty asset name or an empty logic type
    // fail the same way.
    void ShowEntity(int entityId, const EntityLogicType& entityLogicType,
                    const std::string& entityAssetName, const std::string& entityGroupName,
                    int priority = 0, UserData userData = {});
    template <class T>
    void ShowEntity(int entityId, const std::string& entityAssetName,
                    const std::string& entityGroupName, int priority = 0, UserData userData = {}) {
        ShowEntity(entityId, EntityLogicType::Of<T>(), entityAssetName, entityGroupName, priority,
                   std::move(userData));
    }

    int EntityCount() const { return static_cast<int>(entities_.size()); }
    bool HasEntity(int entityId) const { return GetEntity(entityId) != nullptr; }
    bool HasEntity(std::string_view entityAssetName) const {
        return GetEntity(entityAssetName) != nullptr;
    }
    Entity* GetEntity(int entityId) const;
    Entity* GetEntity(std::string_view entityAssetName) const;
    std::vector<Entity*> GetEntities(std::string_view entityAssetName) const;
    std::vector<Entity*> GetAllLoadedEntities() const;
    bool IsLoadingEntity(int entityId) const { return loading_.contains(entityId); }
    std::vector<int> GetAllLoadingEntityIds() const { return SortedKeys(loading_); }
    bool IsValidEntity(const Entity* entity) const;

    // Hiding an entity that is still loading drops it when it arrives.
    // Unknown ids are logged and ignored.
    void HideEntity(int entityId, const UserData& userData = {});
    void HideEntity(Entity& entity, const UserData& userData = {});
    void HideEntity(EntityLogic& logic, const UserData& userData = {});
    void HideAllLoadedEntities(const UserData& userData = {});
    void HideAllLoadingEntities();

    // Attaching moves the child under `parentTransform` (the parent's root
    // when none); refused when it would make a loop.
    void AttachEntity(int childEntityId, int parentEntityId,
                      Engine::Transform* parentTransform = nullptr, const UserData& userData = {});
    // The transform is found below the parent's root by name or path.
    void AttachEntity(int childEntityId, int parentEntityId, std::string_view parentTransformPath,
                      const UserData& userData = {});
    void DetachEntity(int childEntityId, const UserData& userData = {});
    void DetachChildEntities(int parentEntityId, const UserData& userData = {});
    Entity* GetParentEntity(int childEntityId) const;
    std::vector<Entity*> GetChildEntities(int parentEntityId) const;

private:
    struct LoadingEntity {
        std::string assetName;
        std::string groupName;
        EntityLogicType logicType;
        UserData userData;
    };
    void OnTemplateLoaded(int entityId, std::uint64_t ticket, const std::string& text,
                          float duration) override;
    void OnTemplateFailed(int entityId, std::uint64_t ticket,
                          const std::string& errorMessage) override;
    // Whether the logic is initialised depends on whether it is new, not the
    // instance: a kept instance keeps a logic of the same type.
    void ShowInstance(int entityId, LoadingEntity request, Engine::GameObject& instance,
                      float duration);
    EntityLogic* PrepareLogic(Engine::GameObject& instance, const EntityLogicType& type,
                              bool& isNewLogic);
    void FailShow(int entityId, const LoadingEntity& request, const std::string& errorMessage);
    void InternalHide(Entity& entity, bool isShutdown, const UserData& userData);
    void RecycleHiddenEntities();
    void DropVanishedEntities();
    void UpdateEntities();
    void Shutdown();

    GroupList<EntityGroup> groups_;
    std::unordered_map<int, std::unique_ptr<Entity>> entities_;
    struct Loading {
        std::uint64_t ticket;
        LoadingEntity request;
    };
    std::unordered_map<int, Loading> loading_;
    std::vector<std::unique_ptr<Entity>> recycleQueue_;
    struct AuthoredGroup {
        std::string name;
        float autoReleaseInterval;
        int capacity;
        float expireTime;
        int priority;
    };
    std::vector<AuthoredGroup> authoredGroups_;
    std::uint64_t nextTicket_ = 1;
    // The entities an update walks, taken afresh every frame into the same
    // storage: the walk must not see the list change under it.
    std::vector<Entity*> updating_;
};

}  // namespace Framework
