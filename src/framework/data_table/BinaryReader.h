#pragma once
// Little-endian readers and writers of the byte-encoded data files: 7-bit
// encoded ints, IEEE 754 floats, one-byte bools and length-prefixed UTF-8
// strings. A reader never reads past its range: a short or malformed range
// raises DataFormatError, which the table read turns into a failed load. A
// float that is not finite is malformed too, as it is in the text form: no
// tuning value may be one.

#include <cmath>
#include <cstdint>
#include <cstring>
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
        std::int32_t value = 0;
        if (!TryRead7BitEncodedInt32(value))
            ThrowInvalid7BitEncodedInt();
        return value;
    }
    // The same, answering false instead of raising; the position is then
    // somewhere inside the broken int.
    bool TryRead7BitEncodedInt32(std::int32_t& value) {
        // Most ints of a table (ids, lengths, small values) fit one or two bytes.
        if (Remaining() >= 2) {
            const std::uint8_t low = bytes_[position_];
            if (low < 0x80) {
                ++position_;
                value = low;
                return true;
            }
            const std::uint8_t high = bytes_[position_ + 1];
            if (high < 0x80) {
                position_ += 2;
                value = (low & 0x7F) | (high << 7);
                return true;
            }
        }
        const SlowInt slow = Decode7BitEncodedInt32(bytes_, position_);
        position_ = slow.end;
        value = slow.value;
        return slow.valid;
    }
    std::int32_t ReadInt32() { return ReadRaw<std::int32_t>(); }
    std::int64_t ReadInt64() { return ReadRaw<std::int64_t>(); }
    float ReadSingle() {
        const float value = ReadRaw<float>();
        if (!std::isfinite(value))
            ThrowNotFiniteSingle(position_ - sizeof(float));
        return value;
    }
    std::string ReadString();
    // The same into `value`, reusing its storage.
    void ReadString(std::string& value) {
        const std::string_view text = ReadStringView();
        value.assign(text.data(), text.size());
    }
    // The next string as a view into the reader's range.
    std::string_view ReadStringView() {
        const std::int32_t length = Read7BitEncodedInt32();
        if (length < 0)
            ThrowInvalidStringLength(length);
        const auto bytes = ReadBytes(static_cast<std::size_t>(length));
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
    void Skip(std::size_t count) {
        Require(count);
        position_ += count;
    }
    // The next `count` bytes, still inside the reader's range.
    std::span<const std::uint8_t> ReadBytes(std::size_t count) {
        Require(count);
        const auto slice = bytes_.subspan(position_, count);
        position_ += count;
        return slice;
    }

private:
    // The out-of-line parts take and answer values, never the reader itself,
    // so that a reader in a row parse can live in registers.
    struct SlowInt {
        std::int32_t value = 0;
        std::size_t end = 0;
        bool valid = false;
    };
    static SlowInt Decode7BitEncodedInt32(std::span<const std::uint8_t> bytes,
                                          std::size_t position);
    [[noreturn]] static void ThrowEndOfData(std::size_t count, std::size_t position,
                                            std::size_t remaining);
    [[noreturn]] static void ThrowInvalidStringLength(std::int32_t length);
    [[noreturn]] static void ThrowInvalid7BitEncodedInt();
    [[noreturn]] static void ThrowNotFiniteSingle(std::size_t position);

    void Require(std::size_t count) const {
        if (count > Remaining())
            ThrowEndOfData(count, position_, Remaining());
    }
    // Little-endian hosts only (checked where the reader is built).
    template <class T>
    T ReadRaw() {
        Require(sizeof(T));
        T value;
        std::memcpy(&value, bytes_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return value;
    }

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
