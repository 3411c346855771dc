/*
 * Runs a TCP connection for a channel, driven wholly by Update, which polls Asio so that
 * completions and listener calls happen on the thread that calls it. Outgoing packets go from the
 * queue through the helper into a byte buffer and then into one write at a time. Incoming bytes
 * collect in a backlog, which is cut into headers and packets and handed to the handlers within a
 * budget per update. Helper, listener and handler calls may close or reconnect the channel, so the
 * code compares a connection serial after them before it goes on.
 */
#include "framework/network/NetworkChannel.h"

#include "framework/core/Log.h"

#include <asio.hpp>

#include <algorithm>
#include <map>
#include <vector>

namespace Framework {

// There is no default case, so a compiler can warn about an enumerator left out; a value outside
// the enum falls through to "Unknown".
std::string_view NetworkErrorCodeName(NetworkErrorCode code) {
    switch (code) {
        case NetworkErrorCode::Unknown:
            return "Unknown";
        case NetworkErrorCode::AddressFamilyError:
            return "AddressFamilyError";
        case NetworkErrorCode::SocketError:
            return "SocketError";
        case NetworkErrorCode::ConnectError:
            return "ConnectError";
        case NetworkErrorCode::SendError:
            return "SendError";
        case NetworkErrorCode::ReceiveError:
            return "ReceiveError";
        case NetworkErrorCode::SerializeError:
            return "SerializeError";
        case NetworkErrorCode::DeserializePacketHeaderError:
            return "DeserializePacketHeaderError";
        case NetworkErrorCode::DeserializePacketError:
            return "DeserializePacketError";
    }
    return "Unknown";
}

namespace {

// A server that never pauses must not keep one update reading forever.
constexpr int kMaxSyncReadsPerUpdate = 64;

std::string EndPointText(const asio::ip::tcp::endpoint& endPoint) {
    const asio::ip::address address = endPoint.address();
    if (address.is_v6())
        return "[" + address.to_string() + "]:" + std::to_string(endPoint.port());
    return address.to_string() + ":" + std::to_string(endPoint.port());
}

void ReleasePacket(std::unique_ptr<Packet> packet) {
    ReferencePool::Release(std::move(packet));
}

// Headers that the helper took from the pool go back to it.
void ReleaseHeader(std::unique_ptr<IPacketHeader> header) {
    // The old owner lets go before the new one takes the object, or two pointers would delete it.
    // A header that is not an IReference is simply destroyed with the parameter; an empty pointer
    // does nothing.
    if (auto* pooled = dynamic_cast<IReference*>(header.get())) {
        (void)header.release();
        ReferencePool::Release(std::unique_ptr<IReference>(pooled));
    }
}

}  // namespace

// Everything that touches Asio. The io_context is declared before the socket
// so that it outlives it: destroying the context drops pending completions
// without running them, so none can reach a channel that is gone.
class NetworkChannel::Impl final : public NetworkSocket {
public:
    explicit Impl(NetworkChannel& owner) : owner_(owner) {}

    ~Impl() override { ReleaseSendQueue(); }

    // NetworkSocket
    std::string LocalEndPoint() const override {
        // The error_code overloads do not throw, so asking before the connection stands gives an
        // empty text.
        asio::error_code ec;
        const auto endPoint = socket_.local_endpoint(ec);
        return ec ? std::string() : EndPointText(endPoint);
    }
    std::string RemoteEndPoint() const override {
        asio::error_code ec;
        const auto endPoint = socket_.remote_endpoint(ec);
        return ec ? std::string() : EndPointText(endPoint);
    }
    int ReceiveBufferSize() const override {
        asio::socket_base::receive_buffer_size option;
        asio::error_code ec;
        socket_.get_option(option, ec);
        return ec ? 0 : option.value();
    }
    void SetReceiveBufferSize(int bytes) override {
        asio::error_code ec;
        socket_.set_option(asio::socket_base::receive_buffer_size(bytes), ec);
        if (ec)
            Log::Warning("Can not set the receive buffer size of network channel '{0}': {1}",
                         owner_.Name(), ec.message());
    }
    int SendBufferSize() const override {
        asio::socket_base::send_buffer_size option;
        asio::error_code ec;
        socket_.get_option(option, ec);
        return ec ? 0 : option.value();
    }
    void SetSendBufferSize(int bytes) override {
        asio::error_code ec;
        socket_.set_option(asio::socket_base::send_buffer_size(bytes), ec);
        if (ec)
            Log::Warning("Can not set the send buffer size of network channel '{0}': {1}",
                         owner_.Name(), ec.message());
    }

