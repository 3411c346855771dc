/*
 * Passes advert requests to the installed helper and reports on the event bus what comes back.
 * ADComponent checks Open first, then hands videos and interstitials over with wrapped callbacks,
 * so that the caller's own callback runs before the matching ZDADEvent goes out. Banners and
 * splashes go through unwrapped and fire no events. The helper decides when a callback runs:
 * EditorADHelper closes a video inside ShowVideo itself and merely stores the other kinds.
 */
#include "zidi/services/ADComponent.h"

#include "engine/scene/Document.h"
#include "framework/core/Log.h"
#include "framework/event/EventComponent.h"
#include "zidi/core/GameEntry.h"

#include <utility>

namespace ZIDI {

namespace {

// The result refers into the argument or to the static empty set, so the optional must outlive its
// use.
const ADResultCallbacks& OrEmpty(const std::optional<ADResultCallbacks>& callbacks) {
    static const ADResultCallbacks kNone;
    return callbacks ? *callbacks : kNone;
}

void Call(const ADResultCallback& callback, const ADResult& result) {
    if (callback)
        callback(result);
}

}  // namespace

int ADHelperBase::GetVideoSeralId() {
    return ++video_SerialId;
}

void DefaultADHelper::ShowSplash(const ADResultCallbacks& aDResultCallbacks,
                                 const std::string& /*tag*/) {
    splashCallbacks = aDResultCallbacks;
}

int DefaultADHelper::ShowVideo(const ADResultCallbacks& aDResultCallbacks, const std::string& tag) {
    GetVideoSeralId();
    videoCallbacks = aDResultCallbacks;
    currentRewardVideoTag = tag;
    return 0;
}

void DefaultADHelper::ShowBanner(ADBannerPlace /*aDBannerPlace*/,
                                 const ADResultCallbacks& aDResultCallbacks,
                                 const std::string& /*tag*/) {
    bannerCallbacks = aDResultCallbacks;
}

void DefaultADHelper::ShowInterstitial(const ADResultCallbacks& aDResultCallbacks,
                                       const std::string& tag) {
    interstitialCallbacks = aDResultCallbacks;
    currentInterstitialTag = tag;
}

int EditorADHelper::ShowVideo(const ADResultCallbacks& aDResultCallbacks, const std::string& tag) {
    DefaultADHelper::ShowVideo(aDResultCallbacks, tag);
    GetVideoSeralId();
    // Runs after the base has recorded the request, so a callback that reads the helper finds this
    // request's tag. Code 0 makes PlayVideo's wrapper fire RewardReceived.
    Call(aDResultCallbacks.OnCloseCallback(), ADResult(0, "", -1, tag));
    return 0;
}

// The alias is copied once, here, so a later SetHelper does not alter it; without a registered
// component it stays empty.
ZDADEvent::ZDADEvent(ZIDI::ZDADType type, ZIDI::ZDADAction action, ZIDI::ADResult result,
                     std::string adScene)
    : type_(type), action_(action), result_(std::move(result)), adScene_(std::move(adScene)) {
    // The live registered component, not a cached slot that may outlast it.
    if (const ADComponent* ad = Framework::Services::Find<ADComponent>())
        sdkPlatform_ = ad->Helper().Alias();
}

void ZDADEvent::Clear() {
    type_ = ZIDI::ZDADType::Undefined;
    action_ = ZIDI::ZDADAction::Undefined;
    result_.reset();
    sdkPlatform_.clear();
}

ADComponent::ADComponent() : helper(std::make_unique<EditorADHelper>()) {}
ADComponent::~ADComponent() = default;

void ADComponent::ReadFields(const Engine::DocumentNode& fields) {
    Open = fields.GetBool("Open", Open);
}

// Ignoring null keeps the helper set from the constructor on, so the other methods call through it
// without a test. The old helper is destroyed here, which ends references got from Helper().
void ADComponent::SetHelper(std::unique_ptr<ADHelperBase> newHelper) {
    if (newHelper)
        helper = std::move(newHelper);
}

void ADComponent::Init() {
    if (Open)
        helper->Init();
}

bool ADComponent::IsVideoReady() {
    return Open && helper->IsVideoReady();
}

void ADComponent::SetIntervalOfInterstitial(int second) {
    if (Open)
        helper->SetIntervalOfInterstitial(second);
}

bool ADComponent::PlayVideo(const std::optional<ADResultCallbacks>& aDResultCallbacks,
                            const std::string& scene) {
    if (!Open)
        return false;
    // A refusal runs none of the caller's callbacks: it shows in the false return and in a
    // FailedShow event with code -1.
    if (!IsVideoReady()) {
        FireADEvent(ZDADType::RewardedVideo, ZDADAction::FailedShow, ADResult(-1, "", -1), scene);
        return false;
    }
    // The helper may keep the wrappers after this call, as DefaultADHelper does, when the caller's
    // argument may be gone; hence one copy, shared by the three lambdas.
    const auto caller = std::make_shared<const ADResultCallbacks>(OrEmpty(aDResultCallbacks));
    const ADResultCallbacks wrappers(
        [caller](const ADResult& result) { Call(caller->OnShowCallback(), result); },
        [this, caller, scene](const ADResult& result) {
            // Code 0 fires RewardReceived and then Close; code -1 fires Close alone.
            Call(caller->OnCloseCallback(), result);
            if (result.Code == 0)
                FireADEvent(ZDADType::RewardedVideo, ZDADAction::RewardReceived, result, scene);
            FireADEvent(ZDADType::RewardedVideo, ZDADAction::Close, result, scene);
        },
        [caller](const ADResult& result) { Call(caller->OnClickCallback(), result); });
    // With EditorADHelper the caller's close callback has already run when this returns, so
    // callers must be ready for it before PlayVideo gives true.
    helper->ShowVideo(wrappers, scene);
    return true;
}

void ADComponent::ShowInterstitial(const std::optional<ADResultCallbacks>& aDResultCallbacks,
                                   const std::string& scene) {
    if (!Open)
        return;
    const auto caller = std::make_shared<const ADResultCallbacks>(OrEmpty(aDResultCallbacks));
    // Show, close and click each fire an event here, whatever the result code; for videos, show
    // and click reach the caller alone.
    const ADResultCallbacks wrappers(
        [this, caller, scene](const ADResult& result) {
            Framework::Log::Debug("ShowInterstitial=====show");
            Call(caller->OnShowCallback(), result);
            FireADEvent(ZDADType::Interstitial, ZDADAction::Show, result, scene);
        },
        [this, caller, scene](const ADResult& result) {
            Framework::Log::Debug("ShowInterstitial=====close");
            Call(caller->OnCloseCallback(), result);
            FireADEvent(ZDADType::Interstitial, ZDADAction::Close, result, scene);
        },
        [this, caller, scene](const ADResult& result) {
            Framework::Log::Debug("ShowInterstitial=====click");
            Call(caller->OnClickCallback(), result);
            FireADEvent(ZDADType::Interstitial, ZDADAction::Clicked, result, scene);
        });
    helper->ShowInterstitial(wrappers, scene);
}

void ADComponent::ShowBanner(ADBannerPlace aDBannerPlace,
                             const std::optional<ADResultCallbacks>& aDResultCallbacks,
                             const std::string& scene) {
    if (Open)
        helper->ShowBanner(aDBannerPlace, OrEmpty(aDResultCallbacks), scene);
}

void ADComponent::ShowSplash(const std::optional<ADResultCallbacks>& aDResultCallbacks,
                             const std::string& scene) {
    if (Open)
        helper->ShowSplash(OrEmpty(aDResultCallbacks), scene);
}

void ADComponent::FireADEvent(ZDADType type, ZDADAction action, const ADResult& result,
                              const std::string& scene) {
    Framework::EventComponent* events = GameEntry::Event();
    // Without a bus the event is dropped with a warning; the caller's callback has run by then and
    // is not affected.
    if (events == nullptr) {
        Framework::Log::Warning("Advert event {0} of {1} has no event bus to go to.",
                                static_cast<int>(action), static_cast<int>(type));
        return;
    }
    events->Fire(this, std::make_shared<ZDADEvent>(type, action, result, scene));
}

}  // namespace ZIDI
