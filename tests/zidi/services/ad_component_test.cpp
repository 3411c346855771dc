/*
 * Drives the advert service through its public calls and checks both routes its results take: the
 * caller's callbacks, which run at once, and ZDADEvent, which waits in the event bus until
 * Dispatch. Tests either keep the offline provider, whose alias is Editor, or install a
 * RecordingHelper before the request. With the recorder in place, a test can fetch the callbacks
 * the service handed over and call them itself, playing the provider. The fixture's handler copies
 * arriving events into seen, so a test has to dispatch before it reads that list.
 */
#include "ServicesFixture.h"

#include "zidi/services/ADComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ZIDI::ADBannerPlace;
using ZIDI::ADResult;
using ZIDI::ADResultCallbacks;
using ZIDI::ZDADAction;
using ZIDI::ZDADType;

// A provider that keeps every request and answers readiness as told.
class RecordingHelper final : public ZIDI::DefaultADHelper {
public:
    explicit RecordingHelper(bool ready) : ready_(ready) {}
    std::string Alias() const override { return "Recording"; }
    bool IsVideoReady() override { return ready_; }
    void ShowBanner(ADBannerPlace place, const ADResultCallbacks& callbacks,
                    const std::string& tag) override {
        DefaultADHelper::ShowBanner(place, callbacks, tag);
        bannerPlace = place;
        bannerTag = tag;
        ++banners;
    }
    void ShowSplash(const ADResultCallbacks& callbacks, const std::string& tag) override {
        DefaultADHelper::ShowSplash(callbacks, tag);
        ++splashes;
    }
    void ShowInterstitial(const ADResultCallbacks& callbacks, const std::string& tag) override {
        // The base call keeps the tag and callbacks that CurrentInterstitialTag and
        // InterstitialCallbacks give back later; this class stores neither, so without it the
        // tests would have no wrappers to call.
        DefaultADHelper::ShowInterstitial(callbacks, tag);
        ++interstitials;
    }
    void SetIntervalOfInterstitial(int second) override { interval = second; }

    // Empty until the first banner request, and the tag starts as "unset", so a request with an
    // empty tag can be told from no request.
    std::optional<ADBannerPlace> bannerPlace;
    std::string bannerTag = "unset";
    int banners = 0;
    int splashes = 0;
    int interstitials = 0;
    // -1 means that no interval has reached the provider.
    int interval = -1;

private:
    bool ready_;
};

// Holds the event's values as copied inside the handler, so tests can look at them after Dispatch
// has returned without keeping the event itself.
struct SeenEvent {
    ZDADType type;
    ZDADAction action;
    std::optional<ADResult> result;
    std::string sdkPlatform;
    std::string adScene;
};

// What the caller's four callbacks received.
struct CallerLog {
    // The lambdas capture this, so the log has to outlive every call made through them. The
    // constructor takes them in the order show, fail, close, click; as they all have the same
    // signature, a swap would still compile.
    ADResultCallbacks Callbacks() {
        return ADResultCallbacks([this](const ADResult& r) { shown.push_back(r); },
                                 [this](const ADResult& r) { failed.push_back(r); },
                                 [this](const ADResult& r) { closed.push_back(r); },
                                 [this](const ADResult& r) { clicked.push_back(r); });
    }
    std::vector<ADResult> shown, failed, closed, clicked;
};

class ADComponentTest : public ServicesTest::ServicesFixture {
protected:
    ADComponentTest() {
        // A new component starts closed and would ignore the requests most of these tests make.
        ad.Open = true;
        // The member initialiser of ad has already added the component by now, as it runs before
        // the constructor body. InitGameEntry needs that, because it fills GameEntry from
        // components that are already there.
        InitGameEntry();
        subscriptions.push_back(events.Subscribe(
            ZIDI::ZDADEvent::EventId,
            [this](Framework::EventSender sender, const Framework::GameEventArgs& e) {
                EXPECT_EQ(sender, &ad);
                // The downcast holds because this handler is subscribed to ZDADEvent's id alone.
                const auto& ade = static_cast<const ZIDI::ZDADEvent&>(e);
                seen.push_back({ade.ZDADType(), ade.ZDADAction(), ade.ADResult(), ade.SDKPlatform(),
                                ade.ADScene()});
            }));
    }

    RecordingHelper& InstallRecordingHelper(bool ready) {
        auto helper = std::make_unique<RecordingHelper>(ready);
        // Taken before the move, since ad owns the helper afterwards. The reference is good for as
        // long as ad keeps this helper.
        RecordingHelper& recording = *helper;
        ad.SetHelper(std::move(helper));
        return recording;
    }

    ZIDI::ADComponent& ad = host.AddComponent<ZIDI::ADComponent>();
    std::vector<SeenEvent> seen;
    // Kept for the fixture's whole life. Being declared after seen, it is destroyed before the
    // list its handler appends to.
    std::vector<Framework::EventSubscription> subscriptions;
};

