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

namespace fs = std::filesystem;

namespace {

constexpr const char* kLauncherScene = "Launcher.scene";

std::string DefaultDataFolder() {
    char* path = SDL_GetPrefPath("ZIDI", "ZIDI Runner");
    std::string folder = path ? path : "zidi-data";
    SDL_free(path);
    return folder;
}

std::string DefaultPackPath(const char* argv0) {
    std::error_code ec;
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    const fs::path dir = ec ? fs::path(argv0).parent_path() : exe.parent_path();
    return (dir / "content.pak").string();
}

// Loads the start-up scene; false with an error line when it is missing or broken.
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

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    int exitCode = 0;
    const auto parsed = App::ParseGameOptions(argc, argv, exitCode);
    if (!parsed)
        return exitCode;
    const App::GameOptions& options = *parsed;

    Engine::LogLevel level = Engine::LogLevel::Info;
    Engine::TryParseLogLevel(options.logLevel, level);
    Engine::Log::SetLevel(level);

    const std::string dataDir = options.dataDir.empty() ? DefaultDataFolder() : options.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        std::cerr << "zidi-runner: cannot create the data folder '" << dataDir
                  << "': " << ec.message() << "\n";
        return 1;
    }
    Engine::Log::OpenFile(dataDir);
    const std::string contentRoot =
        options.contentDir.empty() ? ZIDI_DEFAULT_CONTENT_DIR : options.contentDir;
    // What every run (a restart makes a new one) is built from; the run's
    // statistics span the restarts, for the summary.
    const Engine::RunOptions runOptions{options.seed, contentRoot, dataDir};
    ZIDI::RunStats runStats;

    Engine::RegisterEngineComponents();
    Framework::RegisterFrameworkComponents();
    ZIDI::RegisterGameComponents();
    ZIDI::RegisterDebuggerWindows();
    // A build for players has no debugger: nothing opens it, nothing draws it.
    Framework::DebuggerComponent::SetAvailable(ZIDI_DEVELOPMENT != 0);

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
    Engine::Application application(appOptions);
    if (!application.Open())
        return 1;
    Engine::InstallUI(application);
    // The debugger UI; none headless or in a build for players. Declared after
    // the application so that it goes while the GL context still exists.
    const std::unique_ptr<Engine::ImGuiLayer> debuggerUI =
        Framework::DebuggerComponent::Available() ? Engine::ImGuiLayer::Create(application)
                                                  : nullptr;
    if (debuggerUI) {
        application.GetRenderSystem()->SetOverlayDrawHook([&](Engine::Renderer&) {
            debuggerUI->Frame([] { Framework::DrawDebuggerOverlay(); });
        });
    }
    application.SetPlatformEventListener([&](const void* sdlEvent) {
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

    std::shared_ptr<Engine::ScriptedInputSource> inputScript;
    if (!options.inputScript.empty()) {
        inputScript = std::make_shared<Engine::ScriptedInputSource>();
        if (!inputScript->LoadFile(options.inputScript))
            return 1;
    }
    std::shared_ptr<Engine::InputRecorder> inputRecorder;
    if (!options.recordInput.empty()) {
        inputRecorder = std::make_shared<Engine::InputRecorder>();
        if (!inputRecorder->Open(options.recordInput))
            return 1;
    }

    std::shared_ptr<std::ostream> trace;
    if (!options.tracePath.empty() && !(trace = ZIDI::TraceWriter::OpenFile(options.tracePath)))
        return 1;

    ZIDI::StartUpOptions startUp;
    startUp.headless = options.headless;
    startUp.seed = options.seed;
    startUp.dataFolder = dataDir;
    startUp.contentRoot = contentRoot;
    startUp.packageMode = options.resourceMode == "package";
    startUp.packPath = options.packPath.empty() ? DefaultPackPath(argv[0]) : options.packPath;
    startUp.deviceLanguage =
        options.language.empty() ? ZIDI::SystemLanguageName() : options.language;
    startUp.startLevel = options.startLevel;

    int result = 0;
    bool restart = true;
    while (restart) {
        restart = false;
        Engine::RunContext run(runOptions);
        run.Lend(runStats);
        Engine::World world;
        Engine::InputSystem& input = Engine::InputSystem::GetOrCreate();
        if (inputScript)
            input.AddSource(inputScript);
        input.SetRecorder(inputRecorder);
        if (trace)
            world.GetOrCreateSystem<ZIDI::TraceWriter>().SetOutput(trace);
        if (options.autoplay)
            world.GetOrCreateSystem<ZIDI::AutoplayBot>().SeedDraws(options.seed);
        if (!LoadLauncher(contentRoot))
            return 1;
        ZIDI::PrepareStartUpServices(startUp);
        application.Run(world, [&] {
            // The last level's win is kept: the run waits for its save.
            const ZIDI::Game* game = ZIDI::Game::Find();
            const bool levelsDone = options.levels > 0 &&
                                    ZIDI::RunStats::Get().Finished().size() >=
                                        static_cast<std::size_t>(options.levels) &&
                                    !(game && game->WinAwaitsSave());
            return !levelsDone && !ZIDI::ShutdownRequested();
        });
        restart = ZIDI::TakeRestartRequest();
        // A restart (a new language) begins at the start level again until a
        // win has stored the record that plays on from it.
        if (AnyLevelWon())
            startUp.startLevel = 0;
        world.Scenes().UnloadAll();
    }
    if (!options.summaryPath.empty()) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto memory =
            options.summaryMemory ? ZIDI::SummaryMemory::Include : ZIDI::SummaryMemory::Omit;
        if (!WriteSummary(options.summaryPath, runStats.SummaryJson(wall, memory)))
            result = 1;
    }
    if (ZIDI::RunFailed())
        result = 1;
    Engine::Log::Info("Game framework shut down.");
    Engine::Log::CloseFile();
    return result;
}
