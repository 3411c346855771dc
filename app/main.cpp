// zidi-runner: the game. Parses the command line, prepares the data folder and
// the services of the start-up scene, and runs the main loop until the game
// quits, the window closes or the game-time limit is reached.

#include "GameOptions.h"

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/Application.h"
#include "engine/platform/ImGuiLayer.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/UIRenderer.h"
#include "framework/FrameworkRegistration.h"
#include "framework/debugger/DebuggerComponent.h"
#include "framework/debugger/DebuggerOverlay.h"
#include "framework/sound/SoundComponent.h"
#include "zidi/GameRegistration.h"
#include "zidi/StartUp.h"
#include "zidi/data/ChangeLanguageDebuggerWindow.h"
#include "zidi/game/AutoplayBot.h"
#include "zidi/game/Game.h"
#include "zidi/game/RunStats.h"
#include "zidi/game/TraceWriter.h"
#include "zidi/ui/PauseForm.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLauncherScene = "Launcher.scene";

std::string DefaultDataFolder() {
    char* path = SDL_GetPrefPath("ZIDI", "ZIDI Runner");
    std::string folder = path ? path : "zidi-data";
    SDL_free(path);
    return folder;
}

// The per-user folder for what the game can make again: $XDG_CACHE_HOME or
// ~/.cache where there is one (Linux), else a folder below the platform's
// per-user folder. Empty when there is none.
std::string DefaultCacheFolder() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        return (fs::path(cache) / "zidi-runner").string();
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return (fs::path(home) / ".cache" / "zidi-runner").string();
#endif
    char* path = SDL_GetPrefPath("ZIDI", "ZIDI Runner");
    std::string folder = path != nullptr ? (fs::path(path) / "cache").string() : "";
    SDL_free(path);
    return folder;
}

std::string ProgramCacheFolder(const App::GameOptions& options) {
    if (options.programCache)
        return *options.programCache;
    const std::string cache = DefaultCacheFolder();
    return cache.empty() ? cache : (fs::path(cache) / "programs").string();
}

std::string DefaultPackPath(const char* argv0) {
    std::error_code ec;
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    const fs::path dir = ec ? fs::path(argv0).parent_path() : exe.parent_path();
    return (dir / "content.pak").string();
}

// Writes the run summary to a file or, for "-", to standard output.
bool WriteSummary(const std::string& path, const std::string& json) {
    if (path == "-") {
        std::cout << json << std::endl;
        return true;
    }
    std::ofstream out(path, std::ios::trunc);
    out << json << "\n";
    if (!out) {
        Engine::Log::Error("Can not write the summary to '" + path + "'.");
        return false;
    }
    return true;
}

// Loads the start-up scene; false with an error line when it is missing or broken.
bool LoadLauncher(const std::string& contentRoot) {
    const auto text = Engine::Paths::ReadBuiltinAsset(kLauncherScene);
    if (!text) {
        Engine::Log::Error("Can not find the start-up scene '" +
                           (fs::path(contentRoot) / kLauncherScene).string() + "'.");
        return false;
    }
    std::string error;
    if (!Engine::LoadSceneDocument(*text, kLauncherScene, &error)) {
        Engine::Log::Error("Can not load the start-up scene: " + error);
        return false;
    }
    return true;
}

bool AnyLevelWon() {
    const auto& finished = ZIDI::RunStats::Get().Finished();
    return std::any_of(finished.begin(), finished.end(),
                       [](const ZIDI::LevelReport& level) { return level.result == "Success"; });
}

// The log, the data folder and the registered component types; what every run
// (a restart makes a new one) is built from, or none (with an error line)
// when the data folder can not be made.
std::optional<Engine::RunOptions> PrepareProcess(const App::GameOptions& options) {
    Engine::LogLevel level = Engine::LogLevel::Info;
    Engine::TryParseLogLevel(options.logLevel, level);
    Engine::Log::SetLevel(level);

    Engine::RunOptions run;
    run.seed = options.seed;
    run.dataFolder = options.dataDir.empty() ? DefaultDataFolder() : options.dataDir;
    std::error_code ec;
    fs::create_directories(run.dataFolder, ec);
    if (ec) {
        std::cerr << "zidi-runner: cannot create the data folder '" << run.dataFolder
                  << "': " << ec.message() << "\n";
        return std::nullopt;
    }
    Engine::Log::OpenFile(run.dataFolder);
    run.contentRoot = options.contentDir.empty() ? ZIDI_DEFAULT_CONTENT_DIR : options.contentDir;

    Engine::RegisterEngineComponents();
    Framework::RegisterFrameworkComponents();
    ZIDI::RegisterGameComponents();
    ZIDI::RegisterDebuggerWindows();
    // A build for players has no debugger: nothing opens it, nothing draws it.
    Framework::DebuggerComponent::SetAvailable(ZIDI_DEVELOPMENT != 0);
    return run;
}

