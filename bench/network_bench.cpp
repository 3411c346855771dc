// Heartbeat-size packets round-tripped over loopback: the client's heartbeat is
// serialized through the helper's cached stream, written, echoed by a server
// thread as a server heartbeat, framed, deserialized from the pools, handed to
// the game's handlers and reported on the event bus, whose delivery ends the
// trip. The argument is the number of heartbeats in flight at once; items per
// second count completed round trips.
//
//   zidi_bench --benchmark_filter=NetworkHeartBeat
//
// A flood: a server sends 8 MiB of heartbeats at once and the channel is
// updated until it has handed every one to the game's handler, which logs
// each at info level to a log file. "longest_update_ms" is the longest single
// Update, the freeze a player would see; "updates" how many it took.
//
//   zidi_bench --benchmark_filter=NetworkHeartBeatFlood

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "framework/event/EventComponent.h"
#include "framework/network/NetworkComponent.h"
#include "zidi/network/NetworkChannelHelper.h"

#include <asio.hpp>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kTripsPerIteration = 1000;
// What the client's heartbeat and the server's answer look like on the wire.
constexpr std::array<std::uint8_t, 8> kServerHeartBeat = {2, 0, 4, 0, 0, 0, 0, 0};
constexpr std::size_t kHeartBeatSize = kServerHeartBeat.size();

class HeartBeatDelivered final : public Framework::GameEventArgs {
    FRAMEWORK_EVENT("Bench.HeartBeatDelivered")
};

// Puts every server heartbeat on the event bus.
class ForwardingHandler final : public ZIDI::PacketHandlerBase {
public:
    int Id() const override { return ZIDI::SCHeartBeat::kId; }
    void Handle(Framework::EventSender sender, const Framework::Packet&) override {
        if (auto* events = Framework::Services::Find<Framework::EventComponent>())
            events->Fire(sender, std::make_shared<HeartBeatDelivered>());
    }
};

// Answers every client heartbeat with a server heartbeat, in batches as the
// client's bytes arrive.
class EchoServer {
public:
    EchoServer() {
        acceptor_.open(asio::ip::tcp::v4());
        acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { Serve(); });
    }
    ~EchoServer() { thread_.join(); }
    int Port() const { return port_; }

private:
    void Serve() {
        asio::ip::tcp::socket client(io_);
        acceptor_.accept(client);
        client.set_option(asio::ip::tcp::no_delay(true));
        std::vector<std::uint8_t> chunk(std::size_t{64} * 1024);
        std::vector<std::uint8_t> answer;
        std::size_t pending = 0;
        for (;;) {
            asio::error_code ec;
            const std::size_t count = client.read_some(asio::buffer(chunk), ec);
            if (ec)
                return;
            pending += count;
            answer.clear();
            for (; pending >= kHeartBeatSize; pending -= kHeartBeatSize)
                answer.insert(answer.end(), kServerHeartBeat.begin(), kServerHeartBeat.end());
            asio::write(client, asio::buffer(answer), ec);
            if (ec)
                return;
        }
    }

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_{io_};
    int port_ = 0;
    std::thread thread_;
};

