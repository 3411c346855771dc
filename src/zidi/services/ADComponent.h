#pragma once
// The game's single entry for adverts: rewarded videos, interstitials,
// banners and splash adverts. The advert provider sits behind a replaceable
// helper (ADHelperBase); the caller's callbacks are passed through, and what
// happened is reported on the event bus as ZDADEvent. `Open` is the master
// switch: while it is off every request is ignored.
//
// The game installs EditorADHelper, an offline provider that shows nothing: a
// rewarded video is granted at once, the other kinds are only recorded.

#include "framework/core/FrameworkComponent.h"
#include "framework/event/GameEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ZIDI {

enum class ZDADType : std::int32_t {
    Undefined = 0,
    Video = 1,
    RewardedVideo = 2,
    Playable = 3,
    Interstitial = 4,
    OfferWall = 5,
    Banner = 6,
    Splash = 7,
};

enum class ZDADAction : std::int32_t {
    Undefined = 0,
    Clicked = 1,
    Show = 2,
    FailedShow = 3,
    RewardReceived = 4,
    Close = 5,
    Request = 6,
    Loaded = 7,
};

enum class ADBannerPlace : std::int32_t {
    Bottom = 1,
    Top = 2,
};

struct ADResult {
    ADResult(int code, std::string msg, int tag) : Tag(tag), Code(code), Msg(std::move(msg)) {}
    ADResult(int code, std::string msg, int tag, std::string scene)
        : Tag(tag), Code(code), Msg(std::move(msg)), Scene(std::move(scene)) {}

    int Tag = 0;
    // 0: the advert completed.
    int Code = 0;
    std::string Msg;
    std::string Scene;
};

using ADResultCallback = std::function<void(const ADResult&)>;

// Four callbacks, each possibly empty.
class ADResultCallbacks {
public:
    ADResultCallbacks() = default;
    explicit ADResultCallbacks(ADResultCallback close) : close_(std::move(close)) {}
    ADResultCallbacks(ADResultCallback close, ADResultCallback click)
        : close_(std::move(close)), click_(std::move(click)) {}
    ADResultCallbacks(ADResultCallback show, ADResultCallback close, ADResultCallback click)
        : show_(std::move(show)), close_(std::move(close)), click_(std::move(click)) {}
    ADResultCallbacks(ADResultCallback show, ADResultCallback fail, ADResultCallback close,
                      ADResultCallback click)
        : show_(std::move(show)),
          fail_(std::move(fail)),
          close_(std::move(close)),
          click_(std::move(click)) {}

    const ADResultCallback& OnShowCallback() const { return show_; }
    const ADResultCallback& OnFailCallback() const { return fail_; }
    const ADResultCallback& OnCloseCallback() const { return close_; }
    const ADResultCallback& OnClickCallback() const { return click_; }

private:
    ADResultCallback show_;
    ADResultCallback fail_;
    ADResultCallback close_;
    ADResultCallback click_;
};

// An advert provider.
class ADHelperBase {
public:
    virtual ~ADHelperBase() = default;
    virtual std::string Alias() const = 0;
    virtual void Init() = 0;
    virtual bool IsVideoReady() = 0;
    virtual void ShowSplash(const ADResultCallbacks& aDResultCallbacks, const std::string& tag) = 0;
    virtual int ShowVideo(const ADResultCallbacks& aDResultCallbacks, const std::string& tag) = 0;
    virtual void ShowBanner(ADBannerPlace aDBannerPlace, const ADResultCallbacks& aDResultCallbacks,
                            const std::string& tag) = 0;
    virtual void HideBanner() = 0;
    virtual void ShowInterstitial(const ADResultCallbacks& aDResultCallbacks,
                                  const std::string& tag) = 0;
    virtual void SetIntervalOfInterstitial(int second) = 0;

    // A new serial id for each video request of the process, from 1 on.
    static int GetVideoSeralId();

private:
    static inline int video_SerialId = 0;
};

