/*
 * Binds nine component classes to text names in the engine's component type registry, one Register
 * call per class.
 */
#include "framework/sound/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "framework/data_node/DataNodeComponent.h"
#include "framework/debugger/DebuggerComponent.h"
#include "framework/download/DownloadComponent.h"
#include "framework/file_system/FileSystemComponent.h"
#include "framework/fsm/FsmComponent.h"
#include "framework/object_pool/ObjectPoolComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/web_request/WebRequestComponent.h"

namespace Framework {

void RegisterServiceComponents() {
    using Engine::ComponentTypeRegistry::Register;
    // The type argument and the string are independent, so renaming a class leaves its registered
    // name as it was. Anything that looks a component up by name depends on the string, so keep
    // the two in step on purpose.
    Register<SettingComponent>("SettingComponent");
    Register<SoundComponent>("SoundComponent");
    Register<ObjectPoolComponent>("ObjectPoolComponent");
    Register<FsmComponent>("FsmComponent");
    Register<DataNodeComponent>("DataNodeComponent");
    Register<DownloadComponent>("DownloadComponent");
    Register<FileSystemComponent>("FileSystemComponent");
    Register<WebRequestComponent>("WebRequestComponent");
    Register<DebuggerComponent>("DebuggerComponent");
}

}  // namespace Framework