    // Open begins in Connect, before the server has answered; connected is set only when the
    // connect completes. Packets may be queued in between and are serialized once connected.
    bool IsOpen() const { return socket_.is_open(); }
    bool IsConnected() const { return connected_; }
    AddressFamily Family() const { return family_; }
    std::size_t QueuedCount() const { return sendQueue_.size(); }
    std::size_t SentCount() const { return sentCount_; }
    std::size_t ReceivedCount() const { return receivedCount_; }
    float HeartBeatElapse() const { return heartBeatElapse_; }
    std::size_t BacklogBytes() const { return inbox_.size() - inboxStart_; }
    // The backlog must be able to hold the longest packet with its header, or reading would pause
    // on a packet that can never become whole. With a budget of 100 bytes, a longest packet of
    // 1000 and a header of 4, the limit is 1004. It is tested before a read, so one chunk can
    // overshoot it.
    std::size_t BacklogLimit() const {
        const auto longest =
            static_cast<std::size_t>(std::max(owner_.maxPacketLength_, 0)) +
            static_cast<std::size_t>(std::max(owner_.helper_->PacketHeaderLength(), 0));
        return std::max(static_cast<std::size_t>(owner_.receiveByteBudget_), longest);
    }
    int MissHeartBeats() const { return missHeartBeats_; }

    // The id is read first because the move in the next call may empty the pointer before an
    // argument beside it is evaluated.
    void AddHandler(std::unique_ptr<IPacketHandler> handler) {
        const int id = handler->Id();
        handlers_.emplace(id, std::move(handler));
    }
    void SetDefault(DefaultHandler handler) { defaultHandler_ = std::move(handler); }

    void Connect(const std::string& ipAddress, int port, UserData userData);
    void Close();
    void Send(std::unique_ptr<Packet> packet);
    void Update(float realElapseSeconds);

private:
    void Fail(NetworkErrorCode code, int socketErrorCode, const std::string& message);
    void FailSocket(NetworkErrorCode code, const asio::error_code& ec) {
        Fail(code, ec.value(), ec.message());
    }
    void CustomError(const UserData& data);
    void OnConnected(std::uint64_t serial, const UserData& userData);

    void SerializeQueued();
    void StartWrite();
    void StartReceive();
    void ResumeReceive();
    void ReceiveAvailable();
    void OnReceiveResult(std::uint64_t serial, const asio::error_code& ec, std::size_t count);
    bool BacklogFull() const { return BacklogBytes() >= BacklogLimit(); }
    // False before the connection stands, since receiving_ is set in OnConnected.
    bool MayRead() const { return receiving_ && !peerClosed_ && !BacklogFull(); }
    // Frames the backlog and hands its packets on, within the budget; true when
    // the budget ran out before the backlog did.
    bool HandOnReceived();
    bool TakeHeader();
    std::unique_ptr<Packet> TakePacket();
    void CompactBacklog();
    void HandlePacket(const Packet& packet);
    void BeatHeart(float realElapseSeconds);
    void ReleaseSendQueue();
    // A serial taken earlier no longer matches after a Close or a new Connect, even when a socket
    // is open again.
    bool Current(std::uint64_t serial) const { return serial == connection_ && socket_.is_open(); }

    NetworkChannel& owner_;
    asio::io_context io_;
    asio::ip::tcp::socket socket_{io_};
    AddressFamily family_ = AddressFamily::Unknown;
    bool connected_ = false;
    // False once the stream cannot be read any more (its framing is lost, or
    // the socket failed).
    bool receiving_ = false;
    // The server has ended its stream; what it sent is still handed on.
    bool peerClosed_ = false;
    // No read is pending (Tcp) because the backlog is full.
    bool readPaused_ = false;
    // Bumped by every connect and close: completions of an older connection
    // are recognised and ignored.
    std::uint64_t connection_ = 0;

