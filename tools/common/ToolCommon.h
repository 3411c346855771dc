#pragma once
// What every content tool does the same way: read a whole file, write one so
// that a failed run never leaves half of it behind, and end with a message
// rather than an abort when a library throws.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Tools {

// The file's bytes; none when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Writes beside the target and renames over it. The folder must exist.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// Runs a tool's body. What it throws (a file system error, memory running
// out) ends the tool with "<toolName>: <what>" and exit status 1.
int RunGuarded(const char* toolName, int (*run)(int, char**), int argc, char** argv);

}  // namespace Tools
