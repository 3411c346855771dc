// One frame of a world whose behaviours mostly override no step hook (a
// level's buttons, markers and switches), beside a fixed few that run one
// after every frame, as posed characters do. The frame's cost should follow
// the few, not the crowd: 10 times the idle behaviours should cost about the
// same frame.
//
//   zidi_bench --benchmark_filter=FrameHooks

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Overrides no per-step hook.
struct Idle final : Engine::Behaviour {};

// Runs after every frame only.
struct Ticks final : Engine::Behaviour {
    std::uint64_t ticks = 0;
    void OnAfterFrame() override { ++ticks; }
};

constexpr int kTicking = 50;

void BM_FrameHooksAmongIdleBehaviours(benchmark::State& state) {
    Engine::World world;
    const auto idle = static_cast<int>(state.range(0));
    // Spread through the list, so that a walk has to pass over the idle ones.
    const int idlePerTicking = idle / kTicking;
    for (int i = 0; i < kTicking; ++i) {
        Engine::GameObject& object = Engine::GameObject::Create("Object");
        for (int j = 0; j < idlePerTicking; ++j)
            object.AddComponent<Idle>();
        object.AddComponent<Ticks>();
    }
    world.RunFrame(1.f / 60.f);
    for (auto _ : state)
        world.RunFrame(1.f / 60.f);
    state.counters["behaviours"] = static_cast<double>(world.BehaviourCount());
}

}  // namespace

BENCHMARK(BM_FrameHooksAmongIdleBehaviours)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);
