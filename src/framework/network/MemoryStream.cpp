/*
 * Implements the stream as a byte vector and one position shared by reading and writing. Each
 * method leaves the position within the length, which Remaining relies on for its unsigned
 * subtraction. After writing, the position must be moved back before the same bytes can be read.
 */
#include "framework/network/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace Framework {

MemoryStream::MemoryStream(std::size_t initialCapacity) {
    bytes_.reserve(initialCapacity);
}

void MemoryStream::SetLength(std::size_t length) {
    bytes_.resize(length);
    position_ = std::min(position_, length);
}

void MemoryStream::SetPosition(std::size_t position) {
    position_ = std::min(position, bytes_.size());
}

// Overwrites first and grows only for the rest: 4 bytes written at position 8 of 10 make the
// length 12.
void MemoryStream::Write(std::span<const std::uint8_t> data) {
    if (data.empty())
        return;
    const std::size_t end = position_ + data.size();
    if (end > bytes_.size())
        bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, data.data(), data.size());
    position_ = end;
}

void MemoryStream::WriteByte(std::uint8_t value) {
    Write(std::span<const std::uint8_t>(&value, 1));
}

// The span points into the vector, so it must be filled before anything else makes the stream
// grow.
std::span<std::uint8_t> MemoryStream::WriteInPlace(std::size_t count) {
    const std::size_t start = position_;
    if (start + count > bytes_.size())
        bytes_.resize(start + count);
    position_ = start + count;
    return std::span<std::uint8_t>(bytes_).subspan(start, count);
}

// Asking for 10 bytes with 3 left reads 3; at the end it answers 0.
std::size_t MemoryStream::Read(std::span<std::uint8_t> data) {
    const std::size_t count = std::min(data.size(), Remaining());
    if (count > 0)
        std::memcpy(data.data(), bytes_.data() + position_, count);
    position_ += count;
    return count;
}

std::size_t MemoryStream::Skip(std::size_t count) {
    const std::size_t skipped = std::min(count, Remaining());
    position_ += skipped;
    return skipped;
}

void MemoryStream::Assign(std::span<const std::uint8_t> data) {
    bytes_.assign(data.begin(), data.end());
    position_ = 0;
}

void MemoryStream::Clear() {
    bytes_.clear();
    position_ = 0;
}

}  // namespace Framework
