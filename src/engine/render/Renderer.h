#pragma once
// The drawing backend. The render system turns the scene into views (one per
// camera: matrices, clear, lighting, batches of equal meshes with their
// per-instance data, billboards) and hands them to a renderer: the OpenGL one
// in a window, the null one headless, which draws nothing (and, when asked,
// keeps the views of the last frame for inspection).

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

struct MeshInstance {
    Mat4 model;
    Color color;
    Vec4 uvTransform{1, 1, 0, 0};  // scale u, scale v, offset u, offset v
};

// Instances of one mesh at one level of detail with one texture, drawn together.
struct DrawBatch {
    std::string mesh;
    int level = 0;        // the mesh's level of detail (see Mesh.h)
    std::string texture;  // empty: untextured
    bool transparent = false;
    std::vector<MeshInstance> instances;
};

struct SceneLighting {
    bool hasLight = false;
    Vec3 lightDirection{0, -1, 0};  // the way the light travels
    Color lightColor = Color::White();
    float lightIntensity = 1.f;
    Color ambient{0.45f, 0.45f, 0.5f, 1.f};
    bool fog = false;
    Color fogColor{};
    float fogDensity = 0;
};

struct RenderView {
    Mat4 view;
    Mat4 projection;
    Vec3 cameraPosition{};
    Rect pixelRect{};  // lower-left origin, in drawable pixels
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color background{};
    SceneLighting lighting;
    std::vector<DrawBatch> batches;  // opaque first, then transparent
    std::vector<ParticleBurst::Billboard> billboards;
};

// A corner of a UI triangle: drawable pixels from the lower-left corner.
struct UIVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

// UI triangles with one texture: a texture made by CreateTexture (textureId),
// else a sprite's asset name, else none (plain colour).
struct UIDrawCommand {
    std::uint32_t textureId = 0;
    std::string texture;
    std::vector<UIVertex> vertices;  // three per triangle
};

struct RenderStats {
    int drawCalls = 0;
    int views = 0;
    int instances = 0;
    long triangles = 0;  // of the scene's meshes, every instance counted
};

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual const char* Name() const = 0;
    // False when nothing reaches a screen: the scene need not be turned into views.
    virtual bool WantsViews() const { return true; }
    // Starts a frame drawn at `drawableSize` pixels.
    virtual void BeginFrame(Vec2 drawableSize) = 0;
    virtual void DrawView(const RenderView& view) = 0;
    virtual void EndFrame() = 0;
    // The frame drawn so far as RGBA rows from the top; false when there are
    // no pixels to read (the null renderer).
    virtual bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;

    // A texture of RGBA pixels (rows from the top) for UI drawing; 0 when it
    // can not be made. The base keeps no pixels and only hands out ids.
    virtual std::uint32_t CreateTexture(int width, int height, const std::uint8_t* rgba);
    virtual void DestroyTexture(std::uint32_t /*textureId*/) {}
    // Draws 2D triangles over the scene, alpha blended, in order. The base
    // draws nothing and counts one draw call per command.
    virtual void DrawUI(std::span<const UIDrawCommand> commands);

    // Counts of the frame being drawn, or of the last one after EndFrame.
    const RenderStats& Stats() const { return stats_; }

protected:
    RenderStats stats_;

private:
    std::uint32_t nextTextureId_ = 0;
};

// Draw calls a view needs: one per batch, one for all billboards.
int DrawCallsOf(const RenderView& view);
// Mesh triangles a view draws, every instance counted.
long TrianglesOf(const RenderView& view);

class NullRenderer final : public Renderer {
public:
    const char* Name() const override { return "null"; }
    // Headless runs skip building views unless a test asks to see them.
    bool WantsViews() const override { return recordViews_; }
    void SetRecordViews(bool record) { recordViews_ = record; }
    void BeginFrame(Vec2 drawableSize) override;
    void DrawView(const RenderView& view) override;
    void EndFrame() override {}
    bool ReadPixels(std::vector<std::uint8_t>&, int&, int&) override { return false; }

    void DrawUI(std::span<const UIDrawCommand> commands) override;

    const std::vector<RenderView>& LastViews() const { return views_; }
    // The UI of the last frame, kept while views are recorded.
    const std::vector<UIDrawCommand>& LastUI() const { return ui_; }

private:
    bool recordViews_ = false;
    std::vector<RenderView> views_;
    std::vector<UIDrawCommand> ui_;
};

}  // namespace Engine
