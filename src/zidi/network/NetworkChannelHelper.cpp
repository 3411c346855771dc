/*
 * Frames outgoing packets, parses incoming ones and reacts to the connection events of one network
 * channel. Initialize stores the channel, fills the id-to-class map, hands over the handlers and
 * subscribes to the event bus; Shutdown undoes the subscriptions and forgets the channel.
 * Serialize builds header, length prefix and message in a cached stream before copying them out.
 * For reading, DeserializePacketHeader yields the id and length, PacketFitsHeader compares the
 * length with the prefix, and DeserializePacket uses the id to choose the class that parses the
 * message.
 */
#include "zidi/network/NetworkChannelHelper.h"

#include "framework/core/Log.h"
#include "framework/network/NetworkEvents.h"
#include "framework/network/ProtobufCodec.h"

#include <google/protobuf/message.h>

#include <array>

namespace ZIDI {

namespace {

using Framework::ReferencePool::Release;

// The packet header, 4 bytes, little-endian like the length prefix behind it:
//   bytes 0-1  the packet id, 1 to 65535;
//   bytes 2-3  PacketLength: the number of bytes that follow the header, that
//              is the 4-byte length prefix and the message.
// Both directions use it, so a reader learns the packet's class and size
// before it has the packet.
void WritePacketHeader(const PacketHeaderBase& header, Framework::MemoryStream& destination) {
    // The casts keep only the low 16 bits, so the caller must have checked both values; Serialize
    // does. Id 258 (0x0102) goes out as the bytes 02 01.
    const auto id = static_cast<std::uint16_t>(header.Id());
    const auto length = static_cast<std::uint16_t>(header.PacketLength());
    const std::array<std::uint8_t, NetworkChannelHelper::kPacketHeaderLength> bytes{
        static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8),
        static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
    destination.Write(bytes);
}

// A short source leaves the header cleared, which IsValid refuses.
void ReadPacketHeader(Framework::MemoryStream& source, PacketHeaderBase& header) {
    std::array<std::uint8_t, NetworkChannelHelper::kPacketHeaderLength> bytes{};
    // Returning before the setters keeps the id at 0 instead of making one up from part of a
    // header.
    if (source.Read(bytes) != bytes.size())
        return;
    // The bytes widen to int before the shift, so the result lies in 0 to 65535 and is never
    // negative: 02 01 gives 2 | 256 = 258.
    header.SetId(bytes[0] | (bytes[1] << 8));
    header.SetPacketLength(bytes[2] | (bytes[3] << 8));
}

template <class T>
const T* As(const Framework::GameEventArgs& e) {
    // The id is compared before the cast, so an event of another class gives null instead of being
    // read as a T.
    return e.Id() == T::EventId ? static_cast<const T*>(&e) : nullptr;
}

}  // namespace

// A server packet class must be listed here to be readable: DeserializePacket refuses ids that no
// entry answers.
NetworkTypeTable GameNetworkTypes() {
    NetworkTypeTable types;
    types.AddServerToClientPacket<SCHeartBeat>("SCHeartBeat");
    types.AddPacketHandler<SCHeartBeatHandler>("SCHeartBeatHandler");
    return types;
}

NetworkChannelHelper::NetworkChannelHelper() : NetworkChannelHelper(GameNetworkTypes()) {}

NetworkChannelHelper::NetworkChannelHelper(NetworkTypeTable types) : m_Types(std::move(types)) {}

NetworkChannelHelper::~NetworkChannelHelper() {
    // The subscribed callbacks hold `this`, so they must be gone before the object is.
    Shutdown();
}

void NetworkChannelHelper::Initialize(Framework::NetworkChannel& channel) {
    // The channel is set first because RegisterTypes and Subscribe both use it.
    m_NetworkChannel = &channel;
    RegisterTypes();
    Subscribe();
}

void NetworkChannelHelper::RegisterTypes() {
    for (const NetworkTypeTable::PacketEntry& entry : m_Types.serverToClientPackets) {
        // The id is known only to an instance, so one is borrowed from the pool to be asked and
        // given back at once.
        std::unique_ptr<SCPacketBase> probe = entry.acquire();
        const int id = probe->Id();
        Release(std::move(probe));
        // The first entry for an id wins: if two classes both answer 2, the later one is reported
        // and skipped.
        if (const NetworkTypeTable::PacketEntry* known = GetServerToClientPacketType(id)) {
            Framework::Log::Warning("Already exist packet type '{0}', check '{1}' or '{2}'?.", id,
                                    known->typeName, entry.typeName);
            continue;
        }
        m_ServerToClientPacketTypes.emplace(id, entry);
    }
    for (const NetworkTypeTable::HandlerEntry& entry : m_Types.packetHandlers)
        m_NetworkChannel->RegisterHandler(entry.create());
}

// The bus is taken from the framework's live components rather than a cached
// slot: at teardown it may go before the channel does.
void NetworkChannelHelper::Subscribe() {
    Framework::EventComponent* events = Framework::Services::Find<Framework::EventComponent>();
    // A missing bus is not fatal: packets can still be written and read, but this helper then no
    // longer closes the channel on errors or missed heartbeats.
    if (events == nullptr) {
        Framework::Log::Warning(
            "Network channel '{0}' has no event bus: its connection events go unheard.",
            m_NetworkChannel->Name());
        return;
    }
    // Binds a member function to an event id. The subscription is kept in m_Subscriptions, which
    // holds it until Shutdown.
    const auto on = [this, events](int eventId, void (NetworkChannelHelper::*handler)(
                                                    const Framework::GameEventArgs&)) {
        m_Subscriptions.push_back(events->Subscribe(
            eventId, [this, handler](Framework::EventSender, const Framework::GameEventArgs& e) {
                (this->*handler)(e);
            }));
    };
    on(Framework::NetworkConnectedEventArgs::EventId, &NetworkChannelHelper::OnNetworkConnected);
    on(Framework::NetworkClosedEventArgs::EventId, &NetworkChannelHelper::OnNetworkClosed);
    on(Framework::NetworkMissHeartBeatEventArgs::EventId,
       &NetworkChannelHelper::OnNetworkMissHeartBeat);
    on(Framework::NetworkErrorEventArgs::EventId, &NetworkChannelHelper::OnNetworkError);
    on(Framework::NetworkCustomErrorEventArgs::EventId,
       &NetworkChannelHelper::OnNetworkCustomError);
}

void NetworkChannelHelper::Shutdown() {
    // Subscriptions go before the channel pointer, so no handler is still subscribed once the
    // pointer is null. A second call, such as the destructor's after an explicit Shutdown, changes
    // nothing.
    m_Subscriptions.clear();
    m_NetworkChannel = nullptr;
}

void NetworkChannelHelper::PrepareForConnecting() {
    // Does nothing while there is no channel or the channel has no socket.
    Framework::NetworkSocket* socket = m_NetworkChannel ? m_NetworkChannel->Socket() : nullptr;
    if (socket == nullptr)
        return;
    socket->SetReceiveBufferSize(kSocketBufferSize);
    socket->SetSendBufferSize(kSocketBufferSize);
}

bool NetworkChannelHelper::SendHeartBeat() {
    if (m_NetworkChannel == nullptr)
        return false;
    m_NetworkChannel->Send(Framework::ReferencePool::Acquire<CSHeartBeat>());
    // True means that the heartbeat was handed to the channel, not that it reached the server.
    return true;
}

// Takes the packet over and gives it back to the pool on every path, failures included. The
// destination is written only at the very end, so a refused packet leaves no partial bytes there.
bool NetworkChannelHelper::Serialize(std::unique_ptr<Framework::Packet> packet,
                                     Framework::MemoryStream& destination) {
    // The cast also gives null for a null packet, so both cases end in the same warning.
    const auto* packetImpl = dynamic_cast<const PacketBase*>(packet.get());
    if (packetImpl == nullptr) {
        Framework::Log::Warning("Packet is invalid.");
        Release(std::move(packet));
        return false;
    }
    if (packetImpl->PacketType() != PacketType::ClientToServer) {
        Framework::Log::Warning("Send packet invalid.");
        Release(std::move(packet));
        return false;
    }
    // Copied out because the last warning needs the id after the packet has gone back to the pool.
    const int id = packetImpl->Id();
    // The length counts the 4-byte prefix: a message of 10 bytes gives 14.
    const std::size_t packetLength =
        Framework::ProtobufCodec::LengthPrefixedSize(packetImpl->ProtoMessage());
    // The largest message is thus 65531 bytes, as 65531 + 4 = 65535. Without this check the 16-bit
    // cast in WritePacketHeader would turn a length of 65536 into 0.
    if (id <= 0 || id > kMaxPacketId || packetLength > static_cast<std::size_t>(kMaxPacketLength)) {
        Framework::Log::Warning(
            "Packet '{0}' of {1} bytes does not fit the packet header (ids 1 to {2}, at most {3} "
            "bytes).",
            id, packetLength, kMaxPacketId, kMaxPacketLength);
        Release(std::move(packet));
        return false;
    }

    // The packet has to start at position 0, since the copy below takes everything from the start
    // up to the current position.
    m_CachedStream.Clear();
    auto header = Framework::ReferencePool::Acquire<CSPacketHeader>();
    header->SetId(id);
    header->SetPacketLength(static_cast<int>(packetLength));
    WritePacketHeader(*header, m_CachedStream);
    Release(std::move(header));
    // The result is kept so that one release serves success and failure alike; packetImpl must not
    // be used after it.
    const bool written = Framework::ProtobufCodec::SerializeWithLengthPrefix(
        packetImpl->ProtoMessage(), m_CachedStream);
    Release(std::move(packet));
    if (!written) {
        Framework::Log::Warning("Can not serialize packet '{0}'.", id);
        return false;
    }
    // Only what this packet wrote: the cached stream keeps bytes of longer
    // packets beyond it, which the reader would take for the next packet.
    destination.Write(m_CachedStream.Bytes().first(m_CachedStream.Position()));
    return true;
}

std::unique_ptr<Framework::IPacketHeader> NetworkChannelHelper::DeserializePacketHeader(
    Framework::MemoryStream& source, Framework::UserData& customErrorData) {
    customErrorData.reset();
    auto header = Framework::ReferencePool::Acquire<SCPacketHeader>();
    ReadPacketHeader(source, *header);
    // The header is returned even when the source was too short; its id is then 0 and
    // DeserializePacket turns it down.
    return header;
}

bool NetworkChannelHelper::PacketFitsHeader(const Framework::IPacketHeader& /*packetHeader*/,
                                            std::span<const std::uint8_t> packet) const {
    constexpr std::size_t prefixSize = Framework::ProtobufCodec::kLengthPrefixSize;
    // Must come first: the four prefix bytes are read next, and the subtraction at the end would
    // wrap around for a shorter packet.
    if (packet.size() < prefixSize)
        return false;
    // Each byte is widened to unsigned before its shift, since a top byte of 128 or more would
    // overflow an int. The prefix 0A 00 00 00 means 10, which fits a packet of 14 bytes.
    const std::uint32_t messageSize = static_cast<std::uint32_t>(packet[0]) |
                                      (static_cast<std::uint32_t>(packet[1]) << 8) |
                                      (static_cast<std::uint32_t>(packet[2]) << 16) |
                                      (static_cast<std::uint32_t>(packet[3]) << 24);
    return messageSize == packet.size() - prefixSize;
}

// Returns null with a warning when the header, the id or the message is unusable; otherwise the
// caller owns the packet returned.
std::unique_ptr<Framework::Packet> NetworkChannelHelper::DeserializePacket(
    std::unique_ptr<Framework::IPacketHeader> packetHeader, Framework::MemoryStream& source,
    Framework::UserData& customErrorData) {
    customErrorData.reset();
    // The type is tested before release() below, so a header of another class still has an owner
    // when this returns.
    if (dynamic_cast<SCPacketHeader*>(packetHeader.get()) == nullptr) {
        Framework::Log::Warning("Packet header is invalid.");
        return nullptr;
    }
    // Ownership moves to a pointer of the concrete class, which is what the releases below give
    // back to the pool.
    std::unique_ptr<SCPacketHeader> header(static_cast<SCPacketHeader*>(packetHeader.release()));
    if (!header->IsValid()) {
        Framework::Log::Warning("Packet header is invalid.");
        Release(std::move(header));
        return nullptr;
    }
    const NetworkTypeTable::PacketEntry* type = GetServerToClientPacketType(header->Id());
    if (type == nullptr) {
        Framework::Log::Warning("Can not deserialize packet for packet id '{0}'.", header->Id());
        Release(std::move(header));
        return nullptr;
    }
    std::unique_ptr<SCPacketBase> packet = type->acquire();
    // Parses into the message the pooled packet already holds.
    const bool read = Framework::ProtobufCodec::DeserializeWithLengthPrefix(
        source, packet->MutableProtoMessage());
    if (!read) {
        // The warning still reads the header's id, so the header is released only after it.
        Framework::Log::Warning("Packet '{0}' is broken: its bytes are no '{1}'.", header->Id(),
                                type->typeName);
        Release(std::move(packet));
        Release(std::move(header));
        return nullptr;
    }
    Release(std::move(header));
    return packet;
}

std::string NetworkChannelHelper::ServerToClientPacketTypeName(int id) const {
    const NetworkTypeTable::PacketEntry* type = GetServerToClientPacketType(id);
    return type ? type->typeName : std::string();
}

const NetworkTypeTable::PacketEntry* NetworkChannelHelper::GetServerToClientPacketType(
    int id) const {
    // The pointer leads into the map, whose elements stay in place when others are added, so it
    // holds as long as the entry does.
    const auto it = m_ServerToClientPacketTypes.find(id);
    return it == m_ServerToClientPacketTypes.end() ? nullptr : &it->second;
}

void NetworkChannelHelper::OnNetworkConnected(const Framework::GameEventArgs& e) {
    const auto* args = As<Framework::NetworkConnectedEventArgs>(e);
    // Events of every channel may come over the same bus, so those of other channels are ignored;
    // the other handlers that act on events test the same.
    if (args == nullptr || m_NetworkChannel == nullptr || args->Channel != m_NetworkChannel)
        return;
    // The socket may be missing, in which case both addresses are logged as empty.
    const Framework::NetworkSocket* socket = m_NetworkChannel->Socket();
    Framework::Log::Info(
        "Network channel '{0}' connected, local address '{1}', remote address '{2}'.",
        m_NetworkChannel->Name(), socket ? socket->LocalEndPoint() : std::string(),
        socket ? socket->RemoteEndPoint() : std::string());
}

void NetworkChannelHelper::OnNetworkClosed(const Framework::GameEventArgs& e) {
    const auto* args = As<Framework::NetworkClosedEventArgs>(e);
    if (args == nullptr || m_NetworkChannel == nullptr || args->Channel != m_NetworkChannel)
        return;
    // Only logs; the helper keeps its channel until Shutdown.
    Framework::Log::Info("Network channel '{0}' closed.", m_NetworkChannel->Name());
}

void NetworkChannelHelper::OnNetworkMissHeartBeat(const Framework::GameEventArgs& e) {
    const auto* args = As<Framework::NetworkMissHeartBeatEventArgs>(e);
    if (args == nullptr || m_NetworkChannel == nullptr || args->Channel != m_NetworkChannel)
        return;
    Framework::Log::Info("Network channel '{0}' miss heart beat '{1}' times.",
                         m_NetworkChannel->Name(), args->MissCount);
    // A count of 1 is only logged; from 2 on the channel is closed.
    if (args->MissCount >= 2)
        m_NetworkChannel->Close();
}

void NetworkChannelHelper::OnNetworkError(const Framework::GameEventArgs& e) {
    const auto* args = As<Framework::NetworkErrorEventArgs>(e);
    if (args == nullptr || m_NetworkChannel == nullptr || args->Channel != m_NetworkChannel)
        return;
    Framework::Log::Info(
        "Network channel '{0}' error, error code is '{1}', error message is '{2}'.",
        m_NetworkChannel->Name(), Framework::NetworkErrorCodeName(args->ErrorCode),
        args->ErrorMessage);
    // Any error reported for this channel ends the connection, whatever its code; it is logged
    // first.
    m_NetworkChannel->Close();
}

void NetworkChannelHelper::OnNetworkCustomError(const Framework::GameEventArgs& e) {
    // Custom errors are the game's to act on; the helper has nothing to add.
    (void)e;
}

}  // namespace ZIDI
