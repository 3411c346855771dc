/*
 * Checks length-prefixed protobuf messages, a TCP channel and the component that owns such
 * channels, all without a real peer. The channel tests share a fixture whose listener collects
 * errors and counts closes, and a stub helper that records what the channel asks of it. Bad
 * requests are reported inside the call itself, while a refused connection shows up only as the
 * channel is updated. The component test follows an error one step further, onto the event bus,
 * where it arrives when the next frame runs.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/event/EventComponent.h"
#include "framework/network/NetworkChannel.h"
#include "framework/network/NetworkComponent.h"
#include "framework/network/NetworkEvents.h"
#include "framework/network/ProtobufCodec.h"

#include <asio.hpp>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Framework::MemoryStream;
using Framework::NetworkErrorCode;

// Frames nothing; enough for a channel that never gets a packet.
class NullHelper final : public Framework::NetworkChannelHelper {
public:
    int PacketHeaderLength() const override { return headerLength; }
    // Keeps only the address, so a test can compare it with the channel it built.
    void Initialize(Framework::NetworkChannel& channel) override { initialized = &channel; }
    void Shutdown() override { ++shutdowns; }
    void PrepareForConnecting() override { ++prepares; }
    bool SendHeartBeat() override { return true; }
    bool Serialize(std::unique_ptr<Framework::Packet>, MemoryStream&) override { return true; }
    std::unique_ptr<Framework::IPacketHeader> DeserializePacketHeader(
        MemoryStream&, Framework::UserData&) override {
        return nullptr;
    }
    std::unique_ptr<Framework::Packet> DeserializePacket(std::unique_ptr<Framework::IPacketHeader>,
                                                         MemoryStream&,
                                                         Framework::UserData&) override {
        return nullptr;
    }

    // Four passes the channel's check. It is a field so that a test can spoil it after the channel
    // exists and see Connect check it again.
    int headerLength = 4;
    Framework::NetworkChannel* initialized = nullptr;
    int shutdowns = 0;
    int prepares = 0;
};

class NullPacket final : public Framework::Packet {
public:
    // The packet is only sent on a channel that has no connection, so this id reaches no peer.
    int Id() const override { return 1; }
    void Clear() override {}
};

TEST(ProtobufCodecTest, MessagesRoundTripBehindALittleEndianLength) {
    google::protobuf::StringValue first;
    first.set_value("hello");
    // Left at its default, which protobuf encodes as zero bytes, so its frame is nothing but a
    // prefix of 0.
    google::protobuf::StringValue second;
    MemoryStream stream;
    ASSERT_TRUE(Framework::ProtobufCodec::SerializeWithLengthPrefix(first, stream));
    ASSERT_TRUE(Framework::ProtobufCodec::SerializeWithLengthPrefix(second, stream));
    // The first payload is a tag, the length 5 and five letters: 7 bytes, hence the prefix 7, 0,
    // 0, 0. The four zeros at the end are the whole second message. With its prefix the first
    // takes 4 + 7 = 11 bytes.
    const std::vector<std::uint8_t> expected = {7,   0,   0,   0, 0x0A, 5, 'h', 'e',
                                                'l', 'l', 'o', 0, 0,    0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(stream.Bytes().begin(), stream.Bytes().end()), expected);
    EXPECT_EQ(Framework::ProtobufCodec::LengthPrefixedSize(first), 11u);

    // Reading starts at the stream's current position, so go back to the first prefix.
    stream.SetPosition(0);
    google::protobuf::StringValue read;
    ASSERT_TRUE(Framework::ProtobufCodec::DeserializeWithLengthPrefix(stream, read));
    EXPECT_EQ(read.value(), "hello");
    // The same object still holds "hello" here, so the empty value below also shows that a read
    // replaces the old content.
    ASSERT_TRUE(Framework::ProtobufCodec::DeserializeWithLengthPrefix(stream, read));
    EXPECT_EQ(read.value(), "");
    EXPECT_FALSE(Framework::ProtobufCodec::DeserializeWithLengthPrefix(stream, read))
        << "nothing left";
}

TEST(ProtobufCodecTest, PrefixesThatOverrunTheStreamAreRefused) {
    for (const std::vector<std::uint8_t>& bytes : std::vector<std::vector<std::uint8_t>>{
             {1, 0},                          // a short prefix
             {0xFF, 0xFF, 0xFF, 0xFF, 0x0A},  // four gigabytes claimed
             {3, 0, 0, 0, 0x0A, 1}}) {        // one byte short
        MemoryStream stream;
        stream.Assign(bytes);
        google::protobuf::StringValue read;
        EXPECT_FALSE(Framework::ProtobufCodec::DeserializeWithLengthPrefix(stream, read));
        // A refused read uses up the stream, so a caller that reads until nothing remains comes to
        // an end instead of meeting the same bytes again.
        EXPECT_EQ(stream.Remaining(), 0u);
    }
}

struct SeenError {
    NetworkErrorCode code;
    std::string message;
};

class NetworkChannelTest : public Test::WorldFixture {
protected:
    NetworkChannelTest() {
        // Both callbacks capture the fixture. It outlives the channels, which the tests declare as
        // locals.
        listener.error = [this](Framework::NetworkChannel&, NetworkErrorCode code, int,
                                const std::string& message) {
            errors.push_back({code, message});
        };
        listener.closed = [this](Framework::NetworkChannel&) { ++closed; };
    }

    // Shared with the channel, so its counters can still be read after the channel is destroyed.
    std::shared_ptr<NullHelper> helper = std::make_shared<NullHelper>();
    Framework::NetworkChannelListener listener;
    std::vector<SeenError> errors;
    int closed = 0;
};

TEST_F(NetworkChannelTest, BadRequestsAreErrorsWithTheirCodes) {
    Framework::NetworkChannel channel("Bad", Framework::ServiceType::Tcp, helper, listener);
    EXPECT_EQ(helper->initialized, &channel);
    channel.Send(std::make_unique<NullPacket>());
    // A host name is refused as an address: Connect wants a numeric one.
    channel.Connect("server.example", 80);
    // Valid ports run from 1 to 65535; this one lies below the range and the next above it.
    channel.Connect("127.0.0.1", 0);
    channel.Connect("127.0.0.1", 70000);
    // No Update ran in between, so all four errors came from inside the calls. The assertion stops
    // the test on a mismatch because the lines below index the list.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0].code, NetworkErrorCode::SendError);
    EXPECT_EQ(errors[0].message, "You must connect first.");
    EXPECT_EQ(errors[1].code, NetworkErrorCode::AddressFamilyError);
    EXPECT_EQ(errors[1].message, "Not supported address 'server.example'.");
    EXPECT_EQ(errors[2].code, NetworkErrorCode::ConnectError);
    EXPECT_EQ(errors[3].code, NetworkErrorCode::ConnectError);
    // The requests were turned down before a socket was made or the helper was asked to prepare
    // one.
    EXPECT_EQ(helper->prepares, 0);
    EXPECT_EQ(channel.Socket(), nullptr);
    EXPECT_EQ(closed, 0) << "no socket was ever open";

    // Address and port are fine this time, which leaves the header length as the only reason to
    // fail.
    helper->headerLength = 0;
    channel.Connect("127.0.0.1", 80);
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[4].message, "Packet header length is invalid.");
}

TEST_F(NetworkChannelTest, ConnectingToAClosedPortIsAConnectError) {
    // A port that was just free: nothing listens on it.
    int port = 0;
    {
        // Port 0 lets the system choose a free port. It must be read while the acceptor is open;
        // leaving the block closes the acceptor, and only then the context it depends on.
        asio::io_context io;
        asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
    }
    Framework::NetworkChannel channel("Refused", Framework::ServiceType::Tcp, helper, listener);
    channel.Connect("127.0.0.1", port);
    EXPECT_EQ(helper->prepares, 1) << "the socket is prepared before it connects";
    // The refusal arrives asynchronously, so the channel is updated until an error is seen. The
    // limit of 20 seconds turns a lost error into a failed assertion rather than a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (errors.empty() && std::chrono::steady_clock::now() < deadline) {
        channel.Update(0.01f, 0.01f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, NetworkErrorCode::ConnectError);
    EXPECT_FALSE(channel.Connected());
    channel.Close();
    // The close is reported although the connection never came up.
    EXPECT_EQ(closed, 1);
    channel.Close();
    EXPECT_EQ(closed, 1) << "closing twice fires once";
}

TEST_F(NetworkChannelTest, ComponentOwnsNamedChannelsAndReportsOnTheBus) {
    auto& host = Engine::GameObject::Create("Framework");
    auto& events = host.AddComponent<Framework::EventComponent>();
    auto& network = host.AddComponent<Framework::NetworkComponent>();
    std::vector<std::string> seen;
    const Framework::EventSubscription subscription = events.Subscribe(
        Framework::NetworkErrorEventArgs::EventId,
        [&](Framework::EventSender sender, const Framework::GameEventArgs& e) {
            EXPECT_EQ(sender, &network);
            // The handler is subscribed to this one event id, so the type behind the reference is
            // known.
            const auto& error = static_cast<const Framework::NetworkErrorEventArgs&>(e);
            seen.push_back(error.ChannelName + ":" +
                           std::string(Framework::NetworkErrorCodeName(error.ErrorCode)));
        });

    Framework::NetworkChannel* channel =
        network.CreateNetworkChannel("Main", Framework::ServiceType::Tcp, helper);
    ASSERT_NE(channel, nullptr);
    // A taken name gives null and leaves the first channel in place. The refused call gets a
    // helper of its own, so it can not disturb the counters checked at the end.
    EXPECT_EQ(network.CreateNetworkChannel("Main", Framework::ServiceType::Tcp,
                                           std::make_shared<NullHelper>()),
              nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Already exist network channel 'Main'."));
    EXPECT_EQ(network.CreateNetworkChannel("Other", Framework::ServiceType::Tcp, nullptr), nullptr);
    EXPECT_EQ(network.NetworkChannelCount(), 1u);
    EXPECT_EQ(network.GetNetworkChannel("Main"), channel);

    // The channel raises the error during this call, but the bus holds the event until a frame
    // runs.
    channel->Connect("not an address", 1);
    EXPECT_TRUE(seen.empty()) << "events are queued";
    RunFrames(1);
    EXPECT_EQ(seen, std::vector<std::string>{"Main:AddressFamilyError"});

    // The component owns the channel, so the raw pointer must not be used from here on.
    EXPECT_TRUE(network.DestroyNetworkChannel("Main"));
    EXPECT_FALSE(network.DestroyNetworkChannel("Main"));
    // The second, failed destroy did not shut the helper down again.
    EXPECT_EQ(helper->shutdowns, 1);
    EXPECT_FALSE(network.HasNetworkChannel("Main"));
}

}  // namespace
