/*
 * Shared groundwork for managers that build instances from templates: it resolves the instance
 * root and group objects, requests templates and queues events. The root and the resource loader
 * are held as Refs and looked up again when they no longer resolve. Load results return through
 * the two virtual template hooks.
 */
#include "framework/instance/InstanceManager.h"

#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "framework/core/Log.h"
#include "framework/event/EventComponent.h"
#include "framework/instance/TemplateInstancePool.h"
#include "framework/resource/ResourceComponent.h"

namespace Framework {

bool IsUsable(const Engine::GameObject* object) {
    return object != nullptr && !object->IsDestroying();
}

InstanceManager::InstanceManager(std::string_view kind, std::string_view defaultRootName)
    : kind_(kind), defaultRootName_(defaultRootName) {}

InstanceManager::~InstanceManager() = default;

void InstanceManager::ReadInstanceRoot(const Engine::DocumentNode& fields) {
    // The present path is passed as the fallback. A root already resolved stays in use, because
    // InstanceRoot checks its cached Ref before the path.
    instanceRootPath_ = fields.GetString("instanceRoot", instanceRootPath_);
}

void InstanceManager::SetResourceComponent(ResourceComponent* resource) {
    resource_ = Engine::Ref(resource);
}

// An explicitly set loader wins; otherwise the registered one is looked up on each call, so
// callers must handle null.
ResourceComponent* InstanceManager::Resource() const {
    if (ResourceComponent* r = resource_.Get())
        return r;
    return Services::Find<ResourceComponent>();
}

// Resolved on first use and cached; if the cached root has gone, the next call finds or makes
// another.
Engine::Transform& InstanceManager::InstanceRoot() {
    if (Engine::Transform* root = instanceRoot_.Get())
        return *root;
    Engine::Transform& root =
        FindOrMakeInstanceRoot(GetTransform(), instanceRootPath_, defaultRootName_, kind_);
    instanceRoot_ = Engine::Ref(&root);
    return root;
}

bool InstanceManager::IsNewGroupName(const std::string& name, bool exists) const {
    if (name.empty()) {
        Log::Error("{0} group name is invalid.", kind_);
        return false;
    }
    if (exists) {
        Log::Warning("{0} group '{1}' is already exist.", kind_, name);
        return false;
    }
    return true;
}

Engine::GameObject& InstanceManager::GroupObjectNamed(const std::string& name) {
    Engine::Transform& root = InstanceRoot();
    Engine::Transform* existing = root.Find(name);
    return existing != nullptr ? existing->GetGameObject()
                               : Engine::GameObject::Create(name, &root);
}

void InstanceManager::LoadTemplate(ResourceComponent& resource, const std::string& assetName,
                                   int priority, int id, std::uint64_t ticket) {
    // The callbacks capture a Ref rather than `this`, so an answer arriving after the manager is
    // gone is dropped. `id` and `ticket` come back unchanged, letting the derived class match the
    // answer to its request.
    const Engine::Ref<InstanceManager> self(this);
    LoadAssetCallbacks callbacks;
    callbacks.success = [self, id, ticket](const std::string&, const AssetPtr& asset,
                                           float duration, const UserData&) {
        // A null asset is passed on as empty text, not as a failure.
        if (InstanceManager* m = self.Get())
            m->OnTemplateLoaded(id, ticket, asset ? asset->bytes : std::string(), duration);
    };
    callbacks.failure = [self, id, ticket](const std::string&, LoadResourceStatus,
                                           const std::string& error, const UserData&) {
        if (InstanceManager* m = self.Get())
            m->OnTemplateFailed(id, ticket, error);
    };
    resource.LoadAsset(assetName, priority, std::move(callbacks), UserData(this));
}

// With no event component registered, the event is discarded silently.
void InstanceManager::FireEvent(GameEventPtr e) const {
    if (EventComponent* events = Services::Find<EventComponent>())
        events->Fire(this, std::move(e));
}

}  // namespace Framework
