#pragma once
// Reading a whole file in one go. It needs the standard library only, so the
// content tools share it without linking the engine.

#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// The file's bytes; none when it cannot be opened or read to its end.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

}  // namespace Engine
