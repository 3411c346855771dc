/*
 * Gives game code typed access to the services through static accessors that hold no pointers of
 * their own. OnStart opens two groups, built-in and custom, and from then on each accessor looks
 * its service up in the framework's registry through Slot. Before that the accessors return null
 * even if the service is already registered, which is why start-up code asks Services::Find
 * directly. Callers must be ready for null at other times too, as a service may be absent or gone.
 */
#include "zidi/core/GameEntry.h"

#include "framework/base/BaseComponent.h"
#include "framework/config/ConfigComponent.h"
#include "framework/data_node/DataNodeComponent.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/debugger/DebuggerComponent.h"
#include "framework/download/DownloadComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/file_system/FileSystemComponent.h"
#include "framework/fsm/FsmComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/network/NetworkComponent.h"
#include "framework/object_pool/ObjectPoolComponent.h"
#include "framework/procedure/ProcedureComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/SceneComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/web_request/WebRequestComponent.h"
#include "zidi/core/BuiltinDataComponent.h"
#include "zidi/services/ADComponent.h"
#include "zidi/services/GameDateComponent.h"
#include "zidi/services/NativeComponent.h"
#include "zidi/services/UserComponent.h"
#include "zidi/services/ZDGameAnalytics.h"
#include "zidi/ui/HUDComponent.h"

namespace ZIDI {
namespace {

// Whether each group has been opened; both begin closed.
struct FilledGroups {
    bool builtin = false;
    bool custom = false;
};

// The flags sit in the run context and not in a static, so they belong to one run rather than to
// the process.
FilledGroups& Filled() {
    return Engine::RunContext::Get().GetOrCreate<FilledGroups>();
}

// Decides which flag guards an accessor. A service put in the wrong group would still be found,
// but would open at the wrong step of OnStart.
enum class Group { Builtin, Custom };

// A slot is a view of the registry: empty until its group is filled, and
// empty again once its service has gone.
template <class T>
T* Slot(Group group) {
    const FilledGroups& filled = Filled();
    const bool open = group == Group::Builtin ? filled.builtin : filled.custom;
    // Nothing is cached, so a service that leaves the registry reads as null here instead of
    // leaving a stale pointer behind. The price is a lookup on every call, so a loop does better
    // to keep the result for its own duration.
    return open ? Framework::Services::Find<T>() : nullptr;
}

}  // namespace

// The framework's services open before the game's own, so anything run between the two steps can
// use the first group but not the second.
void GameEntry::OnStart() {
    InitBuiltinComponents();
    InitCustomComponents();
}

void GameEntry::InitBuiltinComponents() {
    // Only lifts the guard: it creates no service and does not check that any is present.
    Filled().builtin = true;
}

void GameEntry::InitCustomComponents() {
    Filled().custom = true;
}

Framework::BaseComponent* GameEntry::Base() {
    return Slot<Framework::BaseComponent>(Group::Builtin);
}

Framework::ConfigComponent* GameEntry::Config() {
    return Slot<Framework::ConfigComponent>(Group::Builtin);
}

Framework::DataNodeComponent* GameEntry::DataNode() {
    return Slot<Framework::DataNodeComponent>(Group::Builtin);
}

Framework::DataTableComponent* GameEntry::DataTable() {
    return Slot<Framework::DataTableComponent>(Group::Builtin);
}

Framework::DebuggerComponent* GameEntry::Debugger() {
    return Slot<Framework::DebuggerComponent>(Group::Builtin);
}

Framework::DownloadComponent* GameEntry::Download() {
    return Slot<Framework::DownloadComponent>(Group::Builtin);
}

Framework::EntityComponent* GameEntry::Entity() {
    return Slot<Framework::EntityComponent>(Group::Builtin);
}

Framework::EventComponent* GameEntry::Event() {
    return Slot<Framework::EventComponent>(Group::Builtin);
}

Framework::FileSystemComponent* GameEntry::FileSystem() {
    return Slot<Framework::FileSystemComponent>(Group::Builtin);
}

Framework::FsmComponent* GameEntry::Fsm() {
    return Slot<Framework::FsmComponent>(Group::Builtin);
}

// Null here has visible effects elsewhere: dictionary paths fall back to English when no language
// source is installed, and the built-in dictionary reports a parse failure.
Framework::LocalizationComponent* GameEntry::Localization() {
    return Slot<Framework::LocalizationComponent>(Group::Builtin);
}

Framework::NetworkComponent* GameEntry::Network() {
    return Slot<Framework::NetworkComponent>(Group::Builtin);
}

Framework::ObjectPoolComponent* GameEntry::ObjectPool() {
    return Slot<Framework::ObjectPoolComponent>(Group::Builtin);
}

Framework::ProcedureComponent* GameEntry::Procedure() {
    return Slot<Framework::ProcedureComponent>(Group::Builtin);
}

Framework::ResourceComponent* GameEntry::Resource() {
    return Slot<Framework::ResourceComponent>(Group::Builtin);
}

Framework::SceneComponent* GameEntry::Scene() {
    return Slot<Framework::SceneComponent>(Group::Builtin);
}

Framework::SettingComponent* GameEntry::Setting() {
    return Slot<Framework::SettingComponent>(Group::Builtin);
}

Framework::SoundComponent* GameEntry::Sound() {
    return Slot<Framework::SoundComponent>(Group::Builtin);
}

Framework::UIComponent* GameEntry::UI() {
    return Slot<Framework::UIComponent>(Group::Builtin);
}

// The last of the framework's services; those below belong to the game and wait for the custom
// group.
Framework::WebRequestComponent* GameEntry::WebRequest() {
    return Slot<Framework::WebRequestComponent>(Group::Builtin);
}

// Needs the custom group, while the dictionary it parses goes to Localization() from the built-in
// one, so both must be open before its dictionary is initialised.
BuiltinDataComponent* GameEntry::BuiltinData() {
    return Slot<BuiltinDataComponent>(Group::Custom);
}

GameDateComponent* GameEntry::Date() {
    return Slot<GameDateComponent>(Group::Custom);
}

ADComponent* GameEntry::AD() {
    return Slot<ADComponent>(Group::Custom);
}

NativeComponent* GameEntry::Native() {
    return Slot<NativeComponent>(Group::Custom);
}

UserComponent* GameEntry::User() {
    return Slot<UserComponent>(Group::Custom);
}

HUDComponent* GameEntry::HUD() {
    return Slot<HUDComponent>(Group::Custom);
}

// Like the others, this returns a borrowed pointer that the caller must not delete or keep beyond
// the life of the service.
ZDGameAnalytics* GameEntry::GameAnalytics() {
    return Slot<ZDGameAnalytics>(Group::Custom);
}

}  // namespace ZIDI
