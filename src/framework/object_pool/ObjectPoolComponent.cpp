/*
 * Keeps objects for reuse and decides which free ones to let go. A pool pairs each object with a
 * spawn count: Register adds the pair, Spawn raises the count and Unspawn lowers it, and an object
 * with a count above zero stays until Shutdown. Capacity, expiry and the timed check all end in
 * ReleaseWhere, which picks the victims. Last use times come from the pool's own clock, which
 * moves only in Update, so expiry depends on the component updating its pools each frame.
 */
#include "framework/object_pool/ObjectPoolComponent.h"

#include "engine/scene/World.h"
#include "framework/core/Log.h"

#include <algorithm>

namespace Framework {

ObjectPool::ObjectPool(std::string name, bool allowMultiSpawn, float autoReleaseInterval,
                       int capacity, float expireTime, int priority)
    : name_(std::move(name)),
      allowMultiSpawn_(allowMultiSpawn),
      autoReleaseInterval_(autoReleaseInterval),
      capacity_(std::max(capacity, 0)),
      expireTime_(std::max(expireTime, 0.f)),
      priority_(priority) {}

ObjectPool::~ObjectPool() {
    Shutdown();
}

std::size_t ObjectPool::CanReleaseCount() const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [this](const Entry& e) { return CanRelease(e); }));
}

// A negative capacity becomes 0, which keeps the later cast to size_t from turning it into a huge
// limit.
void ObjectPool::SetCapacity(int capacity) {
    capacity_ = std::max(capacity, 0);
    Release();
}

void ObjectPool::SetExpireTime(float expireTime) {
    expireTime_ = std::max(expireTime, 0.f);
    Release();
}

PoolObject& ObjectPool::Register(std::unique_ptr<PoolObject> object, bool spawned) {
    PoolObject& ref = *object;
    // Starts the object's age at the pool's present. Left at 0, an object added at pool time 100
    // with an expire time of 60 would count as expired at once, since 0 <= 40.
    ref.lastUseTime_ = time_;
    entries_.push_back({std::move(object), spawned ? 1 : 0});
    if (spawned)
        ref.OnSpawn();
    if (Count() > static_cast<std::size_t>(capacity_))
        Release();
    return ref;
}

bool ObjectPool::CanSpawn(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.object->Name() == name && (allowMultiSpawn_ || e.spawnCount == 0);
    });
}

// Takes the first match in registration order. A multi-spawn pool therefore hands out the same
// object for a name while it stays in the pool, and its count rises with each spawn.
PoolObject* ObjectPool::Spawn(std::string_view name) {
    for (Entry& entry : entries_) {
        if (entry.object->Name() != name || (!allowMultiSpawn_ && entry.spawnCount > 0))
            continue;
        ++entry.spawnCount;
        entry.object->lastUseTime_ = time_;
        entry.object->OnSpawn();
        return entry.object.get();
    }
    return nullptr;
}

bool ObjectPool::Unspawn(PoolObject& object) {
    Entry* entry = Find(object);
    if (entry == nullptr || entry->spawnCount == 0) {
        Log::Warning(
            "Can not unspawn object '{0}' in object pool '{1}': it is not spawned from it.",
            object.Name(), name_);
        return false;
    }
    --entry->spawnCount;
    object.lastUseTime_ = time_;
    object.OnUnspawn();
    // Giving back one of several spawns frees no room, so the release waits for a count of 0. It
    // may free the very object just given back, so callers must not use that object after Unspawn.
    if (Count() > static_cast<std::size_t>(capacity_) && entry->spawnCount == 0)
        Release();
    return true;
}

bool ObjectPool::IsSpawned(const PoolObject& object) const {
    const Entry* entry = Find(object);
    return entry != nullptr && entry->spawnCount > 0;
}

void ObjectPool::Release() {
    const std::size_t count = Count();
    const auto capacity = static_cast<std::size_t>(capacity_);
    // The test comes before the subtraction because the counts are unsigned: 3 objects with a
    // capacity of 5 must give 0, not a wrapped huge number.
    ReleaseWhere(count > capacity ? count - capacity : 0);
}

void ObjectPool::ReleaseAllUnused() {
    ReleaseWhere(Count());
}

void ObjectPool::Update(float /*elapseSeconds*/, float realElapseSeconds) {
    // Real time drives the clock, so objects go on ageing while scaled game time is slowed or
    // stopped.
    time_ += realElapseSeconds;
    sinceAutoRelease_ += realElapseSeconds;
    if (sinceAutoRelease_ < autoReleaseInterval_)
        return;
    // Starts again from zero instead of carrying the overshoot: with an interval of 5, a check at
    // 5.2 is followed by one at least 5 seconds later.
    sinceAutoRelease_ = 0;
    Release();
}

// Releases spawned, locked and vetoing objects too, and tells their hook so with true. The
// destructor calls it again, which finds no entries left after an explicit call.
void ObjectPool::Shutdown() {
    for (Entry& entry : entries_)
        entry.object->Release(true);
    entries_.clear();
}

