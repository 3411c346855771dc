#include "framework/data_table/BinaryReader.h"

#include <fmt/core.h>

#include <bit>
#include <cstring>

namespace Framework {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the byte forms are read by memcpy on little-endian hosts");

template <class T>
T ReadRaw(const std::uint8_t* data) {
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

template <class T>
void WriteRaw(std::string& out, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

}  // namespace

void BinaryReader::ThrowEndOfData(std::size_t count) const {
    throw DataFormatError(fmt::format(
        "Unable to read beyond the end of the data ({0} bytes wanted at {1}, {2} left).", count,
        position_, Remaining()));
}

std::int32_t BinaryReader::Read7BitEncodedInt32Slow() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (position_ >= bytes_.size())
            throw DataFormatError("7 bit encoded int is invalid.");
        const std::uint8_t b = bytes_[position_++];
        // The fifth byte carries only the top four bits of a 32-bit value.
        if (shift == 28 && b > 0x0F)
            throw DataFormatError("7 bit encoded int is invalid.");
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
            return static_cast<std::int32_t>(value);
    }
    throw DataFormatError("7 bit encoded int is invalid.");
}

std::int32_t BinaryReader::ReadInt32() {
    Require(4);
    const auto v = ReadRaw<std::int32_t>(bytes_.data() + position_);
    position_ += 4;
    return v;
}

std::int64_t BinaryReader::ReadInt64() {
    Require(8);
    const auto v = ReadRaw<std::int64_t>(bytes_.data() + position_);
    position_ += 8;
    return v;
}

float BinaryReader::ReadSingle() {
    Require(4);
    const auto v = ReadRaw<float>(bytes_.data() + position_);
    position_ += 4;
    return v;
}

std::string BinaryReader::ReadString() {
    std::string value;
    ReadString(value);
    return value;
}

void BinaryReader::ReadString(std::string& value) {
    const std::int32_t length = Read7BitEncodedInt32();
    if (length < 0)
        throw DataFormatError(fmt::format("String length {0} is invalid.", length));
    const auto bytes = ReadBytes(static_cast<std::size_t>(length));
    value.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void BinaryWriter::Write7BitEncodedInt32(std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    while (v >= 0x80) {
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
    Write7BitEncodedInt32(static_cast<std::int32_t>(value.size()));
    bytes_.append(value);
}

}  // namespace Framework
