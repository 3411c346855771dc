#pragma once
// Game modes: GameBase tracks the level's player entity and clears the screen
// on shutdown; LevelGame is the one mode, owning one level from the load of
// its scene to its teardown.

#include "engine/core/Object.h"
#include "framework/core/UserData.h"
#include "framework/event/EventComponent.h"
#include "zidi/game/Game.h"
#include "zidi/ui/UIFormId.h"

#include <map>
#include <string>
#include <vector>

namespace ZIDI {

class PlayerRootEntity;

class GameBase {
public:
    virtual ~GameBase();

    // The player entity of this level; none until its show has succeeded.
    PlayerRootEntity* PlayerRoot() const { return m_PlayerRoot.Get(); }

    virtual void OnLoad();
    virtual void OnStart() {}
    virtual void OnFinish(GameFinish /*gameFinish*/) {}
    virtual void OnShutdown();
    virtual void OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

protected:
    virtual void OnShowEntitySuccess(Framework::EventSender sender,
                                     const Framework::GameEventArgs& e);
    virtual void OnShowEntityFailure(Framework::EventSender sender,
                                     const Framework::GameEventArgs& e);
    // A form that did not open; nothing by default.
    virtual void OnOpenUIFormFailure(const Framework::GameEventArgs& /*e*/) {}
    Engine::Ref<PlayerRootEntity> m_PlayerRoot;

private:
    // Held by the mode, so that one dropped without its shutdown does not stay
    // subscribed.
    std::vector<Framework::EventSubscription> subscriptions_;
};

class LevelGame final : public GameBase {
public:
    ~LevelGame() override;

    void OnLoad() override;
    void OnStart() override;
    void OnFinish(GameFinish gameFinish) override;
    void OnShutdown() override;

    int CurLevelId() const { return curLevelId; }
    const std::string& CurLevelName() const { return curLevelName; }

    // The skin type this level plays: the forced one of the hidden switch, else
    // the A/B answer.
    static std::string EffectiveSkinType();
    // The scene name ("Level3", "Level1003" for skin type B) of a logic level.
    static std::string LevelSceneNameFor(int logicLevelId);
    // The asset of that scene: what a level's load, its warm-up and its
    // preparation must all name alike to meet in the same scene.
    static std::string LevelSceneAssetFor(int logicLevelId);

    // The user record's theme: its scenery variant, camera colour and fog.
    void InitSceneTheme();
    void RefreshBackGroundColorAndFogColor(int index);

private:
    void AddEvent();
    void RemoveEvent();
    void LoadLevelScene();
    void PrepareNextLevelScene();
    void LevelSceneManager_OnLevelSceneLoad(const std::string& sceneAseetName,
                                            const Framework::UserData& userData);
    // The played scene did not load: the player is told and may try again.
    void OnLevelSceneLoadFailure(const std::string& sceneAssetName,
                                 const std::string& errorMessage);
    // Opens a form of this level, remembering which form its serial id is.
    void OpenForm(UIFormId uiFormId);
    void OnOpenUIFormFailure(const Framework::GameEventArgs& args) override;
    void RetryForm(UIFormId uiFormId, const std::string& assetName);

    int curLevelId = 0;
    std::string curLevelName;
    std::uint64_t loadToken_ = 0;
    std::uint64_t loadFailureToken_ = 0;
    std::map<int, UIFormId> openingForms_;  // by serial id
};

}  // namespace ZIDI
