/*
 * Turns a failed asset load into a message with a retry button, or into the end of a headless run
 * once the same asset has failed too often. The static calls reach the single registered view
 * through s_instance, which OnCreate sets and OnDestroy clears. The view holds one owner and one
 * retry at a time, so a later failure replaces both, while the failure counts are kept per asset
 * name until that asset loads.
 */
#include "zidi/ui/LoadErrorView.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/TextLabel.h"
#include "framework/core/Log.h"
#include "zidi/StartUp.h"
#include "zidi/ui/CommonButton.h"
#include "zidi/ui/UIExtension.h"

#include <filesystem>
#include <utility>

namespace ZIDI {
namespace {

// "Assets/GameMain/Scenes/Level/Level2.scene" reads as "Level2".
std::string ShortName(const std::string& assetName) {
    return std::filesystem::path(assetName).stem().string();
}

void EndHeadlessRun(const std::string& assetName, int tries) {
    Framework::Log::Error("Giving up on '{0}': it failed to load {1} times.", assetName, tries);
    EndRunWithFailure();
}

}  // namespace

void LoadErrorView::ReportFailure(const std::string& assetName, std::string_view messageKey,
                                  const void* owner, std::function<void()> retry) {
    LoadErrorView* view = instance();
    if (view == nullptr) {
        Framework::Log::Error(
            "Can not show that '{0}' did not load: the start-up scene has no "
            "error view.",
            assetName);
        if (IsHeadlessRun())
            EndHeadlessRun(assetName, 1);
        // Without a view the retry is dropped, so outside a headless run the failure is only
        // logged.
        return;
    }
    // A name not yet in the map starts at 0, so the first failure gives 1. With kMaxTries at 3, a
    // headless run shows the message for tries 1 and 2 and ends on try 3.
    const int tries = ++view->failedTries_[assetName];
    if (IsHeadlessRun() && tries >= kMaxTries) {
        view->Hide();
        EndHeadlessRun(assetName, tries);
        return;
    }
    view->Show(messageKey, assetName, owner, std::move(retry));
}

void LoadErrorView::ReportLoaded(const std::string& assetName) {
    if (LoadErrorView* view = instance())
        view->failedTries_.erase(assetName);
}

void LoadErrorView::Withdraw(const void* owner) {
    LoadErrorView* view = instance();
    // Hide leaves owner_ null, so without the null check a null owner would match an idle view.
    if (view != nullptr && owner != nullptr && view->owner_ == owner)
        view->Hide();
}

void LoadErrorView::OnCreate() {
    s_instance = this;
    const Engine::Transform& root = GetTransform();
    if (Engine::Transform* panel = root.FindDescendant("errorPanel"))
        panel_ = &panel->GetGameObject();
    if (Engine::Transform* text = root.FindDescendant("errorText"))
        message_ = text->GetGameObject().GetComponent<Engine::TextLabel>();
    if (Engine::Transform* text = root.FindDescendant("retryText"))
        retryText_ = text->GetGameObject().GetComponent<Engine::TextLabel>();
    if (Engine::Transform* button = root.FindDescendant("retryBtn")) {
        Engine::GameObject& object = button->GetGameObject();
        CommonButton* common = object.GetComponent<CommonButton>();
        retryButton_ = common ? common : &object.AddComponent<CommonButton>();
        retryButton_->OnClick().AddListener([this] { OnRetryClick(); });
    }
    // Starts the panel inactive, whatever state the scene gave it.
    Hide();
}

void LoadErrorView::OnDestroy() {
    // Another view may have registered since, and its registration must survive this one's end.
    if (s_instance.Get() == this)
        s_instance.Reset();
}

bool LoadErrorView::IsShown() const {
    const Engine::GameObject* panel = panel_.Get();
    return panel != nullptr && panel->ActiveSelf();
}

Engine::GameObject* LoadErrorView::RetryButton() const {
    CommonButton* button = retryButton_.Get();
    return button ? &button->GetGameObject() : nullptr;
}

// Gives 0 both for an asset that never failed and for one that has loaded since, as ReportLoaded
// erases the entry.
int LoadErrorView::FailedTries(const std::string& assetName) const {
    const auto it = failedTries_.find(assetName);
    return it == failedTries_.end() ? 0 : it->second;
}

void LoadErrorView::Show(std::string_view messageKey, const std::string& assetName,
                         const void* owner, std::function<void()> retry) {
    owner_ = owner;
    retry_ = std::move(retry);
    if (Engine::TextLabel* message = message_.Get())
        UIExtension::SetLocalText(*message, messageKey, {ShortName(assetName)});
    if (Engine::TextLabel* label = retryText_.Get())
        UIExtension::SetLocalText(*label, kRetryKey);
    if (Engine::GameObject* panel = panel_.Get())
        panel->SetActive(true);
}

void LoadErrorView::Hide() {
    owner_ = nullptr;
    retry_ = nullptr;
    if (Engine::GameObject* panel = panel_.Get())
        panel->SetActive(false);
}

void LoadErrorView::OnRetryClick() {
    // The retry may fail at once and show the view again with a new one.
    std::function<void()> retry = std::move(retry_);
    // Hide clears retry_, so it has to follow the move above. It also has to precede the call, or
    // it would wipe the message and retry that a new failure has just set.
    Hide();
    if (retry)
        retry();
}

}  // namespace ZIDI
