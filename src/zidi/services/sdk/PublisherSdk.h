#pragma once
// The publisher's SDK, set up once at start by the main procedure. The game
// calls nothing else of it; off the publisher's platform its set-up is only
// logged.

#include <memory>

namespace Zandor {

class IPublisherSdk {
public:
    virtual ~IPublisherSdk() = default;
    virtual void Setup() = 0;
};

class LoggedPublisherSdk final : public IPublisherSdk {
public:
    void Setup() override;
    int SetupCount() const { return setupCount_; }

private:
    int setupCount_ = 0;
};

namespace PublisherSdk {
// The SDK in use: the logged one unless the platform installs another.
IPublisherSdk& Get();
void Install(std::unique_ptr<IPublisherSdk> sdk);
}  // namespace PublisherSdk

}  // namespace Zandor
