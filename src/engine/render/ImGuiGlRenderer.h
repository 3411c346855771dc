#pragma once
// Draws Dear ImGui's frames with the engine's OpenGL layer: the same loader
// (libepoxy) and the same two shader dialects as the game's renderer, so that
// the debugger stays within OpenGL ES 3.0 on an ES context and within 3.3 core
// on desktop. Debian ships ImGui's own OpenGL 3 backend prebuilt for desktop
// GL only, without its source to build an ES variant from.
//
// Needs the current context and an ImGui context; the GL objects (program,
// buffers, font texture) are made on the first frame that draws anything, so
// a debugger that is never opened costs no shader build and no texture.

#include <memory>

struct ImDrawData;

namespace Engine {

class ImGuiGlRenderer {
public:
    ImGuiGlRenderer();
    ~ImGuiGlRenderer();
    ImGuiGlRenderer(const ImGuiGlRenderer&) = delete;
    ImGuiGlRenderer& operator=(const ImGuiGlRenderer&) = delete;

    // Draws over the back buffer; leaves the state as the game's renderer
    // leaves it at the end of its frame. Logs and draws nothing when the
    // shaders can not be built.
    void Render(const ImDrawData& drawData);

private:
    struct Objects;
    std::unique_ptr<Objects> objects_;
    bool failed_ = false;
};

}  // namespace Engine
