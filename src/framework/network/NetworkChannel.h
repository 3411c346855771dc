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
//
// A server may send faster than the game handles packets, so one update hands
// on at most a budget of packets and bytes; what arrived beyond it waits, in
// order, for the next updates. Received bytes that wait are bounded too: the
// socket is not read while they are over the backlog limit, and the kernel's
// buffer (then the server's) holds the rest.

#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"
#include "framework/network/MemoryStream.h"
#include "framework/network/Packet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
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
    // Whether `packet`, the header's PacketLength() bytes, is as long as the
    // packet's own encoding says. When it is not, the header's length does not
    // match the stream: every later packet would be read from the wrong bytes,
    // so the channel stops reading and reports a DeserializePacketError. Asked
    // before DeserializePacket; a helper whose packets carry no length of
    // their own leaves the default.
    virtual bool PacketFitsHeader(const IPacketHeader& /*packetHeader*/,
                                  std::span<const std::uint8_t> /*packet*/) const {
        return true;
    }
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
    // The game's protocol is a few packets a frame; 256 a frame is some 15,000
    // a second at 60 frames, and even handlers that log each packet hand them
    // on in well under a millisecond.
    static constexpr int kDefaultReceivePacketBudget = 256;
    // 256 KiB a frame is some 15 MB a second, more than a phone's link, and
    // copying and parsing it takes a fraction of a millisecond.
    static constexpr int kDefaultReceiveByteBudget = 256 * 1024;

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

    // The most packets one update hands to the handlers; below 1 counts as 1.
    int ReceivePacketBudget() const { return receivePacketBudget_; }
    void SetReceivePacketBudget(int packets) { receivePacketBudget_ = std::max(packets, 1); }
    // The most bytes (headers and packets) one update hands on, but for its
    // first packet, which always goes however long; below 1 counts as 1.
    int ReceiveByteBudget() const { return receiveByteBudget_; }
    void SetReceiveByteBudget(int bytes) { receiveByteBudget_ = std::max(bytes, 1); }
    // Bytes received and not handed on yet.
    std::size_t ReceiveBacklogBytes() const;
    // The socket is not read while the backlog holds this many bytes or more:
    // the byte budget, or one header and the longest packet if that is more.
    // One read may go past it by up to kReceiveChunk bytes.
    std::size_t ReceiveBacklogLimit() const;
    static constexpr std::size_t kReceiveChunk = std::size_t{64} * 1024;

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

    // Runs the send queue, the socket's completions, the handlers of the
    // received packets within the budget, and the heartbeat. A server that
    // ends its stream closes the channel once what it sent is handed on.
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
    int receivePacketBudget_ = kDefaultReceivePacketBudget;
    int receiveByteBudget_ = kDefaultReceiveByteBudget;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Framework
