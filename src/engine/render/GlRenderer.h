#pragma once
// The OpenGL renderer: desktop OpenGL 3.3 core or OpenGL ES 3.0, whichever
// context is current when it is made. Meshes are drawn instanced, one draw
// call per batch; particles as one instanced batch of billboards per view.

#include "engine/render/Renderer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class GlRenderer final : public Renderer {
public:
    // The bytes of an asset by name; none when there is no such asset. The
    // renderer loads material textures through it, so where assets live
    // stays the business of whoever makes the renderer.
    using AssetReader = std::function<std::optional<std::string>(std::string_view name)>;

    // Needs a current context; none, with a log line, when the shaders do not
    // build. Linked programs are kept in `programCacheFolder` between
    // launches (see ProgramCache); empty: none kept.
    static std::unique_ptr<GlRenderer> Create(AssetReader readAsset,
                                              std::string programCacheFolder = {});
    ~GlRenderer() override;

    const char* Name() const override;
    void BeginFrame(Vec2 drawableSize) override;
    void DrawView(const RenderView& view) override;
    void EndFrame() override;
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    std::uint32_t CreateTexture(int width, int height, const std::uint8_t* rgba) override;
    void DestroyTexture(std::uint32_t textureId) override;
    // One draw call per command.
    void DrawUI(std::span<const UIDrawCommand> commands) override;

    // Made through Create; Impl is private to the implementation.
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
