#pragma once
// PNG images in and out: screenshots of the window, and the textures the
// content ships. Pixels are RGBA, 8 bits a channel, rows from the top.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// Writes RGBA rows (top row first) as a PNG; false with a log line on failure.
bool SavePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);

// The picture of a PNG file's bytes, whatever its colour type, as RGBA; none,
// with the reason in `error`, when the bytes are not a readable PNG.
std::optional<RgbaImage> DecodePng(std::string_view bytes, std::string& error);

}  // namespace Engine
