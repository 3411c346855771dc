#pragma once
// The one typed registry of a run's services: each service registers itself
// under its own type and is found by that type in O(1). The registry holds
// handles, not pointers, so a service whose object has gone reads as none
// and nothing dangles.

#include "engine/core/Object.h"
#include "engine/core/TypeSlot.h"

#include <cassert>
#include <cstddef>
#include <typeindex>
#include <vector>

namespace Engine {

class ServiceRegistry {
public:
    // Under the object's own (most derived) type; a second service of the
    // same type waits behind the first and is found once the first has gone.
    void Add(Object& service);
    void Remove(const Object& service);
    bool Contains(const Object* service) const;

    // The first live service of exactly type T, or none.
    template <class T>
    T* Find() const {
        return static_cast<T*>(FindInSlot(TypeSlot<T>()));
    }
    // The service of type T, which must be there.
    template <class T>
    T& Get() const {
        T* service = Find<T>();
        assert(service != nullptr && "service missing");
        return *service;
    }

private:
    Object* FindInSlot(std::size_t slot) const;

    // By type slot: the services of that type in the order they were added.
    std::vector<std::vector<ObjectId>> bySlot_;
};

}  // namespace Engine
