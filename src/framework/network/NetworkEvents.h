#pragma once
// Events of the network channels, fired queued on the event bus by the
// network component. `Channel` identifies the channel that fired; a channel
// destroyed before delivery leaves it dangling, so only compare it with the
// channels you hold, and read the name from `ChannelName`.

#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"
#include "framework/network/NetworkChannel.h"

#include <string>

namespace Framework {

class NetworkConnectedEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.NetworkConnectedEventArgs")
    const NetworkChannel* Channel = nullptr;
    std::string ChannelName;
    UserData userData;
};

class NetworkClosedEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.NetworkClosedEventArgs")
    const NetworkChannel* Channel = nullptr;
    std::string ChannelName;
};

class NetworkMissHeartBeatEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.NetworkMissHeartBeatEventArgs")
    const NetworkChannel* Channel = nullptr;
    std::string ChannelName;
    int MissCount = 0;
};

class NetworkErrorEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.NetworkErrorEventArgs")
    const NetworkChannel* Channel = nullptr;
    std::string ChannelName;
    NetworkErrorCode ErrorCode = NetworkErrorCode::Unknown;
    // The operating system's error number; 0 when the socket is not at fault.
    int SocketErrorCode = 0;
    std::string ErrorMessage;
};

class NetworkCustomErrorEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.NetworkCustomErrorEventArgs")
    const NetworkChannel* Channel = nullptr;
    std::string ChannelName;
    UserData CustomErrorData;
};

}  // namespace Framework
