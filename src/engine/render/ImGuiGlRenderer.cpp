/*
 * Draws ImGui's lists with one shader program, one vertex array and two buffers that are refilled
 * for each list. Render works out the framebuffer size, makes the GL objects when first needed,
 * sets the state, draws the lists in order and then puts the state back. DrawList binds no buffers
 * itself: it relies on the vertex array, vertex buffer and texture unit that SetUpState left
 * bound. An ImGui context must exist at construction, and the GL context must be current whenever
 * the objects are made, used or destroyed.
 */
#include "engine/render/ImGuiGlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/GlShader.h"
#include "engine/render/RenderTypes.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

namespace Engine {
namespace {

// The attribute locations must match the SetAttribute calls in Make.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// ImGui can be configured for 16-bit or 32-bit indices, so the GL type follows the size of
// ImDrawIdx.
constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

GLuint TextureOf(ImTextureID id) {
    return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(id));
}

ImTextureID IdOf(GLuint texture) {
    // ImGui carries a texture name as a pointer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
}

// Records into the bound vertex array and ties the attribute to the buffer then bound to
// GL_ARRAY_BUFFER, so both must be bound before the call.
void SetAttribute(GLuint location, GLint size, GLenum type, bool normalized, std::size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, type, normalized ? GL_TRUE : GL_FALSE, sizeof(ImDrawVert),
                          // GL takes the offset into the bound buffer as a pointer.
                          // NOLINTNEXTLINE(performance-no-int-to-ptr)
                          reinterpret_cast<const void*>(offset));
}

// ImGui's points, from the top-left corner of its display, to clip space.
Mat4 OrthographicProjection(const ImDrawData& drawData) {
    const float left = drawData.DisplayPos.x;
    const float right = left + drawData.DisplaySize.x;
    const float top = drawData.DisplayPos.y;
    const float bottom = top + drawData.DisplaySize.y;
    // Column-major, with the translation in m[12] and m[13]. For a display of 800 by 600 at (0,
    // 0), m[0] is 0.0025 and m[12] is -1, so x 0 maps to -1 and x 800 to 1; m[5] is -1/300 and
    // m[13] is 1, so y 0 maps to 1, the top, and y 600 to -1.
    Mat4 projection;
    projection.m[0] = 2.f / (right - left);
    projection.m[5] = 2.f / (top - bottom);
    projection.m[10] = -1.f;
    projection.m[12] = (right + left) / (left - right);
    projection.m[13] = (top + bottom) / (bottom - top);
    return projection;
}

}  // namespace

struct ImGuiGlRenderer::Objects {
    GLuint program = 0;
    GLint projection = -1;
    GLint texture = -1;
    GLuint vao = 0, vertices = 0, indices = 0;
    GLuint fontTexture = 0;

    // The font atlas belongs to ImGui and may live on, so its texture id is cleared before the
    // texture goes; the ImGui context may also be gone already, hence the check. GL ignores
    // deletes of name 0, so this also works for an object whose Make failed.
    ~Objects() {
        if (fontTexture != 0 && ImGui::GetCurrentContext() != nullptr)
            ImGui::GetIO().Fonts->SetTexID(nullptr);
        glDeleteTextures(1, &fontTexture);
        glDeleteBuffers(1, &indices);
        glDeleteBuffers(1, &vertices);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }

    bool Make() {
        program = GlShader::LinkProgram(kVertex, kFragment);
        if (program == 0)
            return false;
        projection = glGetUniformLocation(program, "uProjection");
        texture = glGetUniformLocation(program, "uTexture");
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vertices);
        glGenBuffers(1, &indices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        SetAttribute(0, 2, GL_FLOAT, false, offsetof(ImDrawVert, pos));
        SetAttribute(1, 2, GL_FLOAT, false, offsetof(ImDrawVert, uv));
        // The colour is four bytes; normalized, they reach the shader as 0 to 1, so 255 becomes
        // 1.0.
        SetAttribute(2, 4, GL_UNSIGNED_BYTE, true, offsetof(ImDrawVert, col));
        // The element buffer binding belongs to the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        // Unbound so that later element buffer bindings elsewhere do not change this vertex array.
        glBindVertexArray(0);
        MakeFontTexture();
        return true;
    }

    void MakeFontTexture() {
        ImGuiIO& io = ImGui::GetIO();
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        glGenTextures(1, &fontTexture);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture
        // would be incomplete without this.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        io.Fonts->SetTexID(IdOf(fontTexture));
    }

