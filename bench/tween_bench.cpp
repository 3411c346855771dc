// Advancing 10,000 running tweens by one frame: moves, rotations, scales and
// value tweens of a crowded level, each on its own transform, looping so that
// none finishes while it is measured. Items per second count tweens.
//
//   zidi_bench --benchmark_filter=Tween

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.f / 60.f;

Engine::Tween MakeTween(int i, Engine::Transform& transform, std::vector<float>& values) {
    const float f = static_cast<float>(i % 100);
    switch (i % 4) {
        case 0:
            return Engine::Tweens::MoveTo(transform, {f, 0, f + 10}, 2.f);
        case 1:
            return Engine::Tweens::RotateTo(transform, {0, 180, 0}, 2.8f);
        case 2:
            return Engine::Tweens::ScaleTo(transform, 1.5f, 0.5f);
        default: {
            float* value = &values[static_cast<std::size_t>(i)];
            return Engine::Tweens::To([value] { return *value; }, [value](float v) { *value = v; },
                                      1.f, 1.f);
        }
    }
}

void BM_TweenUpdate(benchmark::State& state) {
    Engine::World world;
    std::vector<float> values(kTweens, 0.f);
    for (int i = 0; i < kTweens; ++i) {
        Engine::GameObject& object = Engine::GameObject::Create("Tweened");
        MakeTween(i, object.GetTransform(), values)
            .SetEase(i % 2 == 0 ? Engine::Ease::OutQuad : Engine::Ease::Linear)
            .SetLoops(-1, Engine::LoopType::Yoyo);
    }
    Engine::TweenManager& tweens = Engine::TweenManager::GetOrCreate(Engine::World::Get());
    tweens.Advance(Engine::UpdateType::Frame, kFrame);
    for (auto _ : state)
        tweens.Advance(Engine::UpdateType::Frame, kFrame);
    if (tweens.ActiveCount() != static_cast<std::size_t>(kTweens))
        state.SkipWithError("a looping tween stopped");
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
