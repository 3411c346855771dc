// The game's helper serving a framework channel against a server on loopback.
// The server runs on its own thread; the tests drive frames until what they
// wait for has happened, bounded by a generous wall-clock deadline, so they
// pass however slowly the machine runs.

#include "LoopbackServer.h"
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/event/EventComponent.h"
#include "framework/network/NetworkComponent.h"
#include "framework/network/NetworkEvents.h"
#include "zidi/network/NetworkChannelHelper.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Framework::ServiceType;
using NetworkTest::LoopbackServer;
using NetworkTest::WirePacket;

class NetworkLoopbackTest : public Test::WorldFixture {
protected:
    Framework::NetworkChannel& Connect(LoopbackServer& server, ServiceType serviceType,
                                       float heartBeatInterval) {
        Framework::NetworkChannel* channel = network.CreateNetworkChannel(
            "Test", serviceType, std::make_shared<ZIDI::NetworkChannelHelper>());
        channel->SetHeartBeatInterval(heartBeatInterval);
        channel->Connect("127.0.0.1", server.Port());
        EXPECT_TRUE(RunUntil([&] { return log.Contains("Network channel 'Test' connected"); }));
        // The client's connect completes in the kernel's backlog, before the
        // server thread has accepted; what the server sends or drops needs
        // the accepted socket.
        EXPECT_TRUE(RunUntil([&] { return server.HasClient(); }));
        return *channel;
    }

    // Runs frames until `done` holds; false when the deadline passes first.
    // Each frame advances the game clock by the wall time since the last one,
    // never more: heartbeats are timed in game seconds, and a server thread
    // starved on a loaded machine must not look like a server that stopped
    // answering.
    bool RunUntil(const std::function<bool()>& done) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        auto last = Clock::now();
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto now = Clock::now();
            const float wall = std::chrono::duration<float>(now - last).count();
            last = now;
            RunFrames(1, std::min(wall, 1.f / 60.f));
        }
        return true;
    }

    Engine::GameObject& host = Engine::GameObject::Create("Framework");
    Framework::EventComponent& events = host.AddComponent<Framework::EventComponent>();
    Framework::NetworkComponent& network = host.AddComponent<Framework::NetworkComponent>();
};

TEST_F(NetworkLoopbackTest, ConnectsSendsHeartBeatsAndHandlesTheServersAnswer) {
    for (const ServiceType serviceType : {ServiceType::Tcp, ServiceType::TcpWithSyncReceive}) {
        SCOPED_TRACE(serviceType == ServiceType::Tcp ? "Tcp" : "TcpWithSyncReceive");
        log.Clear();
        LoopbackServer server(true);
        Framework::NetworkChannel& channel = Connect(server, serviceType, 0.25f);
        const std::string remote = "127.0.0.1:" + std::to_string(server.Port());
        EXPECT_TRUE(log.Contains("Network channel 'Test' connected, local address '127.0.0.1:"));
        EXPECT_TRUE(log.Contains("remote address '" + remote + "'."));
        ASSERT_NE(channel.Socket(), nullptr);
        EXPECT_GE(channel.Socket()->ReceiveBufferSize(), 65536);
        EXPECT_GE(channel.Socket()->SendBufferSize(), 65536);

        EXPECT_TRUE(
            RunUntil([&] { return log.Contains(Engine::LogLevel::Info, "Receive packet '2'."); }));
        EXPECT_GE(server.PacketCount(ZIDI::CSHeartBeat::kId), 1);
        EXPECT_TRUE(channel.Connected());
        EXPECT_GE(channel.ReceivedPacketCount(), 1u);
        network.DestroyNetworkChannel("Test");
        EXPECT_TRUE(RunUntil([&] { return server.ClientGone(); }));
    }
}

TEST_F(NetworkLoopbackTest, OneMissedHeartBeatOnlyLogsTheSecondClosesTheChannel) {
    LoopbackServer server(false);
    Framework::NetworkChannel& channel = Connect(server, ServiceType::Tcp, 0.1f);
    ASSERT_TRUE(RunUntil(
        [&] { return log.Contains("Network channel 'Test' miss heart beat '1' times."); }));
    EXPECT_TRUE(channel.Connected());
    EXPECT_FALSE(log.Contains("Network channel 'Test' closed."));

    ASSERT_TRUE(RunUntil(
        [&] { return log.Contains("Network channel 'Test' miss heart beat '2' times."); }));
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Network channel 'Test' closed."); }));
    EXPECT_FALSE(channel.Connected());
    EXPECT_EQ(channel.Socket(), nullptr);
    EXPECT_TRUE(RunUntil([&] { return server.ClientGone(); }));
    EXPECT_GE(server.PacketCount(ZIDI::CSHeartBeat::kId), 2);
}

