#include "engine/render/ProgramCache.h"

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"
#include "engine/render/GlShader.h"

#include <fmt/core.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

namespace Engine {
namespace {

namespace fs = std::filesystem;

// A stored program: the magic, the key it was stored under, the driver's
// binary format and the binary, sizes as 32-bit little-endian numbers.
constexpr std::string_view kMagic = "ZIDIPRG1";

std::string GlString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

// Everything a binary holds for: the driver that made it and the very sources.
std::string KeyOf(const char* vertexBody, const char* fragmentBody) {
    return GlString(GL_VENDOR) + '\n' + GlString(GL_RENDERER) + '\n' + GlString(GL_VERSION) + '\n' +
           GlString(GL_SHADING_LANGUAGE_VERSION) + '\n' + GlShader::DialectHeader() +
           "\n-- vertex --\n" + vertexBody + "\n-- fragment --\n" + fragmentBody;
}

// FNV-1a, so that a program's file keeps its name from build to build.
std::uint64_t NameHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

// Takes a number off the front of `in`; false when it is too short.
bool TakeU32(std::string_view& in, std::uint32_t& value) {
    if (in.size() < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t{static_cast<unsigned char>(in[static_cast<std::size_t>(i)])}
                 << (8 * i);
    in.remove_prefix(4);
    return true;
}

bool TakeBytes(std::string_view& in, std::uint32_t size, std::string_view& bytes) {
    if (in.size() < size)
        return false;
    bytes = in.substr(0, size);
    in.remove_prefix(size);
    return true;
}

struct StoredProgram {
    std::string_view key;
    GLenum format = 0;
    std::string_view binary;
};

std::optional<StoredProgram> Parse(std::string_view file) {
    StoredProgram stored;
    std::uint32_t keySize = 0, format = 0, binarySize = 0;
    if (file.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    file.remove_prefix(kMagic.size());
    if (!TakeU32(file, keySize) || !TakeBytes(file, keySize, stored.key) ||
        !TakeU32(file, format) || !TakeU32(file, binarySize) ||
        !TakeBytes(file, binarySize, stored.binary) || !file.empty() || binarySize == 0)
        return std::nullopt;
    stored.format = format;
    return stored;
}

void ClearGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
        // The refused binary's errors are not the next call's.
    }
}

}  // namespace

ProgramCache::ProgramCache(std::string folder) : folder_(std::move(folder)) {}

bool ProgramCache::Enabled() {
    if (folder_.empty())
        return false;
    if (binaryFormats_ < 0) {
        // Asked of a context without program binaries, the query would leave
        // an error behind for the next caller to find.
        const bool binaries =
            epoxy_is_desktop_gl()
                ? epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")
                : epoxy_gl_version() >= 30;
        GLint formats = 0;
        if (binaries)
            glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        binaryFormats_ = formats;
    }
    return binaryFormats_ > 0;
}

GLuint ProgramCache::Link(const char* vertexBody, const char* fragmentBody) {
    if (!Enabled()) {
        const GLuint program = GlShader::LinkProgram(vertexBody, fragmentBody);
        lastSource_ = program != 0 ? Source::Compiled : Source::Failed;
        return program;
    }
    const std::string key = KeyOf(vertexBody, fragmentBody);
    const std::string path =
        (fs::path(folder_) / fmt::format("{:016x}.program", NameHash(key))).string();
    if (const GLuint stored = Load(path, key); stored != 0) {
        lastSource_ = Source::Stored;
        return stored;
    }
    const GLuint program = GlShader::LinkProgram(vertexBody, fragmentBody, /*keepBinary=*/true);
    lastSource_ = program != 0 ? Source::Compiled : Source::Failed;
    if (program != 0)
        Store(program, path, key);
    return program;
}

GLuint ProgramCache::Load(const std::string& path, const std::string& key) const {
    const std::optional<std::string> file = ReadFileBytes(path);
    if (!file)
        return 0;
    const std::optional<StoredProgram> stored = Parse(*file);
    if (!stored) {
        Log::Warning("The stored program '" + path + "' is damaged; building it again.");
        return 0;
    }
    if (stored->key != key)
        return 0;  // another driver's or other sources' (a name shared by chance)
    const GLuint program = glCreateProgram();
    glProgramBinary(program, stored->format, stored->binary.data(),
                    static_cast<GLsizei>(stored->binary.size()));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return program;
    glDeleteProgram(program);
    ClearGlErrors();
    Log::Info("The driver refuses the stored program '" + path + "'; building it again.");
    return 0;
}

void ProgramCache::Store(GLuint program, const std::string& path, const std::string& key) const {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return;
    std::string binary(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0)
        return;
    binary.resize(static_cast<std::size_t>(written));

    std::string file(kMagic);
    PutU32(file, static_cast<std::uint32_t>(key.size()));
    file += key;
    PutU32(file, format);
    PutU32(file, static_cast<std::uint32_t>(binary.size()));
    file += binary;

    // Written whole under a name of its own, then renamed over the old one,
    // so that a launch beside this one reads the old file or the new, never
    // half of one.
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const std::string temp =
        fmt::format("{}.{:x}.tmp", path,
                    std::chrono::steady_clock::now().time_since_epoch().count() ^
                        reinterpret_cast<std::uintptr_t>(this));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (!out) {
            Log::Warning("Can not store a program in '" + folder_ +
                         "'; it is compiled at each launch.");
            out.close();
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        Log::Warning("Can not store the program '" + path + "': " + ec.message());
        fs::remove(temp, ec);
    }
}

}  // namespace Engine