TEST_F(ADComponentTest, OfflineRewardedVideoClosesAtOnceThenQueuesRewardAndClose) {
    for (const bool withCallbacks : {true, false}) {
        SCOPED_TRACE(withCallbacks ? "with callbacks" : "without callbacks");
        seen.clear();
        CallerLog caller;
        const int serialBefore = ZIDI::ADHelperBase::GetVideoSeralId();
        const bool answered = withCallbacks ? ad.PlayVideo(caller.Callbacks(), "shop")
                                            : ad.PlayVideo(std::nullopt, "shop");
        EXPECT_TRUE(answered);
        // Reading the id draws one as well, which explains 3 rather than 2: if the first read
        // gives 10, the video takes 11 and 12 and the second read gives 13.
        EXPECT_EQ(ZIDI::ADHelperBase::GetVideoSeralId() - serialBefore, 3)
            << "the offline provider draws two serial ids per video";
        // Nothing has been dispatched yet, so the close callback must have run inside PlayVideo.
        if (withCallbacks) {
            ASSERT_EQ(caller.closed.size(), 1u);
            EXPECT_EQ(caller.closed[0].Code, 0);
            EXPECT_EQ(caller.closed[0].Tag, -1);
            EXPECT_EQ(caller.closed[0].Msg, "");
            EXPECT_EQ(caller.closed[0].Scene, "shop");
            EXPECT_TRUE(caller.shown.empty() && caller.failed.empty() && caller.clicked.empty());
        }
        EXPECT_TRUE(seen.empty()) << "events wait for the next dispatch";
        events.Dispatch();
        // One close with code 0 makes two events, the reward before the close, whether or not the
        // caller passed callbacks.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].action, ZDADAction::RewardReceived);
        EXPECT_EQ(seen[1].action, ZDADAction::Close);
        for (const SeenEvent& e : seen) {
            EXPECT_EQ(e.type, ZDADType::RewardedVideo);
            EXPECT_EQ(e.sdkPlatform, "Editor");
            EXPECT_EQ(e.adScene, "shop");
            ASSERT_TRUE(e.result.has_value());
            EXPECT_EQ(e.result->Code, 0);
            EXPECT_EQ(e.result->Scene, "shop");
        }
        // The cast is valid only because this test never replaces the offline provider.
        const auto& editor = static_cast<const ZIDI::EditorADHelper&>(ad.Helper());
        EXPECT_EQ(editor.CurrentRewardVideoTag(), "shop");
    }
}

TEST_F(ADComponentTest, ClosedServiceIgnoresEveryRequest) {
    // The provider is ready, so Open alone can be the reason for each refusal below.
    RecordingHelper& recording = InstallRecordingHelper(true);
    ad.Open = false;
    CallerLog caller;
    EXPECT_FALSE(ad.PlayVideo(caller.Callbacks(), "shop"));
    EXPECT_FALSE(ad.IsVideoReady());
    ad.ShowInterstitial(caller.Callbacks(), "level");
    ad.ShowBanner();
    ad.ShowSplash();
    ad.SetIntervalOfInterstitial(30);
    // Events are queued, so one fired by mistake would show up only after a dispatch.
    events.Dispatch();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(caller.closed.empty());
    EXPECT_EQ(recording.interstitials + recording.banners + recording.splashes, 0);
    EXPECT_EQ(recording.interval, -1);
    EXPECT_EQ(recording.CurrentRewardVideoTag(), "");
}

TEST_F(ADComponentTest, NoVideoReadyFiresFailedShowAndCallsNoCallback) {
    RecordingHelper& recording = InstallRecordingHelper(false);
    CallerLog caller;
    EXPECT_FALSE(ad.PlayVideo(caller.Callbacks(), "lobby"));
    EXPECT_TRUE(caller.failed.empty() && caller.closed.empty());
    EXPECT_EQ(recording.CurrentRewardVideoTag(), "") << "the provider was not asked";
    events.Dispatch();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, ZDADType::RewardedVideo);
    EXPECT_EQ(seen[0].action, ZDADAction::FailedShow);
    EXPECT_EQ(seen[0].sdkPlatform, "Recording");
    EXPECT_EQ(seen[0].adScene, "lobby");
    ASSERT_TRUE(seen[0].result.has_value());
    // The provider never ran, so this result is made for the refusal, with -1 for both code and
    // tag.
    EXPECT_EQ(seen[0].result->Code, -1);
    EXPECT_EQ(seen[0].result->Tag, -1);
    EXPECT_EQ(seen[0].result->Scene, "");
}

