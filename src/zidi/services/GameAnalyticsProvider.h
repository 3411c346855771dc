#pragma once
// Forwards the facade's reports to the analytics SDK as progression events.

#include "zidi/services/ZDGameAnalytics.h"

#include <string>

namespace Zandor {

class GameAnalyticsProvider final : public IGameAnalyticsProvider {
public:
    // Initialises the SDK, then subscribes the nine handlers below to the
    // facade's callbacks (beside whatever is there already).
    void Initialize(bool consent) override;

    void OnLevelStart1(const std::string& pro1, int score);
    void OnLevelStart2(const std::string& pro1, const std::string& pro2, int score);
    void OnLevelStart3(const std::string& pro1, const std::string& pro2, const std::string& pro3,
                       int score);
    void OnLevelFail1(const std::string& pro1, int score);
    void OnLevelFail2(const std::string& pro1, const std::string& pro2, int score);
    void OnLevelFail3(const std::string& pro1, const std::string& pro2, const std::string& pro3,
                      int score);
    void OnLevelSuccess1(const std::string& pro1, int score);
    void OnLevelSuccess2(const std::string& pro1, const std::string& pro2, int score);
    void OnLevelSuccess3(const std::string& pro1, const std::string& pro2, const std::string& pro3,
                         int score);
};

}  // namespace Zandor
