#include "engine/core/ServiceRegistry.h"

#include <algorithm>

namespace Engine {
namespace {

std::size_t SlotOf(const Object& object) {
    return TypeSlotOf(std::type_index(typeid(object)));
}

}  // namespace

void ServiceRegistry::Add(Object& service) {
    const std::size_t slot = SlotOf(service);
    if (slot >= bySlot_.size())
        bySlot_.resize(slot + 1);
    auto& ids = bySlot_[slot];
    if (std::find(ids.begin(), ids.end(), service.Id()) == ids.end())
        ids.push_back(service.Id());
}

// Every slot is searched: a base class's destructor asks too, and by then the
// object's dynamic type is no longer the one it was added under.
void ServiceRegistry::Remove(const Object& service) {
    for (auto& ids : bySlot_)
        std::erase(ids, service.Id());
}

bool ServiceRegistry::Contains(const Object* service) const {
    if (service == nullptr)
        return false;
    // Compares addresses only: the caller's pointer may be to an object
    // that has gone, which must not be read.
    for (const auto& ids : bySlot_) {
        for (const ObjectId id : ids) {
            if (ObjectStore::Resolve(id) == service)
                return true;
        }
    }
    return false;
}

Object* ServiceRegistry::FindInSlot(std::size_t slot) const {
    if (slot >= bySlot_.size())
        return nullptr;
    for (const ObjectId id : bySlot_[slot]) {
        if (Object* service = ObjectStore::Resolve(id))
            return service;
    }
    return nullptr;
}

}  // namespace Engine
