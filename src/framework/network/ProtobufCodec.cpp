/*
 * Writes protobuf messages into a memory stream and reads length-prefixed ones back. Both writers
 * measure the message first and refuse a size above the int limit before they touch the stream,
 * then reserve the room and let protobuf fill it in place. The reader checks the prefix against
 * the bytes left before it parses.
 */
#include "framework/network/ProtobufCodec.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>

#include <array>
#include <limits>

namespace Framework::ProtobufCodec {

namespace {

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

// Protobuf addresses messages with int sizes.
bool Fits(std::size_t size) {
    return size <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

}  // namespace

bool Serialize(const google::protobuf::MessageLite& message, MemoryStream& destination) {
    const std::size_t size = message.ByteSizeLong();
    if (!Fits(size))
        return false;
    const std::span<std::uint8_t> target = destination.WriteInPlace(size);
    // An empty message has no bytes to write and counts as a success without a call into protobuf.
    return size == 0 || message.SerializeToArray(target.data(), static_cast<int>(size));
}

bool SerializeWithLengthPrefix(const google::protobuf::MessageLite& message,
                               MemoryStream& destination) {
    const std::size_t size = message.ByteSizeLong();
    if (!Fits(size))
        return false;
    const std::span<std::uint8_t> target = destination.WriteInPlace(kLengthPrefixSize + size);
    CodedOutputStream::WriteLittleEndian32ToArray(static_cast<std::uint32_t>(size), target.data());
    return size == 0 ||
           message.SerializeToArray(target.data() + kLengthPrefixSize, static_cast<int>(size));
}

std::size_t LengthPrefixedSize(const google::protobuf::MessageLite& message) {
    return kLengthPrefixSize + message.ByteSizeLong();
}

bool DeserializeWithLengthPrefix(MemoryStream& source, google::protobuf::MessageLite& message) {
    std::array<std::uint8_t, kLengthPrefixSize> prefix{};
    if (source.Read(prefix) != kLengthPrefixSize)
        return false;
    std::uint32_t size = 0;
    CodedInputStream::ReadLittleEndian32FromArray(prefix.data(), &size);
    // A prefix of 10 with 6 bytes left moves past those 6 and fails, so the next read does not
    // start inside a broken message.
    if (size > source.Remaining() || !Fits(size)) {
        source.Skip(source.Remaining());
        return false;
    }
    // Taken before the skip, which moves the start of the remaining bytes past this message.
    const std::uint8_t* data = source.RemainingBytes().data();
    source.Skip(size);
    return message.ParseFromArray(data, static_cast<int>(size));
}

}  // namespace Framework::ProtobufCodec