TEST_F(NetworkLoopbackTest, ServerDroppingTheConnectionFiresClosed) {
    LoopbackServer server(false);
    Framework::NetworkChannel& channel = Connect(server, ServiceType::Tcp, 0);
    int closedEvents = 0;
    const Framework::EventSubscription subscription = events.Subscribe(
        Framework::NetworkClosedEventArgs::EventId,
        [&](Framework::EventSender, const Framework::GameEventArgs& e) {
            const auto& closed = static_cast<const Framework::NetworkClosedEventArgs&>(e);
            EXPECT_EQ(closed.Channel, &channel);
            EXPECT_EQ(closed.ChannelName, "Test");
            ++closedEvents;
        });
    server.DropClient();
    EXPECT_TRUE(RunUntil([&] { return closedEvents == 1; }));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Network channel 'Test' closed."));
    EXPECT_FALSE(channel.Connected());
    RunFrames(3);
    EXPECT_EQ(closedEvents, 1);
}

TEST_F(NetworkLoopbackTest, RefusedPacketsLeaveTheChannelGoingOn) {
    LoopbackServer server(false);
    Framework::NetworkChannel& channel = Connect(server, ServiceType::Tcp, 0);
    // All in one write, so the reader frames several packets out of one read.
    std::vector<std::uint8_t> bytes;
    for (const auto& packet : {WirePacket(99), WirePacket(0), WirePacket(2, {0xFF}), WirePacket(2)})
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    server.Send(bytes);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Receive packet '2'."); }));
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "Can not deserialize packet for packet id '99'."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Packet header is invalid."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Packet '2' is broken"));
    EXPECT_EQ(log.Count("Receive packet '2'."), 1u);
    EXPECT_TRUE(channel.Connected());

    // One packet a byte at a time still arrives whole.
    for (const std::uint8_t byte : WirePacket(2))
        server.Send({byte});
    EXPECT_TRUE(RunUntil([&] { return log.Count("Receive packet '2'.") == 2u; }));
    EXPECT_TRUE(channel.Connected());
}

TEST_F(NetworkLoopbackTest, AStreamThatClaimsAnOversizedPacketIsAnError) {
    LoopbackServer server(false);
    Framework::NetworkChannel& channel = Connect(server, ServiceType::Tcp, 0);
    channel.SetMaxPacketLength(16);
    server.Send(WirePacket(2, std::vector<std::uint8_t>(40, 0)));
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Network channel 'Test' closed."); }));
    EXPECT_TRUE(log.Contains(
        "Network channel 'Test' error, error code is 'DeserializePacketHeaderError', error message "
        "is 'Packet length '44' is invalid.'."));
    EXPECT_FALSE(log.Contains("Receive packet '2'."));
}

// Once a header's length does not match the packet behind it, every later
// packet would be read from the wrong bytes: the channel reports the error and
// closes instead of handing on what follows.
TEST_F(NetworkLoopbackTest, AHeaderWhoseLengthDoesNotMatchThePacketClosesTheChannel) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int headerLength;
    } cases[] = {
        {"longer than its packet", WirePacket(2, {}, 12), 12},
        {"zero-length header", WirePacket(2, {}, 0), 0},
        {"shorter than its packet", WirePacket(2, {0x08, 0x05}, 4), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        LoopbackServer server(false);
        Framework::NetworkChannel& channel = Connect(server, ServiceType::Tcp, 0);
        std::vector<std::uint8_t> bytes = c.bytes;
        for (int i = 0; i < 3; ++i) {
            const std::vector<std::uint8_t> heartBeat = WirePacket(2);
            bytes.insert(bytes.end(), heartBeat.begin(), heartBeat.end());
        }
        server.Send(bytes);
        EXPECT_TRUE(RunUntil([&] { return log.Contains("Network channel 'Test' closed."); }));
        EXPECT_TRUE(log.Contains(fmt::format(
            "Network channel 'Test' error, error code is 'DeserializePacketError', error message "
            "is 'Packet length '{0}' does not match the packet behind its header.'.",
            c.headerLength)));
        EXPECT_FALSE(log.Contains("Receive packet '2'."));
        EXPECT_EQ(channel.ReceivedPacketCount(), 0u);
        network.DestroyNetworkChannel("Test");
    }
}

// The sum of the handler's lines in the log file, counted lines included.
struct CountedLines {
    std::size_t lines = 0;
    std::size_t total = 0;
};

