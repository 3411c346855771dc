#pragma once
// The reference pool: reuses small objects (event arguments, task records)
// instead of making new ones. Acquire<T>() hands out a released T when there
// is one, else a new one; Release() clears the object and keeps it for the
// next Acquire of its type. An acquired object that is never released is
// simply freed with its unique_ptr. Main thread only.
//
//   auto args = Framework::ReferencePool::Acquire<HitArgs>();
//   ...
//   Framework::ReferencePool::Release(std::move(args));

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Framework {

namespace ReferencePool::Detail {
struct PoolMembership;
}

class IReference {
public:
    IReference() = default;
    // A copy is a new object, in no pool.
    IReference(const IReference& /*other*/) {}
    IReference& operator=(const IReference& /*other*/) { return *this; }
    virtual ~IReference() = default;
    // Resets every field, so a reused object starts like a new one.
    virtual void Clear() = 0;

private:
    friend struct ReferencePool::Detail::PoolMembership;
    // Set while the pool holds the object: a second release of it is found
    // without searching the pool, which may hold a great many.
    bool inPool_ = false;
};

struct ReferencePoolInfo {
    std::type_index type = typeid(void);
    std::size_t unusedReferenceCount = 0;  // released, waiting for reuse
    std::size_t usingReferenceCount = 0;   // acquired and not yet released
    std::size_t acquireReferenceCount = 0;
    std::size_t releaseReferenceCount = 0;
    std::size_t addReferenceCount = 0;     // made new
    std::size_t removeReferenceCount = 0;  // freed from the pool
};

namespace ReferencePool {

namespace Detail {
std::unique_ptr<IReference> TakeUnused(std::type_index type);
void CountAcquire(std::type_index type, bool madeNew);
void AddUnused(std::type_index type, std::unique_ptr<IReference> reference);
}  // namespace Detail

template <class T>
std::unique_ptr<T> Acquire() {
    static_assert(std::is_base_of_v<IReference, T>, "pooled types derive from IReference");
    const std::type_index type(typeid(T));
    std::unique_ptr<IReference> unused = Detail::TakeUnused(type);
    Detail::CountAcquire(type, unused == nullptr);
    if (!unused)
        return std::make_unique<T>();
    return std::unique_ptr<T>(static_cast<T*>(unused.release()));
}

// Clears the object and keeps it; none is ignored. The type counted is the
// object's own (dynamic) type.
void Release(std::unique_ptr<IReference> reference);
template <class T>
void Release(std::unique_ptr<T> reference) {
    Release(std::unique_ptr<IReference>(std::move(reference)));
}

// Makes `count` unused objects of T ahead of use.
template <class T>
void Add(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        Detail::AddUnused(typeid(T), std::make_unique<T>());
}
// Frees up to `count` unused objects of the type.
void Remove(std::type_index type, std::size_t count);
void RemoveAll(std::type_index type);
// Frees every unused object of every type and forgets the counts.
void ClearAll();

std::size_t Count();
std::vector<ReferencePoolInfo> GetAllReferencePoolInfos();
ReferencePoolInfo GetReferencePoolInfo(std::type_index type);

}  // namespace ReferencePool
}  // namespace Framework
