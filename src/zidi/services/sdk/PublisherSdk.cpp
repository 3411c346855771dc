#include "zidi/services/sdk/PublisherSdk.h"

#include "framework/core/Log.h"

#include <utility>

namespace Zandor {
namespace {

std::unique_ptr<IPublisherSdk>& Installed() {
    static std::unique_ptr<IPublisherSdk> sdk = std::make_unique<LoggedPublisherSdk>();
    return sdk;
}

}  // namespace

void LoggedPublisherSdk::Setup() {
    ++setupCount_;
    Framework::Log::Info("Publisher SDK set up.");
}

namespace PublisherSdk {

IPublisherSdk& Get() {
    return *Installed();
}

void Install(std::unique_ptr<IPublisherSdk> sdk) {
    if (sdk)
        Installed() = std::move(sdk);
}

}  // namespace PublisherSdk
}  // namespace Zandor