CountedLines CountInLogFile(const std::filesystem::path& file, std::string_view text) {
    std::istringstream content(::Test::ReadFile(file));
    CountedLines counted;
    for (std::string line; std::getline(content, line);) {
        if (line.find(text) == std::string::npos)
            continue;
        ++counted.lines;
        const std::size_t repeated = line.find("(repeated ");
        counted.total +=
            repeated == std::string::npos
                ? 1
                : std::stoul(line.substr(repeated + std::string_view("(repeated ").size()));
    }
    return counted;
}

// A megabyte of heartbeats sent at once: each update hands on at most its
// budget, the bytes waiting stay bounded, every packet is handled in the end,
// and the log file counts the handler's line rather than holding it a hundred
// thousand times.
TEST_F(NetworkLoopbackTest, AFloodOfHeartBeatsIsHandedOnWithinTheBudgetAndLoggedCounted) {
    const ::Test::TempDir folder;
    ASSERT_TRUE(Engine::Log::OpenFile(folder.Path().string()));
    LoopbackServer server(false);
    Framework::NetworkChannel& channel = Connect(server, ServiceType::Tcp, 0);
    constexpr std::size_t kHeartBeats = std::size_t{128} * 1024;
    const std::vector<std::uint8_t> heartBeat = WirePacket(2);
    std::vector<std::uint8_t> flood;
    flood.reserve(kHeartBeats * heartBeat.size());
    for (std::size_t i = 0; i < kHeartBeats; ++i)
        flood.insert(flood.end(), heartBeat.begin(), heartBeat.end());
    server.Send(std::move(flood));

    std::size_t handled = 0;
    std::size_t mostInOneUpdate = 0;
    std::size_t largestBacklog = 0;
    EXPECT_TRUE(RunUntil([&] {
        const std::size_t now = channel.ReceivedPacketCount();
        mostInOneUpdate = std::max(mostInOneUpdate, now - handled);
        largestBacklog = std::max(largestBacklog, channel.ReceiveBacklogBytes());
        handled = now;
        return handled >= kHeartBeats;
    }));
    Engine::Log::CloseFile();

    const auto budget = static_cast<std::size_t>(channel.ReceivePacketBudget());
    EXPECT_EQ(handled, kHeartBeats);
    EXPECT_EQ(mostInOneUpdate, budget) << "the budget was spent, never overrun";
    EXPECT_LE(largestBacklog,
              channel.ReceiveBacklogLimit() + Framework::NetworkChannel::kReceiveChunk);
    EXPECT_TRUE(channel.Connected());
    EXPECT_EQ(log.Count("Receive packet '2'."), kHeartBeats) << "listeners hear every line";

    const CountedLines counted =
        CountInLogFile(folder.Path() / "logs" / "zidi.log", "Receive packet '2'.");
    EXPECT_EQ(counted.total, kHeartBeats);
    // The first line, then a count at most once a second of the run, which
    // RunUntil bounds to 20 seconds, and the count left when the file closed.
    EXPECT_LE(counted.lines, 22u);
}

// What a server sends before it ends its stream is all handed on, over as
// many updates as the budget needs, before the channel closes.
TEST_F(NetworkLoopbackTest, AServerThatSendsABurstAndHangsUpHasItAllHandedOnFirst) {
    for (const ServiceType serviceType : {ServiceType::Tcp, ServiceType::TcpWithSyncReceive}) {
        SCOPED_TRACE(serviceType == ServiceType::Tcp ? "Tcp" : "TcpWithSyncReceive");
        log.Clear();
        LoopbackServer server(false);
        Framework::NetworkChannel& channel = Connect(server, serviceType, 0);
        channel.SetReceivePacketBudget(10);
        constexpr std::size_t kHeartBeats = 1000;
        std::vector<std::uint8_t> burst;
        for (std::size_t i = 0; i < kHeartBeats; ++i) {
            const std::vector<std::uint8_t> heartBeat = WirePacket(2);
            burst.insert(burst.end(), heartBeat.begin(), heartBeat.end());
        }
        server.Send(std::move(burst));
        server.DropClient();
        EXPECT_TRUE(RunUntil([&] { return log.Contains("Network channel 'Test' closed."); }));
        EXPECT_EQ(channel.ReceivedPacketCount(), kHeartBeats);
        EXPECT_EQ(log.Count("Receive packet '2'."), kHeartBeats);
        const int closed = log.IndexOf("Network channel 'Test' closed.");
        EXPECT_LT(log.IndexOf("Receive packet '2'.", closed), 0) << "closed after the last packet";
        network.DestroyNetworkChannel("Test");
    }
}

}  // namespace
