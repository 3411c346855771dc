#pragma once
// The one place where the game reports level progress and asks for its A/B
// test value. Each report is fanned out through multicast callbacks to the
// installed analytics providers; reports made before the component's first
// frame find no subscribers and are dropped.

#include "engine/core/Object.h"
#include "framework/core/FrameworkComponent.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zandor {

// Subscribers called in subscription order.
template <class... Args>
class Multicast {
public:
    using Callback = std::function<void(Args...)>;

    // Answers the subscription's token (0 for an empty callback).
    int Add(Callback callback) {
        if (!callback)
            return 0;
        const int token = nextToken_++;
        subscribers_.push_back({token, std::move(callback)});
        return token;
    }
    void Remove(int token) {
        std::erase_if(subscribers_, [token](const Subscriber& s) { return s.token == token; });
    }
    bool HasSubscribers() const { return !subscribers_.empty(); }
    std::size_t Count() const { return subscribers_.size(); }
    void operator()(Args... args) const {
        const std::vector<Subscriber> subscribers = subscribers_;  // may change while they run
        for (const Subscriber& s : subscribers)
            s.callback(args...);
    }

private:
    struct Subscriber {
        int token;
        Callback callback;
    };
    std::vector<Subscriber> subscribers_;
    int nextToken_ = 1;
};

using OnLevelStart1 = Multicast<const std::string&, int>;
using OnLevelStart2 = Multicast<const std::string&, const std::string&, int>;
using OnLevelStart3 = Multicast<const std::string&, const std::string&, const std::string&, int>;
using OnLevelFail1 = OnLevelStart1;
using OnLevelFail2 = OnLevelStart2;
using OnLevelFail3 = OnLevelStart3;
using OnLevelSuccess1 = OnLevelStart1;
using OnLevelSuccess2 = OnLevelStart2;
using OnLevelSuccess3 = OnLevelStart3;

class IGameAnalyticsProvider {
public:
    virtual ~IGameAnalyticsProvider() = default;
    virtual void Initialize(bool consent) = 0;
};

class ZDGameAnalytics final : public Framework::FrameworkComponent {
public:
    static constexpr std::string_view SkinA = "2";
    static constexpr std::string_view SkinB = "3";

    // Installs the game's provider.
    ZDGameAnalytics();
    ~ZDGameAnalytics() override;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    // The component, once created; none after it is destroyed.
    static ZDGameAnalytics* Find();

    // The progression name of a level number: "Level7".
    static std::string LevelName(int uiLevelId);

    void LevelStart(const std::string& pro1, int score = 0) const;
    void LevelStart(const std::string& pro1, const std::string& pro2, int score = 0) const;
    void LevelStart(const std::string& pro1, const std::string& pro2, const std::string& pro3,
                    int score = 0) const;
    void LevelFail(const std::string& pro1, int score = 0) const;
    void LevelFail(const std::string& pro1, const std::string& pro2, int score = 0) const;
    void LevelFail(const std::string& pro1, const std::string& pro2, const std::string& pro3,
                   int score = 0) const;
    void LevelSuccess(const std::string& pro1, int score = 0) const;
    void LevelSuccess(const std::string& pro1, const std::string& pro2, int score = 0) const;
    void LevelSuccess(const std::string& pro1, const std::string& pro2, const std::string& pro3,
                      int score = 0) const;

    // The SDK's remote value of "Skin", or SkinA when it has none. The
    // argument takes no part in the answer.
    std::string GetABTestSkinType(std::string_view skinType = SkinA) const;

    // Initialises every provider, in list order, with consent.
    void Init();

    OnLevelStart1 On_LevelStart1;
    OnLevelStart2 On_LevelStart2;
    OnLevelStart3 On_LevelStart3;
    OnLevelFail1 On_LevelFail1;
    OnLevelFail2 On_LevelFail2;
    OnLevelFail3 On_LevelFail3;
    OnLevelSuccess1 On_LevelSuccess1;
    OnLevelSuccess2 On_LevelSuccess2;
    OnLevelSuccess3 On_LevelSuccess3;

    std::vector<std::unique_ptr<IGameAnalyticsProvider>> AnalyticsProviders;

private:
    static inline Engine::Ref<ZDGameAnalytics> instance;
};

}  // namespace Zandor
