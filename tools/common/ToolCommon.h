#pragma once
// What every content tool does the same way: write a file so that a failed
// run never leaves half of it behind, and end with a message rather than an
// abort when a library throws. Files are read with Engine::ReadFileBytes.

#include "engine/core/FileBytes.h"

#include <filesystem>
#include <string_view>

namespace Tools {

// Writes beside the target and renames over it. The folder must exist.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// Runs a tool's body. What it throws (a file system error, memory running
// out) ends the tool with "<toolName>: <what>" and exit status 1.
int RunGuarded(const char* toolName, int (*run)(int, char**), int argc, char** argv);

}  // namespace Tools
