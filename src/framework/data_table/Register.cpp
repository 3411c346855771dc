#include "framework/data_table/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "framework/config/ConfigComponent.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/localization/LocalizationComponent.h"

namespace Framework {

void RegisterDataComponents() {
    Engine::ComponentRegistry::Register<DataTableComponent>("DataTableComponent");
    Engine::ComponentRegistry::Register<ConfigComponent>("ConfigComponent");
    Engine::ComponentRegistry::Register<LocalizationComponent>("LocalizationComponent");
}

}  // namespace Framework
