/*
 * Ties the ConfigComponent type to its string name in the engine's component type registry.
 */
#include "framework/config/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "framework/config/ConfigComponent.h"

namespace Framework {

void RegisterConfigComponents() {
    Engine::ComponentTypeRegistry::Register<ConfigComponent>("ConfigComponent");
}

}  // namespace Framework
