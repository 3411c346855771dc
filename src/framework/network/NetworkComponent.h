#pragma once
// The network channel manager: named channels, each driven by a helper that
// the game supplies (packet framing, heartbeats). The manager owns the
// channels; the game creates none, so this holds the registry and the channel
// life cycle, and the socket transport lives in NetworkChannel.

#include "framework/core/FrameworkComponent.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Framework {

class NetworkChannel;

// The game's side of a channel: framing and heartbeat rules.
class NetworkChannelHelper {
public:
    virtual ~NetworkChannelHelper() = default;
    virtual void Initialize(NetworkChannel& channel) = 0;
    virtual void Shutdown() = 0;
};

enum class ServiceType { Tcp, TcpWithSyncReceive };

class NetworkChannel {
public:
    NetworkChannel(std::string name, ServiceType serviceType,
                   std::shared_ptr<NetworkChannelHelper> helper);
    ~NetworkChannel();

    const std::string& Name() const { return name_; }
    ServiceType GetServiceType() const { return serviceType_; }
    NetworkChannelHelper* Helper() const { return helper_.get(); }
    float HeartBeatInterval() const { return heartBeatInterval_; }
    void SetHeartBeatInterval(float seconds) { heartBeatInterval_ = seconds; }
    bool Connected() const { return false; }

private:
    std::string name_;
    ServiceType serviceType_;
    std::shared_ptr<NetworkChannelHelper> helper_;
    float heartBeatInterval_ = 30;
};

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
    bool DestroyNetworkChannel(const std::string& name);
    std::size_t NetworkChannelCount() const { return channels_.size(); }

    void OnDestroy() override;

private:
    std::map<std::string, std::unique_ptr<NetworkChannel>, std::less<>> channels_;
};

}  // namespace Framework
