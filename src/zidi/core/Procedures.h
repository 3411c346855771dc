/*
 * Declares the states a procedure machine steps through at start-up. The machine drives them
 * through virtual hooks that receive a ProcedureOwner, while slower work such as the splash
 * sequence, resource set-up and preloading keeps its state in members of the procedure concerned.
 * Those members are how an OnUpdate can learn what a sequence or an event handler recorded
 * earlier. RegisterProcedures makes the types known to the framework.
 */
#pragma once
// The start-up chain: Launch -> Splash -> (InitResources) -> Preload -> Main.

#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"
#include "framework/core/UserData.h"
#include "framework/event/EventComponent.h"
#include "zidi/core/ProcedureBase.h"

#include <map>
#include <string>

namespace ZIDI {

class ProcedureLaunch final : public ProcedureBase {
public:
    void OnInit(ProcedureOwner& owner) override;
    void OnEnter(ProcedureOwner& owner) override;
    void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;

private:
    void InitLanguageSettings();
    void InitCurrentVariant();
    void InitSoundSettings();
    void InitSplashView();
};

class ProcedureSplash final : public ProcedureBase {
public:
    void OnEnter(ProcedureOwner& owner) override;
    void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
    bool AnimEnd() const { return animEnd; }

private:
    Engine::Sequence splashAni();
    bool animEnd = false;
};

class ProcedureInitResources final : public ProcedureBase {
public:
    void OnEnter(ProcedureOwner& owner) override;
    void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;

private:
    void OnInitResourcesComplete();
    // OnInitResourcesComplete receives no ProcedureOwner, unlike OnUpdate, so this member is what
    // the two can share.
    bool m_InitResourcesComplete = false;
};

class ProcedurePreload final : public ProcedureBase {
public:
    static constexpr const char* DataTableNames[] = {
        "Entity", "Level", "Music", "Npc", "Player", "SceneTheme", "Sound", "UIForm", "UISound"};

    void OnEnter(ProcedureOwner& owner) override;
    void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(ProcedureOwner& owner, bool isShutdown) override;

    // Returns a reference to the live map, not a snapshot: its contents can change while
    // preloading runs, and it must not be kept beyond the procedure's lifetime.
    const std::map<std::string, bool>& LoadedFlags() const { return m_LoadedFlag; }

private:
    void PreloadResources();
    void LoadConfig(const std::string& configName);
    void LoadDataTable(const std::string& dataTableName);
    void LoadDictionary(const std::string& dictionaryName);
    // Unlike configs, data tables and dictionaries, fonts have no success and failure handlers
    // below.
    void LoadFont(const std::string& fontName);

    void OnLoadConfigSuccess(Framework::EventSender sender, const Framework::GameEventArgs& args);
    void OnLoadConfigFailure(Framework::EventSender sender, const Framework::GameEventArgs& args);
    void OnLoadDataTableSuccess(Framework::EventSender sender,
                                const Framework::GameEventArgs& args);
    void OnLoadDataTableFailure(Framework::EventSender sender,
                                const Framework::GameEventArgs& args);
    void OnLoadDictionarySuccess(Framework::EventSender sender,
                                 const Framework::GameEventArgs& args);
    void OnLoadDictionaryFailure(Framework::EventSender sender,
                                 const Framework::GameEventArgs& args);
    // Tells this procedure's own loads from those of other requesters by comparing the user data
    // with `this`. It works only for loads that were requested with `this` as their user data.
    bool IsMine(const Framework::UserData& userData) const {
        return Framework::IsUserData(userData, this);
    }

    // Keyed by item, so two requests under the same key share one flag.
    std::map<std::string, bool> m_LoadedFlag;
    // The items that failed, by flag key, with their asset names: once every
    // item has answered, the start-up cannot go on.
    std::map<std::string, std::string> m_Failed;
    bool m_GaveUp = false;
    // The handlers are member functions, so a subscription that calls them must not outlive this
    // object.
    std::vector<Framework::EventSubscription> subscriptions_;
};

// Has no OnUpdate: level load progress and completion arrive through the two callbacks below
// instead of being polled.
class ProcedureMain final : public ProcedureBase {
public:
    void OnEnter(ProcedureOwner& owner) override;
    void OnLeave(ProcedureOwner& owner, bool isShutdown) override;

private:
    void OnLevelSceneLoadUpdate(const std::string& sceneAseetName,
                                const Framework::UserData& userData, float progress);
    void OnLevelSceneLoad(const std::string& sceneAseetName, const Framework::UserData& userData);

    std::uint64_t updateToken_ = 0;
    std::uint64_t loadToken_ = 0;
};

// Registers the five procedures with the framework's procedure type registry.
void RegisterProcedures();

}  // namespace ZIDI
