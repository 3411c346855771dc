// The UI's per-frame work without drawing: laying out the four forms of a
// run and raycasting them as the pointer events and the over-UI question do.

#include "engine/core/UIScreen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRaycaster.h"
#include "engine/ui/UISnapshot.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Engine::GameObject;

GameObject& AddWidget(const std::string& name, GameObject& parent, Engine::Vec2 position,
                      Engine::Vec2 size) {
    GameObject& object = GameObject::Create(name, &parent.GetTransform());
    auto& rect = object.AddComponent<Engine::RectTransform>();
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return object;
}

// A form about the size of the game's: a full-screen panel, a title, a few
// buttons with an icon and a label each, and a row of counters.
void AddForm(int index) {
    GameObject& root = GameObject::Create("Form" + std::to_string(index));
    root.AddComponent<Engine::Canvas>().SetSortingOrder(10200 + index);
    root.AddComponent<Engine::CanvasScaler>();
    root.AddComponent<Engine::RectTransform>().StretchOverParent();
    root.AddComponent<Engine::FadeGroup>();
    root.AddComponent<Engine::UIRaycaster>();
    GameObject& panel = AddWidget("panel", root, {0, 0}, {1080, 1920});
    panel.AddComponent<Engine::Image>().SetRaycastTarget(false);
    AddWidget("title", panel, {0, 700}, {900, 200})
        .AddComponent<Engine::TextLabel>()
        .SetText("Level 12");
    for (int b = 0; b < 6; ++b) {
        GameObject& button =
            AddWidget("button" + std::to_string(b), panel, {0, -300.f + b * 120}, {500, 100});
        button.AddComponent<Engine::Image>();
        button.AddComponent<Engine::FadeGroup>();
        AddWidget("icon", button, {-200, 0}, {80, 80}).AddComponent<Engine::Image>();
        AddWidget("label", button, {40, 0}, {360, 80})
            .AddComponent<Engine::TextLabel>()
            .SetText("Next");
    }
    for (int c = 0; c < 6; ++c)
        AddWidget("counter" + std::to_string(c), panel, {-400.f + c * 160, 850}, {140, 60})
            .AddComponent<Engine::TextLabel>()
            .SetText("+5");
}

void BM_UILayoutAndRaycastFourForms(benchmark::State& state) {
    Engine::UIScreen::SetSize({540, 960});
    Engine::World world;
    for (int form = 0; form < 4; ++form)
        AddForm(form);
    Engine::UIEventSystem& events = Engine::UIEventSystem::GetOrCreate();
    std::size_t hits = 0;
    for (auto _ : state) {
        events.Invalidate();
        // A frame: one layout, the over-UI question and the handler lookup of one finger.
        hits += events.IsPointerOverGui({270, 400}) ? 1 : 0;
        hits += events.HandlerObjectAt({270, 400}) != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(events.Snapshot().Entries().data());
    }
    benchmark::DoNotOptimize(hits);
    state.counters["graphics"] = static_cast<double>(events.Snapshot().Entries().size());
    Engine::UIScreen::ResetSize();
}
BENCHMARK(BM_UILayoutAndRaycastFourForms)->Unit(benchmark::kMicrosecond);

}  // namespace
