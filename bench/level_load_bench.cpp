// Loading a level: parsing a shipped level scene and building its objects
// beside the start-up scene, as the level scene manager does when a level
// begins. Level5 is the median size of the shipped levels, Level10 (police
// cars and everything) the largest of skin A. The unload between loads is not
// timed.
//
//   zidi_bench --benchmark_filter=LevelLoad

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "framework/FrameworkRegistration.h"
#include "zidi/GameRegistration.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string LevelAsset(std::string_view scene) {
    return "Assets/GameMain/Scenes/Level/" + std::string(scene) + ".scene";
}

std::string ReadContent(const std::string& assetPath) {
    std::ifstream in(std::string(ZIDI_BENCH_CONTENT_DIR) + "/" + assetPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_LevelLoad(benchmark::State& state, std::string_view scene) {
    Engine::Log::SetConsoleEnabled(false);
    Engine::Log::SetLevel(Engine::LogLevel::Error);
    Engine::RegisterEngineComponents();
    Framework::RegisterFrameworkComponents();
    ZIDI::RegisterGameComponents();
    Engine::Paths::SetContentRoot(ZIDI_BENCH_CONTENT_DIR);
    const std::string asset = LevelAsset(scene);
    const std::string text = ReadContent(asset);
    Engine::World world;
    int errors = 0;
    const int listener = Engine::Log::AddListener([&](Engine::LogLevel level, std::string_view) {
        if (level >= Engine::LogLevel::Error)
            ++errors;
    });
    std::size_t objects = 0;
    for (auto _ : state) {
        std::string error;
        Engine::Scene* loaded = Engine::LoadSceneDocument(text, asset, &error);
        if (loaded == nullptr) {
            state.SkipWithError(("the level did not load: " + error).c_str());
            break;
        }
        state.PauseTiming();
        objects = 0;
        world.Scenes().ForEachObject([&](Engine::GameObject&) { ++objects; }, true);
        world.Scenes().UnloadSceneImmediate(*loaded);
        state.ResumeTiming();
    }
    Engine::Log::RemoveListener(listener);
    if (errors > 0)
        state.SkipWithError("the level logged errors while loading");
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK_CAPTURE(BM_LevelLoad, Level5, "Level5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelLoad, Level10, "Level10")->Unit(benchmark::kMillisecond);

}  // namespace
