#pragma once
// A growable in-memory byte stream with a read/write position, the unit that
// network channels and their helpers pass packets in. Writing past the end
// extends the length; reading stops at the length.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Framework {

class MemoryStream {
public:
    explicit MemoryStream(std::size_t initialCapacity = 0);

    std::size_t Capacity() const { return bytes_.capacity(); }
    std::size_t Length() const { return bytes_.size(); }
    // Grows with zero bytes or cuts; the position stays within the length.
    void SetLength(std::size_t length);
    std::size_t Position() const { return position_; }
    // Clamped to the length.
    void SetPosition(std::size_t position);
    std::size_t Remaining() const { return bytes_.size() - position_; }

    // Writes at the position and moves past what was written.
    void Write(std::span<const std::uint8_t> data);
    void WriteByte(std::uint8_t value);
    // Makes room for `count` bytes at the position, moves past them and answers
    // them for the caller to fill (a serializer writing in place).
    std::span<std::uint8_t> WriteInPlace(std::size_t count);
    // Reads up to data.size() bytes; answers how many were read.
    std::size_t Read(std::span<std::uint8_t> data);
    // Moves the position forward by up to `count` bytes; answers how many.
    std::size_t Skip(std::size_t count);

    // The whole content, [0, Length()).
    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    // The content from the position on.
    std::span<const std::uint8_t> RemainingBytes() const {
        return std::span<const std::uint8_t>(bytes_).subspan(position_);
    }

    // Replaces the content with `data` and rewinds.
    void Assign(std::span<const std::uint8_t> data);
    // Empties the stream and rewinds; the capacity is kept.
    void Clear();

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace Framework
