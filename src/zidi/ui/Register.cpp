#include "zidi/ui/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "zidi/ui/GameForm.h"
#include "zidi/ui/HUDComponent.h"
#include "zidi/ui/LoadErrorView.h"

namespace ZIDI {

void RegisterFormComponents() {
    using Engine::ComponentRegistry::Register;
    Register<GameForm>("GameForm");
    Register<BagHudItem>("BagHudItem");
    Register<DimondHUDComponent>("DimondHUDComponent");
    Register<DiamondHudItem>("DiamondHudItem");
    Register<LoadErrorView>("LoadErrorView");
}

}  // namespace ZIDI
