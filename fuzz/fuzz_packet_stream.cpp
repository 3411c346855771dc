// Arbitrary bytes as the whole stream a server sends, through a real channel
// over loopback: each input is one connection, its bytes written by the
// server side and then its stream ended, and the channel's updates read,
// frame and hand on what arrived until the channel closes. Nothing may
// crash, leak, read out of bounds or keep the channel open for ever, however
// the headers and bodies of the stream disagree.

#include "engine/core/Log.h"
#include "framework/network/NetworkChannel.h"
#include "zidi/network/NetworkChannelHelper.h"

#include <asio.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

namespace {

// Updates one connection may take before the channel must have closed: the
// stream has ended, so each update hands on a budget of what is left.
constexpr int kMaxUpdates = 100000;

struct Target {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::shared_ptr<ZIDI::NetworkChannelHelper> helper =
        std::make_shared<ZIDI::NetworkChannelHelper>();
    // The game's helper closes a channel on its error events, which come
    // through the event bus; here the error closes it after the update.
    bool failed = false;
    Framework::NetworkChannel channel{
        "Fuzz", Framework::ServiceType::TcpWithSyncReceive, helper,
        Framework::NetworkChannelListener{.error = [this](Framework::NetworkChannel&,
                                                          Framework::NetworkErrorCode, int,
                                                          const std::string&) { failed = true; }}};

    Target() {
        acceptor.open(asio::ip::tcp::v4());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
        acceptor.listen();
        // Every packet is somebody's: unknown ids are no warnings to format.
        channel.SetDefaultHandler([](Framework::EventSender, const Framework::Packet&) {});
    }
};

Target& TheTarget() {
    // Never freed, so that it outlives the fuzzer's exit.
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory)
    static Target* target = new Target();
    return *target;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

void Step(Target& target) {
    target.channel.Update(0, 0);
    if (target.failed)
        target.channel.Close();
    target.failed = false;
}

// The server side of a new connection of the channel.
asio::ip::tcp::socket Accept(Target& target) {
    target.channel.Connect("127.0.0.1", target.acceptor.local_endpoint().port());
    asio::ip::tcp::socket peer(target.io);
    target.acceptor.accept(peer);
    for (int i = 0; i < kMaxUpdates && !target.channel.Connected(); ++i)
        Step(target);
    if (!target.channel.Connected())
        Fail("the channel never connected over loopback");
    peer.non_blocking(true);
    return peer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Engine::Log::SetConsoleEnabled(false);
    Engine::Log::SetLevel(Engine::LogLevel::Error);
    TheTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Target& target = TheTarget();
    asio::ip::tcp::socket peer = Accept(target);
    // The channel reads while the server writes: a stream longer than the
    // socket buffers must not wait on itself.
    std::span<const std::uint8_t> left(data, size);
    int updates = 0;
    while (!left.empty() && target.channel.Connected()) {
        asio::error_code ec;
        const std::size_t written = peer.write_some(asio::buffer(left.data(), left.size()), ec);
        if (ec && ec != asio::error::would_block && ec != asio::error::try_again)
            break;
        left = left.subspan(written);
        Step(target);
        if (++updates > kMaxUpdates)
            Fail("the channel stopped reading a stream it had not closed");
    }
    asio::error_code ec;
    peer.shutdown(asio::socket_base::shutdown_send, ec);
    for (updates = 0; target.channel.Connected(); ++updates) {
        if (updates > kMaxUpdates)
            Fail("a channel whose server ended its stream never closed");
        Step(target);
    }
    target.channel.Close();
    peer.close(ec);
    return 0;
}
