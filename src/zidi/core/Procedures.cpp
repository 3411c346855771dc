/*
 * Takes the game from launch to the home screen as a chain of procedures. Launch applies language,
 * variant and sound settings, Splash waits a second, InitResources runs only in package mode,
 * Preload loads configuration, tables, dictionary and font, and Main starts the game. Each step
 * moves on from its own OnUpdate; callbacks and sequences only set flags that OnUpdate polls.
 * Services come from GameEntry and may be null, so they are tested before use.
 */
#include "zidi/core/Procedures.h"

#include "engine/scene/World.h"
#include "framework/base/BaseComponent.h"
#include "framework/config/ConfigComponent.h"
#include "framework/core/Log.h"
#include "framework/core/Text.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/debugger/DebuggerComponent.h"
#include "framework/localization/Language.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "zidi/StartUp.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/core/BuiltinDataComponent.h"
#include "zidi/core/Constant.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/core/SplashView.h"
#include "zidi/data/DataTableExtension.h"
#include "zidi/game/Game.h"
#include "zidi/game/LevelSceneManager.h"
#include "zidi/services/sdk/PublisherSdk.h"
#include "zidi/ui/SoundExtension.h"

namespace ZIDI {
namespace {

using Framework::Language;

// The configuration and the dictionary load at their stores' default priority,
// after the data tables and the font.
constexpr int kStoreDefaultPriority = 0;

// A preload that failed stops the start-up chain for good: a headless run ends
// (the failure's error line is logged), a windowed one says so on the splash
// instead of loading for ever.
void StartUpCannotGoOn(const std::string& assetName) {
    if (IsHeadlessRun()) {
        EndRunWithFailure();
        return;
    }
    if (SplashView* splash = SplashView::instance())
        splash->ShowError(assetName);
}

const char* VariantOf(Language language) {
    switch (language) {
        case Language::ChineseSimplified:
            return "zh-cn";
        case Language::ChineseTraditional:
            return "zh-tw";
        case Language::English:
            return "en-us";
        case Language::Korean:
            return "ko-kr";
        // Any other language gets the same variant as simplified Chinese.
        default:
            return "zh-cn";
    }
}

// Without a base component the run counts as editor mode: no variant is set, and Splash goes
// straight to Preload without InitResources.
bool EditorResourceMode() {
    const auto* base = GameEntry::Base();
    return base == nullptr || base->EditorResourceMode();
}

struct SoundGroupDefaults {
    const char* group;
    std::string_view mutedKey;
    std::string_view volumeKey;
    // Used only while the player has no stored volume for the group.
    float volume;
};

constexpr SoundGroupDefaults kSoundGroups[] = {
    {"Music", Constant::Setting::MusicMuted, Constant::Setting::MusicVolume, 0.3f},
    {"Sound", Constant::Setting::SoundMuted, Constant::Setting::SoundVolume, 1.f},
    {"UISound", Constant::Setting::UISoundMuted, Constant::Setting::UISoundVolume, 1.f},
};

}  // namespace

// --- Launch -----------------------------------------------------------------

void ProcedureLaunch::OnInit(ProcedureOwner& owner) {
    ProcedureBase::OnInit(owner);
    // Needs both the debugger and the scene's GameSetting; if either is missing, the debugger
    // keeps its own state.
    if (auto* debugger = GameEntry::Debugger(); debugger && GameSetting::Instance()) {
        debugger->SetActiveWindow(GameSetting::Instance()->Setting()->ActiveDebuggerWindow);
    }
}

void ProcedureLaunch::OnEnter(ProcedureOwner& owner) {
    ProcedureBase::OnEnter(owner);
    if (auto* builtin = GameEntry::BuiltinData())
        builtin->InitBuildInfo();
    // The language must be settled first: the variant and the splash's health notice below both
    // read it back from the localization component.
    InitLanguageSettings();
    InitCurrentVariant();
    InitSoundSettings();
    if (auto* builtin = GameEntry::BuiltinData())
        builtin->InitDefaultDictionary();
    InitSplashView();
}

void ProcedureLaunch::OnUpdate(ProcedureOwner& owner, float elapseSeconds,
                               float realElapseSeconds) {
    ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
    // Launch does all its work in OnEnter, so the first update already leaves it.
    owner.ChangeState<ProcedureSplash>();
}

void ProcedureLaunch::InitLanguageSettings() {
    Framework::LocalizationComponent* localization = GameEntry::Localization();
    Framework::SettingComponent* settings = GameEntry::Setting();
    if (!localization || !settings)
        return;
    // The component's current language is the starting point and stays in force when nothing is
    // stored or the stored text isn't a known language name.
    Language language = localization->GetLanguage();
    if (settings->HasSetting(Constant::Setting::Language)) {
        if (const auto stored =
                Framework::ParseLanguage(settings->GetString(Constant::Setting::Language))) {
            language = *stored;
        }
    }
    // Only these two languages are kept. A stored Korean, for example, becomes English, and the
    // setting is overwritten so that the next launch reads English directly. An accepted language
    // causes no write.
    if (language != Language::English && language != Language::ChineseSimplified) {
        language = Language::English;
        settings->SetString(Constant::Setting::Language, Framework::LanguageName(language));
        // Saved with the sound settings this launch restores next, in one write.
        settings->RequestSave();
    }
    localization->SetLanguage(language);
    Framework::Log::Info("Init language settings complete, current language is '{0}'.",
                         Framework::LanguageName(language));
}

void ProcedureLaunch::InitCurrentVariant() {
    // Variants are set only for a run that reads packaged resources.
    if (EditorResourceMode())
        return;
    auto* resource = GameEntry::Resource();
    auto* localization = GameEntry::Localization();
    if (!resource || !localization)
        return;
    resource->SetCurrentVariant(VariantOf(localization->GetLanguage()));
    Framework::Log::Info("Init current variant complete.");
}

void ProcedureLaunch::InitSoundSettings() {
    Framework::SoundComponent* sound = GameEntry::Sound();
    Framework::SettingComponent* settings = GameEntry::Setting();
    if (!sound || !settings)
        return;
    for (const SoundGroupDefaults& g : kSoundGroups) {
        // An absent key means not muted, and the volume comes from the table: on a first launch
        // Music plays at 0.3 and the other two groups at 1.
        SoundExtension::Mute(*sound, g.group, settings->GetBool(g.mutedKey, false));
        SoundExtension::SetVolume(*sound, g.group, settings->GetFloat(g.volumeKey, g.volume));
    }
    Framework::Log::Info("Init sound settings complete.");
}

void ProcedureLaunch::InitSplashView() {
    SplashView* splash = SplashView::instance();
    const GameSetting* setting = GameSetting::Instance();
    if (!splash || !setting)
        return;
    const AntiAddict rule = setting->Setting()->antiAddict;
    const auto* localization = GameEntry::Localization();
    // Without a localization component the language counts as not Chinese, so OnlyCN hides the
    // notice.
    const bool chinese = localization && localization->GetLanguage() == Language::ChineseSimplified;
    // AlwaysShow shows it in every language, OnlyCN only in simplified Chinese, and AlwaysHide
    // matches neither test and hides it.
    splash->ShowHealth(rule == AntiAddict::AlwaysShow || (rule == AntiAddict::OnlyCN && chinese));
}

// --- Splash -----------------------------------------------------------------

void ProcedureSplash::OnEnter(ProcedureOwner& owner) {
    ProcedureBase::OnEnter(owner);
    // The wait runs as a sequence on the base component, beside this procedure's updates, and
    // reports back only through animEnd.
    if (auto* base = GameEntry::Base())
        base->StartSequence(splashAni());
}

Engine::Sequence ProcedureSplash::splashAni() {
    co_await Engine::WaitSeconds{1.f};
    animEnd = true;
}

void ProcedureSplash::OnUpdate(ProcedureOwner& owner, float elapseSeconds,
                               float realElapseSeconds) {
    ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
    // Holds the splash for its second before the resource mode is looked at.
    if (!animEnd)
        return;
    // In editor mode there is no package to prepare, so the InitResources step is skipped. Its
    // StartSimulate call on the splash is therefore made here instead.
    if (EditorResourceMode()) {
        Framework::Log::Info("Editor resource mode detected.");
        if (SplashView* splash = SplashView::instance())
            splash->StartSimulate();
        owner.ChangeState<ProcedurePreload>();
        return;
    }
    const auto* resource = GameEntry::Resource();
    if (resource && resource->GetResourceMode() == Framework::ResourceMode::Package) {
        Framework::Log::Info("Package resource mode detected.");
        owner.ChangeState<ProcedureInitResources>();
    }
}

// --- InitResources ----------------------------------------------------------

void ProcedureInitResources::OnEnter(ProcedureOwner& owner) {
    ProcedureBase::OnEnter(owner);
    // Reset before the request, because a callback that came during InitResources would otherwise
    // have its result wiped and the procedure would wait for ever.
    m_InitResourcesComplete = false;
    if (auto* resource = GameEntry::Resource())
        resource->InitResources([this] { OnInitResourcesComplete(); });
    if (SplashView* splash = SplashView::instance())
        splash->StartSimulate();
}

void ProcedureInitResources::OnInitResourcesComplete() {
    // Only notes the result; the state change is left to OnUpdate, which has the owner at hand.
    m_InitResourcesComplete = true;
    Framework::Log::Info("Init resources complete.");
}

void ProcedureInitResources::OnUpdate(ProcedureOwner& owner, float elapseSeconds,
                                      float realElapseSeconds) {
    ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
    if (m_InitResourcesComplete)
        owner.ChangeState<ProcedurePreload>();
}

// --- Preload ----------------------------------------------------------------

void ProcedurePreload::OnEnter(ProcedureOwner& owner) {
    ProcedureBase::OnEnter(owner);
    if (Framework::EventComponent* events = GameEntry::Event()) {
        // Wraps a member function as an event callback. The wrapper holds a bare `this`, which is
        // why the subscriptions are kept in a member and cleared when the procedure is left.
        const auto bind = [this](auto method) {
            return [this, method](Framework::EventSender s, const Framework::GameEventArgs& e) {
                (this->*method)(s, e);
            };
        };
        const auto subscribe = [&](int eventId, auto method) {
            subscriptions_.push_back(events->Subscribe(eventId, bind(method)));
        };
        // Drops whatever an earlier entry left, so that entering again doesn't handle an event
        // twice.
        subscriptions_.clear();
        subscribe(Framework::LoadConfigSuccessEventArgs::EventId,
                  &ProcedurePreload::OnLoadConfigSuccess);
        subscribe(Framework::LoadConfigFailureEventArgs::EventId,
                  &ProcedurePreload::OnLoadConfigFailure);
        subscribe(Framework::LoadDataTableSuccessEventArgs::EventId,
                  &ProcedurePreload::OnLoadDataTableSuccess);
        subscribe(Framework::LoadDataTableFailureEventArgs::EventId,
                  &ProcedurePreload::OnLoadDataTableFailure);
        subscribe(Framework::LoadDictionarySuccessEventArgs::EventId,
                  &ProcedurePreload::OnLoadDictionarySuccess);
        subscribe(Framework::LoadDictionaryFailureEventArgs::EventId,
                  &ProcedurePreload::OnLoadDictionaryFailure);
    }
    // The records are emptied before the loads start and the subscriptions are already in place,
    // so an answer that arrives during PreloadResources is neither missed nor erased.
    m_LoadedFlag.clear();
    m_Failed.clear();
    m_GaveUp = false;
    PreloadResources();
}

void ProcedurePreload::OnUpdate(ProcedureOwner& owner, float elapseSeconds,
                                float realElapseSeconds) {
    ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
    // A key is settled once it has loaded or failed. With the configuration loaded, the font
    // failed and one table still pending, neither flag holds and the procedure waits; when that
    // table arrives, allSettled becomes true and the failure branch runs. An empty m_LoadedFlag
    // would count as all loaded, so OnEnter must have registered the keys before the first update.
    bool allLoaded = true;
    bool allSettled = true;
    for (const auto& [key, loaded] : m_LoadedFlag) {
        allLoaded = allLoaded && loaded;
        allSettled = allSettled && (loaded || m_Failed.contains(key));
    }
    if (allLoaded) {
        owner.ChangeState<ProcedureMain>();
    } else if (allSettled && !m_Failed.empty() && !m_GaveUp) {
        // Every load has answered, so every failure has logged its line.
        m_GaveUp = true;
        // Names a single asset even if several failed; the log has a line for each. m_GaveUp keeps
        // this from running again on every later frame.
        StartUpCannotGoOn(m_Failed.begin()->second);
    }
}

void ProcedurePreload::OnLeave(ProcedureOwner& owner, bool isShutdown) {
    // Done on shutdown as well, so that no handler bound to this procedure outlasts its stay in
    // the state.
    subscriptions_.clear();
    ProcedureBase::OnLeave(owner, isShutdown);
}

// Registers every key and requests every load in one go. To preload something more, add it here
// with a key in m_LoadedFlag and a handler for both outcomes; a key that is never answered holds
// the start-up back.
void ProcedurePreload::PreloadResources() {
    LoadConfig("DefaultConfig");
    for (const char* name : DataTableNames)
        LoadDataTable(name);
    LoadDictionary("Default");
    LoadFont("Main SDF");
}

void ProcedurePreload::LoadConfig(const std::string& configName) {
    const std::string assetName = AssetUtility::GetConfigAsset(configName, false);
    // The key is entered as false before the load is requested, so that a load answering at once
    // isn't overwritten. The same order is kept in the other Load methods.
    m_LoadedFlag[assetName] = false;
    // `this` travels as user data and comes back in the event, where IsMine uses it to recognise
    // this procedure's own loads.
    if (auto* config = GameEntry::Config())
        config->ReadData(assetName, kStoreDefaultPriority, this);
}

void ProcedurePreload::LoadDataTable(const std::string& dataTableName) {
    const std::string assetName = AssetUtility::GetDataTableAsset(dataTableName, false);
    m_LoadedFlag[assetName] = false;
    // The table's name and its asset name are both passed on, but only the asset name serves as
    // the key in m_LoadedFlag.
    if (auto* tables = GameEntry::DataTable())
        DataTableExtension::LoadDataTable(*tables, dataTableName, assetName, this);
}

void ProcedurePreload::LoadDictionary(const std::string& dictionaryName) {
    const std::string assetName = AssetUtility::GetDictionaryAsset(dictionaryName, false);
    m_LoadedFlag[assetName] = false;
    if (auto* localization = GameEntry::Localization()) {
        localization->ReadData(assetName, kStoreDefaultPriority, this);
    }
}

void ProcedurePreload::LoadFont(const std::string& fontName) {
    // The font's key is made from its name, not its asset name: "Main SDF" gives "Font.Main SDF".
    // The font answers through its own callbacks and not through events, so both of them capture
    // this key.
    const std::string flagKey = Framework::Text::Format("Font.{0}", fontName);
    m_LoadedFlag[flagKey] = false;
    auto* resource = GameEntry::Resource();
    if (!resource)
        return;
    const std::string assetName = AssetUtility::GetTextFontAsset(fontName);
    Framework::LoadAssetCallbacks callbacks;
    // The strings are captured by copy, because the callback may run after LoadFont has returned.
    callbacks.success = [this, flagKey, fontName](const std::string&, const Framework::AssetPtr&,
                                                  float, const Framework::UserData&) {
        m_LoadedFlag[flagKey] = true;
        Framework::Log::Info("Load font '{0}' OK.", fontName);
    };
    callbacks.failure = [this, flagKey, fontName](
                            const std::string& name, Framework::LoadResourceStatus,
                            const std::string& message, const Framework::UserData&) {
        Framework::Log::Error("Can not load font '{0}' from '{1}' with error message '{2}'.",
                              fontName, name, message);
        // Stored under the flag's key, so that OnUpdate finds it, with the asset name as the
        // value, which is what the splash shows.
        m_Failed.emplace(flagKey, name);
    };
    resource->LoadAsset(assetName, Constant::AssetPriority::FontAsset, std::move(callbacks), this);
}

void ProcedurePreload::OnLoadConfigSuccess(Framework::EventSender,
                                           const Framework::GameEventArgs& args) {
    // The cast relies on the subscription: this handler is bound only to the event id of this
    // argument type. The other handlers rely on the same pairing in OnEnter.
    const auto& e = static_cast<const Framework::LoadConfigSuccessEventArgs&>(args);
    // Events reach every subscriber, so a configuration loaded by another part of the game arrives
    // here too and must not touch the flags.
    if (!IsMine(e.GetUserData()))
        return;
    // The event must carry the same asset name that LoadConfig used as its key. A different
    // spelling would add a new entry and leave the original one false.
    m_LoadedFlag[e.ConfigAssetName()] = true;
    Framework::Log::Info("Load config '{0}' OK.", e.ConfigAssetName());
}

void ProcedurePreload::OnLoadConfigFailure(Framework::EventSender,
                                           const Framework::GameEventArgs& args) {
    const auto& e = static_cast<const Framework::LoadConfigFailureEventArgs&>(args);
    if (!IsMine(e.GetUserData()))
        return;
    Framework::Log::Error("Can not load config '{0}' from '{1}' with error message '{2}'.",
                          e.ConfigAssetName(), e.ConfigAssetName(), e.ErrorMessage());
    // The flag stays false; the entry in m_Failed is what marks this load as answered. Key and
    // value are the same here, as the asset name is already the key.
    m_Failed.emplace(e.ConfigAssetName(), e.ConfigAssetName());
}

void ProcedurePreload::OnLoadDataTableSuccess(Framework::EventSender,
                                              const Framework::GameEventArgs& args) {
    const auto& e = static_cast<const Framework::LoadDataTableSuccessEventArgs&>(args);
    if (!IsMine(e.GetUserData()))
        return;
    // One event type serves all the tables; the asset name tells which of them has arrived.
    m_LoadedFlag[e.DataTableAssetName()] = true;
    Framework::Log::Info("Load data table '{0}' OK.", e.DataTableAssetName());
}

void ProcedurePreload::OnLoadDataTableFailure(Framework::EventSender,
                                              const Framework::GameEventArgs& args) {
    const auto& e = static_cast<const Framework::LoadDataTableFailureEventArgs&>(args);
    if (!IsMine(e.GetUserData()))
        return;
    Framework::Log::Error("Can not load data table '{0}' from '{1}' with error message '{2}'.",
                          e.DataTableAssetName(), e.DataTableAssetName(), e.ErrorMessage());
    // emplace keeps the first entry if the same table should report a failure twice.
    m_Failed.emplace(e.DataTableAssetName(), e.DataTableAssetName());
}

void ProcedurePreload::OnLoadDictionarySuccess(Framework::EventSender,
                                               const Framework::GameEventArgs& args) {
    const auto& e = static_cast<const Framework::LoadDictionarySuccessEventArgs&>(args);
    if (!IsMine(e.GetUserData()))
        return;
    // Marks the dictionary requested by LoadDictionary, again under its asset name.
    m_LoadedFlag[e.DictionaryAssetName()] = true;
    Framework::Log::Info("Load dictionary '{0}' OK.", e.DictionaryAssetName());
}

void ProcedurePreload::OnLoadDictionaryFailure(Framework::EventSender,
                                               const Framework::GameEventArgs& args) {
    const auto& e = static_cast<const Framework::LoadDictionaryFailureEventArgs&>(args);
    if (!IsMine(e.GetUserData()))
        return;
    Framework::Log::Error("Can not load dictionary '{0}' from '{1}' with error message '{2}'.",
                          e.DictionaryAssetName(), e.DictionaryAssetName(), e.ErrorMessage());
    m_Failed.emplace(e.DictionaryAssetName(), e.DictionaryAssetName());
}

// --- Main -------------------------------------------------------------------

void ProcedureMain::OnEnter(ProcedureOwner& owner) {
    ProcedureBase::OnEnter(owner);
    LevelSceneManager& levels = LevelSceneManager::Instance();
    // Both handlers are added before LoadGame, so that loading reports made from then on reach the
    // splash. The tokens are kept for removing them later.
    updateToken_ = levels.OnLevelSceneLoadUpdate.Add(
        [this](const std::string& name, const Framework::UserData& userData, float progress) {
            OnLevelSceneLoadUpdate(name, userData, progress);
        });
    loadToken_ = levels.OnLevelSceneLoad.Add(
        [this](const std::string& name, const Framework::UserData& userData) {
            OnLevelSceneLoad(name, userData);
        });
    Game& game = Game::Instance();
    // The state is set before LoadGame, so code run by that call already sees HomeLoad.
    game.State = GameState::HomeLoad;
    game.LoadGame();
    Zandor::PublisherSdk::Get().Setup();
    // From the home screen on, across every level.
    if (Framework::SoundComponent* sound = GameEntry::Sound())
        SoundExtension::PlayMusic(*sound, SoundExtension::kBackgroundMusicId);
}

void ProcedureMain::OnLeave(ProcedureOwner& owner, bool isShutdown) {
    // Uses Find and a null test here, unlike Instance() elsewhere: on leaving, the manager may
    // already be gone, and there is then nothing to remove.
    if (LevelSceneManager* levels = LevelSceneManager::Find()) {
        levels->OnLevelSceneLoadUpdate.Remove(updateToken_);
        levels->OnLevelSceneLoad.Remove(loadToken_);
    }
    ProcedureBase::OnLeave(owner, isShutdown);
}

void ProcedureMain::OnLevelSceneLoadUpdate(const std::string&, const Framework::UserData&,
                                           float progress) {
    // Takes itself off the event at its first call, so the splash gets one progress value from
    // here and later level loads don't touch it.
    LevelSceneManager::Instance().OnLevelSceneLoadUpdate.Remove(updateToken_);
    // Cleared so that OnLeave doesn't pass a token that has already been used up.
    updateToken_ = 0;
    if (SplashView* splash = SplashView::instance())
        splash->SetRealProgress(progress);
}

void ProcedureMain::OnLevelSceneLoad(const std::string&, const Framework::UserData&) {
    // One-shot like the progress handler: only the first level scene to finish loading closes the
    // splash.
    LevelSceneManager::Instance().OnLevelSceneLoad.Remove(loadToken_);
    loadToken_ = 0;
    if (SplashView* splash = SplashView::instance())
        splash->DestroySelfByAnim();
}

// The names are plain text, separate from the class names: renaming a class leaves them as they
// are, and a new procedure needs a line of its own here.
void RegisterProcedures() {
    Framework::ProcedureRegistry::Register<ProcedureLaunch>("ZIDI.ProcedureLaunch");
    Framework::ProcedureRegistry::Register<ProcedureSplash>("ZIDI.ProcedureSplash");
    Framework::ProcedureRegistry::Register<ProcedureInitResources>("ZIDI.ProcedureInitResources");
    Framework::ProcedureRegistry::Register<ProcedurePreload>("ZIDI.ProcedurePreload");
    Framework::ProcedureRegistry::Register<ProcedureMain>("ZIDI.ProcedureMain");
}

}  // namespace ZIDI
