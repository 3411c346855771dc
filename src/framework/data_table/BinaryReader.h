#pragma once
// Little-endian readers and writers of the byte-encoded data files: 7-bit
// encoded ints, IEEE 754 floats, one-byte bools and length-prefixed UTF-8
// strings. A reader never reads past its range: a short or malformed range
// raises DataFormatError, which the table read turns into a failed load.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Framework {

class DataFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryReader {
public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return bytes_.size() - position_; }

    std::uint8_t ReadByte() {
        Require(1);
        return bytes_[position_++];
    }
    bool ReadBoolean() { return ReadByte() != 0; }
    std::int32_t Read7BitEncodedInt32() {
        // Most ints of a table (ids, lengths, small values) fit one byte.
        if (position_ < bytes_.size() && bytes_[position_] < 0x80)
            return bytes_[position_++];
        return Read7BitEncodedInt32Slow();
    }
    std::int32_t ReadInt32();
    std::int64_t ReadInt64();
    float ReadSingle();
    std::string ReadString();
    // The same into `value`, reusing its storage.
    void ReadString(std::string& value);
    // The next `count` bytes, still inside the reader's range.
    std::span<const std::uint8_t> ReadBytes(std::size_t count) {
        Require(count);
        const auto slice = bytes_.subspan(position_, count);
        position_ += count;
        return slice;
    }

private:
    void Require(std::size_t count) const {
        if (count > Remaining())
            ThrowEndOfData(count);
    }
    [[noreturn]] void ThrowEndOfData(std::size_t count) const;
    std::int32_t Read7BitEncodedInt32Slow();

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

class BinaryWriter {
public:
    void WriteByte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }
    void Write7BitEncodedInt32(std::int32_t value);
    void WriteInt32(std::int32_t value);
    void WriteInt64(std::int64_t value);
    void WriteSingle(float value);
    void WriteString(std::string_view value);
    void WriteBytes(std::string_view bytes) { bytes_.append(bytes); }

    const std::string& Bytes() const { return bytes_; }
    std::string TakeBytes() { return std::move(bytes_); }
    void Clear() { bytes_.clear(); }

private:
    std::string bytes_;
};

// The bytes of `text`, for handing a loaded asset to a reader.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace Framework
