#pragma once
// A network channel: one TCP connection to a server, framed by a helper that
// the game supplies. The channel reads a header of the helper's header length,
// asks the helper for the header object and the length of the packet behind
// it, reads that many bytes and asks the helper for the packet, which then
// goes to the handlers registered for its id. Outgoing packets wait in a send
// queue until the next update serializes them. A heartbeat is sent every
// heartbeat interval; a heartbeat interval that passes with nothing received
// counts as missed.
//
// The socket is driven by Update(): every completion, helper call, packet
// handler and listener call happens inside it, on the thread that updates the
// channel (the main thread, through the network component), so the pooled
// packets need no lock.

#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"
#include "framework/network/MemoryStream.h"
#include "framework/network/Packet.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Framework {

class NetworkChannel;

enum class ServiceType {
    Tcp,                 // packets are read as they arrive
    TcpWithSyncReceive,  // packets are read by polling the socket in Update
};

enum class AddressFamily { Unknown, IPv4, IPv6 };

enum class NetworkErrorCode {
    Unknown,
    AddressFamilyError,
    SocketError,
    ConnectError,
    SendError,
    ReceiveError,
    SerializeError,
    DeserializePacketHeaderError,
    DeserializePacketError,
};

// The enumerator's name, as logs show it.
std::string_view NetworkErrorCodeName(NetworkErrorCode code);

// The channel's TCP socket, while one is open.
class NetworkSocket {
public:
    virtual ~NetworkSocket() = default;
    // "address:port" ("[address]:port" for IPv6); "" when not bound or not connected.
    virtual std::string LocalEndPoint() const = 0;
    virtual std::string RemoteEndPoint() const = 0;
    // As the operating system reports them (Linux reports twice the size asked for).
    virtual int ReceiveBufferSize() const = 0;
    virtual void SetReceiveBufferSize(int bytes) = 0;
    virtual int SendBufferSize() const = 0;
    virtual void SetSendBufferSize(int bytes) = 0;
};

// The game's side of a channel: framing, packet classes and heartbeats.
class NetworkChannelHelper {
public:
    virtual ~NetworkChannelHelper() = default;
    // The number of bytes the channel reads as a header.
    virtual int PacketHeaderLength() const = 0;
    // Called once, when the channel is made.
    virtual void Initialize(NetworkChannel& channel) = 0;
    // Called once, when the channel goes.
    virtual void Shutdown() = 0;
    // Called with the socket open, just before it connects.
    virtual void PrepareForConnecting() = 0;
    virtual bool SendHeartBeat() = 0;
    // Appends the packet's bytes to `destination` at its position. The helper
    // owns the packet from here on (and returns it to the pool).
    virtual bool Serialize(std::unique_ptr<Packet> packet, MemoryStream& destination) = 0;
    // `source` holds exactly one header. None ends the connection's reading;
    // a value left in `customErrorData` is reported as a custom error.
    virtual std::unique_ptr<IPacketHeader> DeserializePacketHeader(MemoryStream& source,
                                                                   UserData& customErrorData) = 0;
    // `source` holds exactly the header's PacketLength() bytes. None drops the
    // packet and the channel goes on.
    virtual std::unique_ptr<Packet> DeserializePacket(std::unique_ptr<IPacketHeader> packetHeader,
                                                      MemoryStream& source,
                                                      UserData& customErrorData) = 0;
};

// Who hears of a channel's connection events; the network component turns
// them into event-bus events. Empty callbacks are skipped.
struct NetworkChannelListener {
    std::function<void(NetworkChannel&, const UserData& userData)> connected;
    std::function<void(NetworkChannel&)> closed;
    std::function<void(NetworkChannel&, int missCount)> missHeartBeat;
    std::function<void(NetworkChannel&, NetworkErrorCode, int socketErrorCode,
                       const std::string& errorMessage)>
        error;
    std::function<void(NetworkChannel&, const UserData& customErrorData)> customError;
};

class NetworkChannel {
public:
    using DefaultHandler = std::function<void(EventSender sender, const Packet& packet)>;

    static constexpr float kDefaultHeartBeatInterval = 30;
    // Packets longer than this are taken for a broken stream.
    static constexpr int kDefaultMaxPacketLength = 1 << 20;

    // Initializes the helper with the new channel.
    NetworkChannel(std::string name, ServiceType serviceType,
                   std::shared_ptr<NetworkChannelHelper> helper,
                   NetworkChannelListener listener = {});
    // Closes the socket (firing closed) and shuts the helper down.
    ~NetworkChannel();
    NetworkChannel(const NetworkChannel&) = delete;
    NetworkChannel& operator=(const NetworkChannel&) = delete;

    const std::string& Name() const { return name_; }
    ServiceType GetServiceType() const { return serviceType_; }
    NetworkChannelHelper& Helper() const { return *helper_; }
    // None before Connect and after Close.
    NetworkSocket* Socket() const;
    AddressFamily GetAddressFamily() const;
    bool Connected() const;

    // Packets waiting in the send queue.
    std::size_t SendPacketCount() const;
    // Packets serialized and handed to the socket since the channel was made.
    std::size_t SentPacketCount() const;
    // Packets received and handed to their handlers since the channel was made.
    std::size_t ReceivedPacketCount() const;

    // Seconds between heartbeats; 0 or less sends none.
    float HeartBeatInterval() const { return heartBeatInterval_; }
    void SetHeartBeatInterval(float seconds) { heartBeatInterval_ = seconds; }
    float HeartBeatElapseSeconds() const;
    int MissHeartBeatCount() const;
    // A received packet always clears the missed count; with this set it also
    // restarts the wait for the next heartbeat.
    bool ResetHeartBeatElapseSecondsWhenReceivePacket() const { return resetElapseOnReceive_; }
    void SetResetHeartBeatElapseSecondsWhenReceivePacket(bool reset) {
        resetElapseOnReceive_ = reset;
    }
    int MaxPacketLength() const { return maxPacketLength_; }
    void SetMaxPacketLength(int bytes) { maxPacketLength_ = bytes; }

    // Several handlers may answer one id; they run in registration order.
    void RegisterHandler(std::unique_ptr<IPacketHandler> handler);
    // Runs for packets that no handler answers.
    void SetDefaultHandler(DefaultHandler handler);

    // `ipAddress` is a numeric IPv4 or IPv6 address. An open connection is
    // closed first. The outcome arrives as a connected or error event.
    void Connect(const std::string& ipAddress, int port, UserData userData = {});
    // Fires closed when a socket was open.
    void Close();
    // Queued until the next update; refused (error event) before Connect.
    void Send(std::unique_ptr<Packet> packet);

    // Runs the socket's completions, the send queue, the received packets'
    // handlers and the heartbeat.
    void Update(float elapseSeconds, float realElapseSeconds);

private:
    class Impl;

    std::string name_;
    ServiceType serviceType_;
    std::shared_ptr<NetworkChannelHelper> helper_;
    NetworkChannelListener listener_;
    float heartBeatInterval_ = kDefaultHeartBeatInterval;
    bool resetElapseOnReceive_ = true;
    int maxPacketLength_ = kDefaultMaxPacketLength;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Framework
