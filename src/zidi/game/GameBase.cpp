#include "zidi/game/GameBase.h"

#include "framework/config/ConfigComponent.h"
#include "framework/core/Log.h"
#include "framework/entity/EntityComponent.h"
#include "framework/entity/EntityEvents.h"
#include "framework/sound/SoundComponent.h"
#include "framework/ui/UIComponent.h"
#include "zidi/entities/EntityExtension.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/ui/UIExtension.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/data/DataTableExtension.h"
#include "zidi/game/LevelSceneManager.h"
#include "zidi/services/UserComponent.h"
#include "zidi/services/ZDGameAnalytics.h"

namespace ZIDI {

GameBase::~GameBase() = default;

void GameBase::OnLoad() {}

void GameBase::OnShutdown() {
    auto* events = GameEntry::Event();
    if (events) {
        for (const auto& s : subscriptions_)
            events->Unsubscribe(s);
    }
    subscriptions_.clear();
}

void GameBase::OnShowEntitySuccess(Framework::EventSender, const Framework::GameEventArgs&) {}

void GameBase::OnShowEntityFailure(Framework::EventSender, const Framework::GameEventArgs&) {}

LevelGame::~LevelGame() = default;

std::string LevelGame::EffectiveSkinType() {
    const Game& game = Game::Instance();
    if (game.IsSkin)
        return game.SkinType;
    auto* analytics = GameEntry::GameAnalytics();
    const auto* config = GameEntry::Config();
    const std::string configured = config ? config->GetString("Skin.CurType") : std::string();
    return analytics ? analytics->GetABTestSkinType(configured)
                     : std::string(Zandor::ZDGameAnalytics::SkinA);
}

void LevelGame::OnLoad() {
    GameBase::OnLoad();
    AddEvent();
    LoadLevelScene();
}

void LevelGame::AddEvent() {
    loadToken_ = LevelSceneManager::Instance().OnLevelSceneLoad.Add(
        [this](const std::string& name, const Framework::UserData& userData) {
            LevelSceneManager_OnLevelSceneLoad(name, userData);
        });
}

void LevelGame::RemoveEvent() {
    if (loadToken_ != 0)
        LevelSceneManager::Instance().OnLevelSceneLoad.Remove(loadToken_);
    loadToken_ = 0;
}

std::string LevelGame::LevelSceneNameFor(int logicLevelId) {
    const auto* tables = GameEntry::DataTable();
    std::string name = tables ? DataTableExtension::GetLevelAssetNameById(*tables, logicLevelId) : std::string();
    if (EffectiveSkinType() != Zandor::ZDGameAnalytics::SkinA) {
        // Skin type B plays the scenes numbered from 1001 on.
        int number = 0;
        try {
            number = std::stoi(name);
        } catch (const std::exception&) {
            Framework::Log::Warning("Level asset name '{0}' is not a number.", name);
        }
        name = std::to_string(number + 1000);
    }
    return "Level" + name;
}

void LevelGame::LoadLevelScene() {
    UserComponent* user = GameEntry::User();
    curLevelId = user ? user->GetCurLogicLevelId() : 0;
    curLevelName = LevelSceneNameFor(curLevelId);
    LevelSceneManager::Instance().Load(AssetUtility::GetLevelSceneAsset(curLevelName));
    Game::Instance().State = GameState::Loading;
}

void LevelGame::LevelSceneManager_OnLevelSceneLoad(const std::string& /*sceneAseetName*/,
                                                   const Framework::UserData& /*userData*/) {
    UserComponent* user = GameEntry::User();
    bool openBankView = false;
    if (GameSetting* setting = GameSetting::Instance()) {
        setting->Setting()->OpenBankView = openBankView = user && user->GetUILevelId() == 1;
    }
    Framework::UIComponent* ui = GameEntry::UI();
    if (!openBankView && ui) {
        UIExtension::OpenUIForm(*ui, UIFormId::GameForm);
        UIExtension::OpenUIForm(*ui, UIFormId::HomeForm);
    }
    Game::Instance().State = GameState::Loaded;
    const int playerId = EffectiveSkinType() == Zandor::ZDGameAnalytics::SkinA ? 1000 : 1001;
    if (Framework::EntityComponent* entities = GameEntry::Entity()) {
        if (auto data = EntityDataHelper::GetPlayerRootData(playerId)) {
            EntityExtension::ShowEntity<PlayerRootEntity>(*entities, "Default", 90, std::move(data));
        }
    }
}

void LevelGame::OnStart() {
    Game::Instance().State = GameState::Started;
}

void LevelGame::OnFinish(GameFinish gameFinish) {
    Framework::UIComponent* ui = GameEntry::UI();
    if (!ui) return;
    if (gameFinish == GameFinish::Fail) UIExtension::OpenUIForm(*ui, UIFormId::FailForm);
    if (gameFinish == GameFinish::Success) UIExtension::OpenUIForm(*ui, UIFormId::SuccessForm);
}

void LevelGame::OnShutdown() {
    GameBase::OnShutdown();
    RemoveEvent();
    LevelSceneManager::Instance().Unload(AssetUtility::GetSceneAsset(curLevelName));
    Game::Instance().State = GameState::HomeLoad;
    Game::Instance().LoadGame();
}

}  // namespace ZIDI
