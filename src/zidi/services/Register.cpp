/*
 * Ties each component type to the text name under which the registry knows it.
 */
#include "zidi/services/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/services/ADComponent.h"
#include "zidi/services/GameDateComponent.h"
#include "zidi/services/NativeComponent.h"
#include "zidi/services/UserComponent.h"
#include "zidi/services/ZDGameAnalytics.h"
#include "zidi/ui/HUDComponent.h"

namespace ZIDI {

void RegisterCoreServiceComponents() {
    using Engine::ComponentTypeRegistry::Register;
    // The text is independent of the C++ type name: renaming a class leaves scene documents valid,
    // while changing the text breaks those that use it.
    Register<UserComponent>("UserComponent");
    Register<GameDateComponent>("GameDateComponent");
    Register<ADComponent>("ADComponent");
    Register<NativeComponent>("NativeComponent");
    Register<HUDComponent>("HUDComponent");
    Register<Zandor::ZDGameAnalytics>("ZDGameAnalytics");
    Register<IEnumeratorHelper>("IEnumeratorHelper");
}

}  // namespace ZIDI
