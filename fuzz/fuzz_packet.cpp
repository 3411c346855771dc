// Arbitrary bytes from the network, read as the channel reads them: the first
// four as a packet header, the rest as the packet behind it. Nothing may
// crash, leak or read out of bounds, whatever the header claims.

#include "engine/core/Log.h"
#include "framework/network/MemoryStream.h"
#include "framework/network/NetworkChannel.h"
#include "framework/network/ProtobufCodec.h"
#include "zidi/network/NetworkChannelHelper.h"

#include <google/protobuf/wrappers.pb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Target {
    std::shared_ptr<ZIDI::NetworkChannelHelper> helper =
        std::make_shared<ZIDI::NetworkChannelHelper>();
    Framework::NetworkChannel channel{"Fuzz", Framework::ServiceType::Tcp, helper};
};

Target& TheTarget() {
    static Target target;
    return target;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Engine::Log::SetConsoleEnabled(false);
    Engine::Log::SetLevel(Engine::LogLevel::Error);
    TheTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ZIDI::NetworkChannelHelper& helper = *TheTarget().helper;
    const std::span<const std::uint8_t> bytes(data, size);
    const std::size_t headerLength =
        std::min(size, static_cast<std::size_t>(helper.PacketHeaderLength()));

    Framework::MemoryStream headerStream;
    headerStream.Assign(bytes.first(headerLength));
    Framework::UserData customErrorData;
    std::unique_ptr<Framework::IPacketHeader> header =
        helper.DeserializePacketHeader(headerStream, customErrorData);

    Framework::MemoryStream packetStream;
    packetStream.Assign(bytes.subspan(headerLength));
    std::unique_ptr<Framework::Packet> packet =
        helper.DeserializePacket(std::move(header), packetStream, customErrorData);
    if (packet)
        Framework::ReferencePool::Release(std::move(packet));

    // The codec alone, into a message that has a field to fill.
    packetStream.SetPosition(0);
    google::protobuf::StringValue message;
    while (packetStream.Remaining() > 0 &&
           Framework::ProtobufCodec::DeserializeWithLengthPrefix(packetStream, message)) {
    }
    return 0;
}