    std::vector<std::unique_ptr<Packet>> sendQueue_;
    // Serialized bytes that wait here while an earlier write is under way.
    MemoryStream pendingSend_;
    // The bytes of the write under way. Asio does not copy them, so they must not change until it
    // completes.
    std::vector<std::uint8_t> writing_;
    bool writeInFlight_ = false;
    std::size_t sentCount_ = 0;

    std::vector<std::uint8_t> readChunk_ = std::vector<std::uint8_t>(kReceiveChunk);
    // The backlog: the bytes of inbox_ from inboxStart_ on.
    std::vector<std::uint8_t> inbox_;
    std::size_t inboxStart_ = 0;
    std::unique_ptr<IPacketHeader> header_;
    // The length that header_ announced, already checked against the maximum; meaningful only
    // while header_ is set.
    int headerPacketLength_ = 0;
    MemoryStream headerStream_;
    MemoryStream packetStream_;
    std::size_t receivedCount_ = 0;

    // Several handlers may share an id; they run in the order they were registered.
    std::multimap<int, std::unique_ptr<IPacketHandler>> handlers_;
    DefaultHandler defaultHandler_;

    float heartBeatElapse_ = 0;
    int missHeartBeats_ = 0;
};

void NetworkChannel::Impl::Fail(NetworkErrorCode code, int socketErrorCode,
                                const std::string& message) {
    if (owner_.listener_.error)
        owner_.listener_.error(owner_, code, socketErrorCode, message);
}

void NetworkChannel::Impl::CustomError(const UserData& data) {
    if (owner_.listener_.customError)
        owner_.listener_.customError(owner_, data);
}

void NetworkChannel::Impl::Connect(const std::string& ipAddress, int port, UserData userData) {
    // Connecting again ends the old connection first, so the closed listener runs before any new
    // attempt.
    if (socket_.is_open())
        Close();
    if (owner_.helper_->PacketHeaderLength() <= 0) {
        Fail(NetworkErrorCode::DeserializePacketHeaderError, 0, "Packet header length is invalid.");
        return;
    }
    asio::error_code ec;
    const asio::ip::address address = asio::ip::make_address(ipAddress, ec);
    if (ec) {
        Fail(NetworkErrorCode::AddressFamilyError, 0,
             fmt::format("Not supported address '{0}'.", ipAddress));
        return;
    }
    // Checked before the cast to unsigned short, which would turn 65536 into 0.
    if (port <= 0 || port > 65535) {
        Fail(NetworkErrorCode::ConnectError, 0, fmt::format("Port '{0}' is invalid.", port));
        return;
    }
    const asio::ip::tcp::endpoint endPoint(address, static_cast<unsigned short>(port));
    socket_.open(endPoint.protocol(), ec);
    if (ec) {
        FailSocket(NetworkErrorCode::SocketError, ec);
        return;
    }
    family_ = address.is_v6() ? AddressFamily::IPv6 : AddressFamily::IPv4;
    // Taken before the helper is called, so that a helper that closes the channel in
    // PrepareForConnecting is noticed by the test below.
    const std::uint64_t serial = ++connection_;
    owner_.helper_->PrepareForConnecting();
    if (!Current(serial))
        return;
    socket_.async_connect(
        endPoint, [this, serial, userData = std::move(userData)](const asio::error_code& result) {
            if (!Current(serial) || result == asio::error::operation_aborted)
                return;
            // Only the error is reported; the socket stays open until Close or the next Connect.
            if (result) {
                FailSocket(NetworkErrorCode::ConnectError, result);
                return;
            }
            OnConnected(serial, userData);
        });
}

void NetworkChannel::Impl::OnConnected(std::uint64_t serial, const UserData& userData) {
    asio::error_code ec;
    // Heartbeats and small packets should leave at once, not wait to be coalesced.
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    if (owner_.serviceType_ == ServiceType::TcpWithSyncReceive)
        socket_.non_blocking(true, ec);
    // The state is complete before the listener runs, so that it can already send or close.
    connected_ = true;
    receiving_ = true;
    peerClosed_ = false;
    readPaused_ = false;
    heartBeatElapse_ = 0;
    missHeartBeats_ = 0;
    if (owner_.listener_.connected)
        owner_.listener_.connected(owner_, userData);
    // The listener may have closed the channel. The synchronous service type starts no read here,
    // since Update polls the socket for it.
    if (Current(serial) && owner_.serviceType_ == ServiceType::Tcp)
        StartReceive();
}

// Does nothing on a closed socket, so the closed listener runs once per opened one. The sent and
// received totals are not reset and run on across connections.
void NetworkChannel::Impl::Close() {
    if (!socket_.is_open())
        return;
    // Comes first so that completions still waiting in the io_context find a stale serial and
    // leave the next connection alone.
    ++connection_;
    connected_ = false;
    receiving_ = false;
    peerClosed_ = false;
    readPaused_ = false;
    asio::error_code ec;
    socket_.shutdown(asio::socket_base::shutdown_both, ec);
    socket_.close(ec);
    ReleaseSendQueue();
    pendingSend_.Clear();
    writeInFlight_ = false;
    inbox_.clear();
    inboxStart_ = 0;
    ReleaseHeader(std::move(header_));
    heartBeatElapse_ = 0;
    missHeartBeats_ = 0;
    // Comes last, when all state is reset, so the listener may call Connect from here.
    if (owner_.listener_.closed)
        owner_.listener_.closed(owner_);
}

void NetworkChannel::Impl::ReleaseSendQueue() {
    for (auto& packet : sendQueue_)
        ReleasePacket(std::move(packet));
    sendQueue_.clear();
}

// Only queues; the next Update after the connect serializes the packet. A packet refused for want
// of a connection still goes back to the pool, as the channel owns it from the call on.
void NetworkChannel::Impl::Send(std::unique_ptr<Packet> packet) {
    if (!packet) {
        Fail(NetworkErrorCode::SendError, 0, "Packet is invalid.");
        return;
    }
    if (!socket_.is_open()) {
        ReleasePacket(std::move(packet));
        Fail(NetworkErrorCode::SendError, 0, "You must connect first.");
        return;
    }
    sendQueue_.push_back(std::move(packet));
}

void NetworkChannel::Impl::Update(float realElapseSeconds) {
    if (!socket_.is_open())
        return;
    // Runs before the poll, so packets queued since the last update can start on their way in this
    // one.
    SerializeQueued();
    // A poll that runs out of work leaves the context stopped, and without the restart later polls
    // would return at once.
    io_.restart();
    io_.poll();
    if (owner_.serviceType_ == ServiceType::TcpWithSyncReceive)
        ReceiveAvailable();
    const std::uint64_t serial = connection_;
    const bool budgetSpent = HandOnReceived();
    // A handler may have closed or replaced the connection, and then the result above says nothing
    // about the current one.
    if (!Current(serial))
        return;
    // The close waits until the backlog holds no whole packet. With 25 small packets waiting and a
    // budget of 10 packets, they go out as 10, 10 and 5, and the third update closes. Once the
    // stream is unreadable there is nothing to wait for.
    if (peerClosed_ && (!budgetSpent || !receiving_)) {
        Close();
        return;
    }
    // Only now, after packets have been handed on, can a full backlog have room again.
    ResumeReceive();
    BeatHeart(realElapseSeconds);
}

void NetworkChannel::Impl::SerializeQueued() {
    if (!connected_ || sendQueue_.empty())
        return;
    // Handlers may queue more while the helper runs; take the current batch.
    std::vector<std::unique_ptr<Packet>> batch;
    batch.swap(sendQueue_);
    const std::uint64_t serial = connection_;
    for (auto& packet : batch) {
        // An earlier packet's serialization may have closed the channel; the rest of the batch
        // then goes back to the pool unsent.
        if (!Current(serial)) {
            ReleasePacket(std::move(packet));
            continue;
        }
        const std::size_t lengthBefore = pendingSend_.Length();
        // Appends behind bytes still waiting, whatever position the helper left behind.
        pendingSend_.SetPosition(lengthBefore);
        if (owner_.helper_->Serialize(std::move(packet), pendingSend_)) {
            ++sentCount_;
        } else {
            // The helper has said why; what it may have written is dropped so the
            // stream stays whole, and the channel goes on.
            pendingSend_.SetLength(lengthBefore);
        }
    }
    if (Current(serial))
        StartWrite();
}

void NetworkChannel::Impl::StartWrite() {
    // One write at a time keeps the bytes in order, as async_write may take several partial writes
    // that another must not interleave with.
    if (writeInFlight_ || !connected_ || pendingSend_.Length() == 0)
        return;
    const auto bytes = pendingSend_.Bytes();
    writing_.assign(bytes.begin(), bytes.end());
    pendingSend_.Clear();
    writeInFlight_ = true;
    const std::uint64_t serial = connection_;
    asio::async_write(socket_, asio::buffer(writing_),
                      [this, serial](const asio::error_code& ec, std::size_t /*written*/) {
                          if (!Current(serial) || ec == asio::error::operation_aborted)
                              return;
                          writeInFlight_ = false;
                          if (ec) {
                              // Stops further writes and heartbeats, but not receiving: packets
                              // already on their way can still be handed on.
                              connected_ = false;
                              FailSocket(NetworkErrorCode::SendError, ec);
                              return;
                          }
                          // Sends what was serialized during this write; with nothing waiting, the
                          // chain ends until the next SerializeQueued.
                          StartWrite();
                      });
}

// Each completion starts the next read, so just one uses readChunk_ at a time. With the backlog
// full the chain stops, which lets TCP slow the sender, until ResumeReceive starts it again.
void NetworkChannel::Impl::StartReceive() {
    const std::uint64_t serial = connection_;
    socket_.async_read_some(asio::buffer(readChunk_),
                            [this, serial](const asio::error_code& ec, std::size_t count) {
                                OnReceiveResult(serial, ec, count);
                                if (!Current(serial) || !receiving_ || peerClosed_)
                                    return;
                                if (BacklogFull())
                                    readPaused_ = true;
                                else
                                    StartReceive();
                            });
}

void NetworkChannel::Impl::ResumeReceive() {
    if (!readPaused_ || !MayRead())
        return;
    readPaused_ = false;
    StartReceive();
}

void NetworkChannel::Impl::ReceiveAvailable() {
    const std::uint64_t serial = connection_;
    for (int reads = 0; reads < kMaxSyncReadsPerUpdate && Current(serial) && MayRead(); ++reads) {
        asio::error_code ec;
        const std::size_t count = socket_.read_some(asio::buffer(readChunk_), ec);
        // No more bytes for now; this is the usual way out of the loop and not an error.
        if (ec == asio::error::would_block || ec == asio::error::try_again)
            return;
        OnReceiveResult(serial, ec, count);
    }
}

void NetworkChannel::Impl::OnReceiveResult(std::uint64_t serial, const asio::error_code& ec,
                                           std::size_t count) {
    if (!Current(serial) || ec == asio::error::operation_aborted)
        return;
    // The server has ended its stream in order. connected_ stays set and the backlog is kept;
    // Update closes the channel once the packets are handed on.
    if (ec == asio::error::eof) {
        peerClosed_ = true;
        return;
    }
    if (ec) {
        connected_ = false;
        receiving_ = false;
        FailSocket(NetworkErrorCode::ReceiveError, ec);
        return;
    }
    inbox_.insert(inbox_.end(), readChunk_.begin(),
                  readChunk_.begin() + static_cast<std::ptrdiff_t>(count));
}

// A header is taken once and kept in header_ until its packet is whole, which may be several
// updates later. Each turn of the loop handles at most one packet.
bool NetworkChannel::Impl::HandOnReceived() {
    const std::uint64_t serial = connection_;
    const auto headerLength = static_cast<std::size_t>(owner_.helper_->PacketHeaderLength());
    const auto byteBudget = static_cast<std::size_t>(owner_.receiveByteBudget_);
    int packets = 0;
    std::size_t bytes = 0;
    bool budgetSpent = false;
    while (Current(serial) && receiving_) {
        // The byte budget counts only after the first packet, so one larger than the whole budget
        // still gets through. With a budget of 1000 and packets of 600 bytes, two are handed on
        // (1200) and the third waits.
        if (packets >= owner_.receivePacketBudget_ || (packets > 0 && bytes >= byteBudget)) {
            budgetSpent = true;
            break;
        }
        if (!header_) {
            if (!TakeHeader())
                break;
            if (!Current(serial))
                return false;
            // The header was unreadable, so where the next one begins is unknown; reading stops
            // for this connection.
            if (!header_) {
                receiving_ = false;
                break;
            }
        }
        if (BacklogBytes() < static_cast<std::size_t>(headerPacketLength_))
            break;
        // Packets the helper refuses use up budget too, while receivedCount_ counts only those
        // handed on.
        ++packets;
        bytes += headerLength + static_cast<std::size_t>(headerPacketLength_);
        std::unique_ptr<Packet> packet = TakePacket();
        if (packet && Current(serial)) {
            ++receivedCount_;
            HandlePacket(*packet);
        }
        // The packet returns to the pool right after its handlers ran, so they must not keep the
        // reference.
        if (packet)
            ReleasePacket(std::move(packet));
    }
    if (Current(serial))
        CompactBacklog();
    return budgetSpent;
}

// False when the bytes of a whole header have not arrived yet; leaves header_
// empty when the header could not be read.
bool NetworkChannel::Impl::TakeHeader() {
    const auto headerLength = static_cast<std::size_t>(owner_.helper_->PacketHeaderLength());
    if (BacklogBytes() < headerLength)
        return false;
    headerStream_.Assign(std::span<const std::uint8_t>(inbox_).subspan(inboxStart_, headerLength));
    // Advanced before the helper runs, because a Close from there resets inboxStart_ to 0 and a
    // later addition would spoil that.
    inboxStart_ += headerLength;
    const std::uint64_t serial = connection_;
    UserData customErrorData;
    std::unique_ptr<IPacketHeader> header =
        owner_.helper_->DeserializePacketHeader(headerStream_, customErrorData);
    if (customErrorData.has_value())
        CustomError(customErrorData);
    // True with header_ empty; the caller tests the connection before it looks at the header.
    if (!Current(serial))
        return true;
    if (!header) {
        Fail(NetworkErrorCode::DeserializePacketHeaderError, 0, "Packet header is invalid.");
        return true;
    }
    const int length = header->PacketLength();
    // Zero is valid, for a packet that is all header. The upper bound keeps a bad length from
    // making the channel wait for bytes the backlog limit would not let in.
    if (length < 0 || length > owner_.maxPacketLength_) {
        ReleaseHeader(std::move(header));
        Fail(NetworkErrorCode::DeserializePacketHeaderError, 0,
             fmt::format("Packet length '{0}' is invalid.", length));
        return true;
    }
    header_ = std::move(header);
    headerPacketLength_ = length;
    return true;
}

// The packet behind header_, whose bytes have all arrived; none when the
// helper refused it or the framing is lost.
std::unique_ptr<Packet> NetworkChannel::Impl::TakePacket() {
    const auto length = static_cast<std::size_t>(headerPacketLength_);
    const auto bytes = std::span<const std::uint8_t>(inbox_).subspan(inboxStart_, length);
    inboxStart_ += length;
    // Anything the server sends proves it is alive.
    missHeartBeats_ = 0;
    if (owner_.resetElapseOnReceive_)
        heartBeatElapse_ = 0;
    // Emptying header_ makes the loop read a new header next, whether or not this packet can be
    // read.
    std::unique_ptr<IPacketHeader> header = std::move(header_);
    // A mismatch means the header lengths cannot be relied on for finding the next packet, so
    // receiving stops. A packet the helper merely refuses below leaves the framing whole and the
    // loop goes on.
    if (!owner_.helper_->PacketFitsHeader(*header, bytes)) {
        ReleaseHeader(std::move(header));
        receiving_ = false;
        Fail(NetworkErrorCode::DeserializePacketError, 0,
             fmt::format("Packet length '{0}' does not match the packet behind its header.",
                         length));
        return nullptr;
    }
    packetStream_.Assign(bytes);
    UserData customErrorData;
    std::unique_ptr<Packet> packet =
        owner_.helper_->DeserializePacket(std::move(header), packetStream_, customErrorData);
    if (customErrorData.has_value())
        CustomError(customErrorData);
    return packet;
}

// Drops the bytes handed on once they are most of the buffer, so that a
// backlog is moved a few times at most rather than once a packet.
void NetworkChannel::Impl::CompactBacklog() {
    // With 1000 bytes held and 400 handed on, nothing moves; at 600 the last 400 move to the
    // front. A fully used buffer is emptied.
    if (inboxStart_ == 0 || inboxStart_ < inbox_.size() / 2)
        return;
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(inboxStart_));
    inboxStart_ = 0;
}

