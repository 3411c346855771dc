/*
 * Runs one level from the load of its scene to its teardown. OnLoad subscribes to events and
 * requests the scene; the load callback then opens the forms, reads the level, shows the player
 * and applies the theme. Scenes and forms that fail to load go to LoadErrorView together with a
 * callback that tries again. OnShutdown detaches the mode, clears the level and asks Game for the
 * next one, so the end of one level and the start of the next share a call chain.
 */
#include "zidi/game/GameBase.h"

#include "engine/core/Math.h"
#include "engine/render/RenderSettings.h"
#include "framework/config/ConfigComponent.h"
#include "framework/core/Log.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/entity/EntityEvents.h"
#include "framework/scene/SceneComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UIEvents.h"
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
#include "zidi/ui/LoadErrorView.h"
#include "zidi/ui/SoundExtension.h"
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

GameBase::~GameBase() = default;

void GameBase::OnLoad() {
    Framework::EventComponent* events = GameEntry::Event();
    // Without an event component the level still loads, but m_PlayerRoot stays empty because
    // nothing reports the player's show.
    if (events == nullptr)
        return;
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
    subscriptions_.push_back(
        events->Subscribe(Framework::OpenUIFormFailureEventArgs::EventId,
                          [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                              OnOpenUIFormFailure(e);
                          }));
}

void GameBase::OnShutdown() {
    // Dropping the handles ends the subscriptions. It comes first so that events raised by the
    // hiding and closing below no longer reach this mode.
    subscriptions_.clear();
    // Entities still loading are hidden too, or they could turn up in the next level.
    if (Framework::EntityComponent* entities = GameEntry::Entity()) {
        entities->HideAllLoadedEntities();
        entities->HideAllLoadingEntities();
    }
    if (Framework::UIComponent* ui = GameEntry::UI())
        ui->CloseAllLoadedUIForms();
    // The music plays on into the next level.
    if (Framework::SoundComponent* sound = GameEntry::Sound())
        SoundExtension::StopLevelSounds(*sound);
}

void GameBase::OnShowEntitySuccess(Framework::EventSender, const Framework::GameEventArgs& e) {
    // The cast relies on this handler being subscribed under this event's id alone.
    const auto& shown = static_cast<const Framework::ShowEntitySuccessEventArgs&>(e);
    // Shows of other entities fail the cast and are ignored. If several players are shown, the
    // latest one is kept.
    if (auto* player = dynamic_cast<PlayerRootEntity*>(shown.logic.Get()))
        m_PlayerRoot = player;
}

void GameBase::OnShowEntityFailure(Framework::EventSender, const Framework::GameEventArgs& e) {
    const auto& failed = static_cast<const Framework::ShowEntityFailureEventArgs&>(e);
    Framework::Log::Warning("Show entity failure with error message '{0}'.", failed.errorMessage);
}

// A retry offered on the error view calls back into this level game.
LevelGame::~LevelGame() {
    // OnShutdown withdraws too; this call covers a mode destroyed without a shutdown.
    LoadErrorView::Withdraw(this);
}

// The forced skin wins over everything else. Otherwise analytics answers, given the configured
// type, and without analytics the result is SkinA whatever the configuration says.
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
    // The handlers are added before the scene is requested, so that even a load finishing at once
    // is noticed.
    AddEvent();
    LoadLevelScene();
}

void LevelGame::AddEvent() {
    LevelSceneManager& levels = LevelSceneManager::Instance();
    // The token is kept because RemoveEvent needs it to take this handler off again.
    loadToken_ = levels.OnLevelSceneLoad.Add(
        [this](const std::string& name, const Framework::UserData& userData) {
            LevelSceneManager_OnLevelSceneLoad(name, userData);
        });
    loadFailureToken_ = levels.OnLevelSceneLoadFailure.Add(
        [this](const std::string& name, const std::string& errorMessage) {
            OnLevelSceneLoadFailure(name, errorMessage);
        });
}

void LevelGame::RemoveEvent() {
    LevelSceneManager& levels = LevelSceneManager::Instance();
    // Zero stands for not registered. Both tokens are zeroed below, so a second call removes
    // nothing.
    if (loadToken_ != 0)
        levels.OnLevelSceneLoad.Remove(loadToken_);
    if (loadFailureToken_ != 0)
        levels.OnLevelSceneLoadFailure.Remove(loadFailureToken_);
    loadToken_ = 0;
    loadFailureToken_ = 0;
}

