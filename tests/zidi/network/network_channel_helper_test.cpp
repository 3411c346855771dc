/*
 * Checks how the channel helper turns packets into bytes and back, and what it refuses on the way.
 * Outgoing packets go through Serialize into a destination stream; incoming ones are read in two
 * steps, a four-byte header first and then the body that the header describes. The fixture ties
 * one helper to a channel, and the tests call the helper directly, with no socket involved.
 * Packets and headers come from a reference pool shared by the process, so pool counts are
 * compared before and after a call and not with fixed numbers.
 */
#include "LoopbackServer.h"
#include "support/TestWorld.h"

#include "framework/event/EventComponent.h"
#include "framework/network/NetworkChannel.h"
#include "framework/network/ProtobufCodec.h"
#include "zidi/network/NetworkChannelHelper.h"

#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Framework::MemoryStream;
using Framework::ReferencePool::Acquire;
using ZIDI::NetworkChannelHelper;

// A client packet with a payload, to show what the cached stream keeps.
class CSChat final : public ZIDI::CSPacketBase {
public:
    int Id() const override { return 7; }
    const google::protobuf::Message& ProtoMessage() const override { return message; }
    google::protobuf::Message& MutableProtoMessage() override { return message; }
    google::protobuf::StringValue message;
};

// A second server packet class that claims the heartbeat's id.
class SCHeartBeatCopy final : public ZIDI::SCPacketBase {
public:
    // Sharing the id of SCHeartBeat is the point: the two classes must collide when both are
    // registered.
    int Id() const override { return ZIDI::SCHeartBeat::kId; }
    const google::protobuf::Message& ProtoMessage() const override { return message; }
    google::protobuf::Message& MutableProtoMessage() override { return message; }
    google::protobuf::StringValue message;
};

// Not one of the game's packets at all.
class ForeignPacket final : public Framework::Packet {
public:
    // The id equals that of the client heartbeat, so a refusal must come from the packet's class
    // and not from its number.
    int Id() const override { return 1; }
    void Clear() override {}
};

std::vector<std::uint8_t> Bytes(const MemoryStream& stream) {
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

MemoryStream StreamOf(const std::vector<std::uint8_t>& bytes) {
    MemoryStream stream;
    stream.Assign(bytes);
    return stream;
}

// Counts the server headers lying idle in the pool. Take the count after acquiring the header
// under test, so that its return shows as exactly one more.
std::size_t UnusedHeaders() {
    return Framework::ReferencePool::GetReferencePoolInfo(typeid(ZIDI::SCPacketHeader))
        .unusedReferenceCount;
}

class NetworkChannelHelperTest : public Test::WorldFixture {
protected:
    // The helper must be declared before the channel, whose initializer takes it.
    std::shared_ptr<NetworkChannelHelper> helper = std::make_shared<NetworkChannelHelper>();
    Framework::NetworkChannel channel{"Helper", Framework::ServiceType::Tcp, helper};
    // Starts out filled, so that a test can tell a helper that clears it from one that leaves it
    // alone.
    Framework::UserData customErrorData = std::string("stale");
};

TEST_F(NetworkChannelHelperTest, HeartBeatIsWrittenAsHeaderAndEmptyPrefixedMessage) {
    MemoryStream destination;
    // One byte is already there to show that Serialize appends. After 0xAA come id 1 and length 4,
    // two bytes each with the low byte first, then four zero bytes as the length prefix of an
    // empty message.
    destination.Write(std::vector<std::uint8_t>{0xAA});
    ASSERT_TRUE(helper->Serialize(Acquire<ZIDI::CSHeartBeat>(), destination));
    EXPECT_EQ(Bytes(destination),
              (std::vector<std::uint8_t>{0xAA, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}))
        << "appended after what the destination held";
}

TEST_F(NetworkChannelHelperTest, OnlyThePacketsOwnBytesReachTheDestination) {
    auto chat = std::make_unique<CSChat>();
    // A text of 300 bytes needs two bytes for its varint length, so the message is 1 + 2 + 300 =
    // 303 bytes and the whole packet 311.
    chat->message.set_value(std::string(300, 'x'));
    MemoryStream first;
    ASSERT_TRUE(helper->Serialize(std::move(chat), first));
    EXPECT_EQ(first.Length(), 4u + 4u + 303u);  // header, prefix, tag + length + text

    MemoryStream second;
    ASSERT_TRUE(helper->Serialize(Acquire<ZIDI::CSHeartBeat>(), second));
    EXPECT_EQ(Bytes(second), NetworkTest::WirePacket(ZIDI::CSHeartBeat::kId))
        << "no stale bytes of the longer packet before it";
}

// Three different reasons to refuse: a game packet of the wrong direction, a packet that is not
// the game's, and a client packet too long for its header. None of them may leave a partial packet
// in the destination.
TEST_F(NetworkChannelHelperTest, OutgoingPacketsThatAreNoClientPacketsAreRefused) {
    MemoryStream destination;
    EXPECT_FALSE(helper->Serialize(Acquire<ZIDI::SCHeartBeat>(), destination));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Send packet invalid."));
    EXPECT_FALSE(helper->Serialize(std::make_unique<ForeignPacket>(), destination));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Packet is invalid."));
    auto huge = std::make_unique<CSChat>();
    // The message comes to 70004 bytes, and 70008 with its prefix, while the two-byte length field
    // of the header ends at 65535.
    huge->message.set_value(std::string(70000, 'x'));
    EXPECT_FALSE(helper->Serialize(std::move(huge), destination));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "does not fit the packet header"));
    EXPECT_EQ(destination.Length(), 0u);
}