Engine::ApplicationOptions ApplicationOptionsOf(const App::GameOptions& options) {
    Engine::ApplicationOptions appOptions;
    appOptions.headless = options.headless;
    appOptions.frameDt = options.frameDt;
    appOptions.maxSeconds = options.maxSeconds;
    appOptions.screenshotPath = options.screenshotPath;
    appOptions.screenshotAtSeconds = options.screenshotAt;
    appOptions.benchFrames = options.benchFrames;
    appOptions.benchAfterSeconds = options.benchAfter;
    appOptions.glProfile =
        options.glProfile == "es" ? Engine::GlProfile::Es : Engine::GlProfile::Core;
    if (!options.headless)
        appOptions.programCacheFolder = ProgramCacheFolder(options);
    return appOptions;
}

// The debugger UI; none headless or in a build for players. The caller keeps
// it below the application so that it goes while the GL context still exists.
std::unique_ptr<Engine::ImGuiLayer> MakeDebuggerUI(Engine::Application& application) {
    std::unique_ptr<Engine::ImGuiLayer> debuggerUI = Framework::DebuggerComponent::Available()
                                                         ? Engine::ImGuiLayer::Create(application)
                                                         : nullptr;
    if (Engine::ImGuiLayer* ui = debuggerUI.get()) {
        application.GetRenderSystem()->SetOverlayDrawHook(
            [ui](Engine::Renderer&) { ui->Frame([] { Framework::DrawDebuggerOverlay(); }); });
    }
    return debuggerUI;
}

void ConnectPlatformEvents(Engine::Application& application, Engine::ImGuiLayer* debuggerUI) {
    application.SetPlatformEventListener([debuggerUI](const void* sdlEvent) {
        // Whatever the debugger's windows take (a press on them with its
        // motion and release, keys while one of its fields has the keyboard)
        // never reaches the game.
        if (debuggerUI && debuggerUI->ProcessEvent(sdlEvent))
            return;
        if (Engine::World::Find())
            Engine::InputSystem::GetOrCreate().HandlePlatformEvent(sdlEvent);
    });
    // Sound pauses with game time when the window loses focus or the app goes
    // to the background.
    application.SetOnPause([] {
        if (auto* sound = Framework::Services::Find<Framework::SoundComponent>())
            sound->PauseAllSounds();
        ZIDI::PauseForm::OnApplicationPause();
    });
    application.SetOnResume([] {
        if (auto* sound = Framework::Services::Find<Framework::SoundComponent>())
            sound->ResumeAllSounds();
        // The level waits on the pause overlay for the player's Resume.
        ZIDI::PauseForm::OnApplicationResume();
    });
}

// What the command line asks every world of the run to be fed from or to
// write to, and the statistics behind the summary: shared by the worlds of
// all restarts.
struct RunStreams {
    std::shared_ptr<Engine::ScriptedInputSource> inputScript;
    std::shared_ptr<Engine::InputRecorder> inputRecorder;
    std::shared_ptr<std::ostream> trace;
    std::shared_ptr<ZIDI::RunStats> stats = std::make_shared<ZIDI::RunStats>();
};

// None when a file named on the command line can not be read or written
// (the input classes and the trace writer log why).
std::optional<RunStreams> OpenRunStreams(const App::GameOptions& options) {
    RunStreams streams;
    if (!options.inputScript.empty()) {
        streams.inputScript = std::make_shared<Engine::ScriptedInputSource>();
        if (!streams.inputScript->LoadFile(options.inputScript))
            return std::nullopt;
    }
    if (!options.recordInput.empty()) {
        streams.inputRecorder = std::make_shared<Engine::InputRecorder>();
        if (!streams.inputRecorder->Open(options.recordInput))
            return std::nullopt;
    }
    if (!options.tracePath.empty() &&
        !(streams.trace = ZIDI::TraceWriter::OpenFile(options.tracePath)))
        return std::nullopt;
    return streams;
}

