/*
 * Writes a tool's output through a temporary sibling file and turns exceptions into an exit
 * status.
 */
#include "ToolCommon.h"

#include <exception>
#include <fstream>
#include <iostream>

namespace Tools {

bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Flushing here brings out a failed write while the old target is still untouched; the
        // scope then closes the stream before the rename.
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

int RunGuarded(const char* toolName, int (*run)(int, char**), int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << toolName << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace Tools
