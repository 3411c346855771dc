#pragma once
// Linked shader programs kept between launches as the driver's own binaries.
// Compiling GLSL is the slowest part of making a program (about 10 ms for the
// first one of a process on Mesa, whose GLSL compiler also keeps several MiB
// of built-in functions once it has run), while loading the binary of a
// program the same driver linked before takes about 1 ms. So a launch after
// the first loads every program it has seen and need not start the compiler.
//
// A stored program is used only by the driver that made it for exactly the
// same sources: the file holds the driver's names and version and the
// sources beside the binary, and is compared whole before it is used. One the
// driver refuses (a newer driver, a damaged file) is built again from its
// sources and stored anew.

#include <epoxy/gl.h>

#include <string>

namespace Engine {

class ProgramCache {
public:
    enum class Source { Stored, Compiled, Failed };

    // Keeps binaries in `folder`, made when the first one is written; an
    // empty folder keeps nothing and every program is compiled.
    explicit ProgramCache(std::string folder);

    // The program of the two stages' bodies in the current context's dialect
    // (see GlShader), from its stored binary when this driver takes it, else
    // compiled, linked and stored; 0, with a log line, when it can not be
    // built. Needs a current context.
    GLuint Link(const char* vertexBody, const char* fragmentBody);

    // How the latest Link came by its program.
    Source LastSource() const { return lastSource_; }
    const std::string& Folder() const { return folder_; }

private:
    bool Enabled();
    GLuint Load(const std::string& path, const std::string& key) const;
    void Store(GLuint program, const std::string& path, const std::string& key) const;

    std::string folder_;
    int binaryFormats_ = -1;  // the driver's count; -1 until a context is asked
    Source lastSource_ = Source::Failed;
};

}  // namespace Engine