ZIDI::StartUpOptions StartUpOptionsOf(const App::GameOptions& options,
                                      const Engine::RunOptions& run, const char* argv0) {
    ZIDI::StartUpOptions startUp;
    startUp.headless = options.headless;
    startUp.seed = options.seed;
    startUp.dataFolder = run.dataFolder;
    startUp.contentRoot = run.contentRoot;
    startUp.packageMode = options.resourceMode == "package";
    startUp.packPath = options.packPath.empty() ? DefaultPackPath(argv0) : options.packPath;
    startUp.deviceLanguage =
        options.language.empty() ? ZIDI::SystemLanguageName() : options.language;
    startUp.startLevel = options.startLevel;
    return startUp;
}

// Whether the run goes on: the level limit not reached (the last level's win
// is kept while the run waits for its save) and no shutdown asked for.
bool KeepsRunning(const App::GameOptions& options) {
    const ZIDI::Game* game = ZIDI::Game::Find();
    const bool levelsDone =
        options.levels > 0 &&
        ZIDI::RunStats::Get().Finished().size() >= static_cast<std::size_t>(options.levels) &&
        !(game && game->WinAwaitsSave());
    return !levelsDone && !ZIDI::ShutdownRequested();
}

enum class WorldEnd { Quit, Restart, Failed };

// One run, in a context and a world of its own, from the start-up scene until
// the application stops running it.
WorldEnd RunWorld(Engine::Application& application, const App::GameOptions& options,
                  const Engine::RunOptions& runOptions, const RunStreams& streams,
                  ZIDI::StartUpOptions& startUp) {
    Engine::RunContext run(runOptions);
    run.Lend(*streams.stats);
    Engine::World world;
    Engine::InputSystem& input = Engine::InputSystem::GetOrCreate();
    if (streams.inputScript)
        input.AddSource(streams.inputScript);
    input.SetRecorder(streams.inputRecorder);
    if (streams.trace)
        world.GetOrCreateSystem<ZIDI::TraceWriter>().SetOutput(streams.trace);
    if (options.autoplay)
        world.GetOrCreateSystem<ZIDI::AutoplayBot>().SeedDraws(options.seed);
    if (!LoadLauncher(startUp.contentRoot))
        return WorldEnd::Failed;
    ZIDI::PrepareStartUpServices(startUp);
    application.Run(world, [&] { return KeepsRunning(options); });
    const bool restart = ZIDI::TakeRestartRequest();
    // A restart (a new language) begins at the start level again until a
    // win has stored the record that plays on from it.
    if (AnyLevelWon())
        startUp.startLevel = 0;
    world.Scenes().UnloadAll();
    return restart ? WorldEnd::Restart : WorldEnd::Quit;
}

// Runs worlds until one ends without a restart; false when one can not start.
bool RunGame(Engine::Application& application, const App::GameOptions& options,
             const Engine::RunOptions& runOptions, const RunStreams& streams,
             ZIDI::StartUpOptions startUp) {
    WorldEnd end = WorldEnd::Restart;
    while (end == WorldEnd::Restart)
        end = RunWorld(application, options, runOptions, streams, startUp);
    return end == WorldEnd::Quit;
}

// Writes the summary when asked for and closes the log; answers the exit code.
int Report(const App::GameOptions& options, const ZIDI::RunStats& stats,
           std::chrono::steady_clock::time_point started) {
    int result = 0;
    if (!options.summaryPath.empty()) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto memory =
            options.summaryMemory ? ZIDI::SummaryMemory::Include : ZIDI::SummaryMemory::Omit;
        if (!WriteSummary(options.summaryPath, stats.SummaryJson(wall, memory)))
            result = 1;
    }
    if (ZIDI::RunFailed())
        result = 1;
    Engine::Log::Info("Game framework shut down.");
    Engine::Log::CloseFile();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    int exitCode = 0;
    const auto parsed = App::ParseGameOptions(argc, argv, exitCode);
    if (!parsed)
        return exitCode;
    const App::GameOptions& options = *parsed;
    const std::optional<Engine::RunOptions> runOptions = PrepareProcess(options);
    if (!runOptions)
        return 1;

    Engine::Application application(ApplicationOptionsOf(options));
    if (!application.Open())
        return 1;
    Engine::InstallUI(application);
    const std::unique_ptr<Engine::ImGuiLayer> debuggerUI = MakeDebuggerUI(application);
    ConnectPlatformEvents(application, debuggerUI.get());
    const std::optional<RunStreams> streams = OpenRunStreams(options);
    if (!streams)
        return 1;

    if (!RunGame(application, options, *runOptions, *streams,
                 StartUpOptionsOf(options, *runOptions, argv[0])))
        return 1;
    return Report(options, *streams->stats, started);
}