bool ObjectPool::CanRelease(const Entry& entry) const {
    return entry.spawnCount == 0 && !entry.object->Locked() && entry.object->CustomCanReleaseFlag();
}

// Works in two passes: choose from the releasable objects, then release them. When too few are
// releasable, the pool stays above its capacity until a later call.
void ObjectPool::ReleaseWhere(std::size_t extraCount) {
    // Expired objects go whatever the count; then the lowest priority and the
    // longest unused go first until the extra count is met.
    const bool expires = expireTime_ < kNever;
    // An expire time of 0 puts this limit at the present, so each releasable object counts as
    // expired.
    const double expiredBefore = time_ - static_cast<double>(expireTime_);
    std::vector<PoolObject*> candidates;
    for (const Entry& entry : entries_) {
        if (CanRelease(entry))
            candidates.push_back(entry.object.get());
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const PoolObject* a, const PoolObject* b) {
                         if (a->Priority() != b->Priority())
                             return a->Priority() < b->Priority();
                         return a->LastUseTime() < b->LastUseTime();
                     });
    std::vector<const PoolObject*> doomed;
    for (PoolObject* object : candidates) {
        // Expired objects count towards the extra count as well. With an extra count of 2, equal
        // priorities, last uses at 1, 4 and 9, and a limit of 5, the first two go as expired and
        // the third stays because the 2 are already met.
        const bool expired = expires && object->LastUseTime() <= expiredBefore;
        if (!expired && doomed.size() >= extraCount)
            continue;
        doomed.push_back(object);
    }
    for (const PoolObject* object : doomed) {
        // Looked up afresh for each object, because the erase below shifts the entries and would
        // spoil saved iterators or indices.
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.object.get() == object; });
        it->object->Release(false);
        entries_.erase(it);
    }
}

ObjectPool::Entry* ObjectPool::Find(const PoolObject& object) {
    for (Entry& entry : entries_) {
        if (entry.object.get() == &object)
            return &entry;
    }
    return nullptr;
}

const ObjectPool::Entry* ObjectPool::Find(const PoolObject& object) const {
    for (const Entry& entry : entries_) {
        if (entry.object.get() == &object)
            return &entry;
    }
    return nullptr;
}

ObjectPoolComponent::ObjectPoolComponent() = default;

ObjectPoolComponent::~ObjectPoolComponent() = default;

void ObjectPoolComponent::OnFrameUpdate() {
    const Engine::Time& time = Engine::World::Get().GetTime();
    for (const auto& pool : pools_)
        pool->Update(time.deltaTime, time.unscaledDeltaTime);
}

void ObjectPoolComponent::OnDestroy() {
    // Destroying the pools shuts them down, so their objects' release hooks run before the base
    // class is torn down.
    pools_.clear();
    FrameworkComponent::OnDestroy();
}

ObjectPool* ObjectPoolComponent::CreateSingleSpawnObjectPool(std::string_view name, int capacity,
                                                             float expireTime, int priority,
                                                             float autoReleaseInterval) {
    return Create(name, false, capacity, expireTime, priority, autoReleaseInterval);
}

ObjectPool* ObjectPoolComponent::CreateMultiSpawnObjectPool(std::string_view name, int capacity,
                                                            float expireTime, int priority,
                                                            float autoReleaseInterval) {
    return Create(name, true, capacity, expireTime, priority, autoReleaseInterval);
}

ObjectPool* ObjectPoolComponent::GetObjectPool(std::string_view name) const {
    for (const auto& pool : pools_) {
        if (pool->Name() == name)
            return pool.get();
    }
    return nullptr;
}

std::vector<ObjectPool*> ObjectPoolComponent::GetAllObjectPools() const {
    std::vector<ObjectPool*> all;
    for (const auto& pool : pools_)
        all.push_back(pool.get());
    return all;
}

bool ObjectPoolComponent::DestroyObjectPool(std::string_view name) {
    const auto it = std::find_if(pools_.begin(), pools_.end(),
                                 [&](const auto& p) { return p->Name() == name; });
    if (it == pools_.end())
        return false;
    pools_.erase(it);
    return true;
}

void ObjectPoolComponent::Release() {
    for (const auto& pool : pools_)
        pool->Release();
}

void ObjectPoolComponent::ReleaseAllUnused() {
    for (const auto& pool : pools_)
        pool->ReleaseAllUnused();
}

// Names are unique across both kinds of pool. The returned pointer stays valid as further pools
// are added, since the vector moves the owners and not the pools, and it ends with
// DestroyObjectPool or OnDestroy.
ObjectPool* ObjectPoolComponent::Create(std::string_view name, bool allowMultiSpawn, int capacity,
                                        float expireTime, int priority, float autoReleaseInterval) {
    if (name.empty() || HasObjectPool(name)) {
        Log::Warning("Object pool name '{0}' is empty or already exist.", name);
        return nullptr;
    }
    pools_.push_back(std::make_unique<ObjectPool>(
        std::string(name), allowMultiSpawn, autoReleaseInterval, capacity, expireTime, priority));
    return pools_.back().get();
}

}  // namespace Framework
