#pragma once
// The component type registry: names component types so that scene documents
// can add them. Each layer registers its types at start
// (Engine::RegisterEngineComponents and the layers above); a name maps to a
// factory that adds the component to an object.

#include "engine/scene/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

namespace ComponentTypeRegistry {

using Factory = std::function<Component&(GameObject&)>;

void RegisterFactory(std::string name, std::type_index type, Factory factory);
// Adds a new component of the named type, or answers none for unknown names.
Component* AddByName(GameObject& object, std::string_view name);
bool IsRegistered(std::string_view name);
std::string_view NameOf(const Component& component);
std::vector<std::string> RegisteredNames();

template <class T>
void Register(std::string name) {
    RegisterFactory(std::move(name), std::type_index(typeid(T)),
                    [](GameObject& o) -> Component& { return o.AddComponent<T>(); });
}

}  // namespace ComponentTypeRegistry

// The engine's own component types.
void RegisterEngineComponents();

}  // namespace Engine