std::string LevelGame::LevelSceneNameFor(int logicLevelId) {
    const auto* tables = GameEntry::DataTable();
    std::string name =
        tables ? DataTableExtension::GetLevelAssetNameById(*tables, logicLevelId) : std::string();
    // For a table name of "12", SkinA gives "Level12"; any other skin type gives 12 + 1000 = 1012
    // and so "Level1012".
    if (EffectiveSkinType() != Zandor::ZDGameAnalytics::SkinA) {
        // Skin type B plays the scenes numbered from 1001 on.
        int number = 0;
        // std::stoi throws both for text without a leading number and for a number out of range.
        // In either case number stays 0 and the scene becomes "Level1000". Text such as "12a" does
        // not throw and counts as 12.
        try {
            number = std::stoi(name);
        } catch (const std::exception&) {
            Framework::Log::Warning("Level asset name '{0}' is not a number.", name);
        }
        name = std::to_string(number + 1000);
    }
    return "Level" + name;
}

std::string LevelGame::LevelSceneAssetFor(int logicLevelId) {
    return AssetUtility::GetLevelSceneAsset(LevelSceneNameFor(logicLevelId));
}

void LevelGame::LoadLevelScene() {
    UserComponent* user = GameEntry::User();
    // The record is read again on each call, so a retry loads the level the record names at that
    // moment.
    curLevelId = user ? user->GetCurLogicLevelId() : 0;
    // Stored before the load is requested, because the failure handler compares against it to tell
    // whether the failed scene is this level's.
    curLevelName = LevelSceneNameFor(curLevelId);
    LevelSceneManager::Instance().Load(AssetUtility::GetLevelSceneAsset(curLevelName));
    Game::Instance().State = GameState::Loading;
}

void LevelGame::OnLevelSceneLoadFailure(const std::string& sceneAssetName,
                                        const std::string& /*errorMessage*/) {
    // The manager has logged why; the scene's name says which level.
    if (sceneAssetName != AssetUtility::GetLevelSceneAsset(curLevelName))
        return;
    // Passing this as the owner lets Withdraw(this) take the retry back before the mode goes away.
    LoadErrorView::ReportFailure(sceneAssetName, LoadErrorView::kLevelMessageKey, this,
                                 [this] { LoadLevelScene(); });
}

void LevelGame::LevelSceneManager_OnLevelSceneLoad(const std::string& sceneAseetName,
                                                   const Framework::UserData& /*userData*/) {
    LoadErrorView::ReportLoaded(sceneAseetName);
    UserComponent* user = GameEntry::User();
    bool openBankView = false;
    if (GameSetting* setting = GameSetting::Instance()) {
        // The answer goes into the shared settings as well as the local variable. On shown level 1
        // the two forms below are left unopened; without a GameSetting the flag stays false and
        // they open even on that level.
        setting->Setting()->OpenBankView = openBankView = user && user->GetUILevelId() == 1;
    }
    if (!openBankView) {
        OpenForm(UIFormId::GameForm);
        OpenForm(UIFormId::HomeForm);
    }
    // Set before the level is read, so that code run by the reading already sees Loaded.
    Game::Instance().State = GameState::Loaded;
    LevelReader::Instance().Read(sceneAseetName);
    const int playerId = EffectiveSkinType() == Zandor::ZDGameAnalytics::SkinA ? 1000 : 1001;
    if (Framework::EntityComponent* entities = GameEntry::Entity()) {
        // Without data for this id no player is shown, and PlayerRoot stays empty.
        if (auto data = EntityDataHelper::GetPlayerRootData(playerId)) {
            EntityExtension::ShowEntity<PlayerRootEntity>(*entities, "Default", 90,
                                                          std::move(data));
        }
    }
    // Comes after Read, because the theme is applied through LevelReader, which also supplies the
    // camera follower.
    InitSceneTheme();
}

void LevelGame::InitSceneTheme() {
    UserComponent* user = GameEntry::User();
    // Without a user the theme of index 0 is used.
    const int index = user ? user->GetSceneTheme() : 0;
    LevelReader::Instance().InitTheme(index);
    RefreshBackGroundColorAndFogColor(index);
}

void LevelGame::RefreshBackGroundColorAndFogColor(int index) {
    const Framework::DataTableComponent* tables = GameEntry::DataTable();
    const DRSceneTheme* row =
        tables ? DataTableExtension::GetThemeDataByIndex(*tables, index) : nullptr;
    // A missing row leaves the camera colour and fog as they were, although InitTheme has already
    // been given the index.
    if (row == nullptr) {
        Framework::Log::Warning("No scene theme of index {0}.", index);
        return;
    }
    // One variable serves both colours. If the camera colour cannot be parsed, it stays at (0, 0,
    // 0, 0); if the fog colour cannot be parsed, the fog takes the camera colour.
    Engine::Color color{0, 0, 0, 0};
    ParseThemeColor(row->CameraColor(), color, index);
    // This sets the goal of the fade only; the background gets there over the following physics
    // steps.
    if (CameraFollower* follower = LevelReader::Instance().CameraFollower())
        follower->SetCameraColor(color);
    ParseThemeColor(row->FogColor(), color, index);
    Engine::RenderSettings::SetFog(true);
    Engine::RenderSettings::SetFogColor(color);
    // Exponential fog is governed by its density, so no start or end distance is set.
    Engine::RenderSettings::SetFogMode(Engine::FogMode::Exponential);
    Engine::RenderSettings::SetFogDensity(row->FogDensity());
}

