/*
 * Finds scene objects by name, either below a given root or across the loaded scenes, and turns
 * runtime type information into short class names.
 */
#include "zidi/core/Utils.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace ZIDI::Utils {

Engine::Transform* FindSceneTransform(std::string_view name, Engine::GameObject* rootGo) {
    if (rootGo != nullptr)
        return rootGo->GetTransform().Find(name);
    Engine::GameObject* found = Engine::World::Get().Scenes().FindObjectByName(name);
    return found != nullptr ? &found->GetTransform() : nullptr;
}

// Falls back to the raw type name if demangling fails. For "ZIDI::Pool<ZIDI::Npc>" the first "::"
// sets start to 6, the one inside the brackets is ignored at depth 1, and the result is
// "Pool<ZIDI::Npc>".
std::string BareTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it has to be released with free, not
    // delete.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name =
        status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
    // Template arguments may hold "::" themselves: cut at the last separator
    // outside angle brackets.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

}  // namespace ZIDI::Utils
