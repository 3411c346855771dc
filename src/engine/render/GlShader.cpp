/*
 * Turns GLSL bodies that carry no version line into linked programs for the current context's
 * dialect. LinkProgram picks the header, compiles both stages with it, links them and returns a
 * program name that the caller must delete. A failure in either step is logged with the driver's
 * own text and comes back as 0, after the objects made so far are deleted.
 */
#include "engine/render/GlShader.h"

#include "engine/core/Log.h"

#include <string>

namespace Engine::GlShader {
namespace {

// GLSL wants the version line first, so the header goes in front of the body and the bodies must
// not bring their own.
constexpr const char* kDesktopHeader = "#version 330 core\n";
// ES fragment shaders have no default float precision; vertex shaders are
// highp already, so one line serves both stages.
constexpr const char* kEsHeader = "#version 300 es\nprecision highp float;\n";

GLuint CompileShader(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof(info), nullptr, info);
        Log::Error(std::string("Can not compile a shader: ") + info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool CurrentContextIsEs() {
    return !epoxy_is_desktop_gl();
}

const char* DialectHeader() {
    return CurrentContextIsEs() ? kEsHeader : kDesktopHeader;
}

GLuint LinkProgram(const char* vertexBody, const char* fragmentBody, bool keepBinary) {
    const std::string header = DialectHeader();
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, header + vertexBody);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, header + fragmentBody);
    // Both stages are compiled before this test, so one run logs the errors of both. Deleting
    // shader 0 does nothing, so the failed stage needs no check.
    if (vs == 0 || fs == 0) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // The hint only counts for a later link, so it must be set before glLinkProgram.
    if (keepBinary)
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    // An attached shader is only marked here; GL frees it once the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[1024] = {};
        glGetProgramInfoLog(program, sizeof(info), nullptr, info);
        Log::Error(std::string("Can not link a shader program: ") + info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace Engine::GlShader