// Remembers the last request of each kind and shows nothing.
class DefaultADHelper : public ADHelperBase {
public:
    std::string Alias() const override { return "Default"; }
    void Init() override {}
    bool IsVideoReady() override { return true; }
    void ShowSplash(const ADResultCallbacks& aDResultCallbacks, const std::string& tag) override;
    int ShowVideo(const ADResultCallbacks& aDResultCallbacks, const std::string& tag) override;
    void ShowBanner(ADBannerPlace aDBannerPlace, const ADResultCallbacks& aDResultCallbacks,
                    const std::string& tag) override;
    void HideBanner() override {}
    void ShowInterstitial(const ADResultCallbacks& aDResultCallbacks,
                          const std::string& tag) override;
    void SetIntervalOfInterstitial(int /*second*/) override {}

    const ADResultCallbacks& VideoCallbacks() const { return videoCallbacks; }
    const ADResultCallbacks& BannerCallbacks() const { return bannerCallbacks; }
    const ADResultCallbacks& InterstitialCallbacks() const { return interstitialCallbacks; }
    const ADResultCallbacks& SplashCallbacks() const { return splashCallbacks; }
    const std::string& CurrentRewardVideoTag() const { return currentRewardVideoTag; }
    const std::string& CurrentInterstitialTag() const { return currentInterstitialTag; }

protected:
    ADResultCallbacks videoCallbacks;
    ADResultCallbacks bannerCallbacks;
    ADResultCallbacks interstitialCallbacks;
    ADResultCallbacks splashCallbacks;
    std::string currentRewardVideoTag;
    std::string currentInterstitialTag;
};

// The offline provider: a rewarded video closes at once as completed (code 0,
// tag -1, the request's tag as scene).
class EditorADHelper final : public DefaultADHelper {
public:
    std::string Alias() const override { return "Editor"; }
    int ShowVideo(const ADResultCallbacks& aDResultCallbacks, const std::string& tag) override;
};

class ZDADEvent final : public Framework::GameEventArgs {
    FRAMEWORK_EVENT("ZIDI.ZDADEvent")

public:
    // SDKPlatform is the alias of the registered advert component's helper now.
    ZDADEvent(ZIDI::ZDADType type, ZIDI::ZDADAction action, ZIDI::ADResult result,
              std::string adScene);

    ZIDI::ZDADType ZDADType() const { return type_; }
    ZIDI::ZDADAction ZDADAction() const { return action_; }
    // None once cleared.
    const std::optional<ZIDI::ADResult>& ADResult() const { return result_; }
    const std::string& SDKPlatform() const { return sdkPlatform_; }
    const std::string& ADScene() const { return adScene_; }

    // Readies the event for reuse; the scene tag stays.
    void Clear() override;

private:
    ZIDI::ZDADType type_;
    ZIDI::ZDADAction action_;
    std::optional<ZIDI::ADResult> result_;
    std::string sdkPlatform_;
    std::string adScene_;
};

class ADComponent final : public Framework::FrameworkComponent {
public:
    ADComponent();
    ~ADComponent() override;

    // Reads "Open" (false unless authored).
    void ReadFields(const Engine::DocumentNode& fields) override;

    bool Open = false;

    ADHelperBase& Helper() const { return *helper; }
    // Installs another provider (none is ignored); the game keeps EditorADHelper.
    void SetHelper(std::unique_ptr<ADHelperBase> newHelper);

    void Init();
    bool IsVideoReady();
    void SetIntervalOfInterstitial(int second);
    // True when a rewarded video was asked of the provider.
    bool PlayVideo(const std::optional<ADResultCallbacks>& aDResultCallbacks = std::nullopt,
                   const std::string& scene = "");
    void ShowInterstitial(const std::optional<ADResultCallbacks>& aDResultCallbacks = std::nullopt,
                          const std::string& scene = "");
    void ShowBanner(ADBannerPlace aDBannerPlace = ADBannerPlace::Bottom,
                    const std::optional<ADResultCallbacks>& aDResultCallbacks = std::nullopt,
                    const std::string& scene = "");
    void ShowSplash(const std::optional<ADResultCallbacks>& aDResultCallbacks = std::nullopt,
                    const std::string& scene = "");

private:
    void FireADEvent(ZDADType type, ZDADAction action, const ADResult& result,
                     const std::string& scene);

    std::unique_ptr<ADHelperBase> helper;
};

}  // namespace ZIDI
