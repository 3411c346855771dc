#pragma once
// Protocol-buffer messages on a memory stream, each behind a fixed 4-byte
// little-endian length prefix (protobuf's own delimited form uses a varint,
// which a reader cannot size before it has the bytes).

#include "framework/network/MemoryStream.h"

namespace google::protobuf {
class MessageLite;
}

namespace Framework::ProtobufCodec {

constexpr std::size_t kLengthPrefixSize = 4;

// The message's bytes alone, at the stream's position.
bool Serialize(const google::protobuf::MessageLite& message, MemoryStream& destination);
// The length prefix and the message, at the stream's position.
bool SerializeWithLengthPrefix(const google::protobuf::MessageLite& message,
                               MemoryStream& destination);
// The number of bytes SerializeWithLengthPrefix writes for the message.
std::size_t LengthPrefixedSize(const google::protobuf::MessageLite& message);
// Reads one prefixed message from the stream's position into `message`.
// False (the message is unspecified) when the prefix claims more bytes than
// the stream holds or the bytes are no valid message; the position is then
// past what could be read.
bool DeserializeWithLengthPrefix(MemoryStream& source, google::protobuf::MessageLite& message);

}  // namespace Framework::ProtobufCodec
