#pragma once
// Attaches behaviours to named objects of the loaded scenes (the level reader
// wires level objects this way).

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZIDI::Utils {

// The transform at path `name` below `rootGo` (a direct child or a
// "/"-separated path), or, without `rootGo`, the first active object of that
// name in the loaded scenes; none when there is no such object.
Engine::Transform* FindSceneTransform(std::string_view name, Engine::GameObject* rootGo);

// The class name of a type without its namespaces ("IEnumeratorHelper").
std::string BareTypeName(const std::type_info& type);

// Adds a new T to each direct child of `root`, in child order.
template <class T>
std::vector<T*> AddComponetToChildren(Engine::Transform& root) {
    std::vector<T*> added;
    added.reserve(root.ChildCount());
    // A copy: adding a component may run hooks that change the children.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::vector<Engine::Transform*> children = root.Children();
    for (Engine::Transform* child : children)
        added.push_back(&child->GetGameObject().AddComponent<T>());
    return added;
}

// A new T on the object found by FindSceneTransform, or none.
template <class T>
T* AddComponentToSingleGoInScene(std::string_view name, Engine::GameObject* rootGo = nullptr) {
    Engine::Transform* target = FindSceneTransform(name, rootGo);
    if (target == nullptr)
        return nullptr;
    return &target->GetGameObject().AddComponent<T>();
}

// New Ts on the children of the group root found by FindSceneTransform; none
// when there is no such root, an empty list when it has no children.
template <class T>
std::optional<std::vector<T*>> AddComponentToGrounpGoInScene(std::string_view rootName,
                                                             Engine::GameObject* rootGo = nullptr) {
    Engine::Transform* root = FindSceneTransform(rootName, rootGo);
    if (root == nullptr)
        return std::nullopt;
    return AddComponetToChildren<T>(*root);
}

}  // namespace ZIDI::Utils
