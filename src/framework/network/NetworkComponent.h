#pragma once
// The network channel manager: named channels, each framed by a helper that
// the game supplies. The component owns its channels, updates them every frame
// and turns their connection events into event-bus events (fired queued):
// NetworkConnectedEventArgs, NetworkClosedEventArgs,
// NetworkMissHeartBeatEventArgs, NetworkErrorEventArgs and
// NetworkCustomErrorEventArgs.

#include "framework/core/FrameworkComponent.h"
#include "framework/network/NetworkChannel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Framework {

class NetworkComponent final : public FrameworkComponent {
public:
    NetworkComponent();
    ~NetworkComponent() override;

    // None (with an error line) when the name is taken or there is no helper.
    NetworkChannel* CreateNetworkChannel(const std::string& name, ServiceType serviceType,
                                         std::shared_ptr<NetworkChannelHelper> helper);
    bool HasNetworkChannel(const std::string& name) const;
    NetworkChannel* GetNetworkChannel(const std::string& name) const;
    std::vector<NetworkChannel*> GetAllNetworkChannels() const;
    // Closes the channel and shuts its helper down. Safe from a packet handler:
    // the channel then goes once the update is over.
    bool DestroyNetworkChannel(const std::string& name);
    std::size_t NetworkChannelCount() const { return channels_.size(); }

    // Updates every channel; the network's only entry point into a frame.
    void Update(float elapseSeconds, float realElapseSeconds);

    void OnFrameUpdate() override;
    void OnDestroy() override;

private:
    NetworkChannelListener MakeListener();

    std::map<std::string, std::unique_ptr<NetworkChannel>, std::less<>> channels_;
    // Channels destroyed while an update runs, freed after it.
    std::vector<std::unique_ptr<NetworkChannel>> retired_;
    bool updating_ = false;
};

}  // namespace Framework
