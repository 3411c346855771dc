#pragma once
// Every scene object and component is an Object with a slot in the engine's
// object store. Code keeps non-owning Ref<T> handles: a handle to an object
// that has been destroyed reads as none, so nothing ever dangles.

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

// A small value id: a slot of the store and the generation the slot had when
// the object took it. Zero means none.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr bool IsNone() const { return generation == 0; }
    friend constexpr bool operator==(ObjectId a, ObjectId b) = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    // True from Destroy() until the object is swept at the end of the frame.
    bool IsDestroying() const { return destroying_; }

private:
    friend class World;
    ObjectId id_{};
    bool destroying_ = false;
};

// The engine's object store: owns nothing itself (scenes and objects own their
// children) but knows which ids are alive.
namespace ObjectStore {
namespace Detail {
// For each slot, the generation of the object in it, or 0 while it is free.
// Every handle asks here, for every object of a crowd every step: four bytes
// a slot keep the table in the cache, and the question needs no call.
struct LiveGenerations {
    const std::uint32_t* bySlot = nullptr;
    std::size_t slots = 0;
};
extern constinit LiveGenerations liveGenerations;
}  // namespace Detail

inline bool IsAlive(ObjectId id) {
    const Detail::LiveGenerations& live = Detail::liveGenerations;
    return !id.IsNone() && id.index < live.slots && live.bySlot[id.index] == id.generation;
}
Object* Resolve(ObjectId id);
std::size_t LiveCount();
}  // namespace ObjectStore

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object)
        : object_(object), id_(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return ObjectStore::IsAlive(id_) ? object_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNone() const { return Get() == nullptr; }
    void Reset() { *this = Ref(); }
    ObjectId Id() const { return id_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }

private:
    T* object_ = nullptr;
    ObjectId id_{};
};

}  // namespace Engine
