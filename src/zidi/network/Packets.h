#pragma once
// The game's packet model: packets (protocol-buffer messages, pooled), the
// 4-byte packet headers and the packet handlers, each family split by
// direction.

#include "framework/network/Packet.h"
#include "framework/object_pool/ReferencePool.h"

#include <cstdint>
#include <memory>

namespace google::protobuf {
class Message;
class UnknownFieldSet;
}  // namespace google::protobuf

namespace zidi::proto {
class CSHeartBeat;
class SCHeartBeat;
}  // namespace zidi::proto

namespace ZIDI {

enum class PacketType : std::uint8_t {
    Undefined = 0,
    ClientToServer = 1,
    ServerToClient = 2,
};

class PacketBase : public Framework::Packet {
public:
    virtual ZIDI::PacketType PacketType() const = 0;
    // The message that carries the packet's fields.
    virtual const google::protobuf::Message& ProtoMessage() const = 0;
    virtual google::protobuf::Message& MutableProtoMessage() = 0;

    // Fields of the message that this build does not know (sent by a newer
    // peer); none until there are some or `createIfMissing` asks for them.
    google::protobuf::UnknownFieldSet* GetExtensionObject(bool createIfMissing);

    // A pooled packet comes back with an empty message, unknown fields included.
    void Clear() override;

private:
    google::protobuf::UnknownFieldSet* m_ExtensionObject = nullptr;
};

class CSPacketBase : public PacketBase {
public:
    ZIDI::PacketType PacketType() const override { return ZIDI::PacketType::ClientToServer; }
};

class SCPacketBase : public PacketBase {
public:
    ZIDI::PacketType PacketType() const override { return ZIDI::PacketType::ServerToClient; }
};

class CSHeartBeat final : public CSPacketBase {
public:
    static constexpr int kId = 1;
    CSHeartBeat();
    ~CSHeartBeat() override;
    int Id() const override { return kId; }
    const google::protobuf::Message& ProtoMessage() const override;
    google::protobuf::Message& MutableProtoMessage() override;

private:
    std::unique_ptr<zidi::proto::CSHeartBeat> message_;
};

class SCHeartBeat final : public SCPacketBase {
public:
    static constexpr int kId = 2;
    SCHeartBeat();
    ~SCHeartBeat() override;
    int Id() const override { return kId; }
    const google::protobuf::Message& ProtoMessage() const override;
    google::protobuf::Message& MutableProtoMessage() override;

private:
    std::unique_ptr<zidi::proto::SCHeartBeat> message_;
};

class PacketHeaderBase : public Framework::IPacketHeader, public Framework::IReference {
public:
    virtual ZIDI::PacketType PacketType() const = 0;
    int Id() const { return id_; }
    void SetId(int id) { id_ = id; }
    int PacketLength() const override { return packetLength_; }
    void SetPacketLength(int packetLength) { packetLength_ = packetLength; }
    bool IsValid() const {
        return PacketType() != ZIDI::PacketType::Undefined && id_ > 0 && packetLength_ >= 0;
    }
    void Clear() override {
        id_ = 0;
        packetLength_ = 0;
    }

private:
    int id_ = 0;
    int packetLength_ = 0;
};

class CSPacketHeader final : public PacketHeaderBase {
public:
    ZIDI::PacketType PacketType() const override { return ZIDI::PacketType::ClientToServer; }
};

class SCPacketHeader final : public PacketHeaderBase {
public:
    ZIDI::PacketType PacketType() const override { return ZIDI::PacketType::ServerToClient; }
};

class PacketHandlerBase : public Framework::IPacketHandler {};

class SCHeartBeatHandler final : public PacketHandlerBase {
public:
    int Id() const override { return SCHeartBeat::kId; }
    void Handle(Framework::EventSender sender, const Framework::Packet& packet) override;
};

}  // namespace ZIDI
