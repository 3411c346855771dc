#include "engine/scene/ComponentIndex.h"

#include <cassert>

namespace Engine {

void ComponentIndex::Add(Component& component) {
    if (component.index_ != nullptr)
        return;
    const std::type_info* type = &typeid(component);
    std::size_t bucketIndex = 0;
    while (bucketIndex < buckets_.size() && buckets_[bucketIndex].type != type)
        ++bucketIndex;
    if (bucketIndex == buckets_.size())
        buckets_.push_back({type, {}});
    Bucket& bucket = buckets_[bucketIndex];
    component.index_ = this;
    component.indexBucket_ = static_cast<std::uint32_t>(bucketIndex);
    component.indexSlot_ = static_cast<std::uint32_t>(bucket.items.size());
    bucket.items.push_back(&component);
}

void ComponentIndex::Remove(Component& component) {
    if (component.index_ != this)
        return;
    Bucket& bucket = buckets_[component.indexBucket_];
    assert(bucket.items[component.indexSlot_] == &component);
    // The last entry takes the freed slot, so a removal costs the same
    // however many components of that type exist.
    Component* last = bucket.items.back();
    bucket.items[component.indexSlot_] = last;
    last->indexSlot_ = component.indexSlot_;
    bucket.items.pop_back();
    component.index_ = nullptr;
}

std::size_t ComponentIndex::Count() const {
    std::size_t count = 0;
    for (const Bucket& bucket : buckets_)
        count += bucket.items.size();
    return count;
}

}  // namespace Engine
