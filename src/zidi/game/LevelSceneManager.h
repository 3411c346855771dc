#pragma once
// Orders the loads of level scenes beside the start-up scene: one scene
// played, one preloaded, one unloaded. A load waits for a running unload or
// for a running preload of the same scene, and a preloaded scene is handed
// over without loading it twice.

#include "framework/core/UserData.h"
#include "framework/event/EventComponent.h"
#include "zidi/core/SingletonMono.h"
#include "zidi/game/Multicast.h"

#include <memory>
#include <string>

namespace ZIDI {

enum class LevelSceneState {
    None = 0,
    Loading = 1,
    Loaded = 2,
    UnLoading = 3,
    Unloaded = 4,
    WaitingForUnload = 5,
    WaitingForPreload = 6
};

enum class LevelSceneType { None = 0, SimpleLoad = 1, Preload = 2, Unload = 3 };

struct LevelSceneInfo {
    explicit LevelSceneInfo(LevelSceneType type) : sceneType(type) {}
    LevelSceneType SceneType() const { return sceneType; }

    std::string path;
    LevelSceneState State = LevelSceneState::None;
    LevelSceneType sceneType;
    Framework::UserData UserData;
};

using LevelSceneLoad = Multicast<const std::string&, const Framework::UserData&>;
using LevelSceneLoadUpate = Multicast<const std::string&, const Framework::UserData&, float>;
// (sceneAssetName, errorMessage)
using LevelSceneLoadFailure = Multicast<const std::string&, const std::string&>;

class LevelSceneManager final : public SingletonMono<LevelSceneManager> {
public:
    void OnCreate() override;
    void OnDestroy() override;

    void Load(const std::string& path, const Framework::UserData& userData = {});
    void Prelaod(const std::string& path, const Framework::UserData& userData = {});
    void Unload(const std::string& path, const Framework::UserData& userData = {});

    LevelSceneLoad OnLevelSceneLoad;
    LevelSceneLoad OnLevelSceneUnLoad;
    LevelSceneLoad OnLevelScenePreload;
    LevelSceneLoadUpate OnLevelSceneLoadUpdate;
    // Notified when the played scene could not be loaded (also when the
    // preload it waited for failed and a load of its own failed too). The
    // slot is free again, so the same scene can be asked for afresh.
    LevelSceneLoadFailure OnLevelSceneLoadFailure;

    const LevelSceneInfo& PlayScene() const { return *m_PlayScene; }
    const LevelSceneInfo& PreloadScene() const { return *m_PreloadScene; }
    const LevelSceneInfo& UnloadScene() const { return *m_UnloadScene; }

private:
    void InternalLoad(const std::string& path, const Framework::UserData& userData);
    void CallbackLoad(const std::string& sceneAssetName, const Framework::UserData& userData) const;
    void CallbackUnload(const std::string& sceneAssetName,
                        const Framework::UserData& userData) const;

    void OnLoadSceneSuccess(Framework::EventSender sender, const Framework::GameEventArgs& args);
    void OnLoadSceneFailure(Framework::EventSender sender, const Framework::GameEventArgs& args);
    void OnLoadSceneUpdate(Framework::EventSender sender,
                           const Framework::GameEventArgs& args) const;
    void OnUnloadSceneSuccess(Framework::EventSender sender, const Framework::GameEventArgs& args);

    // Slots are shared so that the scene loader's events can carry them as
    // user data and still find them after the manager has reset a slot.
    std::shared_ptr<LevelSceneInfo> m_PlayScene =
        std::make_shared<LevelSceneInfo>(LevelSceneType::SimpleLoad);
    std::shared_ptr<LevelSceneInfo> m_PreloadScene =
        std::make_shared<LevelSceneInfo>(LevelSceneType::Preload);
    std::shared_ptr<LevelSceneInfo> m_UnloadScene =
        std::make_shared<LevelSceneInfo>(LevelSceneType::Unload);
    std::vector<Framework::EventSubscription> subscriptions_;
};

}  // namespace ZIDI
