#pragma once
// Named pools of spawnable objects. A pool keeps objects that are costly to
// make (loaded instances, built meshes) and hands them out again: Spawn takes
// a free object of a name, Unspawn gives it back. Objects not in use are
// released (their Release hook frees what they hold) once the pool holds more
// than its capacity, or once they have gone unused longer than the expire time;
// the pool checks this every auto-release interval.

#include "framework/core/FrameworkComponent.h"

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

class PoolObject {
public:
    virtual ~PoolObject() = default;
    PoolObject(const PoolObject&) = delete;
    PoolObject& operator=(const PoolObject&) = delete;

    const std::string& Name() const { return name_; }
    // A locked object is never released.
    bool Locked() const { return locked_; }
    void SetLocked(bool locked) { locked_ = locked; }
    // Lower priorities are released first.
    int Priority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }
    // Pool time of the last spawn or unspawn.
    double LastUseTime() const { return lastUseTime_; }

    virtual void OnSpawn() {}
    virtual void OnUnspawn() {}
    // Frees what the object holds, just before the pool drops it.
    virtual void Release(bool /*isShutdown*/) {}
    // Objects may veto their release while they still need to live.
    virtual bool CustomCanReleaseFlag() const { return true; }

protected:
    explicit PoolObject(std::string name = {}) : name_(std::move(name)) {}

private:
    friend class ObjectPool;
    std::string name_;
    bool locked_ = false;
    int priority_ = 0;
    double lastUseTime_ = 0;
};

class ObjectPool {
public:
    static constexpr float kNever = std::numeric_limits<float>::max();

    ObjectPool(std::string name, bool allowMultiSpawn, float autoReleaseInterval, int capacity,
               float expireTime, int priority);
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    const std::string& Name() const { return name_; }
    bool AllowMultiSpawn() const { return allowMultiSpawn_; }
    std::size_t Count() const { return entries_.size(); }
    std::size_t CanReleaseCount() const;
    int Capacity() const { return capacity_; }
    // Releases at once what no longer fits.
    void SetCapacity(int capacity);
    float ExpireTime() const { return expireTime_; }
    void SetExpireTime(float expireTime);
    float AutoReleaseInterval() const { return autoReleaseInterval_; }
    void SetAutoReleaseInterval(float seconds) { autoReleaseInterval_ = seconds; }
    int Priority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }

    // Takes the object in, already spawned or free.
    PoolObject& Register(std::unique_ptr<PoolObject> object, bool spawned);
    bool CanSpawn(std::string_view name = {}) const;
    // A free object of the name (any object, for multi-spawn pools), or none.
    PoolObject* Spawn(std::string_view name = {});
    template <class T>
    T* Spawn(std::string_view name = {}) {
        return dynamic_cast<T*>(Spawn(name));
    }
    // False (with a warning) for an object that is not this pool's or not spawned.
    bool Unspawn(PoolObject& object);
    bool IsSpawned(const PoolObject& object) const;

    // Releases the expired free objects and as many more as exceed the capacity.
    void Release();
    void ReleaseAllUnused();
    void Update(float elapseSeconds, float realElapseSeconds);
    // Releases everything (the pool is going).
    void Shutdown();
    // Seconds of this pool's own clock.
    double Time() const { return time_; }

private:
    struct Entry {
        std::unique_ptr<PoolObject> object;
        int spawnCount = 0;
    };
    bool CanRelease(const Entry& entry) const;
    void ReleaseWhere(std::size_t extraCount);
    Entry* Find(const PoolObject& object);
    const Entry* Find(const PoolObject& object) const;

    std::string name_;
    bool allowMultiSpawn_;
    float autoReleaseInterval_;
    int capacity_;
    float expireTime_;
    int priority_;
    std::vector<Entry> entries_;
    double time_ = 0;
    float sinceAutoRelease_ = 0;
};

class ObjectPoolComponent final : public FrameworkComponent {
public:
    static constexpr int kDefaultCapacity = std::numeric_limits<int>::max();
    static constexpr float kDefaultExpireTime = ObjectPool::kNever;
    static constexpr float kDefaultAutoReleaseInterval = ObjectPool::kNever;

    ObjectPoolComponent();
    ~ObjectPoolComponent() override;

    void OnFrameUpdate() override;
    void OnDestroy() override;

    // None (with a warning) for an empty name or one already taken.
    ObjectPool* CreateSingleSpawnObjectPool(
        std::string_view name, int capacity = kDefaultCapacity,
        float expireTime = kDefaultExpireTime, int priority = 0,
        float autoReleaseInterval = kDefaultAutoReleaseInterval);
    ObjectPool* CreateMultiSpawnObjectPool(std::string_view name, int capacity = kDefaultCapacity,
                                           float expireTime = kDefaultExpireTime, int priority = 0,
                                           float autoReleaseInterval = kDefaultAutoReleaseInterval);
    bool HasObjectPool(std::string_view name) const { return GetObjectPool(name) != nullptr; }
    ObjectPool* GetObjectPool(std::string_view name) const;
    std::vector<ObjectPool*> GetAllObjectPools() const;
    bool DestroyObjectPool(std::string_view name);
    std::size_t Count() const { return pools_.size(); }

    void Release();
    void ReleaseAllUnused();

private:
    ObjectPool* Create(std::string_view name, bool allowMultiSpawn, int capacity, float expireTime,
                       int priority, float autoReleaseInterval);

    std::vector<std::unique_ptr<ObjectPool>> pools_;
};

}  // namespace Framework