void BM_NetworkHeartBeatRoundTrip(benchmark::State& state) {
    const auto inFlight = static_cast<std::int64_t>(state.range(0));
    Engine::Log::SetConsoleEnabled(false);
    Engine::Log::SetLevel(Engine::LogLevel::Warning);
    Engine::World world;
    Engine::GameObject& host = Engine::GameObject::Create("Framework");
    auto& events = host.AddComponent<Framework::EventComponent>();
    auto& network = host.AddComponent<Framework::NetworkComponent>();
    std::int64_t delivered = 0;
    const Framework::EventSubscription subscription = events.Subscribe(
        HeartBeatDelivered::EventId,
        [&](Framework::EventSender, const Framework::GameEventArgs&) { ++delivered; });

    EchoServer server;
    ZIDI::NetworkTypeTable types = ZIDI::GameNetworkTypes();
    types.AddPacketHandler<ForwardingHandler>("ForwardingHandler");
    Framework::NetworkChannel* channel = network.CreateNetworkChannel(
        "Bench", Framework::ServiceType::Tcp,
        std::make_shared<ZIDI::NetworkChannelHelper>(std::move(types)));
    channel->SetHeartBeatInterval(0);
    channel->Connect("127.0.0.1", server.Port());
    while (!channel->Connected())
        network.Update(0, 0);

    std::int64_t sent = 0;
    for (auto _ : state) {
        const std::int64_t goal = delivered + kTripsPerIteration;
        while (delivered < goal) {
            for (; sent - delivered < inFlight && sent < goal; ++sent)
                channel->Send(Framework::ReferencePool::Acquire<ZIDI::CSHeartBeat>());
            network.Update(0, 0);
            events.Dispatch();
        }
    }
    state.SetItemsProcessed(state.iterations() * kTripsPerIteration);
    network.DestroyNetworkChannel("Bench");
}
BENCHMARK(BM_NetworkHeartBeatRoundTrip)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// Sends its bytes once a client connects, then waits for the client to go.
class FloodServer {
public:
    explicit FloodServer(std::vector<std::uint8_t> flood) : flood_(std::move(flood)) {
        acceptor_.open(asio::ip::tcp::v4());
        acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { Serve(); });
    }
    ~FloodServer() { thread_.join(); }
    int Port() const { return port_; }

private:
    void Serve() {
        asio::ip::tcp::socket client(io_);
        acceptor_.accept(client);
        asio::error_code ec;
        asio::write(client, asio::buffer(flood_), ec);
        std::array<std::uint8_t, 256> chunk{};
        while (!ec)
            client.read_some(asio::buffer(chunk), ec);
    }

    const std::vector<std::uint8_t> flood_;
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_{io_};
    int port_ = 0;
    std::thread thread_;
};

void BM_NetworkHeartBeatFlood(benchmark::State& state) {
    constexpr std::size_t kFloodBytes = 8u << 20;
    constexpr std::size_t kHeartBeats = kFloodBytes / kHeartBeatSize;
    std::vector<std::uint8_t> flood;
    flood.reserve(kFloodBytes);
    for (std::size_t i = 0; i < kHeartBeats; ++i)
        flood.insert(flood.end(), kServerHeartBeat.begin(), kServerHeartBeat.end());

    const std::filesystem::path logFolder = std::filesystem::temp_directory_path() /
                                            ("zidi-network-bench-" + std::to_string(::getpid()));
    Engine::Log::SetConsoleEnabled(false);
    Engine::Log::SetLevel(Engine::LogLevel::Info);
    Engine::Log::OpenFile(logFolder.string());
    Engine::World world;
    Engine::GameObject& host = Engine::GameObject::Create("Framework");
    host.AddComponent<Framework::EventComponent>();
    auto& network = host.AddComponent<Framework::NetworkComponent>();

    using Clock = std::chrono::steady_clock;
    Clock::duration longest{};
    std::size_t updates = 0;
    for (auto _ : state) {
        FloodServer server(flood);
        Framework::NetworkChannel* channel = network.CreateNetworkChannel(
            "Flood", Framework::ServiceType::Tcp, std::make_shared<ZIDI::NetworkChannelHelper>());
        channel->SetHeartBeatInterval(0);
        channel->Connect("127.0.0.1", server.Port());
        while (!channel->Connected())
            network.Update(0, 0);
        updates = 0;
        while (channel->ReceivedPacketCount() < kHeartBeats && channel->Connected()) {
            const Clock::time_point start = Clock::now();
            network.Update(1.f / 60.f, 1.f / 60.f);
            longest = std::max(longest, Clock::now() - start);
            ++updates;
        }
        if (channel->ReceivedPacketCount() < kHeartBeats)
            state.SkipWithError("the channel closed before every heartbeat was handled");
        network.DestroyNetworkChannel("Flood");
    }
    Engine::Log::CloseFile();
    std::error_code ec;
    std::filesystem::remove_all(logFolder, ec);
    Engine::Log::SetLevel(Engine::LogLevel::Warning);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kHeartBeats));
    state.counters["longest_update_ms"] =
        std::chrono::duration<double, std::milli>(longest).count();
    state.counters["updates"] = static_cast<double>(updates);
}
BENCHMARK(BM_NetworkHeartBeatFlood)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
