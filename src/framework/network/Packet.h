#pragma once
// What a network channel carries: packets (pooled, identified by an id),
// packet headers (the fixed-size prefix a channel reads first) and handlers
// that the channel calls for each received packet of their id.

#include "framework/event/GameEvent.h"
#include "framework/object_pool/ReferencePool.h"

namespace Framework {

class Packet : public IReference {
public:
    virtual int Id() const = 0;
};

class IPacketHeader {
public:
    virtual ~IPacketHeader() = default;
    // The number of bytes of the packet that follows the header.
    virtual int PacketLength() const = 0;
};

class IPacketHandler {
public:
    virtual ~IPacketHandler() = default;
    virtual int Id() const = 0;
    // `sender` is the channel that received the packet.
    virtual void Handle(EventSender sender, const Packet& packet) = 0;
};

}  // namespace Framework