TEST_F(NetworkChannelHelperTest, ServerHeartBeatRoundTripsThroughHeaderAndPacket) {
    MemoryStream wire = StreamOf(NetworkTest::WirePacket(ZIDI::SCHeartBeat::kId));
    // The wire bytes are split as the reader takes them: the first four are the header, and the
    // rest becomes the body below.
    MemoryStream headerBytes = StreamOf({wire.Bytes().begin(), wire.Bytes().begin() + 4});
    std::unique_ptr<Framework::IPacketHeader> header =
        helper->DeserializePacketHeader(headerBytes, customErrorData);
    EXPECT_FALSE(customErrorData.has_value());
    ASSERT_NE(header, nullptr);
    const auto& scHeader = dynamic_cast<const ZIDI::SCPacketHeader&>(*header);
    EXPECT_EQ(scHeader.Id(), 2);
    // The length covers what follows the header, here only the four-byte prefix of an empty
    // message.
    EXPECT_EQ(scHeader.PacketLength(), 4);
    EXPECT_TRUE(scHeader.IsValid());

    MemoryStream body = StreamOf({wire.Bytes().begin() + 4, wire.Bytes().end()});
    const std::size_t unusedBefore = UnusedHeaders();
    std::unique_ptr<Framework::Packet> packet =
        helper->DeserializePacket(std::move(header), body, customErrorData);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->Id(), 2);
    EXPECT_NE(dynamic_cast<ZIDI::SCHeartBeat*>(packet.get()), nullptr);
    EXPECT_EQ(UnusedHeaders(), unusedBefore + 1) << "the header went back to the pool";
}

TEST_F(NetworkChannelHelperTest, InvalidAndUnknownHeadersAreRefusedAndPooled) {
    struct Case {
        const char* name;
        int id;
        int length;
        const char* warning;
    };
    // The first two headers are invalid in themselves. The last two are well formed but name no
    // server packet: 99 is unregistered, and 1 belongs to the client's heartbeat.
    const Case cases[] = {
        {"id 0", 0, 4, "Packet header is invalid."},
        {"negative length", 2, -1, "Packet header is invalid."},
        {"unregistered id", 99, 4, "Can not deserialize packet for packet id '99'."},
        {"client packet id", 1, 4, "Can not deserialize packet for packet id '1'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a warning from an earlier one cannot satisfy the check.
        log.Clear();
        auto header = Acquire<ZIDI::SCPacketHeader>();
        header->SetId(c.id);
        header->SetPacketLength(c.length);
        MemoryStream body = StreamOf({0, 0, 0, 0});
        const std::size_t unusedBefore = UnusedHeaders();
        EXPECT_EQ(helper->DeserializePacket(std::move(header), body, customErrorData), nullptr);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.warning));
        // A refused header has been moved into the helper, which must still return it to the pool
        // or each bad packet would cost one header.
        EXPECT_EQ(UnusedHeaders(), unusedBefore + 1);
        EXPECT_FALSE(customErrorData.has_value());
    }

    log.Clear();
    MemoryStream body;
    EXPECT_EQ(helper->DeserializePacket(Acquire<ZIDI::CSPacketHeader>(), body, customErrorData),
              nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Packet header is invalid."))
        << "a client header is no header to read";
}

TEST_F(NetworkChannelHelperTest, BrokenPacketBytesAreRefused) {
    const std::vector<std::vector<std::uint8_t>> bodies = {
        {},                              // no prefix
        {0x05, 0x00, 0x00, 0x00},        // prefix claims more than there is
        {0x01, 0x00, 0x00, 0x00, 0xFF},  // wire type 7 is no protobuf
    };
    for (const auto& bytes : bodies) {
        auto header = Acquire<ZIDI::SCPacketHeader>();
        header->SetId(ZIDI::SCHeartBeat::kId);
        // The header's length agrees with the body, so the refusal has to come from the body's own
        // content.
        header->SetPacketLength(static_cast<int>(bytes.size()));
        MemoryStream body = StreamOf(bytes);
        EXPECT_EQ(helper->DeserializePacket(std::move(header), body, customErrorData), nullptr);
    }
    // The log is not cleared between the bodies, so this asks for one warning from each of them.
    EXPECT_EQ(log.Count("Packet '2' is broken"), bodies.size());
}

