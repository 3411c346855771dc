/*
 * Ties two component types to fixed string keys in the engine's registry; scene documents must use
 * exactly these keys.
 */
#include "framework/data_table/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/localization/LocalizationComponent.h"

namespace Framework {

void RegisterDataComponents() {
    Engine::ComponentTypeRegistry::Register<DataTableComponent>("DataTableComponent");
    Engine::ComponentTypeRegistry::Register<LocalizationComponent>("LocalizationComponent");
}

}  // namespace Framework
