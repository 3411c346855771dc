#pragma once
// The game's side of a framework network channel: sizes, writes and reads the
// game's packets, sends heartbeats and logs the channel's connection events,
// closing the channel on errors and on the second missed heartbeat in a row.

#include "framework/event/EventComponent.h"
#include "framework/network/NetworkChannel.h"
#include "zidi/network/Packets.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace ZIDI {

// The packet classes and handlers a helper registers when it serves a
// channel: the server-to-client packets it can read, by the id each instance
// answers, and the handlers it gives the channel.
struct NetworkTypeTable {
    struct PacketEntry {
        std::string typeName;
        // Takes an instance from the reference pool.
        std::function<std::unique_ptr<SCPacketBase>()> acquire;
    };
    struct HandlerEntry {
        std::string typeName;
        std::function<std::unique_ptr<PacketHandlerBase>()> create;
    };

    template <class T>
    void AddServerToClientPacket(std::string typeName) {
        static_assert(std::is_base_of_v<SCPacketBase, T> && !std::is_abstract_v<T>);
        serverToClientPackets.push_back(
            {std::move(typeName), [] { return Framework::ReferencePool::Acquire<T>(); }});
    }
    template <class T>
    void AddPacketHandler(std::string typeName) {
        static_assert(std::is_base_of_v<PacketHandlerBase, T> && !std::is_abstract_v<T>);
        packetHandlers.push_back({std::move(typeName), [] { return std::make_unique<T>(); }});
    }

    std::vector<PacketEntry> serverToClientPackets;
    std::vector<HandlerEntry> packetHandlers;
};

// The game's own packets and handlers.
NetworkTypeTable GameNetworkTypes();

class NetworkChannelHelper final : public Framework::NetworkChannelHelper {
public:
    static constexpr int kPacketHeaderLength = 4;
    static constexpr std::size_t kCachedStreamCapacity = 8192;
    static constexpr int kSocketBufferSize = 65536;
    // The header's two 16-bit fields bound the id and the bytes behind it.
    static constexpr int kMaxPacketId = 0xFFFF;
    static constexpr int kMaxPacketLength = 0xFFFF;

    // Serves the game's own packets and handlers.
    NetworkChannelHelper();
    explicit NetworkChannelHelper(NetworkTypeTable types);
    ~NetworkChannelHelper() override;

    int PacketHeaderLength() const override { return kPacketHeaderLength; }
    void Initialize(Framework::NetworkChannel& channel) override;
    void Shutdown() override;
    void PrepareForConnecting() override;
    bool SendHeartBeat() override;
    bool Serialize(std::unique_ptr<Framework::Packet> packet,
                   Framework::MemoryStream& destination) override;
    std::unique_ptr<Framework::IPacketHeader> DeserializePacketHeader(
        Framework::MemoryStream& source, Framework::UserData& customErrorData) override;
    // A packet is its 4-byte length prefix and the message, so the header's
    // length must be 4 more than the prefix says; a header of 0 to 3 bytes
    // never fits.
    bool PacketFitsHeader(const Framework::IPacketHeader& packetHeader,
                          std::span<const std::uint8_t> packet) const override;
    std::unique_ptr<Framework::Packet> DeserializePacket(
        std::unique_ptr<Framework::IPacketHeader> packetHeader, Framework::MemoryStream& source,
        Framework::UserData& customErrorData) override;

    // The channel served, none before Initialize and after Shutdown.
    Framework::NetworkChannel* Channel() const { return m_NetworkChannel; }
    // The type name registered for a server-to-client packet id, "" when none.
    std::string ServerToClientPacketTypeName(int id) const;

private:
    const NetworkTypeTable::PacketEntry* GetServerToClientPacketType(int id) const;
    void RegisterTypes();
    void Subscribe();
    void OnNetworkConnected(const Framework::GameEventArgs& e);
    void OnNetworkClosed(const Framework::GameEventArgs& e);
    void OnNetworkMissHeartBeat(const Framework::GameEventArgs& e);
    void OnNetworkError(const Framework::GameEventArgs& e);
    void OnNetworkCustomError(const Framework::GameEventArgs& e);

    const NetworkTypeTable m_Types;
    std::map<int, NetworkTypeTable::PacketEntry> m_ServerToClientPacketTypes;
    Framework::MemoryStream m_CachedStream{kCachedStreamCapacity};
    Framework::NetworkChannel* m_NetworkChannel = nullptr;
    std::vector<Framework::EventSubscription> m_Subscriptions;
};

}  // namespace ZIDI
