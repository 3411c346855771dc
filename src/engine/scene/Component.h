#pragma once
#include "engine/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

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
    Transform& GetTransform() const { return *transform_; }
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
    // The object's transform, which it keeps for life. Kept here as well:
    // hooks of a crowd reach their transform without a trip through a
    // scene object that is not in the cache.
    Transform* transform_ = nullptr;
    // Where the world's component index keeps this component; none until attached.
    ComponentIndex* index_ = nullptr;
    std::uint32_t indexBucket_ = 0;
    std::uint32_t indexSlot_ = 0;
};

namespace detail {
// The answers kept for one target type, keyed by the dynamic type asked
// about: an open-addressed table, so that a lookup costs the same however
// many component types the game has.
class TypeAnswers {
public:
    // 1 when `type` matches, 0 when it does not, -1 when it was not asked yet.
    int Find(const std::type_info* type) const {
        if (slots_.empty())
            return -1;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = SlotOf(type) & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.type == type)
                return slot.matches ? 1 : 0;
            if (slot.type == nullptr)
                return -1;
        }
    }
    void Add(const std::type_info* type, bool matches);

private:
    struct Slot {
        const std::type_info* type = nullptr;
        bool matches = false;
    };
    static std::size_t SlotOf(const std::type_info* type) {
        // type_info objects are aligned, so the low bits say nothing.
        return static_cast<std::size_t>(
            (reinterpret_cast<std::uintptr_t>(type) >> 3) * 0x9E3779B97F4A7C15ull >> 32);
    }
    void Grow();

    std::vector<Slot> slots_;  // a power of two long, at most half full
    std::size_t count_ = 0;
};

// dynamic_cast walks the class hierarchy comparing type names, which costs
// more than anything else in a frame's component lookups. A component's
// dynamic type never changes, so the answer for each pair of dynamic type
// and target type is worked out once and kept.
template <class T>
struct TypeMatches {
    static inline TypeAnswers known;
};

template <class T>
T* CastKnownMatch(Component* component) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(component);
    else
        return dynamic_cast<T*>(component);  // a cross-cast to an interface
}
}  // namespace detail

// Whether a component is a T (a T itself or derived from one).
template <class T>
bool IsComponentOfType(const Component& component) {
    using Target = std::remove_cv_t<T>;
    const std::type_info* type = &typeid(component);
    auto& known = detail::TypeMatches<Target>::known;
    if (const int answer = known.Find(type); answer >= 0)
        return answer == 1;
    const bool matches = dynamic_cast<const Target*>(&component) != nullptr;
    known.Add(type, matches);
    return matches;
}

// Whether components of the dynamic type `type` are Ts, as far as a component
// of that type was asked about before; nothing when no answer is kept.
template <class T>
std::optional<bool> KnownTypeMatch(const std::type_info& type) {
    const int answer = detail::TypeMatches<std::remove_cv_t<T>>::known.Find(&type);
    if (answer < 0)
        return std::nullopt;
    return answer == 1;
}

// dynamic_cast for components, answered from the kept type matches.
template <class T>
T* ComponentCast(Component* component) {
    if (component == nullptr || !IsComponentOfType<T>(*component))
        return nullptr;
    return detail::CastKnownMatch<std::remove_cv_t<T>>(component);
}
template <class T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<T>(const_cast<Component*>(component));
}

}  // namespace Engine
