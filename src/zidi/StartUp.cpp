/*
 * Sets up a run between the loading of the start-up scene and its first frame, and answers the
 * loop's questions about how the run should end. PrepareStartUpServices pushes the options into
 * whichever services it finds and installs callbacks that look up their service when called, so
 * they follow later changes. The headless flag lives in the run context, while the failure flag is
 * a process-wide static that outlives it. Quit and restart go through the framework's pending
 * shutdown, which is only read here until TakeRestartRequest clears it.
 */
#include "zidi/StartUp.h"

#include "engine/audio/AudioBackend.h"
#include "engine/core/RunContext.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/World.h"
#include "framework/base/BaseComponent.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/Language.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/data/DRLevel.h"
#include "zidi/data/DataHelpers.h"
#include "zidi/game/RunStats.h"
#include "zidi/game/TraceWriter.h"
#include "zidi/npc/MathUtil.h"
#include "zidi/services/NativeComponent.h"
#include "zidi/services/UserComponent.h"
#include "zidi/services/sdk/AnalyticsSdk.h"

#include <cstdlib>
#include <filesystem>

namespace ZIDI {
namespace {

using Framework::Services::Find;

// The process's outcome, read once its last run has ended.
bool s_runFailed = false;

// Kept in the run context and created on first use, so a run that was never prepared counts as
// windowed.
struct RunMode {
    bool headless = false;
};

RunMode& Mode() {
    return Engine::RunContext::Get().GetOrCreate<RunMode>();
}

// Tries the text as a language name first, as in "English", and only then as a locale, as in
// "zh_CN.UTF-8".
Framework::Language DeviceLanguage(const std::string& text) {
    if (const auto exact = Framework::ParseLanguage(text))
        return *exact;
    return Framework::LanguageFromLocale(text);
}

// The run's statistics and its trace hear the level's moments on the run's
// bus from before the first frame.
void ListenForRunMoments() {
    auto* events = Find<Framework::EventComponent>();
    if (!events)
        return;
    // The statistics need only the bus; the trace also needs a world that has a TraceWriter.
    RunStats::Get().Listen(*events);
    Engine::World* world = Engine::World::Find();
    if (TraceWriter* trace = world ? world->FindSystem<TraceWriter>() : nullptr)
        trace->Listen(*events);
}

}  // namespace

std::string SystemLanguageName() {
    // The order is the POSIX one, where LC_ALL overrides the category and LANG comes last. A
    // variable set to an empty string counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "English";
}

// Services missing from the scene are skipped without a message, so a reduced scene can still
// start.
void PrepareStartUpServices(const StartUpOptions& options) {
    Mode().headless = options.headless;
    // A failure from an earlier run must not decide the exit code of this one.
    s_runFailed = false;
    if (auto* base = Find<Framework::BaseComponent>())
        base->SetEditorResourceMode(!options.packageMode);
    if (auto* resource = Find<Framework::ResourceComponent>()) {
        resource->SetContentRoot(options.contentRoot);
        resource->SetPackPath(options.packPath);
        resource->SetEditorResourceMode(!options.packageMode);
        resource->SetResourceMode(options.packageMode ? Framework::ResourceMode::Package
                                                      : Framework::ResourceMode::Unspecified);
    }
    if (auto* settings = Find<Framework::SettingComponent>()) {
        // The path has to be set before Load, which reads from it.
        settings->SetFilePath(
            (std::filesystem::path(options.dataFolder) / "settings.json").string());
        settings->Load();
    }
    if (auto* localization = Find<Framework::LocalizationComponent>()) {
        localization->SetSystemLanguage(DeviceLanguage(options.deviceLanguage));
    }
    // Asks the registry directly because GameEntry's accessors give null until its OnStart. The
    // lookup on each call lets dictionary paths follow a change of language.
    AssetUtility::SetLanguageNameSource([] {
        const auto* localization = Find<Framework::LocalizationComponent>();
        return std::string(Framework::LanguageName(localization ? localization->GetLanguage()
                                                                : Framework::Language::English));
    });
    if (auto* sound = Find<Framework::SoundComponent>()) {
        sound->SetBackend(options.headless ? Engine::CreateNullAudioBackend()
                                           : Engine::CreateSdlMixerAudioBackend());
    }
    if (auto* native = Find<NativeComponent>()) {
        // Windowed runs rumble an attached game controller for vibrations.
        native->SetJavaBridge(Engine::CreatePlatformJavaBridge(!options.headless));
    }
    InstallDataHelpers();
    // Gives 0 until the DRLevel table is loaded, so callers must take 0 as "not known yet" and not
    // as a game without levels.
    UserComponent::SetLevelRowCountSource([] {
        const auto* tables = Find<Framework::DataTableComponent>();
        const auto* levels = tables ? tables->GetDataTable<DRLevel>() : nullptr;
        return levels ? static_cast<int>(levels->Count()) : 0;
    });
    // 0 leaves the stored record alone.
    if (options.startLevel > 0) {
        if (auto* user = Find<UserComponent>())
            user->StartAtLevel(options.startLevel);
    }
    // The run's draws of the game start from the run's seed.
    MathUtil::SeedRandom(options.seed);
    Zandor::AnalyticsSdk::SetDataFolder(options.dataFolder);
    ListenForRunMoments();
}

// Only looks at the request, so the loop may ask repeatedly.
bool ShutdownRequested() {
    return Framework::PendingShutdown() != Framework::ShutdownType::None;
}

bool IsHeadlessRun() {
    return Mode().headless;
}

void EndRunWithFailure() {
    // Stays set until the next PrepareStartUpServices.
    s_runFailed = true;
    Framework::RequestShutdown(Framework::ShutdownType::Quit);
}

bool RunFailed() {
    return s_runFailed;
}

bool TakeRestartRequest() {
    // Read before the clear, which wipes a pending quit as well: after this call ShutdownRequested
    // is false for either kind.
    const bool restart = Framework::PendingShutdown() == Framework::ShutdownType::Restart;
    Framework::ClearPendingShutdown();
    return restart;
}

}  // namespace ZIDI
