#include "engine/core/Object.h"

#include <cassert>

namespace Engine {

namespace ObjectStore::Detail {
constinit LiveGenerations liveGenerations{};
}  // namespace ObjectStore::Detail

namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 0;
};

struct Store {
    Store() { Publish(); }
    // Objects that outlive the store (statics torn down after it) find every
    // handle none rather than a freed table.
    ~Store() { ObjectStore::Detail::liveGenerations = {}; }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void Publish() { ObjectStore::Detail::liveGenerations = {live.data(), live.size()}; }

    std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so index 0 means none
    // Beside the slots: the generation of a live object, 0 for a free slot.
    std::vector<std::uint32_t> live{0};
    std::vector<std::uint32_t> freeSlots;
    std::size_t liveCount = 0;
};

Store& GetStore() {
    static Store store;
    return store;
}

std::uint32_t NextGeneration(std::uint32_t generation) {
    ++generation;
    return generation == 0 ? 1 : generation;  // zero is reserved for none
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
        s.live.push_back(0);
        s.Publish();
    }
    Slot& slot = s.slots[index];
    slot.generation = NextGeneration(slot.generation);
    slot.object = this;
    s.live[index] = slot.generation;
    id_ = {index, slot.generation};
    ++s.liveCount;
}

Object::~Object() {
    Store& s = GetStore();
    Slot& slot = s.slots[id_.index];
    assert(slot.object == this);
    slot.object = nullptr;
    slot.generation = NextGeneration(slot.generation);  // every old handle now reads as none
    s.live[id_.index] = 0;
    s.freeSlots.push_back(id_.index);
    --s.liveCount;
}

namespace ObjectStore {

Object* Resolve(ObjectId id) {
    return IsAlive(id) ? GetStore().slots[id.index].object : nullptr;
}

std::size_t LiveCount() {
    return GetStore().liveCount;
}

}  // namespace ObjectStore
}  // namespace Engine
