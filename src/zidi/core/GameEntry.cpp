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

using Framework::ComponentRegistry::Get;

void GameEntry::OnStart() {
    InitBuiltinComponents();
    InitCustomComponents();
}

void GameEntry::InitBuiltinComponents() {
    s_Base = Get<Framework::BaseComponent>();
    s_Config = Get<Framework::ConfigComponent>();
    s_DataNode = Get<Framework::DataNodeComponent>();
    s_DataTable = Get<Framework::DataTableComponent>();
    s_Debugger = Get<Framework::DebuggerComponent>();
    s_Download = Get<Framework::DownloadComponent>();
    s_Entity = Get<Framework::EntityComponent>();
    s_Event = Get<Framework::EventComponent>();
    s_FileSystem = Get<Framework::FileSystemComponent>();
    s_Fsm = Get<Framework::FsmComponent>();
    s_Localization = Get<Framework::LocalizationComponent>();
    s_Network = Get<Framework::NetworkComponent>();
    s_ObjectPool = Get<Framework::ObjectPoolComponent>();
    s_Procedure = Get<Framework::ProcedureComponent>();
    s_Resource = Get<Framework::ResourceComponent>();
    s_Scene = Get<Framework::SceneComponent>();
    s_Setting = Get<Framework::SettingComponent>();
    s_Sound = Get<Framework::SoundComponent>();
    s_UI = Get<Framework::UIComponent>();
    s_WebRequest = Get<Framework::WebRequestComponent>();
}

void GameEntry::InitCustomComponents() {
    s_BuiltinData = Get<BuiltinDataComponent>();
    s_Date = Get<GameDateComponent>();
    s_AD = Get<ADComponent>();
    s_Native = Get<NativeComponent>();
    s_User = Get<UserComponent>();
    s_HUD = Get<HUDComponent>();
    s_GameAnalytics = Get<ZDGameAnalytics>();
}

void GameEntry::Clear() {
    s_Base = nullptr;
    s_Config = nullptr;
    s_DataNode = nullptr;
    s_DataTable = nullptr;
    s_Debugger = nullptr;
    s_Download = nullptr;
    s_Entity = nullptr;
    s_Event = nullptr;
    s_FileSystem = nullptr;
    s_Fsm = nullptr;
    s_Localization = nullptr;
    s_Network = nullptr;
    s_ObjectPool = nullptr;
    s_Procedure = nullptr;
    s_Resource = nullptr;
    s_Scene = nullptr;
    s_Setting = nullptr;
    s_Sound = nullptr;
    s_UI = nullptr;
    s_WebRequest = nullptr;
    s_BuiltinData = nullptr;
    s_Date = nullptr;
    s_AD = nullptr;
    s_Native = nullptr;
    s_User = nullptr;
    s_HUD = nullptr;
    s_GameAnalytics = nullptr;
}

}  // namespace ZIDI
