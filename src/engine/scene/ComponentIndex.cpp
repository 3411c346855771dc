/*
 * Files each component in a bucket for its dynamic type and writes the bucket and slot numbers
 * into the component, so Remove needs no search. Buckets stay even when empty, which keeps those
 * numbers valid in components and in the per-type queries. A find lets Judge bring its query up to
 * date before it reads the matching buckets.
 */
#include "engine/scene/ComponentIndex.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace Engine {

void ComponentIndex::Add(Component& component) {
    if (component.index_ != nullptr)
        return;
    const std::type_info* type = &typeid(component);
    const auto [found, isNew] =
        bucketOfType_.try_emplace(type, static_cast<std::uint32_t>(buckets_.size()));
    if (isNew)
        buckets_.push_back({type, {}});
    const std::uint32_t bucketIndex = found->second;
    Bucket& bucket = buckets_[bucketIndex];
    component.index_ = this;
    component.indexBucket_ = bucketIndex;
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
    // When the component is itself the last entry, these writes change nothing and the pop removes
    // it.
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

std::size_t ComponentIndex::NextQuerySlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

// The resize can move the queries, so a reference from here must not be kept across a call with a
// higher slot.
ComponentIndex::TypeQuery& ComponentIndex::QueryFor(std::size_t slot) const {
    if (slot >= queries_.size())
        queries_.resize(slot + 1);
    return queries_[slot];
}

void ComponentIndex::Judge(TypeQuery& query, TypeTest isOfType, KnownTest knownMatch) const {
    std::vector<std::uint32_t> waiting = std::move(query.unjudged);
    query.unjudged.clear();
    for (; query.bucketsJudged < buckets_.size(); ++query.bucketsJudged)
        waiting.push_back(static_cast<std::uint32_t>(query.bucketsJudged));
    for (const std::uint32_t bucketIndex : waiting) {
        const Bucket& bucket = buckets_[bucketIndex];
        std::optional<bool> matches = knownMatch(*bucket.type);
        if (!matches && !bucket.items.empty())
            matches = isOfType(*bucket.items.front());
        // With no kept answer and no component to ask, the bucket waits for the next find.
        if (!matches) {
            query.unjudged.push_back(bucketIndex);
        } else if (*matches) {
            // A bucket that waited can be judged after higher ones: 2 still goes between 1 and 5.
            const auto at =
                std::lower_bound(query.matching.begin(), query.matching.end(), bucketIndex);
            query.matching.insert(at, bucketIndex);
        }
    }
}

}  // namespace Engine
