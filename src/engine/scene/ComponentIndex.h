#pragma once
// The world's attached components, grouped by their dynamic type. Finds by
// type look at the few groups of a matching type instead of walking every
// object of every scene. Entries come in no particular order; callers that
// answer in hierarchy order sort what they found.

#include "engine/scene/Component.h"

#include <cstdint>
#include <typeinfo>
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
        for (const Bucket& bucket : buckets_) {
            if (bucket.items.empty() || !IsComponentOfType<T>(*bucket.items.front()))
                continue;
            for (Component* c : bucket.items)
                visit(*c);
        }
    }

    std::size_t Count() const;

private:
    struct Bucket {
        const std::type_info* type = nullptr;
        std::vector<Component*> items;
    };
    std::vector<Bucket> buckets_;
};

}  // namespace Engine