TEST_F(ADComponentTest, ProviderResultsPassThroughTheVideoWrappers) {
    RecordingHelper& recording = InstallRecordingHelper(true);
    CallerLog caller;
    ASSERT_TRUE(ad.PlayVideo(caller.Callbacks(), "shop"));
    // These are the service's own wrappers, not the caller's callbacks. Calling them by hand plays
    // the provider's answers, and each passes its result on to the caller before the event is
    // looked at.
    const ADResultCallbacks& wrappers = recording.VideoCallbacks();
    EXPECT_FALSE(wrappers.OnFailCallback()) << "a video has no fail wrapper";
    wrappers.OnShowCallback()(ADResult(0, "shown", 7));
    wrappers.OnClickCallback()(ADResult(0, "clicked", 7));
    wrappers.OnCloseCallback()(ADResult(3, "skipped", 7, "shop"));
    ASSERT_EQ(caller.shown.size(), 1u);
    EXPECT_EQ(caller.shown[0].Msg, "shown");
    ASSERT_EQ(caller.clicked.size(), 1u);
    ASSERT_EQ(caller.closed.size(), 1u);
    EXPECT_EQ(caller.closed[0].Code, 3);
    events.Dispatch();
    // Three wrappers ran but one event arrives: showing or clicking a video reaches the caller's
    // callback only.
    ASSERT_EQ(seen.size(), 1u) << "a close with a code other than 0 earns no reward";
    EXPECT_EQ(seen[0].action, ZDADAction::Close);
    EXPECT_EQ(seen[0].result->Msg, "skipped");
}

TEST_F(ADComponentTest, InterstitialWrappersLogCallAndReport) {
    RecordingHelper& recording = InstallRecordingHelper(true);
    CallerLog caller;
    ad.ShowInterstitial(caller.Callbacks(), "level");
    EXPECT_EQ(recording.CurrentInterstitialTag(), "level");
    const ADResultCallbacks& wrappers = recording.InterstitialCallbacks();
    wrappers.OnShowCallback()(ADResult(0, "", 1));
    wrappers.OnCloseCallback()(ADResult(0, "", 1));
    wrappers.OnClickCallback()(ADResult(0, "", 1));
    EXPECT_EQ(caller.shown.size() + caller.closed.size() + caller.clicked.size(), 3u);
    for (const char* line :
         {"ShowInterstitial=====show", "ShowInterstitial=====close", "ShowInterstitial=====click"})
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Debug, line)) << line;
    events.Dispatch();
    // Unlike a video, an interstitial reports its show and click as events too, in the order the
    // wrappers were called.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].action, ZDADAction::Show);
    EXPECT_EQ(seen[1].action, ZDADAction::Close);
    EXPECT_EQ(seen[2].action, ZDADAction::Clicked);
    for (const SeenEvent& e : seen) {
        EXPECT_EQ(e.type, ZDADType::Interstitial);
        EXPECT_EQ(e.adScene, "level");
    }

    // A request without callbacks still reports.
    ad.ShowInterstitial();
    // Fetched again so that the call goes through the wrappers of the second request.
    recording.InterstitialCallbacks().OnCloseCallback()(ADResult(0, "", 2));
    // This drops the three events already checked. The new one is still in the queue and arrives
    // with the dispatch below.
    seen.clear();
    events.Dispatch();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].adScene, "");
}

// The offline provider completes a rewarded video on the spot, but these requests lead to no event
// and to no show, close or click callback.
TEST_F(ADComponentTest, OfflineProviderOnlyRecordsInterstitialsBannersAndSplashes) {
    CallerLog caller;
    ad.ShowInterstitial(caller.Callbacks(), "level");
    ad.ShowBanner(ADBannerPlace::Top, caller.Callbacks(), "home");
    ad.ShowSplash(caller.Callbacks(), "start");
    events.Dispatch();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(caller.shown.empty() && caller.closed.empty() && caller.clicked.empty());
    const auto& editor = static_cast<const ZIDI::EditorADHelper&>(ad.Helper());
    EXPECT_EQ(editor.CurrentInterstitialTag(), "level");
    EXPECT_TRUE(editor.BannerCallbacks().OnCloseCallback()) << "banner callbacks go unwrapped";
}

TEST_F(ADComponentTest, BannerDefaultsToTheBottomWithNoSceneTag) {
    RecordingHelper& recording = InstallRecordingHelper(true);
    ad.ShowBanner();
    EXPECT_EQ(recording.banners, 1);
    // An empty optional never equals a value, so this also fails if no banner was requested.
    EXPECT_EQ(recording.bannerPlace, ADBannerPlace::Bottom);
    EXPECT_EQ(recording.bannerTag, "");
    // The same call was ignored by the closed service; here it must reach the provider.
    ad.SetIntervalOfInterstitial(45);
    EXPECT_EQ(recording.interval, 45);
    events.Dispatch();
    EXPECT_TRUE(seen.empty()) << "banners fire no events";
}

TEST_F(ADComponentTest, ClearedEventKeepsOnlyItsSceneTag) {
    ZIDI::ZDADEvent e(ZDADType::Interstitial, ZDADAction::Show, ADResult(0, "m", 4), "level");
    // No platform is passed in, yet the event carries one. Under a RecordingHelper the same field
    // reads Recording.
    EXPECT_EQ(e.SDKPlatform(), "Editor");
    // Clear resets type, action, result and platform but leaves the scene, so a cleared event
    // still names the scene it was made for.
    e.Clear();
    EXPECT_EQ(e.ZDADType(), ZDADType::Undefined);
    EXPECT_EQ(e.ZDADAction(), ZDADAction::Undefined);
    EXPECT_FALSE(e.ADResult().has_value());
    EXPECT_EQ(e.SDKPlatform(), "");
    EXPECT_EQ(e.ADScene(), "level");
}

}  // namespace