void LevelGame::OnStart() {
    // Done before State becomes Started, so that code waiting for that state does not meet
    // leftovers of the previous level.
    AIUtility::ClearFollowPos();
    Game::Instance().State = GameState::Started;
    PrepareNextLevelScene();
}

// The scene a win moves on to (and warms up at once, see Game::SaveWin) is
// parsed on a worker while this level plays, so the frame that loads it only
// builds its objects.
void LevelGame::PrepareNextLevelScene() {
    const GameSetting* setting = GameSetting::Instance();
    UserComponent* user = GameEntry::User();
    Framework::SceneComponent* scenes = GameEntry::Scene();
    // A fixed level does not advance on a win, so there is no next scene to prepare.
    if (user == nullptr || scenes == nullptr || (setting != nullptr && setting->IsFixLevel()))
        return;
    // The id must match the one AddLogicLevelId returns in Game::SaveWin; otherwise the prepared
    // scene is not the one loaded next.
    scenes->PrepareScene(LevelSceneAssetFor(user->NextLogicLevelId()));
}

// GameFinish::None opens no form.
void LevelGame::OnFinish(GameFinish gameFinish) {
    if (gameFinish == GameFinish::Fail)
        OpenForm(UIFormId::FailForm);
    if (gameFinish == GameFinish::Success)
        OpenForm(UIFormId::SuccessForm);
}

void LevelGame::OpenForm(UIFormId uiFormId) {
    Framework::UIComponent* ui = GameEntry::UI();
    if (!ui)
        return;
    // The serial id is what a later failure event carries, so a form that gets none is not
    // tracked.
    if (const std::optional<int> serialId = UIExtension::OpenUIForm(*ui, uiFormId))
        openingForms_[*serialId] = uiFormId;
}

void LevelGame::OnOpenUIFormFailure(const Framework::GameEventArgs& args) {
    const auto& e = static_cast<const Framework::OpenUIFormFailureEventArgs&>(args);
    const auto it = openingForms_.find(e.serialId);
    // Forms opened elsewhere raise the same event; their serial ids are not in the map and are
    // left alone.
    if (it == openingForms_.end())
        return;
    const UIFormId uiFormId = it->second;
    // A retry opens the form under a new entry, so the old one goes. The form id is copied out
    // first because erasing invalidates the iterator.
    openingForms_.erase(it);
    // The win must not wait for a form that may never open.
    if (uiFormId == UIFormId::SuccessForm)
        Game::Instance().SaveWin();
    // Copied because the retry runs after this handler has returned, when the event arguments need
    // no longer exist.
    const std::string assetName = e.uiFormAssetName;
    LoadErrorView::ReportFailure(assetName, LoadErrorView::kFormMessageKey, this,
                                 [this, uiFormId, assetName] { RetryForm(uiFormId, assetName); });
}

void LevelGame::RetryForm(UIFormId uiFormId, const std::string& assetName) {
    // The success and fail forms are the way on from a finished level, so just these two have a
    // limit on tries; other forms can be retried without one.
    const bool leadsOn = uiFormId == UIFormId::SuccessForm || uiFormId == UIFormId::FailForm;
    const LoadErrorView* view = LoadErrorView::instance();
    // The record decides which level follows. After a win, SaveWin has already run when the form
    // failed to open; after a loss the record is unchanged and the same level loads again.
    if (leadsOn && view && view->FailedTries(assetName) >= LoadErrorView::kMaxTries) {
        // A player who has tried enough goes on as the form's own button
        // would take them: the next level, or this one again.
        Game::Instance().ShutdownGame();
        // The shutdown has already begun the next level, so opening a form now would place it over
        // that one.
        return;
    }
    OpenForm(uiFormId);
}

void LevelGame::OnShutdown() {
    LoadErrorView::Withdraw(this);
    GameBase::OnShutdown();
    // Must happen before LoadGame below, or this mode would also answer the load of the next
    // level's scene.
    RemoveEvent();
    // The reader lets go of the level before its scene is unloaded. Find can yield null, in which
    // case there is nothing to reset.
    if (LevelReader* reader = LevelReader::Find())
        reader->Reset();
    LevelSceneManager::Instance().Unload(AssetUtility::GetSceneAsset(curLevelName));
    Game::Instance().State = GameState::HomeLoad;
    // Stays last: it starts the next mode while this one is still on the stack, kept alive in
    // m_PreviousGame.
    Game::Instance().LoadGame();
}

}  // namespace ZIDI
