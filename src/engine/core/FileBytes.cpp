#include "engine/core/FileBytes.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace Engine {
namespace {

// A regular file is read in one go into a string of its size: a level's
// scene is some hundred kilobytes, and a stream copy through a string
// buffer copies it twice.
std::optional<std::string> ReadSized(std::ifstream& in, std::uintmax_t size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (in.bad())
        return std::nullopt;
    // A file that shrank since it was measured keeps what was there; one that
    // grew is read to its new end.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.eof())
        return bytes;
    in.clear();
    std::ostringstream rest;
    rest << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return bytes + std::move(rest).str();
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error)
            return ReadSized(in, size);
    }
    // Anything else (a pipe, a device, a file whose size is not told) is
    // read to its end as it comes.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(bytes).str();
}

}  // namespace Engine
