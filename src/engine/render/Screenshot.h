#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// Writes RGBA rows (top row first) as a PNG; false with a log line on failure.
bool SavePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);

}  // namespace Engine
