/*
 * Coordinates level scene loading through three slots, each a shared record that travels with its
 * request as user data and comes back in the scene events. Load, Prelaod and Unload fill a slot
 * and ask the scene component for the work; the event handlers recognise the slot by its type,
 * notify subscribers and move the state on. A load that cannot start yet is parked in the play
 * slot as a waiting state, and the handler that ends the unload or preload picks it up again. Each
 * slot holds one request, so a newer one overwrites the path and state of the older.
 */
#include "zidi/game/LevelSceneManager.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "framework/core/Log.h"
#include "framework/scene/SceneComponent.h"
#include "framework/scene/SceneEvents.h"
#include "zidi/core/GameEntry.h"

namespace ZIDI {
namespace {

using InfoPtr = std::shared_ptr<LevelSceneInfo>;

// The pointer form of any_cast yields null when the user data holds some other type. Scene events
// that were not started by this manager are filtered out that way.
const InfoPtr* SlotOf(const Framework::UserData& userData) {
    return std::any_cast<InfoPtr>(&userData);
}

}  // namespace

void LevelSceneManager::OnCreate() {
    Framework::EventComponent* events = GameEntry::Event();
    // The service lookup covers the case where the game entry has no event component to offer.
    if (!events)
        events = Framework::Services::Find<Framework::EventComponent>();
    if (events) {
        // Wraps a member function in a callable that captures this. The generic parameter lets it
        // take both the const and the non-const handlers.
        const auto bind = [this](auto method) {
            return [this, method](Framework::EventSender s, const Framework::GameEventArgs& e) {
                (this->*method)(s, e);
            };
        };
        subscriptions_.push_back(events->Subscribe(Framework::LoadSceneSuccessEventArgs::EventId,
                                                   bind(&LevelSceneManager::OnLoadSceneSuccess)));
        subscriptions_.push_back(events->Subscribe(Framework::LoadSceneFailureEventArgs::EventId,
                                                   bind(&LevelSceneManager::OnLoadSceneFailure)));
        subscriptions_.push_back(events->Subscribe(Framework::LoadSceneUpdateEventArgs::EventId,
                                                   bind(&LevelSceneManager::OnLoadSceneUpdate)));
        subscriptions_.push_back(events->Subscribe(Framework::UnloadSceneSuccessEventArgs::EventId,
                                                   bind(&LevelSceneManager::OnUnloadSceneSuccess)));
    }
    // The root is passed, not just this object, so that the hierarchy the manager hangs in stays
    // together when scenes change.
    Engine::World::Get().Scenes().KeepAcrossLoads(
        GetGameObject().GetTransform().Root().GetGameObject());
}

void LevelSceneManager::OnDestroy() {
    // The handlers capture this, so their subscriptions must not outlive the manager.
    subscriptions_.clear();
}

void LevelSceneManager::Load(const std::string& path, const Framework::UserData& userData) {
    // While an unload runs, the request is only noted in the play slot. For example, Unload of A
    // followed by Load of B parks B, and OnUnloadSceneSuccess for A then calls Load with B. A
    // second Load in between replaces B.
    if (m_UnloadScene->State == LevelSceneState::UnLoading) {
        m_PlayScene->path = path;
        m_PlayScene->State = LevelSceneState::WaitingForUnload;
        return;
    }
    // Only the scene held in the preload slot can be handed over; a different path gets a load of
    // its own and leaves the preload untouched.
    if (path != m_PreloadScene->path) {
        InternalLoad(path, {});
        return;
    }
    switch (m_PreloadScene->State) {
        case LevelSceneState::Loaded:
            // The scene is already in memory, so subscribers are told at once and no load request
            // is made. Clearing the slot afterwards means the same preload is handed over only
            // once.
            CallbackLoad(path, userData);
            m_PreloadScene->path.clear();
            m_PreloadScene->State = LevelSceneState::None;
            break;
        case LevelSceneState::Loading:
            // The running preload is not requested again; OnLoadSceneSuccess or OnLoadSceneFailure
            // finds this waiting state and continues the load.
            m_PlayScene->path = m_PreloadScene->path;
            m_PlayScene->State = LevelSceneState::WaitingForPreload;
            break;
        // An empty path matches a cleared preload slot and ends here, so nothing is loaded.
        default:
            break;
    }
}

void LevelSceneManager::Prelaod(const std::string& path, const Framework::UserData& userData) {
    Framework::SceneComponent* scenes = GameEntry::Scene();
    // Returning before the slot is touched keeps an earlier preload's record intact when the scene
    // is already loaded.
    if (!scenes || scenes->SceneIsLoaded(path))
        return;
    m_PreloadScene->path = path;
    m_PreloadScene->State = LevelSceneState::Loading;
    m_PreloadScene->UserData = userData;
    // The user data must hold exactly this shared pointer type, since SlotOf matches on it. The
    // caller's own data stays in the slot until the event arrives.
    scenes->LoadScene(path, 0, Framework::UserData(m_PreloadScene));
}

void LevelSceneManager::Unload(const std::string& path, const Framework::UserData& userData) {
    m_UnloadScene->path = path;
    m_UnloadScene->State = LevelSceneState::UnLoading;
    m_UnloadScene->UserData = userData;
    if (Framework::SceneComponent* scenes = GameEntry::Scene())
        scenes->UnloadScene(path, Framework::UserData(m_UnloadScene));
}

void LevelSceneManager::InternalLoad(const std::string& path, const Framework::UserData& userData) {
    m_PlayScene->path = path;
    m_PlayScene->State = LevelSceneState::Loading;
    m_PlayScene->UserData = userData;
    if (Framework::SceneComponent* scenes = GameEntry::Scene())
        scenes->LoadScene(path, 0, Framework::UserData(m_PlayScene));
}

void LevelSceneManager::CallbackLoad(const std::string& sceneAssetName,
                                     const Framework::UserData& userData) const {
    Engine::Log::Info("Level Load");
    if (!OnLevelSceneLoad.Empty())
        OnLevelSceneLoad.Invoke(sceneAssetName, userData);
}

void LevelSceneManager::CallbackUnload(const std::string& sceneAssetName,
                                       const Framework::UserData& userData) const {
    Engine::Log::Info("Level UnLoad");
    if (!OnLevelSceneUnLoad.Empty())
        OnLevelSceneUnLoad.Invoke(sceneAssetName, userData);
}

void LevelSceneManager::OnLoadSceneSuccess(Framework::EventSender,
                                           const Framework::GameEventArgs& args) {
    const auto& e = static_cast<const Framework::LoadSceneSuccessEventArgs&>(args);
    const InfoPtr* slot = SlotOf(e.userData);
    if (!slot)
        return;
    if ((*slot)->SceneType() == LevelSceneType::Preload) {
        // Copied before the handlers run, because a handler that starts another preload would
        // replace the data in the slot.
        const Framework::UserData preloadUserData = m_PreloadScene->UserData;
        if (!OnLevelScenePreload.Empty())
            OnLevelScenePreload.Invoke(e.SceneAssetName, preloadUserData);
        m_PreloadScene->UserData.reset();
        m_PreloadScene->State = LevelSceneState::Loaded;
        // Runs after the state has become Loaded, so Load takes the hand-over branch. With the
        // state still Loading it would park the request again, and no further event would wake it.
        // A Load made from a preload handler above is also parked and gets picked up here.
        if (m_PlayScene->path == e.SceneAssetName &&
            m_PlayScene->State == LevelSceneState::WaitingForPreload) {
            Load(e.SceneAssetName, {});
        }
    } else if ((*slot)->SceneType() == LevelSceneType::SimpleLoad) {
        const Framework::UserData playUserData = m_PlayScene->UserData;
        CallbackLoad(e.SceneAssetName, playUserData);
        m_PlayScene->State = LevelSceneState::Loaded;
        m_PlayScene->UserData.reset();
    }
}

void LevelSceneManager::OnLoadSceneFailure(Framework::EventSender,
                                           const Framework::GameEventArgs& args) {
    const auto& e = static_cast<const Framework::LoadSceneFailureEventArgs&>(args);
    const InfoPtr* slot = SlotOf(e.userData);
    if (!slot)
        return;
    if ((*slot)->SceneType() == LevelSceneType::Preload) {
        Framework::Log::Warning("Can not preload level scene '{0}': {1}", e.SceneAssetName,
                                e.ErrorMessage);
        // A failed preload is forgotten, so that a later load starts afresh;
        // a load that waited for it starts its own now.
        m_PreloadScene->path.clear();
        m_PreloadScene->State = LevelSceneState::None;
        m_PreloadScene->UserData.reset();
        // The preload slot is already cleared at this point, and InternalLoad refills the play
        // slot, turning the waiting state into Loading.
        if (m_PlayScene->path == e.SceneAssetName &&
            m_PlayScene->State == LevelSceneState::WaitingForPreload) {
            InternalLoad(e.SceneAssetName, {});
        }
    } else if ((*slot)->SceneType() == LevelSceneType::SimpleLoad) {
        Framework::Log::Error("Can not load level scene '{0}': {1}", e.SceneAssetName,
                              e.ErrorMessage);
        // The state is reset before the handlers are told, so a handler may call Load at once
        // without its new state being overwritten here.
        m_PlayScene->State = LevelSceneState::None;
        m_PlayScene->UserData.reset();
        if (!OnLevelSceneLoadFailure.Empty())
            OnLevelSceneLoadFailure.Invoke(e.SceneAssetName, e.ErrorMessage);
    }
}

void LevelSceneManager::OnLoadSceneUpdate(Framework::EventSender,
                                          const Framework::GameEventArgs& args) const {
    const auto& e = static_cast<const Framework::LoadSceneUpdateEventArgs&>(args);
    const InfoPtr* slot = SlotOf(e.userData);
    // Progress of a preload is not reported; only the played scene's load reaches the subscribers.
    if (!slot || (*slot)->SceneType() != LevelSceneType::SimpleLoad)
        return;
    if (!OnLevelSceneLoadUpdate.Empty())
        OnLevelSceneLoadUpdate.Invoke((*slot)->path, e.userData, e.Progress);
}

void LevelSceneManager::OnUnloadSceneSuccess(Framework::EventSender,
                                             const Framework::GameEventArgs& args) {
    const auto& e = static_cast<const Framework::UnloadSceneSuccessEventArgs&>(args);
    const InfoPtr* slot = SlotOf(e.userData);
    if (!slot || (*slot)->SceneType() != LevelSceneType::Unload)
        return;
    const Framework::UserData unloadUserData = m_UnloadScene->UserData;
    // The slot still reads UnLoading while the handlers run, so a Load made by one of them is
    // parked and then started at the end of this method.
    CallbackUnload(e.SceneAssetName, unloadUserData);
    m_UnloadScene->path.clear();
    m_UnloadScene->State = LevelSceneState::Unloaded;
    m_UnloadScene->UserData.reset();
    // Must come after the state has left UnLoading, or Load would park the same request once more.
    if (m_PlayScene->State == LevelSceneState::WaitingForUnload)
        Load(m_PlayScene->path, {});
}

}  // namespace ZIDI
