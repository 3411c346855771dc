#include "zidi/StartUp.h"

#include "engine/audio/AudioBackend.h"
#include "engine/platform/JavaBridge.h"
#include "framework/base/BaseComponent.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/localization/Language.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DRLevel.h"
#include "zidi/data/DataHelpers.h"
#include "zidi/npc/MathUtil.h"
#include "zidi/services/NativeComponent.h"
#include "zidi/services/UserComponent.h"
#include "zidi/services/sdk/AnalyticsSdk.h"
#include "zidi/ui/SoundExtension.h"

#include <cstdlib>
#include <filesystem>

namespace ZIDI {
namespace {

using Framework::ComponentRegistry::Get;

bool s_headless = false;
bool s_runFailed = false;

Framework::Language DeviceLanguage(const std::string& text) {
    if (const auto exact = Framework::ParseLanguage(text))
        return *exact;
    return Framework::LanguageFromLocale(text);
}

}  // namespace

std::string SystemLanguageName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "English";
}

void PrepareStartUpServices(const StartUpOptions& options) {
    s_headless = options.headless;
    s_runFailed = false;
    if (auto* base = Get<Framework::BaseComponent>())
        base->SetEditorResourceMode(!options.packageMode);
    if (auto* resource = Get<Framework::ResourceComponent>()) {
        resource->SetContentRoot(options.contentRoot);
        resource->SetPackPath(options.packPath);
        resource->SetEditorResourceMode(!options.packageMode);
        resource->SetResourceMode(options.packageMode ? Framework::ResourceMode::Package
                                                      : Framework::ResourceMode::Unspecified);
    }
    if (auto* settings = Get<Framework::SettingComponent>()) {
        settings->SetFilePath(
            (std::filesystem::path(options.dataFolder) / "settings.json").string());
        settings->Load();
    }
    if (auto* localization = Get<Framework::LocalizationComponent>()) {
        localization->SetSystemLanguage(DeviceLanguage(options.deviceLanguage));
    }
    AssetUtility::SetLanguageNameSource([] {
        const auto* localization = Get<Framework::LocalizationComponent>();
        return std::string(Framework::LanguageName(localization ? localization->GetLanguage()
                                                                : Framework::Language::English));
    });
    if (auto* sound = Get<Framework::SoundComponent>()) {
        sound->SetBackend(options.headless ? Engine::CreateNullAudioBackend()
                                           : Engine::CreateSdlMixerAudioBackend());
    }
    if (auto* native = Get<NativeComponent>()) {
        // Windowed runs rumble an attached game controller for vibrations.
        native->SetJavaBridge(Engine::CreatePlatformJavaBridge(!options.headless));
    }
    InstallDataHelpers();
    UserComponent::SetLevelRowCountSource([] {
        const auto* tables = Get<Framework::DataTableComponent>();
        const auto* levels = tables ? tables->GetDataTable<DRLevel>() : nullptr;
        return levels ? static_cast<int>(levels->Count()) : 0;
    });
    if (options.startLevel > 0) {
        if (auto* user = Get<UserComponent>())
            user->StartAtLevel(options.startLevel);
    }
    MathUtil::SeedRandom(options.seed);
    Zandor::AnalyticsSdk::SetDataFolder(options.dataFolder);
    SoundExtension::Reset();
    Framework::ComponentRegistry::ClearPendingShutdown();
}

bool ShutdownRequested() {
    return Framework::ComponentRegistry::PendingShutdown() != Framework::ShutdownType::None;
}

bool IsHeadlessRun() {
    return s_headless;
}

void EndRunWithFailure() {
    s_runFailed = true;
    Framework::ComponentRegistry::RequestShutdown(Framework::ShutdownType::Quit);
}

bool RunFailed() {
    return s_runFailed;
}

bool TakeRestartRequest() {
    const bool restart =
        Framework::ComponentRegistry::PendingShutdown() == Framework::ShutdownType::Restart;
    Framework::ComponentRegistry::ClearPendingShutdown();
    return restart;
}

void FinishRun() {
    GameEntry::Clear();
}

}  // namespace ZIDI