    // Run once per Render and again whenever a list asks for a reset. It uploads nothing to the
    // buffers, so a reset in mid-list keeps that list's data.
    void SetUpState(const ImDrawData& drawData, int framebufferWidth, int framebufferHeight) const {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Colour blends by source alpha. Alpha has its own factors so that an opaque target stays
        // opaque: 0.5 drawn over 1 gives 0.5 + 1 * 0.5 = 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The projection flips y and with it the winding, and later triangles must cover earlier
        // ones, so neither culling nor depth may reject any.
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_SCISSOR_TEST);
        glViewport(0, 0, framebufferWidth, framebufferHeight);
        const Mat4 matrix = OrthographicProjection(drawData);
        glUseProgram(program);
        glUniformMatrix4fv(projection, 1, GL_FALSE, matrix.m);
        glUniform1i(texture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao);
        // The vertex array brings its element buffer along but not the GL_ARRAY_BUFFER binding,
        // which DrawList's upload needs.
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
    }

    // What GlRenderer::EndFrame leaves, and the tests its BeginFrame expects on.
    static void RestoreState(int framebufferWidth, int framebufferHeight) {
        // The scissor also limits glClear, so left on it would confine the next clear to the last
        // clip rectangle.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glBindVertexArray(0);
        glUseProgram(0);
        glViewport(0, 0, framebufferWidth, framebufferHeight);
    }

    void DrawList(const ImDrawList& list, const ImDrawData& drawData, int framebufferWidth,
                  int framebufferHeight) const {
        // Replaces the whole store of each buffer under the same name, so the attribute setup in
        // the vertex array stays valid.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.VtxBuffer.Size) *
                         static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list.VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.IdxBuffer.Size) *
                         static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list.IdxBuffer.Data, GL_STREAM_DRAW);
        const ImVec2 origin = drawData.DisplayPos;
        const ImVec2 scale = drawData.FramebufferScale;
        for (const ImDrawCmd& command : list.CmdBuffer) {
            // A callback entry takes the place of a draw. One that changes GL state affects the
            // commands after it until a reset marker runs SetUpState again.
            if (command.UserCallback != nullptr) {
                // ImGui's marker is an integer cast to a callback.
                // NOLINTNEXTLINE(performance-no-int-to-ptr)
                if (command.UserCallback == ImDrawCallback_ResetRenderState)
                    SetUpState(drawData, framebufferWidth, framebufferHeight);
                else
                    command.UserCallback(&list, &command);
                continue;
            }
            // The clip rectangle in framebuffer pixels; GL counts rows from the bottom.
            const float left = (command.ClipRect.x - origin.x) * scale.x;
            const float top = (command.ClipRect.y - origin.y) * scale.y;
            const float right = (command.ClipRect.z - origin.x) * scale.x;
            const float bottom = (command.ClipRect.w - origin.y) * scale.y;
            // Nothing would show, and glScissor rejects negative sizes.
            if (right <= left || bottom <= top)
                continue;
            // With origin (0, 0), scale 2 and a framebuffer 1200 high, the clip rectangle (10, 20,
            // 110, 70) becomes left 20, top 40, right 220, bottom 140, so the box starts at (20,
            // 1060) and is 200 by 100.
            glScissor(static_cast<GLint>(left), static_cast<GLint>(framebufferHeight - bottom),
                      static_cast<GLsizei>(right - left), static_cast<GLsizei>(bottom - top));
            glBindTexture(GL_TEXTURE_2D, TextureOf(command.GetTexID()));
            // Without the vertex-offset flag ImGui keeps every VtxOffset 0, as
            // OpenGL ES 3.0 has no base-vertex draw.
            // GL takes the offset into the bound buffer as a pointer.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount), kIndexType,
                           // NOLINTNEXTLINE(performance-no-int-to-ptr)
                           reinterpret_cast<const void*>(command.IdxOffset * sizeof(ImDrawIdx)));
        }
    }
};

ImGuiGlRenderer::ImGuiGlRenderer() {
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "engine_gl";
    // The atlas is built now, on the processor: ImGui's frames need its
    // glyphs even while nothing is drawn. Only its texture waits.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

// The ImGui context may be destroyed before this object, so it is only touched while one is
// current.
ImGuiGlRenderer::~ImGuiGlRenderer() {
    objects_.reset();
    if (ImGui::GetCurrentContext() != nullptr)
        ImGui::GetIO().BackendRendererName = nullptr;
}

void ImGuiGlRenderer::Render(const ImDrawData& drawData) {
    // Points times scale gives pixels: 800 by 600 at scale 2 is 1600 by 1200. A display without
    // area stops below, which also keeps the projection from dividing by zero.
    const int width = static_cast<int>(drawData.DisplaySize.x * drawData.FramebufferScale.x);
    const int height = static_cast<int>(drawData.DisplaySize.y * drawData.FramebufferScale.y);
    if (width <= 0 || height <= 0 || drawData.TotalVtxCount == 0 || failed_)
        return;
    if (!objects_) {
        auto objects = std::make_unique<Objects>();
        // The objects are kept only when Make succeeds. After a failure failed_ stays set, so the
        // build is not tried, nor the error logged, again every frame.
        if (!objects->Make()) {
            Log::Error("Can not build the debugger's shaders; the debugger draws nothing.");
            failed_ = true;
            return;
        }
        objects_ = std::move(objects);
    }
    objects_->SetUpState(drawData, width, height);
    for (int i = 0; i < drawData.CmdListsCount; ++i)
        objects_->DrawList(*drawData.CmdLists[i], drawData, width, height);
    Objects::RestoreState(width, height);
}

}  // namespace Engine
