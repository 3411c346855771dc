/*
 * Owns the network channels by name, updates them each frame and turns their callbacks into events
 * on the event bus. A channel gets its listener when it is created, and events go out with this
 * component as the sender. Handlers run inside Update may create or destroy channels, so the
 * update walks a snapshot, and a channel destroyed meanwhile is parked in retired_ until the walk
 * ends.
 */
#include "framework/network/NetworkComponent.h"

#include "engine/scene/World.h"
#include "framework/core/Log.h"
#include "framework/event/EventComponent.h"
#include "framework/network/NetworkEvents.h"

namespace Framework {

namespace {

// The bus is looked up at every event: a channel may outlive the event
// component when the framework is torn down.
void FireOnBus(const void* sender, GameEventPtr e) {
    // With no event component left, the event is dropped.
    if (EventComponent* events = Services::Find<EventComponent>())
        events->Fire(sender, std::move(e));
}

template <class T>
std::shared_ptr<T> MakeChannelEvent(const NetworkChannel& channel) {
    auto e = std::make_shared<T>();
    // A plain address: the event does not keep the channel alive.
    e->Channel = &channel;
    e->ChannelName = channel.Name();
    return e;
}

}  // namespace

NetworkComponent::NetworkComponent() = default;
NetworkComponent::~NetworkComponent() = default;

// The callbacks capture this component, so it must outlive the channels that hold them.
NetworkChannelListener NetworkComponent::MakeListener() {
    NetworkChannelListener listener;
    listener.connected = [this](NetworkChannel& channel, const UserData& userData) {
        auto e = MakeChannelEvent<NetworkConnectedEventArgs>(channel);
        e->userData = userData;
        FireOnBus(this, std::move(e));
    };
    listener.closed = [this](NetworkChannel& channel) {
        FireOnBus(this, MakeChannelEvent<NetworkClosedEventArgs>(channel));
    };
    listener.missHeartBeat = [this](NetworkChannel& channel, int missCount) {
        auto e = MakeChannelEvent<NetworkMissHeartBeatEventArgs>(channel);
        e->MissCount = missCount;
        FireOnBus(this, std::move(e));
    };
    listener.error = [this](NetworkChannel& channel, NetworkErrorCode code, int socketErrorCode,
                            const std::string& message) {
        auto e = MakeChannelEvent<NetworkErrorEventArgs>(channel);
        e->ErrorCode = code;
        e->SocketErrorCode = socketErrorCode;
        e->ErrorMessage = message;
        FireOnBus(this, std::move(e));
    };
    listener.customError = [this](NetworkChannel& channel, const UserData& customErrorData) {
        auto e = MakeChannelEvent<NetworkCustomErrorEventArgs>(channel);
        e->CustomErrorData = customErrorData;
        FireOnBus(this, std::move(e));
    };
    return listener;
}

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
    // The helper is moved only here, after both checks have passed.
    auto channel =
        std::make_unique<NetworkChannel>(name, serviceType, std::move(helper), MakeListener());
    // Taken before the move below empties `channel`. The component stays the owner, so the pointer
    // is good only until the channel is destroyed.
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
    const auto it = channels_.find(name);
    if (it == channels_.end())
        return false;
    std::unique_ptr<NetworkChannel> channel = std::move(it->second);
    // Erased before the channel closes, so a closed callback no longer finds it under this name.
    channels_.erase(it);
    // The channel may be the one whose handler is running, so it closes now but is deleted after
    // the loop. Outside an update it is deleted on return.
    if (updating_) {
        channel->Close();
        retired_.push_back(std::move(channel));
    }
    return true;
}

void NetworkComponent::Update(float elapseSeconds, float realElapseSeconds) {
    updating_ = true;
    // A handler may create or destroy channels while they update.
    for (NetworkChannel* channel : GetAllNetworkChannels()) {
        // The address check catches a reused name: if a handler of "a" destroys "b" and creates a
        // new "b", the old one is skipped and the new one waits for the next update.
        if (!HasNetworkChannel(channel->Name()) || GetNetworkChannel(channel->Name()) != channel)
            continue;
        channel->Update(elapseSeconds, realElapseSeconds);
    }
    // Cleared first, so a destroy made while retired channels are deleted does not append to the
    // list being emptied.
    updating_ = false;
    retired_.clear();
}

void NetworkComponent::OnFrameUpdate() {
    const Engine::Time& time = Engine::World::Get().GetTime();
    Update(time.deltaTime, time.unscaledDeltaTime);
}

void NetworkComponent::OnDestroy() {
    // Deleting open channels fires closed through this component, so it comes before the base
    // teardown.
    channels_.clear();
    retired_.clear();
    FrameworkComponent::OnDestroy();
}

}  // namespace Framework
