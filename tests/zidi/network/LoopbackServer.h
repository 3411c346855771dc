#pragma once
// A one-client TCP server on 127.0.0.1 and an ephemeral port, run on its own
// thread, that speaks the game's wire format: it counts the packets it
// receives by id, can answer each client heartbeat with a server heartbeat,
// and sends raw bytes or drops the client on request. It never logs: the log
// capture of the tests belongs to the main thread.

#include <asio.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace NetworkTest {

// One packet as the wire carries it: the 4-byte header (id, length of what
// follows) and the message behind its 4-byte length prefix. `headerLength`
// overrides the header's length field.
inline std::vector<std::uint8_t> WirePacket(int id, const std::vector<std::uint8_t>& message = {},
                                            std::optional<int> headerLength = std::nullopt) {
    const auto size = static_cast<std::uint32_t>(message.size());
    const int length = headerLength.value_or(static_cast<int>(4 + size));
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(id & 0xFF),
                                       static_cast<std::uint8_t>((id >> 8) & 0xFF),
                                       static_cast<std::uint8_t>(length & 0xFF),
                                       static_cast<std::uint8_t>((length >> 8) & 0xFF),
                                       static_cast<std::uint8_t>(size & 0xFF),
                                       static_cast<std::uint8_t>((size >> 8) & 0xFF),
                                       static_cast<std::uint8_t>((size >> 16) & 0xFF),
                                       static_cast<std::uint8_t>(size >> 24)};
    bytes.insert(bytes.end(), message.begin(), message.end());
    return bytes;
}

class LoopbackServer {
public:
    explicit LoopbackServer(bool answerHeartBeats) : answerHeartBeats_(answerHeartBeats) {
        acceptor_.open(asio::ip::tcp::v4());
        acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        Accept();
        thread_ = std::thread([this] { io_.run(); });
    }

    ~LoopbackServer() {
        asio::post(io_, [this] {
            asio::error_code ec;
            acceptor_.close(ec);
            if (client_)
                client_->close(ec);
            work_.reset();
        });
        thread_.join();
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }

    bool HasClient() const {
        std::lock_guard lock(mutex_);
        return hasClient_;
    }
    bool ClientGone() const {
        std::lock_guard lock(mutex_);
        return clientGone_;
    }
    int PacketCount(int id) const {
        std::lock_guard lock(mutex_);
        const auto it = counts_.find(id);
        return it == counts_.end() ? 0 : it->second;
    }

    // Each call's bytes leave in one write, in call order.
    void Send(std::vector<std::uint8_t> bytes) {
        asio::post(io_, [this, bytes = std::move(bytes)] { Write(bytes); });
    }

    // Closes the client's connection from the server side.
    void DropClient() {
        asio::post(io_, [this] {
            asio::error_code ec;
            if (client_) {
                client_->shutdown(asio::socket_base::shutdown_both, ec);
                client_->close(ec);
            }
        });
    }

private:
    void Accept() {
        acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
            if (ec)
                return;
            socket.set_option(asio::ip::tcp::no_delay(true));
            client_.emplace(std::move(socket));
            {
                std::lock_guard lock(mutex_);
                hasClient_ = true;
            }
            Read();
        });
    }

    void Read() {
        client_->async_read_some(
            asio::buffer(chunk_), [this](const asio::error_code& ec, std::size_t count) {
                if (ec) {
                    std::lock_guard lock(mutex_);
                    clientGone_ = true;
                    return;
                }
                inbox_.insert(inbox_.end(), chunk_.begin(), chunk_.begin() + count);
                TakePackets();
                Read();
            });
    }

    void TakePackets() {
        while (inbox_.size() >= 4) {
            const int id = inbox_[0] | (inbox_[1] << 8);
            const std::size_t length = inbox_[2] | (inbox_[3] << 8);
            if (inbox_.size() < 4 + length)
                return;
            inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(4 + length));
            {
                std::lock_guard lock(mutex_);
                ++counts_[id];
            }
            if (answerHeartBeats_ && id == 1)
                Write(WirePacket(2));
        }
    }

    void Write(const std::vector<std::uint8_t>& bytes) {
        if (!client_ || !client_->is_open())
            return;
        asio::error_code ec;
        asio::write(*client_, asio::buffer(bytes), ec);
    }

    const bool answerHeartBeats_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
    asio::ip::tcp::acceptor acceptor_{io_};
    std::optional<asio::ip::tcp::socket> client_;
    std::array<std::uint8_t, 4096> chunk_{};
    std::vector<std::uint8_t> inbox_;
    int port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    bool hasClient_ = false;
    bool clientGone_ = false;
    std::map<int, int> counts_;
};

}  // namespace NetworkTest
