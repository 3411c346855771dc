#pragma once
// The message of the start-up scene for a level scene or a screen that did
// not load: a short localized text and a button that tries again. It is part
// of the start-up scene, not a form, so it can be shown when a form's own
// template is what failed.
//
// A headless run has nobody to read it: after kMaxTries failed tries of the
// same asset (the autoplay bot presses the button), the run ends with an
// error line naming the asset and a non-zero exit code.

#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Engine {
class GameObject;
class TextLabel;
}  // namespace Engine

namespace ZIDI {

class CommonButton;

class LoadErrorView final : public Engine::Behaviour {
public:
    static constexpr int kMaxTries = 3;
    // Dictionary keys of the built-in dictionary, there before any resource
    // loads. The message keys take the short name of what failed.
    static constexpr std::string_view kLevelMessageKey = "Error.level";
    static constexpr std::string_view kFormMessageKey = "Error.form";
    static constexpr std::string_view kRetryKey = "Error.retry";

    // None when the start-up scene has no such view.
    static LoadErrorView* instance() { return s_instance.Get(); }

    // Tells the player that `assetName` did not load and offers `retry` on
    // the button; `owner` is whoever the retry calls back into (see
    // Withdraw). A headless run that has now failed on `assetName` kMaxTries
    // times, or one without this view, ends instead.
    static void ReportFailure(const std::string& assetName, std::string_view messageKey,
                              const void* owner, std::function<void()> retry);
    // `assetName` has loaded: its failed tries count from zero again.
    static void ReportLoaded(const std::string& assetName);
    // Hides the message and drops its retry, when `owner` offered it: an owner
    // going away must not be called back.
    static void Withdraw(const void* owner);

    void OnCreate() override;
    void OnDestroy() override;

    bool IsShown() const;
    // The button a player presses to try again; none without one.
    Engine::GameObject* RetryButton() const;
    int FailedTries(const std::string& assetName) const;

private:
    void Show(std::string_view messageKey, const std::string& assetName, const void* owner,
              std::function<void()> retry);
    void Hide();
    void OnRetryClick();

    static inline Engine::Ref<LoadErrorView> s_instance;
    Engine::Ref<Engine::GameObject> panel_;
    Engine::Ref<Engine::TextLabel> message_;
    Engine::Ref<Engine::TextLabel> retryText_;
    Engine::Ref<CommonButton> retryButton_;
    std::map<std::string, int, std::less<>> failedTries_;
    const void* owner_ = nullptr;
    std::function<void()> retry_;
};

}  // namespace ZIDI
