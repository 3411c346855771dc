/*
 * Binds each form and HUD component type to the name that scene and template documents use for it,
 * so a class can be renamed in C++ as long as its string here stays the same.
 */
#include "zidi/ui/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "zidi/ui/GameForm.h"
#include "zidi/ui/HUDComponent.h"
#include "zidi/ui/LoadErrorView.h"
#include "zidi/ui/PauseForm.h"
#include "zidi/ui/SettingsForm.h"

namespace ZIDI {

void RegisterFormComponents() {
    using Engine::ComponentTypeRegistry::Register;
    Register<GameForm>("GameForm");
    Register<BagHudItem>("BagHudItem");
    Register<DimondHUDComponent>("DimondHUDComponent");
    Register<DiamondHudItem>("DiamondHudItem");
    Register<LoadErrorView>("LoadErrorView");
    Register<PauseForm>("PauseForm");
    Register<PauseButton>("PauseButton");
    Register<SettingsForm>("SettingsForm");
    Register<SettingsButton>("SettingsButton");
}

}  // namespace ZIDI
