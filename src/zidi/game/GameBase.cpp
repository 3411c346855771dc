#include "zidi/game/GameBase.h"

#include "engine/core/Math.h"
#include "engine/render/RenderSettings.h"
#include "framework/config/ConfigComponent.h"
#include "framework/core/Log.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/entity/EntityEvents.h"
#include "framework/sound/SoundComponent.h"
#include "framework/ui/UIComponent.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/data/DRSceneTheme.h"
#include "zidi/data/DataTableExtension.h"
#include "zidi/entities/EntityExtension.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/game/LevelReader.h"
#include "zidi/game/LevelSceneManager.h"
#include "zidi/npc/AIUtility.h"
#include "zidi/services/UserComponent.h"
#include "zidi/services/ZDGameAnalytics.h"
#include "zidi/ui/UIExtension.h"

namespace ZIDI {

namespace {

// Unparsable texts leave the colour as it was, with a warning naming the row.
void ParseThemeColor(const std::string& text, Engine::Color& color, int themeIndex) {
    if (!Engine::TryParseHtmlColor(text.c_str(), color))
        Framework::Log::Warning("Scene theme {0} has the colour '{1}', which is not a web colour.",
                                themeIndex, text);
}

}  // namespace

// A mode dropped without its shutdown must not stay subscribed.
GameBase::~GameBase() {
    Unsubscribe();
}

void GameBase::Unsubscribe() {
    if (Framework::EventComponent* events = events_.Get()) {
        for (const auto& s : subscriptions_)
            events->Unsubscribe(s);
    }
    subscriptions_.clear();
}

void GameBase::OnLoad() {
    Framework::EventComponent* events = GameEntry::Event();
    if (events == nullptr)
        return;
    events_ = events;
    subscriptions_.push_back(
        events->Subscribe(Framework::ShowEntitySuccessEventArgs::EventId,
                          [this](Framework::EventSender sender, const Framework::GameEventArgs& e) {
                              OnShowEntitySuccess(sender, e);
                          }));
    subscriptions_.push_back(
        events->Subscribe(Framework::ShowEntityFailureEventArgs::EventId,
                          [this](Framework::EventSender sender, const Framework::GameEventArgs& e) {
                              OnShowEntityFailure(sender, e);
                          }));
}

void GameBase::OnShutdown() {
    Unsubscribe();
    if (Framework::EntityComponent* entities = GameEntry::Entity()) {
        entities->HideAllLoadedEntities();
        entities->HideAllLoadingEntities();
    }
    if (Framework::UIComponent* ui = GameEntry::UI())
        ui->CloseAllLoadedUIForms();
    if (Framework::SoundComponent* sound = GameEntry::Sound()) {
        sound->StopAllLoadedSounds();
        sound->StopAllLoadingSounds();
    }
}

void GameBase::OnShowEntitySuccess(Framework::EventSender, const Framework::GameEventArgs& e) {
    const auto& shown = static_cast<const Framework::ShowEntitySuccessEventArgs&>(e);
    if (auto* player = dynamic_cast<PlayerRootEntity*>(shown.logic.Get()))
        m_PlayerRoot = player;
}

void GameBase::OnShowEntityFailure(Framework::EventSender, const Framework::GameEventArgs& e) {
    const auto& failed = static_cast<const Framework::ShowEntityFailureEventArgs&>(e);
    Framework::Log::Warning("Show entity failure with error message '{0}'.", failed.errorMessage);
}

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
    std::string name =
        tables ? DataTableExtension::GetLevelAssetNameById(*tables, logicLevelId) : std::string();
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

void LevelGame::LevelSceneManager_OnLevelSceneLoad(const std::string& sceneAseetName,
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
    LevelReader::Instance().Read(sceneAseetName);
    const int playerId = EffectiveSkinType() == Zandor::ZDGameAnalytics::SkinA ? 1000 : 1001;
    if (Framework::EntityComponent* entities = GameEntry::Entity()) {
        if (auto data = EntityDataHelper::GetPlayerRootData(playerId)) {
            EntityExtension::ShowEntity<PlayerRootEntity>(*entities, "Default", 90,
                                                          std::move(data));
        }
    }
    InitSceneTheme();
}

void LevelGame::InitSceneTheme() {
    UserComponent* user = GameEntry::User();
    const int index = user ? user->GetSceneTheme() : 0;
    LevelReader::Instance().InitTheme(index);
    RefreshBackGroundColorAndFogColor(index);
}

void LevelGame::RefreshBackGroundColorAndFogColor(int index) {
    const Framework::DataTableComponent* tables = GameEntry::DataTable();
    const DRSceneTheme* row =
        tables ? DataTableExtension::GetThemeDataByIndex(*tables, index) : nullptr;
    if (row == nullptr) {
        Framework::Log::Warning("No scene theme of index {0}.", index);
        return;
    }
    Engine::Color color{0, 0, 0, 0};
    ParseThemeColor(row->CameraColor(), color, index);
    if (CameraFollower* follower = LevelReader::Instance().CameraFollower())
        follower->SetCameraColor(color);
    ParseThemeColor(row->FogColor(), color, index);
    Engine::RenderSettings::SetFog(true);
    Engine::RenderSettings::SetFogColor(color);
    Engine::RenderSettings::SetFogMode(Engine::FogMode::Exponential);
    Engine::RenderSettings::SetFogDensity(row->FogDensity());
}

void LevelGame::OnStart() {
    AIUtility::ClearFollowPos();
    Game::Instance().State = GameState::Started;
}

void LevelGame::OnFinish(GameFinish gameFinish) {
    Framework::UIComponent* ui = GameEntry::UI();
    if (!ui)
        return;
    if (gameFinish == GameFinish::Fail)
        UIExtension::OpenUIForm(*ui, UIFormId::FailForm);
    if (gameFinish == GameFinish::Success)
        UIExtension::OpenUIForm(*ui, UIFormId::SuccessForm);
}

void LevelGame::OnShutdown() {
    GameBase::OnShutdown();
    RemoveEvent();
    if (LevelReader* reader = LevelReader::TryGetInstance())
        reader->Reset();
    LevelSceneManager::Instance().Unload(AssetUtility::GetSceneAsset(curLevelName));
    Game::Instance().State = GameState::HomeLoad;
    Game::Instance().LoadGame();
}

}  // namespace ZIDI
