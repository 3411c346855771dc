/*
 * Holds the out-of-line part of the binary codec: the general 7-bit int decoder, the error raisers
 * and the multi-byte writers. The reader's inline code handles most one- and two-byte ints itself,
 * passes the rest to the decoder and then takes over its end position. The writer stores no field
 * types or names, so fields must be read back in the order and with the types they were written.
 */
#include "framework/data_table/BinaryReader.h"

#include <fmt/core.h>

#include <bit>
#include <cstring>

namespace Framework {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the byte forms are read and written by memcpy on little-endian hosts");

template <class T>
void WriteRaw(std::string& out, T value) {
    // Copying through a char array avoids any alignment or aliasing trouble.
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

}  // namespace

void BinaryReader::ThrowEndOfData(std::size_t count, std::size_t position, std::size_t remaining) {
    throw DataFormatError(fmt::format(
        "Unable to read beyond the end of the data ({0} bytes wanted at {1}, {2} left).", count,
        position, remaining));
}

void BinaryReader::ThrowInvalid7BitEncodedInt() {
    throw DataFormatError("7 bit encoded int is invalid.");
}

void BinaryReader::ThrowNotFiniteSingle(std::size_t position) {
    throw DataFormatError(fmt::format("The float at {0} is not a finite number.", position));
}

void BinaryReader::ThrowInvalidStringLength(std::int32_t length) {
    throw DataFormatError(fmt::format("String length {0} is invalid.", length));
}

// Each byte gives seven bits, lowest group first, and a set high bit means another byte follows:
// 80 80 01 is 1 << 14 = 16384. On failure `end` lies just past the last byte consumed.
BinaryReader::SlowInt BinaryReader::Decode7BitEncodedInt32(std::span<const std::uint8_t> bytes,
                                                           std::size_t position) {
    std::uint32_t bits = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (position >= bytes.size())
            return {0, position, false};
        const std::uint8_t b = bytes[position++];
        // The fifth byte carries only the top four bits of a 32-bit value.
        if (shift == 28 && b > 0x0F)
            return {0, position, false};
        bits |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
            return {static_cast<std::int32_t>(bits), position, true};
    }
    return {0, position, false};
}

std::string BinaryReader::ReadString() {
    return std::string(ReadStringView());
}

void BinaryWriter::Write7BitEncodedInt32(std::int32_t value) {
    // Unsigned, so a negative value counts as a large one and takes five bytes: -1 becomes FF FF
    // FF FF 0F.
    auto v = static_cast<std::uint32_t>(value);
    while (v >= 0x80) {
        // The cast keeps the low seven bits plus the continuation bit: 300 is written as AC, then
        // 02.
        WriteByte(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    WriteByte(static_cast<std::uint8_t>(v));
}

void BinaryWriter::WriteInt32(std::int32_t value) {
    WriteRaw(bytes_, value);
}

void BinaryWriter::WriteInt64(std::int64_t value) {
    WriteRaw(bytes_, value);
}

void BinaryWriter::WriteSingle(float value) {
    WriteRaw(bytes_, value);
}

void BinaryWriter::WriteString(std::string_view value) {
    // The prefix counts bytes, not characters, as ReadStringView expects.
    Write7BitEncodedInt32(static_cast<std::int32_t>(value.size()));
    bytes_.append(value);
}

}  // namespace Framework
