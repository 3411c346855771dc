#pragma once
// Shader programs for the engine's OpenGL drawing, written once for both
// dialects it runs on: GLSL 3.30 core on desktop OpenGL and GLSL ES 3.00 on
// OpenGL ES 3.0. Only the first lines differ, and they are added here. Needs
// a current context.

#include <epoxy/gl.h>

namespace Engine::GlShader {

// True when the current context is OpenGL ES rather than desktop OpenGL.
bool CurrentContextIsEs();

// The lines put before every body in the current context's dialect.
const char* DialectHeader();

// A linked program of the two stages' bodies in the current context's
// dialect; 0, with a log line, when either stage or the link fails. With
// `keepBinary` the driver is asked to keep the linked binary retrievable
// (see ProgramCache).
GLuint LinkProgram(const char* vertexBody, const char* fragmentBody, bool keepBinary = false);

}  // namespace Engine::GlShader
