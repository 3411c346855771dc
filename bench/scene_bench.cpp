// Loading and unloading a generated scene document of many objects, to show
// that both grow in step with the scene: 10 times the objects should cost
// about 10 times as much, not 100. "Flat" has every object at the top of the
// scene; "Nested" hangs them all below one root. Each object carries a mesh
// renderer and a particle burst (a behaviour), as level content does. The
// load is timed from the document text, parsing included; the unload is the
// game's, deferred to the end of a frame.
//
//   zidi_bench --benchmark_filter=Scene

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class Shape { Flat, Nested };

std::string ObjectJson(std::size_t i) {
    const std::string index = std::to_string(i);
    return "{\"name\": \"Object" + index + "\", \"transform\": {\"position\": [" +
           std::to_string(i % 9) + ", 0, " + index +
           "]}, \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"cube\"}, "
           "{\"type\": \"ParticleBurst\", \"count\": 4}]}";
}

// `objects` objects in all, the nested root included.
std::string SceneJson(std::size_t objects, Shape shape) {
    std::string list;
    list.reserve(objects * 160);
    const std::size_t first = shape == Shape::Nested ? 1 : 0;
    for (std::size_t i = first; i < objects; ++i) {
        if (i > first)
            list += ",\n";
        list += ObjectJson(i);
    }
    if (shape == Shape::Nested)
        return "{\"name\": \"Generated\", \"objects\": [{\"name\": \"Root\", \"children\": [\n" +
               list + "]}]}";
    return "{\"name\": \"Generated\", \"objects\": [\n" + list + "]}";
}

class QuietWorld {
public:
    QuietWorld() {
        Engine::Log::SetConsoleEnabled(false);
        Engine::Log::SetLevel(Engine::LogLevel::Error);
        Engine::RegisterEngineComponents();
        listener_ = Engine::Log::AddListener([this](Engine::LogLevel level, std::string_view) {
            if (level >= Engine::LogLevel::Error)
                ++errors_;
        });
    }
    ~QuietWorld() { Engine::Log::RemoveListener(listener_); }
    QuietWorld(const QuietWorld&) = delete;
    QuietWorld& operator=(const QuietWorld&) = delete;

    Engine::World& world() { return world_; }
    int Errors() const { return errors_; }

private:
    Engine::World world_;
    int listener_ = 0;
    int errors_ = 0;
};

std::size_t ObjectsOf(Engine::World& world) {
    std::size_t count = 0;
    world.Scenes().ForEachObject([&](Engine::GameObject&) { ++count; }, true);
    return count;
}

Engine::Scene* Load(benchmark::State& state, const std::string& text) {
    std::string error;
    Engine::Scene* scene = Engine::LoadSceneDocument(text, "Generated.scene", &error);
    if (scene == nullptr)
        state.SkipWithError(("the scene did not load: " + error).c_str());
    return scene;
}

void Unload(Engine::World& world, Engine::Scene& scene) {
    world.Scenes().UnloadScene(scene);
    world.RunFrame(1.f / 60.f);
}

void Report(benchmark::State& state, QuietWorld& quiet, std::size_t loaded) {
    if (quiet.Errors() > 0)
        state.SkipWithError("the scene logged errors");
    if (ObjectsOf(quiet.world()) != 0)
        state.SkipWithError("objects were left after the unload");
    state.counters["objects"] = static_cast<double>(loaded);
    state.counters["perObject"] = benchmark::Counter(
        static_cast<double>(loaded),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SceneLoad(benchmark::State& state, Shape shape) {
    QuietWorld quiet;
    const std::string text = SceneJson(static_cast<std::size_t>(state.range(0)), shape);
    std::size_t loaded = 0;
    for (auto _ : state) {
        Engine::Scene* scene = Load(state, text);
        if (scene == nullptr)
            break;
        state.PauseTiming();
        loaded = ObjectsOf(quiet.world());
        Unload(quiet.world(), *scene);
        state.ResumeTiming();
    }
    Report(state, quiet, loaded);
}

// The document alone, parsed and dropped: the part of a load that is the JSON
// reader's rather than the scene's.
void BM_SceneParse(benchmark::State& state, Shape shape) {
    Engine::Log::SetLevel(Engine::LogLevel::Error);
    const std::string text = SceneJson(static_cast<std::size_t>(state.range(0)), shape);
    for (auto _ : state) {
        const std::unique_ptr<Engine::Document> document = Engine::Document::Parse(text);
        if (document == nullptr) {
            state.SkipWithError("the document did not parse");
            break;
        }
        benchmark::DoNotOptimize(document.get());
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}

void BM_SceneUnload(benchmark::State& state, Shape shape) {
    QuietWorld quiet;
    const std::string text = SceneJson(static_cast<std::size_t>(state.range(0)), shape);
    std::size_t loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Scene* scene = Load(state, text);
        if (scene == nullptr)
            break;
        loaded = ObjectsOf(quiet.world());
        state.ResumeTiming();
        Unload(quiet.world(), *scene);
    }
    Report(state, quiet, loaded);
}

// The floor of an unload: as many objects, each a few heap blocks of about
// the sizes a scene object holds (its object, transform, two components,
// name and lists), made in order and freed in order with nothing else done.
// Its growth from 20,000 to 200,000 is what the allocator and the caches
// alone cost; the scene's unload is measured against it.
struct FloorObject {
    std::string name;
    std::vector<std::unique_ptr<std::byte[]>> blocks;
};

void BM_FreeFloor(benchmark::State& state) {
    const auto objects = static_cast<std::size_t>(state.range(0));
    constexpr std::size_t kBlockSizes[] = {320, 256, 192, 288, 96};
    for (auto _ : state) {
        state.PauseTiming();
        auto all = std::make_unique<std::vector<FloorObject>>();
        all->reserve(objects);
        for (std::size_t i = 0; i < objects; ++i) {
            FloorObject& object = all->emplace_back();
            object.name = "Object" + std::to_string(i) + " of the generated scene";
            for (const std::size_t size : kBlockSizes)
                object.blocks.push_back(std::make_unique<std::byte[]>(size));
        }
        state.ResumeTiming();
        all.reset();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["perObject"] = benchmark::Counter(
        static_cast<double>(objects),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_FreeFloor)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneLoad, Flat, Shape::Flat)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneParse, Flat, Shape::Flat)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneUnload, Flat, Shape::Flat)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneLoad, Nested, Shape::Nested)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneUnload, Nested, Shape::Nested)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
