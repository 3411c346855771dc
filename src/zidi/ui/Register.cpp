#include "zidi/ui/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "zidi/ui/GameForm.h"
#include "zidi/ui/HUDComponent.h"

namespace ZIDI {

void RegisterFormComponents() {
    using Engine::ComponentRegistry::Register;
    Register<GameForm>("GameForm");
    Register<BagHudItem>("BagHudItem");
    Register<DimondHUDComponent>("DimondHUDComponent");
    Register<DiamondHudItem>("DiamondHudItem");
}

}  // namespace ZIDI
