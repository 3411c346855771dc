/*
 * Binds each manager type to a string name, so that ComponentTypeRegistry can find the type from
 * text alone.
 */
#include "framework/ui/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "framework/entity/EntityComponent.h"
#include "framework/ui/UIComponent.h"

namespace Framework {

void RegisterUIFrameworkComponents() {
    Engine::ComponentTypeRegistry::Register<UIComponent>("UIComponent");
    Engine::ComponentTypeRegistry::Register<EntityComponent>("EntityComponent");
}

}  // namespace Framework
