#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class ComponentIndex;
class GameObject;
class Transform;
class DocumentNode;

// Anything attached to a scene object. Components are made only through
// GameObject::AddComponent, which gives them their object.
class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    template <class T>
    T* GetComponent() const;

    // Reads the fields a scene document gives this component. The default
    // reads nothing.
    virtual void ReadFields(const DocumentNode& fields);

    // The type name documents use, when the type is registered.
    std::string_view TypeName() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    friend class ComponentIndex;
    GameObject* gameObject_ = nullptr;
    // Where the world's component index keeps this component; none until attached.
    ComponentIndex* index_ = nullptr;
    std::uint32_t indexBucket_ = 0;
    std::uint32_t indexSlot_ = 0;
};

namespace detail {
// dynamic_cast walks the class hierarchy comparing type names, which costs
// more than anything else in a frame's component lookups. A component's
// dynamic type never changes, so the answer for each pair of dynamic type
// and target type is worked out once and kept.
template <class T>
struct TypeMatches {
    static inline std::vector<std::pair<const std::type_info*, bool>> known;
};

template <class T>
T* CastKnownMatch(Component* component) {
    if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(component);
    else return dynamic_cast<T*>(component);  // a cross-cast to an interface
}
}  // namespace detail

// Whether a component is a T (a T itself or derived from one).
template <class T>
bool IsComponentOfType(const Component& component) {
    using Target = std::remove_cv_t<T>;
    const std::type_info* type = &typeid(component);
    auto& known = detail::TypeMatches<Target>::known;
    for (const auto& [seen, matches] : known) {
        if (seen == type) return matches;
    }
    const bool matches = dynamic_cast<const Target*>(&component) != nullptr;
    known.emplace_back(type, matches);
    return matches;
}

// dynamic_cast for components, answered from the kept type matches.
template <class T>
T* ComponentCast(Component* component) {
    if (component == nullptr || !IsComponentOfType<T>(*component)) return nullptr;
    return detail::CastKnownMatch<std::remove_cv_t<T>>(component);
}
template <class T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<T>(const_cast<Component*>(component));
}

}  // namespace Engine
