#pragma once
// The loading screen of the start-up scene: a progress bar and percentage that
// follow the larger of a simulated progress (creeping up on its own while the
// start-up chain runs) and the real progress of the first level load, an
// optional health notice, and a short fade when the first level is in.

#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"

#include <string>

namespace Engine {
class FadeGroup;
class GameObject;
class Image;
class TextLabel;
}  // namespace Engine

namespace ZIDI {

class SplashView final : public Engine::Behaviour {
public:
    // None once the view is gone (the start-up scene's view is destroyed after
    // the first level loads).
    static SplashView* instance() { return s_instance.Get(); }

    void OnCreate() override;
    void OnStart() override;
    void OnFrameUpdate() override;

    void ShowHealth(bool show);
    void StartSimulate() { simulate = true; }
    void PauseSimulate() { simulate = false; }
    void AddSimuProgress(float value);
    void SetRealProgress(float value);
    void UpdateProgress();
    // The start-up chain cannot go on because `assetName` did not load: the
    // progress stops and the view says so in words.
    void ShowError(const std::string& assetName);
    bool ShowsError() const { return showsError_; }
    void DestroySelf();
    void DestroySelfByAnim();

    float SimuProgressValue = 0;
    float RealProgressValue = 0;

    bool IsSimulating() const { return simulate; }
    float ProgressValueToShow() const { return progressValueToShow; }
    float SimulateSpeed() const { return simulateSpeed; }
    float MaxSimuProgressValue() const { return maxSimuProgressValue; }

private:
    Engine::Sequence DismissAnim();

    static inline Engine::Ref<SplashView> s_instance;
    Engine::Ref<Engine::FadeGroup> mainGroup;
    Engine::Ref<Engine::FadeGroup> health;
    Engine::Ref<Engine::GameObject> progress;
    Engine::Ref<Engine::Image> progressBar;
    Engine::Ref<Engine::TextLabel> progressTip;
    Engine::Ref<Engine::TextLabel> errorTip;
    bool showsError_ = false;
    bool simulate = false;
    float simulateSpeed = 0.1f;
    float progressValueToShow = 0;
    float maxSimuProgressValue = 0.9f;
};

}  // namespace ZIDI