void NetworkChannel::Impl::HandlePacket(const Packet& packet) {
    const auto [first, last] = handlers_.equal_range(packet.Id());
    if (first == last) {
        if (defaultHandler_)
            defaultHandler_(&owner_, packet);
        else
            Log::Warning("Network channel '{0}' has no handler for packet '{1}'.", owner_.Name(),
                         packet.Id());
        return;
    }
    // A handler may register others during the loop, as adding to a multimap leaves its iterators
    // valid.
    for (auto it = first; it != last; ++it)
        it->second->Handle(&owner_, packet);
}

// Each beat counts as missed until a packet arrives and sets the count to 0. The first beat after
// that reports nothing; if the server stays silent, the second reports 1 and the third 2. The
// count is raised before sending, and the listener hears only of beats the helper did send.
void NetworkChannel::Impl::BeatHeart(float realElapseSeconds) {
    if (!connected_ || owner_.heartBeatInterval_ <= 0)
        return;
    heartBeatElapse_ += realElapseSeconds;
    if (heartBeatElapse_ < owner_.heartBeatInterval_)
        return;
    const int missedBefore = missHeartBeats_;
    heartBeatElapse_ = 0;
    ++missHeartBeats_;
    const std::uint64_t serial = connection_;
    if (owner_.helper_->SendHeartBeat() && missedBefore > 0 && Current(serial) &&
        owner_.listener_.missHeartBeat)
        owner_.listener_.missHeartBeat(owner_, missedBefore);
}

