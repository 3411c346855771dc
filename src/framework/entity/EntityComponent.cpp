/*
 * Shows, hides, attaches and updates entities, each a pooled object instance driven by a logic
 * component. ShowEntity reuses a kept instance at once or loads a template first, and both ways
 * meet in ShowInstance. entities_ owns the shown records, while the groups hold plain pointers to
 * them in show order. Hiding moves a record to recycleQueue_, and the next OnFrameUpdate hands its
 * instance back to the pool. Logic hooks may hide or detach other entities, so records are looked
 * up again after hooks run, and lists are copied before they are walked.
 */
#include "framework/entity/EntityComponent.h"

#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "framework/core/Log.h"
#include "framework/entity/EntityEvents.h"
#include "framework/instance/TemplateInstancePool.h"
#include "framework/resource/ResourceComponent.h"

#include <algorithm>

namespace Framework {
EntityComponent::EntityComponent() : InstanceManager("Entity", "Entity Instances") {}
EntityComponent::~EntityComponent() = default;

// Only stores the group settings. OnCreate makes the groups from them, and then empties the list.
void EntityComponent::ReadFields(const Engine::DocumentNode& fields) {
    ReadInstanceRoot(fields);
    const Engine::DocumentNode groups = fields["entityGroups"];
    for (std::size_t i = 0; i < groups.Size(); ++i) {
        const Engine::DocumentNode g = groups.At(i);
        authoredGroups_.push_back(
            {g.GetString("name"), g.GetFloat("instanceAutoReleaseInterval", 60.f),
             g.GetInt("instanceCapacity", 16), g.GetFloat("instanceExpireTime", 60.f),
             g.GetInt("instancePriority", 0)});
    }
}

void EntityComponent::OnCreate() {
    FrameworkComponent::OnCreate();
    for (const AuthoredGroup& g : authoredGroups_)
        AddEntityGroup(g.name, g.autoReleaseInterval, g.capacity, g.expireTime, g.priority);
    authoredGroups_.clear();
}

bool EntityComponent::AddEntityGroup(const std::string& name, float instanceAutoReleaseInterval,
                                     int instanceCapacity, float instanceExpireTime,
                                     int instancePriority) {
    if (!IsNewGroupName(name, HasEntityGroup(name)))
        return false;
    // make_unique can not reach the private constructor; this class can, as a friend.
    auto group = std::unique_ptr<EntityGroup>(new EntityGroup(name, GroupObjectNamed(name)));
    group->SetInstanceAutoReleaseInterval(instanceAutoReleaseInterval);
    group->SetInstanceCapacity(instanceCapacity);
    group->SetInstanceExpireTime(instanceExpireTime);
    group->SetInstancePriority(instancePriority);
    groups_.Add(std::move(group));
    return true;
}

// Ends in ShowInstance, FailShow or a pending load. Each refusal goes through FailShow, so the
// caller hears of it by event and not by a return value.
void EntityComponent::ShowEntity(int entityId, const EntityLogicType& entityLogicType,
                                 const std::string& entityAssetName,
                                 const std::string& entityGroupName, int priority,
                                 UserData userData) {
    // Built before the checks so that a failure can report the names and the user data as they
    // were asked for.
    LoadingEntity request{entityAssetName, entityGroupName, entityLogicType, std::move(userData)};
    if (entityLogicType.IsNone()) {
        FailShow(entityId, request, "Entity logic type is invalid.");
        return;
    }
    if (entityAssetName.empty()) {
        FailShow(entityId, request, "Entity asset name is invalid.");
        return;
    }
    EntityGroup* group = GetEntityGroup(entityGroupName);
    if (group == nullptr || !IsUsable(group->GroupObject())) {
        FailShow(entityId, request,
                 fmt::format("Entity group '{0}' is not exist.", entityGroupName));
        return;
    }
    if (HasEntity(entityId)) {
        FailShow(entityId, request, fmt::format("Entity id '{0}' is already exist.", entityId));
        return;
    }
    // The refusal concerns the new request only; the load already under way for this id stays in
    // loading_ and goes on.
    if (IsLoadingEntity(entityId)) {
        FailShow(entityId, request, fmt::format("Entity '{0}' is already being loaded.", entityId));
        return;
    }
    // A kept instance is shown within this call, with a duration of 0. An instance hidden earlier
    // in the same frame is not in the pool yet, as it returns there at the next recycling.
    if (Engine::GameObject* kept = group->InstancePool().Spawn(entityAssetName)) {
        ShowInstance(entityId, std::move(request), *kept, 0.f);
        return;
    }
    ResourceComponent* resource = Resource();
    if (resource == nullptr) {
        FailShow(entityId, request, "Resource component is invalid.");
        return;
    }
    // The ticket tells apart two loads of one id. If entity 7 is asked for with ticket 4, hidden,
    // and asked for again with ticket 5, the late answer for ticket 4 no longer matches and is
    // ignored.
    const std::uint64_t ticket = nextTicket_++;
    // Recorded before the load starts, so that the answer finds its entry however soon it comes.
    loading_.emplace(entityId, Loading{ticket, std::move(request)});
    LoadTemplate(*resource, entityAssetName, priority, entityId, ticket);
}

void EntityComponent::OnTemplateLoaded(int entityId, std::uint64_t ticket, const std::string& text,
                                       float duration) {
    const auto it = loading_.find(entityId);
    if (it == loading_.end() || it->second.ticket != ticket)
        return;  // hidden while loading
    LoadingEntity request = std::move(it->second.request);
    // The entry goes before the entity is shown or refused, so the id no longer counts as loading
    // when hooks and events run.
    loading_.erase(it);
    // Looked up again because the group's object may have been destroyed while the template was
    // loading.
    EntityGroup* group = GetEntityGroup(request.groupName);
    if (group == nullptr || !IsUsable(group->GroupObject())) {
        FailShow(entityId, request,
                 fmt::format("Entity group '{0}' is not exist.", request.groupName));
        return;
    }
    std::string error;
    Engine::GameObject* instance = group->InstancePool().Instantiate(
        request.assetName, text, group->GroupObject()->GetTransform(), error);
    if (instance == nullptr) {
        FailShow(entityId, request,
                 fmt::format("Entity '{0}' is invalid: {1}.", request.assetName, error));
        return;
    }
    ShowInstance(entityId, std::move(request), *instance, duration);
}

void EntityComponent::OnTemplateFailed(int entityId, std::uint64_t ticket,
                                       const std::string& errorMessage) {
    const auto it = loading_.find(entityId);
    if (it == loading_.end() || it->second.ticket != ticket)
        return;
    const LoadingEntity request = std::move(it->second.request);
    loading_.erase(it);
    FailShow(entityId, request, errorMessage);
}

// Gives the instance a logic of exactly the asked type, and reports through isNewLogic whether it
// was made now, which decides if OnInit runs. Null means the logic could not be made.
EntityLogic* EntityComponent::PrepareLogic(Engine::GameObject& instance,
                                           const EntityLogicType& type, bool& isNewLogic) {
    // A kept instance keeps its logic when the same type is asked for again.
    isNewLogic = false;
    if (auto* existing = instance.GetComponent<EntityLogic>()) {
        // Compares the dynamic type, so a logic of a derived class does not count as the asked one
        // and is replaced.
        if (std::type_index(typeid(*existing)) == type.type) {
            existing->SetEnabled(true);
            return existing;
        }
        Engine::World::Get().Destroy(*existing);
    }
    isNewLogic = true;
    return type.create(instance);
}

// Registers the record, runs the hooks and fires the success event. Both callers have already
// checked that the group exists.
void EntityComponent::ShowInstance(int entityId, LoadingEntity request,
                                   Engine::GameObject& instance, float duration) {
    EntityGroup* group = GetEntityGroup(request.groupName);
    bool isNewLogic = false;
    EntityLogic* logic = PrepareLogic(instance, request.logicType, isNewLogic);
    if (logic == nullptr) {
        // Without logic the instance can not serve as an entity, so it is destroyed and not
        // returned to the pool.
        Engine::World::Get().Destroy(instance);
        FailShow(entityId, request,
                 fmt::format("Entity '{0}' can not add entity logic.", request.assetName));
        return;
    }
    auto entity = std::make_unique<Entity>();
    entity->id_ = entityId;
    entity->assetName_ = request.assetName;
    entity->handle_ = Engine::Ref(&instance);
    entity->logic_ = Engine::Ref(logic);
    entity->group_ = group;
    Entity& record = *entity;
    // The record joins both lists and the logic learns of its entity before any hook runs, so
    // OnInit and OnShow can already find the entity by id or attach it.
    entities_.emplace(entityId, std::move(entity));
    logic->entity_ = &record;
    group->entities_.push_back(&record);

    // OnInit runs once per logic object, OnShow at each showing. An instance reused with the same
    // logic type gets OnShow alone.
    if (isNewLogic)
        logic->OnInit(request.userData);
    // Asked from the record again, since OnInit may have destroyed the logic.
    if (EntityLogic* l = record.Logic())
        l->OnShow(request.userData);

    auto e = std::make_shared<ShowEntitySuccessEventArgs>();
    e->entityId = entityId;
    e->entityAssetName = request.assetName;
    e->entityGroupName = request.groupName;
    e->logic = record.logic_;
    e->duration = duration;
    // Moved only now because both hooks above read it.
    e->userData = std::move(request.userData);
    FireEvent(std::move(e));
}

// Logs and fires the failure event but leaves loading_ alone; callers that end a load erase its
// entry first.
void EntityComponent::FailShow(int entityId, const LoadingEntity& request,
                               const std::string& errorMessage) {
    Log::Warning(
        "Show entity failure, entity id '{0}', asset name '{1}', entity group name '{2}', error "
        "message "
        "'{3}'.",
        entityId, request.assetName, request.groupName, errorMessage);
    auto e = std::make_shared<ShowEntityFailureEventArgs>();
    e->entityId = entityId;
    e->entityAssetName = request.assetName;
    e->entityGroupName = request.groupName;
    e->errorMessage = errorMessage;
    e->userData = request.userData;
    FireEvent(std::move(e));
}

Entity* EntityComponent::GetEntity(int entityId) const {
    return RecordOf(entities_, entityId);
}

// Asks the groups in turn and answers the first match, though several entities may share an asset
// name.
Entity* EntityComponent::GetEntity(std::string_view entityAssetName) const {
    return groups_.FirstOf([&](const EntityGroup& g) { return g.GetEntity(entityAssetName); });
}

std::vector<Entity*> EntityComponent::GetEntities(std::string_view entityAssetName) const {
    return groups_.Collect([&](const EntityGroup& g) { return g.GetEntities(entityAssetName); });
}

// The list is a copy, so callers can hide entities while walking it.
std::vector<Entity*> EntityComponent::GetAllLoadedEntities() const {
    return groups_.Collect([](const EntityGroup& g) { return g.GetAllEntities(); });
}

// Compares addresses as well as ids, since a hidden entity's id may already belong to a newer
// record. The pointer is read here, so its record must still exist: a hidden one does until the
// next recycling, one dropped as vanished does not.
bool EntityComponent::IsValidEntity(const Entity* entity) const {
    return entity != nullptr && GetEntity(entity->Id()) == entity;
}

void EntityComponent::HideEntity(int entityId, const UserData& userData) {
    // Hiding a loading entity just forgets the request, with no hook or event. The load itself is
    // not stopped, but its answer finds no matching ticket.
    if (loading_.erase(entityId) > 0)
        return;
    Entity* entity = GetEntity(entityId);
    if (entity == nullptr) {
        Log::Warning("Can not find entity '{0}'.", entityId);
        return;
    }
    InternalHide(*entity, false, userData);
}

void EntityComponent::HideEntity(Entity& entity, const UserData& userData) {
    if (!IsValidEntity(&entity)) {
        Log::Warning("Entity '{0}' is not shown.", entity.Id());
        return;
    }
    InternalHide(entity, false, userData);
}

void EntityComponent::HideEntity(EntityLogic& logic, const UserData& userData) {
    Entity* entity = logic.GetEntity();
    if (!IsValidEntity(entity)) {
        Log::Warning("Entity '{0}' is not shown.", logic.Name());
        return;
    }
    InternalHide(*entity, false, userData);
}

// Hides an entity with everything attached to it, deepest first. If 3 hangs on 2 and 2 on 1,
// hiding 1 runs OnHide for 3, then 2, then 1. During shutdown the hooks still run but the
// completion event does not fire.
void EntityComponent::InternalHide(Entity& entity, bool isShutdown, const UserData& userData) {
    // Kept apart so that the checks below can compare the address without reading an entity that a
    // hook may have hidden.
    const int entityId = entity.Id();
    // Children first; their hooks may hide more, so look each one up again.
    const std::vector<int> children = entity.childIds_;
    for (const int childId : children) {
        if (Entity* child = GetEntity(childId))
            InternalHide(*child, isShutdown, userData);
    }
    if (GetEntity(entityId) != &entity)
        return;  // hidden by a child's hook
    if (entity.parentId_ != 0)
        DetachEntity(entityId, userData);
    // The detach hooks may have hidden this entity too; going on would hide it twice.
    if (GetEntity(entityId) != &entity)
        return;

    const auto it = entities_.find(entityId);
    // The record leaves both lists before OnHide, so lookups no longer find it and its id is free
    // for a new showing. This local pointer keeps it alive meanwhile.
    std::unique_ptr<Entity> record = std::move(it->second);
    entities_.erase(it);
    EntityGroup* group = record->GetEntityGroup();
    std::erase(group->entities_, record.get());
    if (EntityLogic* logic = record->Logic()) {
        // The logic can still reach its entity during OnHide; the link is cut right after.
        logic->OnHide(isShutdown, userData);
        logic->entity_ = nullptr;
    }
    if (!isShutdown) {
        auto e = std::make_shared<HideEntityCompleteEventArgs>();
        e->entityId = entityId;
        e->entityAssetName = record->EntityAssetName();
        e->entityGroupName = group->Name();
        e->userData = userData;
        FireEvent(std::move(e));
    }
    // Queued and not freed, so that pointers held by a walk in progress, such as the one in
    // UpdateEntities, can still be checked with IsValidEntity.
    recycleQueue_.push_back(std::move(record));
}

void EntityComponent::HideAllLoadedEntities(const UserData& userData) {
    for (Entity* entity : GetAllLoadedEntities()) {
        // Entities hidden earlier in this loop, as children or by hooks, are skipped.
        if (IsValidEntity(entity))
            InternalHide(*entity, false, userData);
    }
}

// Drops the requests without firing failure events; answers that still arrive are ignored.
void EntityComponent::HideAllLoadingEntities() {
    loading_.clear();
}

// Finds the transform by path and passes it on. An empty or unknown path leaves it null, which
// attaches the child to the parent's root; the unknown one is also logged.
void EntityComponent::AttachEntity(int childEntityId, int parentEntityId,
                                   std::string_view parentTransformPath, const UserData& userData) {
    Entity* parent = GetEntity(parentEntityId);
    Engine::Transform* transform = nullptr;
    if (parent != nullptr && IsUsable(parent->Handle()) && !parentTransformPath.empty()) {
        transform = parent->Handle()->GetTransform().Find(parentTransformPath);
        if (transform == nullptr) {
            Log::Warning("Can not find transform '{0}' on parent entity '{1}'.",
                         parentTransformPath, parentEntityId);
        }
    }
    AttachEntity(childEntityId, parentEntityId, transform, userData);
}

// Links the two records and tells both logics. It moves no transform itself: OnAttachTo receives
// the target.
void EntityComponent::AttachEntity(int childEntityId, int parentEntityId,
                                   Engine::Transform* parentTransform, const UserData& userData) {
    if (childEntityId == parentEntityId) {
        Log::Error("Can not attach entity when child entity id equals to parent entity id '{0}'.",
                   parentEntityId);
        return;
    }
    Entity* child = GetEntity(childEntityId);
    Entity* parent = GetEntity(parentEntityId);
    if (child == nullptr || parent == nullptr || child->Logic() == nullptr ||
        parent->Logic() == nullptr) {
        Log::Error("Can not attach entity '{0}' to entity '{1}': both must be shown.",
                   childEntityId, parentEntityId);
        return;
    }
    // The parent must not hang below the child already: that would be a loop.
    for (const Entity* e = parent; e != nullptr; e = GetEntity(e->parentId_)) {
        if (e->parentId_ == childEntityId) {
            Log::Error("Can not attach entity '{0}' below its own child entity '{1}'.",
                       childEntityId, parentEntityId);
            return;
        }
        if (e->parentId_ == 0)
            break;
    }
    Engine::Transform& target =
        parentTransform != nullptr ? *parentTransform : parent->Handle()->GetTransform();
    // A target inside the child's own hierarchy would place the child below itself, even where the
    // entity records show no loop.
    if (&target == &child->Handle()->GetTransform() ||
        target.IsChildOf(child->Handle()->GetTransform())) {
        Log::Error("Can not attach entity '{0}' under a transform of its own.", childEntityId);
        return;
    }
    // A child has one parent at a time, so the old link goes first, with its own hooks. Those may
    // hide either entity, hence the check that follows.
    if (child->parentId_ != 0)
        DetachEntity(childEntityId, userData);
    if (!IsValidEntity(child) || !IsValidEntity(parent))
        return;
    child->parentId_ = parentEntityId;
    parent->childIds_.push_back(childEntityId);
    // OnAttachTo may destroy the target. The reference then turns empty, where a plain pointer or
    // reference would dangle.
    const Engine::Ref<Engine::Transform> targetRef(&target);
    child->Logic()->OnAttachTo(*parent->Logic(), target, userData);
    if (IsValidEntity(parent) && IsValidEntity(child) && targetRef && parent->Logic() &&
        child->Logic())
        parent->Logic()->OnAttached(*child->Logic(), *targetRef, userData);
}

// Does nothing for an entity without a parent. Otherwise it cuts the link, then tells the child's
// logic and after it the parent's.
void EntityComponent::DetachEntity(int childEntityId, const UserData& userData) {
    Entity* child = GetEntity(childEntityId);
    if (child == nullptr) {
        Log::Warning("Can not find child entity '{0}'.", childEntityId);
        return;
    }
    if (child->parentId_ == 0)
        return;
    Entity* parent = GetEntity(child->parentId_);
    child->parentId_ = 0;
    if (parent == nullptr)
        return;
    // Both sides of the link are gone before the hooks run, so a hook that hides or detaches the
    // same child does not detach it a second time.
    std::erase(parent->childIds_, childEntityId);
    if (child->Logic() && parent->Logic())
        child->Logic()->OnDetachFrom(*parent->Logic(), userData);
    // OnDetachFrom may have hidden either entity or destroyed a logic, so all four are checked
    // again.
    if (IsValidEntity(parent) && IsValidEntity(child) && child->Logic() && parent->Logic())
        parent->Logic()->OnDetached(*child->Logic(), userData);
}

void EntityComponent::DetachChildEntities(int parentEntityId, const UserData& userData) {
    Entity* parent = GetEntity(parentEntityId);
    if (parent == nullptr) {
        Log::Warning("Can not find parent entity '{0}'.", parentEntityId);
        return;
    }
    // A copy, since each detach erases an id from the parent's own list.
    const std::vector<int> children = parent->childIds_;
    for (const int childId : children)
        DetachEntity(childId, userData);
}

Entity* EntityComponent::GetParentEntity(int childEntityId) const {
    const Entity* child = GetEntity(childEntityId);
    return child != nullptr && child->parentId_ != 0 ? GetEntity(child->parentId_) : nullptr;
}

std::vector<Entity*> EntityComponent::GetChildEntities(int parentEntityId) const {
    std::vector<Entity*> children;
    if (const Entity* parent = GetEntity(parentEntityId)) {
        for (const int id : parent->childIds_) {
            if (Entity* c = GetEntity(id))
                children.push_back(c);
        }
    }
    return children;
}

// The order matters: records hidden since the last frame are returned first, entities whose
// objects are gone are dropped before logic updates run, and the pools are updated last.
void EntityComponent::OnFrameUpdate() {
    RecycleHiddenEntities();
    DropVanishedEntities();
    UpdateEntities();
    const double now = PoolClockNow();
    for (const auto& g : groups_)
        g->InstancePool().Update(now);
}

void EntityComponent::RecycleHiddenEntities() {
    // Taken out whole, so that entities hidden by an OnRecycle hook join a fresh queue for the
    // next frame and do not disturb this walk. The records are freed when this method returns.
    auto queue = std::move(recycleQueue_);
    recycleQueue_.clear();
    for (const auto& record : queue) {
        Engine::GameObject* instance = record->Handle();
        // The instance was destroyed while it waited, so there is nothing to give back and the
        // record is simply freed.
        if (!IsUsable(instance))
            continue;
        EntityGroup* group = record->GetEntityGroup();
        // An instance left attached elsewhere goes back under its group first.
        if (group != nullptr && IsUsable(group->GroupObject()))
            instance->GetTransform().SetParent(&group->GroupObject()->GetTransform(), false);
        if (EntityLogic* logic = record->Logic())
            logic->OnRecycle();
        if (group != nullptr) {
            // Returned under the asset name, the same key that ShowEntity passes to Spawn.
            group->InstancePool().Unspawn(record->EntityAssetName(), *instance);
        } else {
            Engine::World::Get().Destroy(*instance);
        }
    }
}

namespace {

// The logic can be destroyed while its object lives on, so both are checked.
bool IsStillShown(const Entity& entity) {
    return IsUsable(entity.Handle()) && entity.Logic() != nullptr;
}

}  // namespace

void EntityComponent::DropVanishedEntities() {
    // Mostly none has vanished: then no list of them all is made.
    const bool anyVanished = std::any_of(groups_.begin(), groups_.end(), [](const auto& group) {
        const std::vector<Entity*>& entities = group->GetAllEntities();
        return !std::all_of(entities.begin(), entities.end(),
                            [](const Entity* e) { return IsStillShown(*e); });
    });
    if (!anyVanished)
        return;
    // An entity whose object was destroyed behind the manager's back (its
    // scene went) can no longer be shown: forget it.
    for (Entity* entity : GetAllLoadedEntities()) {
        if (IsStillShown(*entity))
            continue;
        const int id = entity->Id();
        Log::Warning("Entity '{0}' ('{1}') was destroyed while shown.", id,
                     entity->EntityAssetName());
        if (Entity* parent = GetEntity(entity->parentId_))
            std::erase(parent->childIds_, id);
        // The children stay shown but lose their parent link. A link left in place would point at
        // whichever entity takes this id later.
        for (const int childId : entity->childIds_) {
            if (Entity* child = GetEntity(childId))
                child->parentId_ = 0;
        }
        std::erase(entity->GetEntityGroup()->entities_, entity);
        // Frees the record at once, without the recycle queue, so no hide or recycle hook runs and
        // no completion event fires. The entity pointer must not be used after this.
        entities_.erase(id);
    }
}

void EntityComponent::UpdateEntities() {
    const Engine::Time& time = Engine::World::Get().GetTime();
    // Logic may hide entities (its own included) while the list is walked.
    updating_.clear();
    // The pointers are gathered before any logic runs, so an entity shown during the walk gets its
    // first update in the next frame.
    for (const auto& group : groups_) {
        const std::vector<Entity*>& entities = group->GetAllEntities();
        updating_.insert(updating_.end(), entities.begin(), entities.end());
    }
    for (Entity* entity : updating_) {
        // Skips entities hidden earlier in this walk. Their records wait in recycleQueue_, so the
        // pointers can still be read.
        if (!IsValidEntity(entity))
            continue;
        EntityLogic* logic = entity->Logic();
        if (logic != nullptr && logic->Available())
            logic->OnUpdate(time.deltaTime, time.unscaledDeltaTime);
    }
}

void EntityComponent::OnDestroy() {
    Shutdown();
    FrameworkComponent::OnDestroy();
}

// Hides what is left without completion events, then empties the pools. The groups themselves
// remain, with no entities.
void EntityComponent::Shutdown() {
    loading_.clear();
    for (Entity* entity : GetAllLoadedEntities()) {
        if (!IsValidEntity(entity))
            continue;
        // Entities whose object or logic is already gone get no hooks; clearing entities_ below
        // frees their records.
        if (IsUsable(entity->Handle()) && entity->Logic() != nullptr) {
            InternalHide(*entity, true, {});
        }
    }
    for (const auto& g : groups_) {
        // The groups' plain pointers go before entities_ frees the records they point to.
        g->entities_.clear();
        g->InstancePool().ReleaseAll();
    }
    entities_.clear();
    // Cleared last, because the loop above still checks pointers to records that were moved here.
    // These instances get no OnRecycle.
    recycleQueue_.clear();
}

}  // namespace Framework
