#pragma once
// The game's one static registry of services. The GameEntry behaviour in the
// start-up scene fills the slots on its first frame (framework services first,
// then the game's own); from then on every part of the game reaches a service
// as GameEntry::Event(), GameEntry::User() and so on. A slot the start-up scene
// did not provide stays empty (null).

#include "engine/scene/Behaviour.h"

namespace Framework {
class BaseComponent;
class ConfigComponent;
class DataNodeComponent;
class DataTableComponent;
class DebuggerComponent;
class DownloadComponent;
class EntityComponent;
class EventComponent;
class FileSystemComponent;
class FsmComponent;
class LocalizationComponent;
class NetworkComponent;
class ObjectPoolComponent;
class ProcedureComponent;
class ResourceComponent;
class SceneComponent;
class SettingComponent;
class SoundComponent;
class UIComponent;
class WebRequestComponent;
}  // namespace Framework

namespace Zandor {
class ZDGameAnalytics;
}

namespace ZIDI {

using Zandor::ZDGameAnalytics;

class BuiltinDataComponent;
class GameDateComponent;
class ADComponent;
class NativeComponent;
class UserComponent;
class HUDComponent;

class GameEntry final : public Engine::Behaviour {
public:
    void OnStart() override;

    static Framework::BaseComponent* Base() { return s_Base; }
    static Framework::ConfigComponent* Config() { return s_Config; }
    static Framework::DataNodeComponent* DataNode() { return s_DataNode; }
    static Framework::DataTableComponent* DataTable() { return s_DataTable; }
    static Framework::DebuggerComponent* Debugger() { return s_Debugger; }
    static Framework::DownloadComponent* Download() { return s_Download; }
    static Framework::EntityComponent* Entity() { return s_Entity; }
    static Framework::EventComponent* Event() { return s_Event; }
    static Framework::FileSystemComponent* FileSystem() { return s_FileSystem; }
    static Framework::FsmComponent* Fsm() { return s_Fsm; }
    static Framework::LocalizationComponent* Localization() { return s_Localization; }
    static Framework::NetworkComponent* Network() { return s_Network; }
    static Framework::ObjectPoolComponent* ObjectPool() { return s_ObjectPool; }
    static Framework::ProcedureComponent* Procedure() { return s_Procedure; }
    static Framework::ResourceComponent* Resource() { return s_Resource; }
    static Framework::SceneComponent* Scene() { return s_Scene; }
    static Framework::SettingComponent* Setting() { return s_Setting; }
    static Framework::SoundComponent* Sound() { return s_Sound; }
    static Framework::UIComponent* UI() { return s_UI; }
    static Framework::WebRequestComponent* WebRequest() { return s_WebRequest; }

    static BuiltinDataComponent* BuiltinData() { return s_BuiltinData; }
    static GameDateComponent* Date() { return s_Date; }
    static ADComponent* AD() { return s_AD; }
    static NativeComponent* Native() { return s_Native; }
    static UserComponent* User() { return s_User; }
    static HUDComponent* HUD() { return s_HUD; }
    static ZDGameAnalytics* GameAnalytics() { return s_GameAnalytics; }

    // Fills the slots from the framework's component registry. Called by the
    // entry behaviour's first frame; tests call it after building their services.
    static void InitBuiltinComponents();
    static void InitCustomComponents();
    // Empties every slot (a world is torn down; tests start afresh).
    static void Clear();

private:
    static inline Framework::BaseComponent* s_Base = nullptr;
    static inline Framework::ConfigComponent* s_Config = nullptr;
    static inline Framework::DataNodeComponent* s_DataNode = nullptr;
    static inline Framework::DataTableComponent* s_DataTable = nullptr;
    static inline Framework::DebuggerComponent* s_Debugger = nullptr;
    static inline Framework::DownloadComponent* s_Download = nullptr;
    static inline Framework::EntityComponent* s_Entity = nullptr;
    static inline Framework::EventComponent* s_Event = nullptr;
    static inline Framework::FileSystemComponent* s_FileSystem = nullptr;
    static inline Framework::FsmComponent* s_Fsm = nullptr;
    static inline Framework::LocalizationComponent* s_Localization = nullptr;
    static inline Framework::NetworkComponent* s_Network = nullptr;
    static inline Framework::ObjectPoolComponent* s_ObjectPool = nullptr;
    static inline Framework::ProcedureComponent* s_Procedure = nullptr;
    static inline Framework::ResourceComponent* s_Resource = nullptr;
    static inline Framework::SceneComponent* s_Scene = nullptr;
    static inline Framework::SettingComponent* s_Setting = nullptr;
    static inline Framework::SoundComponent* s_Sound = nullptr;
    static inline Framework::UIComponent* s_UI = nullptr;
    static inline Framework::WebRequestComponent* s_WebRequest = nullptr;

    static inline BuiltinDataComponent* s_BuiltinData = nullptr;
    static inline GameDateComponent* s_Date = nullptr;
    static inline ADComponent* s_AD = nullptr;
    static inline NativeComponent* s_Native = nullptr;
    static inline UserComponent* s_User = nullptr;
    static inline HUDComponent* s_HUD = nullptr;
    static inline ZDGameAnalytics* s_GameAnalytics = nullptr;
};

}  // namespace ZIDI
