#pragma once
// The game's one static registry of services. The GameEntry behaviour in the
// start-up scene fills the slots on its first frame (framework services first,
// then the game's own); from then on every part of the game reaches a service
// as GameEntry::Event(), GameEntry::User() and so on. The slots are views of
// the run's typed service registry, so they go with the run: a slot the
// start-up scene did not provide, or whose service has gone, is empty (null).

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

    static Framework::BaseComponent* Base();
    static Framework::ConfigComponent* Config();
    static Framework::DataNodeComponent* DataNode();
    static Framework::DataTableComponent* DataTable();
    static Framework::DebuggerComponent* Debugger();
    static Framework::DownloadComponent* Download();
    static Framework::EntityComponent* Entity();
    static Framework::EventComponent* Event();
    static Framework::FileSystemComponent* FileSystem();
    static Framework::FsmComponent* Fsm();
    static Framework::LocalizationComponent* Localization();
    static Framework::NetworkComponent* Network();
    static Framework::ObjectPoolComponent* ObjectPool();
    static Framework::ProcedureComponent* Procedure();
    static Framework::ResourceComponent* Resource();
    static Framework::SceneComponent* Scene();
    static Framework::SettingComponent* Setting();
    static Framework::SoundComponent* Sound();
    static Framework::UIComponent* UI();
    static Framework::WebRequestComponent* WebRequest();

    static BuiltinDataComponent* BuiltinData();
    static GameDateComponent* Date();
    static ADComponent* AD();
    static NativeComponent* Native();
    static UserComponent* User();
    static HUDComponent* HUD();
    static ZDGameAnalytics* GameAnalytics();

    // Opens the slots onto the run's service registry, the framework's first.
    // Called by the entry behaviour's first frame; tests call it after
    // building their services.
    static void InitBuiltinComponents();
    static void InitCustomComponents();
};

}  // namespace ZIDI
