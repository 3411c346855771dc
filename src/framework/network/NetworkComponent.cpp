#include "framework/network/NetworkComponent.h"

#include "framework/core/Log.h"

namespace Framework {

NetworkChannel::NetworkChannel(std::string name, ServiceType serviceType,
                               std::shared_ptr<NetworkChannelHelper> helper)
    : name_(std::move(name)), serviceType_(serviceType), helper_(std::move(helper)) {
    helper_->Initialize(*this);
}

NetworkChannel::~NetworkChannel() {
    helper_->Shutdown();
}

NetworkComponent::NetworkComponent() = default;
NetworkComponent::~NetworkComponent() = default;

NetworkChannel* NetworkComponent::CreateNetworkChannel(
    const std::string& name, ServiceType serviceType,
    std::shared_ptr<NetworkChannelHelper> helper) {
    if (!helper) {
        Log::Error("Network channel helper is invalid.");
        return nullptr;
    }
    if (HasNetworkChannel(name)) {
        Log::Error("Already exist network channel '{0}'.", name);
        return nullptr;
    }
    auto channel = std::make_unique<NetworkChannel>(name, serviceType, std::move(helper));
    NetworkChannel* raw = channel.get();
    channels_.emplace(name, std::move(channel));
    return raw;
}

bool NetworkComponent::HasNetworkChannel(const std::string& name) const {
    return channels_.contains(name);
}

NetworkChannel* NetworkComponent::GetNetworkChannel(const std::string& name) const {
    const auto it = channels_.find(name);
    return it == channels_.end() ? nullptr : it->second.get();
}

std::vector<NetworkChannel*> NetworkComponent::GetAllNetworkChannels() const {
    std::vector<NetworkChannel*> all;
    for (const auto& [name, channel] : channels_)
        all.push_back(channel.get());
    return all;
}

bool NetworkComponent::DestroyNetworkChannel(const std::string& name) {
    return channels_.erase(name) > 0;
}

void NetworkComponent::OnDestroy() {
    channels_.clear();
    FrameworkComponent::OnDestroy();
}

}  // namespace Framework
