/*
 * Reads a PNG's width and height straight from fixed offsets in its first chunk, so no pixel data
 * is touched.
 */
#include "engine/ui/ImageSize.h"

#include <cstdint>

namespace Engine {
namespace {

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    // The bytes 00 00 01 00 give 256; the cast keeps bytes from 0x80 up from sign-extending.
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

}  // namespace

std::optional<Vec2> ReadImageSize(std::string_view encoded) {
    // Signature (8 bytes), then the IHDR chunk: length, "IHDR", width, height.
    constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // The height ends at byte 24, so the length test also keeps both reads below in bounds.
    if (encoded.size() < 24 || encoded.substr(0, 8) != kSignature ||
        encoded.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    const std::uint32_t width = BigEndian32(encoded, 16);
    const std::uint32_t height = BigEndian32(encoded, 20);
    // Whole numbers up to 2^24 are exact in a float, so the conversion below loses nothing.
    if (width == 0 || height == 0 || width > (1u << 24) || height > (1u << 24))
        return std::nullopt;
    return Vec2{static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace Engine
