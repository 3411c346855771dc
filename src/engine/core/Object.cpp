#include "engine/core/Object.h"

#include <cassert>

namespace Engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 0;
};

struct Store {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so index 0 means none
    std::vector<std::uint32_t> freeSlots;
    std::size_t live = 0;
};

Store& GetStore() {
    static Store store;
    return store;
}

}  // namespace

Object::Object() {
    Store& s = GetStore();
    std::uint32_t index = 0;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.slots.size());
        s.slots.push_back({});
    }
    Slot& slot = s.slots[index];
    ++slot.generation;
    if (slot.generation == 0)
        slot.generation = 1;  // zero is reserved for none
    slot.object = this;
    id_ = {index, slot.generation};
    ++s.live;
}

Object::~Object() {
    Store& s = GetStore();
    Slot& slot = s.slots[id_.index];
    assert(slot.object == this);
    slot.object = nullptr;
    ++slot.generation;  // every old handle now reads as none
    if (slot.generation == 0)
        slot.generation = 1;
    s.freeSlots.push_back(id_.index);
    --s.live;
}

namespace ObjectStore {

bool IsAlive(ObjectId id) {
    if (id.IsNone())
        return false;
    const Store& s = GetStore();
    return id.index < s.slots.size() && s.slots[id.index].generation == id.generation &&
           s.slots[id.index].object != nullptr;
}

Object* Resolve(ObjectId id) {
    return IsAlive(id) ? GetStore().slots[id.index].object : nullptr;
}

std::size_t LiveCount() {
    return GetStore().live;
}

}  // namespace ObjectStore
}  // namespace Engine
