#include "zidi/services/sdk/PublisherSdk.h"

#include "engine/core/RunContext.h"
#include "framework/core/Log.h"

#include <utility>

namespace Zandor {
namespace {

// The run's SDK: the logged stand-in unless another was installed.
struct InstalledSdk {
    std::unique_ptr<IPublisherSdk> sdk = std::make_unique<LoggedPublisherSdk>();
};

std::unique_ptr<IPublisherSdk>& Installed() {
    return Engine::RunContext::Get().GetOrCreate<InstalledSdk>().sdk;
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