NetworkChannel::NetworkChannel(std::string name, ServiceType serviceType,
                               std::shared_ptr<NetworkChannelHelper> helper,
                               NetworkChannelListener listener)
    : name_(std::move(name)),
      serviceType_(serviceType),
      helper_(std::move(helper)),
      listener_(std::move(listener)),
      impl_(std::make_unique<Impl>(*this)) {
    // Runs once impl_ exists, so the helper can already register handlers on the channel.
    helper_->Initialize(*this);
}

NetworkChannel::~NetworkChannel() {
    // Closing first lets the closed listener run while the helper is still in service.
    impl_->Close();
    helper_->Shutdown();
}

// None while closed. The pointer leads to the channel's own Impl, so it must not outlive the
// channel.
NetworkSocket* NetworkChannel::Socket() const {
    return impl_->IsOpen() ? impl_.get() : nullptr;
}
AddressFamily NetworkChannel::GetAddressFamily() const {
    return impl_->Family();
}
bool NetworkChannel::Connected() const {
    return impl_->IsConnected();
}
std::size_t NetworkChannel::SendPacketCount() const {
    return impl_->QueuedCount();
}
std::size_t NetworkChannel::SentPacketCount() const {
    return impl_->SentCount();
}
std::size_t NetworkChannel::ReceivedPacketCount() const {
    return impl_->ReceivedCount();
}
float NetworkChannel::HeartBeatElapseSeconds() const {
    return impl_->HeartBeatElapse();
}
int NetworkChannel::MissHeartBeatCount() const {
    return impl_->MissHeartBeats();
}
std::size_t NetworkChannel::ReceiveBacklogBytes() const {
    return impl_->BacklogBytes();
}
std::size_t NetworkChannel::ReceiveBacklogLimit() const {
    return impl_->BacklogLimit();
}

void NetworkChannel::RegisterHandler(std::unique_ptr<IPacketHandler> handler) {
    if (!handler) {
        Log::Warning("Packet handler is invalid.");
        return;
    }
    impl_->AddHandler(std::move(handler));
}

void NetworkChannel::SetDefaultHandler(DefaultHandler handler) {
    impl_->SetDefault(std::move(handler));
}

void NetworkChannel::Connect(const std::string& ipAddress, int port, UserData userData) {
    impl_->Connect(ipAddress, port, std::move(userData));
}

void NetworkChannel::Close() {
    impl_->Close();
}

void NetworkChannel::Send(std::unique_ptr<Packet> packet) {
    impl_->Send(std::move(packet));
}

void NetworkChannel::Update(float /*elapseSeconds*/, float realElapseSeconds) {
    impl_->Update(realElapseSeconds);
}

}  // namespace Framework
