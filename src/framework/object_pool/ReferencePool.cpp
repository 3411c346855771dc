/*
 * Stores released objects by their dynamic type and keeps the usage counts. Acquire first asks
 * TakeUnused for a stored object, then reports through CountAcquire whether it had to make a new
 * one; Release clears an object and puts it back. All of them share one static map of pools,
 * without any locking.
 */
#include "framework/object_pool/ReferencePool.h"

#include "framework/core/Log.h"

#include <map>

namespace Framework::ReferencePool {
namespace {

struct TypePool {
    ReferencePoolInfo info;
    std::vector<std::unique_ptr<IReference>> unused;
};

std::map<std::type_index, TypePool>& Pools() {
    static std::map<std::type_index, TypePool> pools;
    return pools;
}

// Creates the pool on first use, so even asking for an unused object of a new type makes that type
// show up in Count.
TypePool& PoolOf(std::type_index type) {
    TypePool& pool = Pools()[type];
    pool.info.type = type;
    return pool;
}

void Sync(TypePool& pool) {
    pool.info.unusedReferenceCount = pool.unused.size();
}

}  // namespace

namespace Detail {

struct PoolMembership {
    static bool InPool(const IReference& reference) { return reference.inPool_; }
    static void SetInPool(IReference& reference, bool inPool) { reference.inPool_ = inPool; }
};

std::unique_ptr<IReference> TakeUnused(std::type_index type) {
    TypePool& pool = PoolOf(type);
    if (pool.unused.empty())
        return nullptr;
    // The object released last goes out first. Its flag must be reset here, or its next Release
    // would be refused as a second one.
    std::unique_ptr<IReference> reference = std::move(pool.unused.back());
    pool.unused.pop_back();
    PoolMembership::SetInPool(*reference, false);
    Sync(pool);
    return reference;
}

void CountAcquire(std::type_index type, bool madeNew) {
    TypePool& pool = PoolOf(type);
    ++pool.info.acquireReferenceCount;
    ++pool.info.usingReferenceCount;
    if (madeNew)
        ++pool.info.addReferenceCount;
}

void AddUnused(std::type_index type, std::unique_ptr<IReference> reference) {
    TypePool& pool = PoolOf(type);
    ++pool.info.addReferenceCount;
    PoolMembership::SetInPool(*reference, true);
    pool.unused.push_back(std::move(reference));
    Sync(pool);
}

}  // namespace Detail

void Release(std::unique_ptr<IReference> reference) {
    if (!reference)
        return;
    IReference& object = *reference;
    const std::type_index type(typeid(object));
    if (Detail::PoolMembership::InPool(object)) {
        Log::Error("The reference of type '{0}' has been released already.", type.name());
        (void)reference.release();  // the pool owns it already
        return;
    }
    TypePool& pool = PoolOf(type);
    object.Clear();
    ++pool.info.releaseReferenceCount;
    // An object made without Acquire, or acquired before ClearAll, can arrive while the count is
    // 0; the unsigned count would wrap below zero.
    if (pool.info.usingReferenceCount > 0)
        --pool.info.usingReferenceCount;
    Detail::PoolMembership::SetInPool(object, true);
    pool.unused.push_back(std::move(reference));
    Sync(pool);
}

void Remove(std::type_index type, std::size_t count) {
    TypePool& pool = PoolOf(type);
    const std::size_t removed = std::min(count, pool.unused.size());
    // Shrinking the vector destroys the owners at its end, which frees the most recently stored
    // objects. A count above what is there empties the pool.
    pool.unused.resize(pool.unused.size() - removed);
    pool.info.removeReferenceCount += removed;
    Sync(pool);
}

void RemoveAll(std::type_index type) {
    Remove(type, PoolOf(type).unused.size());
}

void ClearAll() {
    Pools().clear();
}

std::size_t Count() {
    return Pools().size();
}

std::vector<ReferencePoolInfo> GetAllReferencePoolInfos() {
    std::vector<ReferencePoolInfo> infos;
    for (const auto& [type, pool] : Pools())
        infos.push_back(pool.info);
    return infos;
}

ReferencePoolInfo GetReferencePoolInfo(std::type_index type) {
    // Uses find so that a query does not create a pool; an unknown type gets zero counts.
    const auto it = Pools().find(type);
    if (it == Pools().end())
        return ReferencePoolInfo{type};
    return it->second.info;
}

}  // namespace Framework::ReferencePool
