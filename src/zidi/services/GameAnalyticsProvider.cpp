/*
 * Turns level reports raised on the analytics component into SDK progression events. Initialize
 * starts the SDK and adds one lambda to each callback. From then on a report runs through its
 * lambda to the matching handler, which picks the status, and on to Send, which makes the SDK
 * call. Nothing is stored on the way, so each report stands alone and no order between start, fail
 * and success is checked here.
 */
#include "zidi/services/GameAnalyticsProvider.h"

#include "framework/core/Log.h"
#include "zidi/services/sdk/AnalyticsSdk.h"

namespace Zandor {
namespace {

// Takes all three progression parts whatever the handler was given; a part the report lacks
// arrives as an empty string.
void Send(ProgressionStatus status, const std::string& pro1, const std::string& pro2,
          const std::string& pro3, int score) {
    AnalyticsSdk::AddProgressionEvent(status, pro1, pro2, pro3, score);
}

}  // namespace

void GameAnalyticsProvider::Initialize(bool /*consent*/) {
    // Runs ahead of the component lookup, so the SDK is started even when there is no component to
    // subscribe to.
    AnalyticsSdk::Initialize();
    ZDGameAnalytics* analytics = ZDGameAnalytics::Find();
    // Subscribing happens only here: a component that appears later gets no handlers unless
    // Initialize runs again.
    if (analytics == nullptr) {
        Framework::Log::Warning(
            "There is no analytics component; progression reports will not reach the SDK.");
        return;
    }
    using S = const std::string&;
    // The lambdas hold a bare this, so the provider must stay alive as long as these callbacks can
    // fire. Add appends, so a second Initialize on the same component would send every report
    // twice.
    analytics->On_LevelStart1.Add([this](S a, int s) { OnLevelStart1(a, s); });
    analytics->On_LevelStart2.Add([this](S a, S b, int s) { OnLevelStart2(a, b, s); });
    analytics->On_LevelStart3.Add([this](S a, S b, S c, int s) { OnLevelStart3(a, b, c, s); });
    analytics->On_LevelFail1.Add([this](S a, int s) { OnLevelFail1(a, s); });
    analytics->On_LevelFail2.Add([this](S a, S b, int s) { OnLevelFail2(a, b, s); });
    analytics->On_LevelFail3.Add([this](S a, S b, S c, int s) { OnLevelFail3(a, b, c, s); });
    analytics->On_LevelSuccess1.Add([this](S a, int s) { OnLevelSuccess1(a, s); });
    analytics->On_LevelSuccess2.Add([this](S a, S b, int s) { OnLevelSuccess2(a, b, s); });
    analytics->On_LevelSuccess3.Add([this](S a, S b, S c, int s) { OnLevelSuccess3(a, b, c, s); });
}

void GameAnalyticsProvider::OnLevelStart1(const std::string& pro1, int score) {
    // Each {} becomes an empty string: OnLevelStart1("a", 7) sends Start, "a", "", "", 7.
    Send(ProgressionStatus::Start, pro1, {}, {}, score);
}
void GameAnalyticsProvider::OnLevelStart2(const std::string& pro1, const std::string& pro2,
                                          int score) {
    Send(ProgressionStatus::Start, pro1, pro2, {}, score);
}
void GameAnalyticsProvider::OnLevelStart3(const std::string& pro1, const std::string& pro2,
                                          const std::string& pro3, int score) {
    Send(ProgressionStatus::Start, pro1, pro2, pro3, score);
}
void GameAnalyticsProvider::OnLevelFail1(const std::string& pro1, int score) {
    Send(ProgressionStatus::Fail, pro1, {}, {}, score);
}
void GameAnalyticsProvider::OnLevelFail2(const std::string& pro1, const std::string& pro2,
                                         int score) {
    Send(ProgressionStatus::Fail, pro1, pro2, {}, score);
}
void GameAnalyticsProvider::OnLevelFail3(const std::string& pro1, const std::string& pro2,
                                         const std::string& pro3, int score) {
    Send(ProgressionStatus::Fail, pro1, pro2, pro3, score);
}
void GameAnalyticsProvider::OnLevelSuccess1(const std::string& pro1, int score) {
    // A success report goes out under the status named Complete.
    Send(ProgressionStatus::Complete, pro1, {}, {}, score);
}
void GameAnalyticsProvider::OnLevelSuccess2(const std::string& pro1, const std::string& pro2,
                                            int score) {
    Send(ProgressionStatus::Complete, pro1, pro2, {}, score);
}
void GameAnalyticsProvider::OnLevelSuccess3(const std::string& pro1, const std::string& pro2,
                                            const std::string& pro3, int score) {
    Send(ProgressionStatus::Complete, pro1, pro2, pro3, score);
}

}  // namespace Zandor
