/*
 * Binds component classes to the text names that scene documents use for them. Some classes are
 * registered directly, and the rest through the Register functions of their own modules, all from
 * one call.
 */
#include "zidi/GameRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "zidi/core/BuiltinDataComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/core/Procedures.h"
#include "zidi/core/SplashView.h"
#include "zidi/entities/Register.h"
#include "zidi/game/Game.h"
#include "zidi/game/LevelSceneManager.h"
#include "zidi/game/Register.h"
#include "zidi/npc/Register.h"
#include "zidi/services/Register.h"
#include "zidi/ui/CommonButton.h"
#include "zidi/ui/Forms.h"
#include "zidi/ui/Register.h"
#include "zidi/ui/UGuiForm.h"

namespace ZIDI {

// Must run before a scene document that uses these names is loaded. The strings are part of the
// document format: renaming a class is harmless to documents, but changing its string means
// changing the documents that use it.
void RegisterGameComponents() {
    using Engine::ComponentTypeRegistry::Register;
    Register<GameEntry>("GameEntry");
    Register<GameSetting>("GameSetting");
    Register<SplashView>("SplashView");
    Register<BuiltinDataComponent>("BuiltinDataComponent");
    Register<Game>("Game");
    Register<LevelSceneManager>("LevelSceneManager");
    Register<UGuiGroupHelper>("UGuiGroupHelper");
    Register<CommonButton>("CommonButton");
    Register<HomeForm>("HomeForm");
    Register<SuccessForm>("SuccessForm");
    Register<FailForm>("FailForm");
    RegisterCoreServiceComponents();
    RegisterPlayerComponents();
    RegisterLevelComponents();
    RegisterNpcComponents();
    RegisterFormComponents();
    RegisterProcedures();
}

}  // namespace ZIDI
