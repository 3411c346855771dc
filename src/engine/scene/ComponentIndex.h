#pragma once
// The world's attached components, grouped by their dynamic type. Finds by
// type look at the few groups of a matching type instead of walking every
// object of every scene. Entries come in no particular order; callers that
// answer in hierarchy order sort what they found.

#include "engine/scene/Component.h"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Engine {

class ComponentIndex {
public:
    void Add(Component& component);
    void Remove(Component& component);

    // Calls `visit` with every indexed component that is a T; `visit` may not
    // add or remove components.
    template <class T, class Fn>
    void ForEachOfType(Fn&& visit) const {
        for (const std::uint32_t bucketIndex : BucketsOfType<T>()) {
            for (Component* c : buckets_[bucketIndex].items)
                visit(*c);
        }
    }

    std::size_t Count() const;

private:
    struct Bucket {
        const std::type_info* type = nullptr;
        std::vector<Component*> items;
    };
    // Which groups hold Ts, kept per T: groups only ever get added, so each
    // is judged once, when a find first meets it.
    struct TypeQuery {
        std::size_t bucketsJudged = 0;
        std::vector<std::uint32_t> matching;  // ascending
        // Groups that were empty when judged, of a type never asked about:
        // with no component to ask, they wait for one.
        std::vector<std::uint32_t> unjudged;
    };
    using TypeTest = bool (*)(const Component&);
    using KnownTest = std::optional<bool> (*)(const std::type_info&);

    template <class T>
    const std::vector<std::uint32_t>& BucketsOfType() const {
        using Target = std::remove_cv_t<T>;
        TypeQuery& query = QueryFor(QuerySlot<Target>());
        if (query.bucketsJudged != buckets_.size() || !query.unjudged.empty())
            Judge(query, &IsComponentOfType<Target>, &KnownTypeMatch<Target>);
        return query.matching;
    }
    template <class T>
    static std::size_t QuerySlot() {
        static const std::size_t slot = NextQuerySlot();
        return slot;
    }
    static std::size_t NextQuerySlot();
    TypeQuery& QueryFor(std::size_t slot) const;
    void Judge(TypeQuery& query, TypeTest isOfType, KnownTest knownMatch) const;

    std::vector<Bucket> buckets_;
    std::unordered_map<const std::type_info*, std::uint32_t> bucketOfType_;
    mutable std::vector<TypeQuery> queries_;  // by query slot
};

}  // namespace Engine
