/*
 * Keeps two maps in one function-local static, built on first use so that registration works
 * however early it is called: name to factory for adding components, and dynamic type to name for
 * the way back.
 */
#include "engine/scene/ComponentRegistry.h"

#include <map>
#include <unordered_map>

namespace Engine::ComponentTypeRegistry {
namespace {

struct Registry {
    std::map<std::string, Factory, std::less<>> factories;
    std::unordered_map<std::type_index, std::string> names;
};

Registry& Get() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterFactory(std::string name, std::type_index type, Factory factory) {
    // A type registered under a second name is still built by both, but NameOf answers the newer
    // one.
    Registry& r = Get();
    // This copies the name, so it must come before the line that moves it.
    r.names.insert_or_assign(type, name);
    r.factories.insert_or_assign(std::move(name), std::move(factory));
}

Component* AddByName(GameObject& object, std::string_view name) {
    const Registry& r = Get();
    const auto it = r.factories.find(name);
    if (it == r.factories.end())
        return nullptr;
    return &it->second(object);
}

bool IsRegistered(std::string_view name) {
    return Get().factories.find(name) != Get().factories.end();
}

std::string_view NameOf(const Component& component) {
    const Registry& r = Get();
    const auto it = r.names.find(std::type_index(typeid(component)));
    return it == r.names.end() ? std::string_view() : std::string_view(it->second);
}

// The names come out sorted, as the map keeps them.
std::vector<std::string> RegisteredNames() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : Get().factories)
        names.push_back(name);
    return names;
}

}  // namespace Engine::ComponentTypeRegistry
