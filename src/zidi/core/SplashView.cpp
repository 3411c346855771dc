/*
 * Runs the loading screen: it looks up its widgets by object name once at creation, then keeps two
 * progress figures and shows the larger. AddSimuProgress and SetRealProgress both end in
 * UpdateProgress, which sets the target and the percentage text, while the frame hook moves the
 * bar towards that target. Widgets are tested before use, so a layout that lacks one loses just
 * that part. The view ends in DestroySelf, directly or after a fade.
 */
#include "zidi/core/SplashView.h"

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "zidi/ui/UIExtension.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ZIDI {
namespace {

constexpr const char* kProgressKey = "Loading.progress";
constexpr const char* kErrorKey = "Error.startup";

template <class T>
T* FindWidget(const Engine::Transform& root, std::string_view name) {
    Engine::Transform* child = root.FindDescendant(name);
    return child ? child->GetGameObject().GetComponent<T>() : nullptr;
}

}  // namespace

void SplashView::OnCreate() {
    // A view created later replaces this one as the result of instance().
    s_instance = this;
    const Engine::Transform& root = GetTransform();
    mainGroup = GetGameObject().GetComponent<Engine::FadeGroup>();
    health = FindWidget<Engine::FadeGroup>(root, "splash_health");
    if (Engine::Transform* block = root.FindDescendant("progress"))
        progress = &block->GetGameObject();
    progressBar = FindWidget<Engine::Image>(root, "progressBar");
    progressTip = FindWidget<Engine::TextLabel>(root, "progressTip");
    errorTip = FindWidget<Engine::TextLabel>(root, "errorTip");
}

void SplashView::OnStart() {
    UpdateProgress();
}

void SplashView::OnFrameUpdate() {
    if (Engine::Image* bar = progressBar.Get()) {
        // Closes half the remaining gap each frame, so the bar glides: with a target of 0.8 it
        // goes 0, 0.4, 0.6, 0.7. The speed therefore follows the frame rate.
        bar->SetFillAmount(Engine::Lerp(bar->FillAmount(), progressValueToShow, 0.5f));
    }
    if (simulate)
        AddSimuProgress(simulateSpeed * Engine::World::Get().GetTime().deltaTime);
}

void SplashView::ShowHealth(bool show) {
    if (Engine::FadeGroup* notice = health.Get())
        notice->SetAlpha(show ? 1.f : 0.f);
}

void SplashView::AddSimuProgress(float value) {
    // The cap of 0.9 leaves the last tenth to real progress: 0.85 plus 0.1 gives 0.9, not 0.95.
    SimuProgressValue = std::clamp(SimuProgressValue + value, 0.f, maxSimuProgressValue);
    UpdateProgress();
}

void SplashView::SetRealProgress(float value) {
    // The argument is added to the stored value, so 0.3 followed by 0.4 gives 0.7.
    RealProgressValue = std::clamp(RealProgressValue + value, 0.f, 1.f);
    UpdateProgress();
}

void SplashView::UpdateProgress() {
    progressValueToShow = std::max(SimuProgressValue, RealProgressValue);
    Engine::GameObject* block = progress.Get();
    // With nothing to show yet the whole block stays hidden and the text is left alone; OnStart
    // relies on this for the initial state.
    if (progressValueToShow <= 0) {
        if (block)
            block->SetActive(false);
        return;
    }
    if (block && !block->ActiveSelf())
        block->SetActive(true);
    if (Engine::TextLabel* tip = progressTip.Get()) {
        // A small epsilon keeps 0.3 from showing as 29 after float rounding.
        const int percent = static_cast<int>(std::floor(progressValueToShow * 100.f + 1e-3f));
        UIExtension::SetLocalText(*tip, kProgressKey, percent);
    }
}

void SplashView::ShowError(const std::string& assetName) {
    simulate = false;
    showsError_ = true;
    if (Engine::GameObject* block = progress.Get())
        block->SetActive(false);
    Engine::TextLabel* tip = errorTip.Get();
    if (!tip)
        return;
    // Shows just the last path component, so "a/b/Level.txt" appears as "Level.txt".
    UIExtension::SetLocalText(*tip, kErrorKey,
                              {std::filesystem::path(assetName).filename().string()});
    tip->GetGameObject().SetActive(true);
}

void SplashView::DestroySelf() {
    simulate = false;
    Engine::World::Get().Destroy(GetGameObject());
}

void SplashView::DestroySelfByAnim() {
    StartSequence(DismissAnim());
}

// The simulation keeps running during the wait and the fade, as only DestroySelf stops it. Without
// a main group the fade is skipped, but the view is still destroyed.
Engine::Sequence SplashView::DismissAnim() {
    co_await Engine::WaitSeconds{0.6f};
    if (Engine::FadeGroup* group = mainGroup.Get())
        co_await UIExtension::FadeToAlpha(*group, 0.5f, 0.1f);
    DestroySelf();
}

}  // namespace ZIDI
