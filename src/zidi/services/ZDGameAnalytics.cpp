/*
 * Sends level reports out through one multicast list per outcome and number of progression names,
 * and answers the A/B skin value from the analytics SDK. The constructor puts the provider in the
 * list, OnCreate publishes the component for Find, and OnStart initialises the listed providers.
 */
#include "zidi/services/ZDGameAnalytics.h"

#include "zidi/services/GameAnalyticsProvider.h"
#include "zidi/services/sdk/AnalyticsSdk.h"

namespace Zandor {

ZDGameAnalytics::ZDGameAnalytics() {
    AnalyticsProviders.push_back(std::make_unique<GameAnalyticsProvider>());
}

ZDGameAnalytics::~ZDGameAnalytics() = default;

void ZDGameAnalytics::OnCreate() {
    FrameworkComponent::OnCreate();
    // Set before OnStart, so Find can already answer while the providers are still uninitialised.
    instance = this;
}

void ZDGameAnalytics::OnStart() {
    Init();
}

void ZDGameAnalytics::OnDestroy() {
    // Another component created later may have taken the handle; destroying this one must then
    // leave it alone.
    if (instance.Get() == this)
        instance.Reset();
    FrameworkComponent::OnDestroy();
}

ZDGameAnalytics* ZDGameAnalytics::Find() {
    return instance.Get();
}

std::string ZDGameAnalytics::LevelName(int uiLevelId) {
    return "Level" + std::to_string(uiLevelId);
}

// A report reaches just the list for its number of names: LevelStart("Level7") calls
// On_LevelStart1 with score 0, and subscribers of On_LevelStart2 hear nothing.
void ZDGameAnalytics::LevelStart(const std::string& pro1, int score) const {
    if (On_LevelStart1.HasSubscribers())
        On_LevelStart1(pro1, score);
}
void ZDGameAnalytics::LevelStart(const std::string& pro1, const std::string& pro2,
                                 int score) const {
    if (On_LevelStart2.HasSubscribers())
        On_LevelStart2(pro1, pro2, score);
}
void ZDGameAnalytics::LevelStart(const std::string& pro1, const std::string& pro2,
                                 const std::string& pro3, int score) const {
    if (On_LevelStart3.HasSubscribers())
        On_LevelStart3(pro1, pro2, pro3, score);
}
// The fail lists have the same types as the start lists, so the compiler would not notice a report
// sent to the wrong one.
void ZDGameAnalytics::LevelFail(const std::string& pro1, int score) const {
    if (On_LevelFail1.HasSubscribers())
        On_LevelFail1(pro1, score);
}
void ZDGameAnalytics::LevelFail(const std::string& pro1, const std::string& pro2, int score) const {
    if (On_LevelFail2.HasSubscribers())
        On_LevelFail2(pro1, pro2, score);
}
void ZDGameAnalytics::LevelFail(const std::string& pro1, const std::string& pro2,
                                const std::string& pro3, int score) const {
    if (On_LevelFail3.HasSubscribers())
        On_LevelFail3(pro1, pro2, pro3, score);
}
void ZDGameAnalytics::LevelSuccess(const std::string& pro1, int score) const {
    if (On_LevelSuccess1.HasSubscribers())
        On_LevelSuccess1(pro1, score);
}
void ZDGameAnalytics::LevelSuccess(const std::string& pro1, const std::string& pro2,
                                   int score) const {
    if (On_LevelSuccess2.HasSubscribers())
        On_LevelSuccess2(pro1, pro2, score);
}
void ZDGameAnalytics::LevelSuccess(const std::string& pro1, const std::string& pro2,
                                   const std::string& pro3, int score) const {
    if (On_LevelSuccess3.HasSubscribers())
        On_LevelSuccess3(pro1, pro2, pro3, score);
}

std::string ZDGameAnalytics::GetABTestSkinType(std::string_view /*skinType*/) const {
    // A "Skin" stored as the number 3 also answers "3", since the SDK keeps numbers as text.
    return AnalyticsSdk::GetRemoteConfigsValueAsString("Skin", SkinA);
}

void ZDGameAnalytics::Init() {
    // Nothing remembers an earlier call; calling Init again initialises the providers again.
    for (const auto& provider : AnalyticsProviders)
        provider->Initialize(true);
}

}  // namespace Zandor
