/*
 * Ties each core service class to the text name it is registered under.
 */
#include "framework/base/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "framework/base/BaseComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/network/NetworkComponent.h"
#include "framework/procedure/ProcedureComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/SceneComponent.h"

namespace Framework {

void RegisterCoreFrameworkComponents() {
    using Engine::ComponentTypeRegistry::Register;
    // The names are written out, not derived from the classes, so renaming a class leaves its
    // registered name alone, while changing a string breaks whatever still uses the old name.
    Register<BaseComponent>("BaseComponent");
    Register<EventComponent>("EventComponent");
    Register<NetworkComponent>("NetworkComponent");
    Register<ProcedureComponent>("ProcedureComponent");
    Register<ResourceComponent>("ResourceComponent");
    Register<SceneComponent>("SceneComponent");
}

}  // namespace Framework
