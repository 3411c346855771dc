/*
 * Gives each heartbeat packet its protocol-buffer message, created with the packet and reused
 * through Clear. Constructors and destructors stand here because the header only declares the
 * generated classes, and unique_ptr needs the full type to delete them.
 */
#include "zidi/network/Packets.h"

#include "network/proto/packets.pb.h"

#include "framework/core/Log.h"

namespace ZIDI {

google::protobuf::UnknownFieldSet* PacketBase::GetExtensionObject(bool createIfMissing) {
    if (m_ExtensionObject == nullptr) {
        google::protobuf::Message& message = MutableProtoMessage();
        const google::protobuf::Reflection* reflection = message.GetReflection();
        // Asking for the mutable set may create it, so a plain query first looks whether any
        // unknown fields exist.
        if (createIfMissing || !reflection->GetUnknownFields(message).empty())
            m_ExtensionObject = reflection->MutableUnknownFields(&message);
    }
    return m_ExtensionObject;
}

void PacketBase::Clear() {
    MutableProtoMessage().Clear();
    // The cached pointer belongs to the message, whose unknown fields were just cleared, so the
    // next call must look it up again.
    m_ExtensionObject = nullptr;
}

CSHeartBeat::CSHeartBeat() : message_(std::make_unique<zidi::proto::CSHeartBeat>()) {}
CSHeartBeat::~CSHeartBeat() = default;
const google::protobuf::Message& CSHeartBeat::ProtoMessage() const {
    return *message_;
}
google::protobuf::Message& CSHeartBeat::MutableProtoMessage() {
    return *message_;
}

SCHeartBeat::SCHeartBeat() : message_(std::make_unique<zidi::proto::SCHeartBeat>()) {}
SCHeartBeat::~SCHeartBeat() = default;
const google::protobuf::Message& SCHeartBeat::ProtoMessage() const {
    return *message_;
}
google::protobuf::Message& SCHeartBeat::MutableProtoMessage() {
    return *message_;
}

void SCHeartBeatHandler::Handle(Framework::EventSender /*sender*/,
                                const Framework::Packet& packet) {
    Framework::Log::Info("Receive packet '{0}'.", packet.Id());
}

}  // namespace ZIDI