// The bytes behind a header fit it when the header's length is the length
// prefix and the message the prefix announces; anything else means the
// reader has lost the packet boundaries.
TEST_F(NetworkChannelHelperTest, PacketsFitTheirHeaderOnlyWhenTheLengthsAgree) {
    // Only lengths are compared, so a one-byte message that cannot be parsed still fits. With
    // eight bytes and a prefix of 0, four bytes are left over and the packet does not fit. In the
    // last case a 32-bit sum of prefix and 4 would wrap round to 3, so the huge claim must not
    // slip through by overflow.
    const struct {
        const char* name;
        std::vector<std::uint8_t> packet;
        bool fits;
    } cases[] = {
        {"empty heartbeat", {0, 0, 0, 0}, true},
        {"message of one byte, broken or not", {1, 0, 0, 0, 0xFF}, true},
        {"zero-length header", {}, false},
        {"shorter than a prefix", {0, 0, 0}, false},
        {"prefix claims more", {5, 0, 0, 0, 0x08}, false},
        {"more behind the message", {0, 0, 0, 0, 2, 0, 4, 0}, false},
        {"prefix claims four gigabytes", {0xFF, 0xFF, 0xFF, 0xFF}, false},
    };
    auto header = Acquire<ZIDI::SCPacketHeader>();
    header->SetId(ZIDI::SCHeartBeat::kId);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The header always states the real size, which leaves the prefix as the only thing that
        // can disagree.
        header->SetPacketLength(static_cast<int>(c.packet.size()));
        EXPECT_EQ(helper->PacketFitsHeader(*header, c.packet), c.fits);
    }
}

TEST_F(NetworkChannelHelperTest, UnknownFieldsAreKeptAndClearedWithThePooledPacket) {
    // Field 1, varint 5: a field that a newer server might add to its heartbeat.
    MemoryStream body = StreamOf({0x02, 0x00, 0x00, 0x00, 0x08, 0x05});
    auto header = Acquire<ZIDI::SCPacketHeader>();
    header->SetId(ZIDI::SCHeartBeat::kId);
    // Four bytes of prefix and two of message.
    header->SetPacketLength(6);
    std::unique_ptr<Framework::Packet> packet =
        helper->DeserializePacket(std::move(header), body, customErrorData);
    ASSERT_NE(packet, nullptr);
    auto& heartBeat = dynamic_cast<ZIDI::SCHeartBeat&>(*packet);
    const google::protobuf::UnknownFieldSet* unknown = heartBeat.GetExtensionObject(false);
    ASSERT_NE(unknown, nullptr);
    ASSERT_EQ(unknown->field_count(), 1);
    EXPECT_EQ(unknown->field(0).varint(), 5u);

    // The references taken above point into this packet, so they must not be used from here on.
    Framework::ReferencePool::Release(std::move(packet));
    auto reused = Acquire<ZIDI::SCHeartBeat>();
    // Ask with false before asking with true: false answers null when nothing was kept, while true
    // supplies an empty set.
    EXPECT_EQ(reused->GetExtensionObject(false), nullptr);
    ASSERT_NE(reused->GetExtensionObject(true), nullptr);
    EXPECT_EQ(reused->GetExtensionObject(true)->field_count(), 0);
}

TEST_F(NetworkChannelHelperTest, DuplicatePacketIdKeepsTheFirstClass) {
    ZIDI::NetworkTypeTable types = ZIDI::GameNetworkTypes();
    // Added after the game's own types, so SCHeartBeat is the first to claim id 2.
    types.AddServerToClientPacket<SCHeartBeatCopy>("SCHeartBeatCopy");
    auto duplicateHelper = std::make_shared<NetworkChannelHelper>(std::move(types));
    const Framework::NetworkChannel duplicateChannel("Duplicate", Framework::ServiceType::Tcp,
                                                     duplicateHelper);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                             "Already exist packet type '2', check 'SCHeartBeat' or "
                             "'SCHeartBeatCopy'?."));
    EXPECT_EQ(duplicateHelper->ServerToClientPacketTypeName(2), "SCHeartBeat");
    // Id 1 is a client packet, so the server table has no name for it and answers an empty string.
    EXPECT_EQ(duplicateHelper->ServerToClientPacketTypeName(1), "");
}

TEST_F(NetworkChannelHelperTest, ShutdownForgetsTheChannel) {
    // The fixture never sets the channel on the helper itself; constructing the channel with the
    // helper did it.
    EXPECT_EQ(helper->Channel(), &channel);
    EXPECT_EQ(helper->PacketHeaderLength(), 4);
    helper->Shutdown();
    EXPECT_EQ(helper->Channel(), nullptr);
    // Without a channel there is nowhere to send, so the call reports failure.
    EXPECT_FALSE(helper->SendHeartBeat());
}

}  // namespace
