#pragma once
// Turns the loaded scenes into pictures once a frame, in the world's render
// phase: every camera in depth order sees the mesh renderers and particle
// bursts its culling mask and view volume let through, with equal meshes
// gathered into instanced batches; then the UI draw hook runs on top, and
// the overlay hook (the debugger) over everything. The opaque instances of a
// batch come nearest first, which spares the rasterizer the shading of what
// is hidden behind them, save where two may meet at one depth: those keep
// the order they came in, so that the picture is the same either way.
//
// A round mesh is drawn at the coarsest level of detail whose outline stays
// within the outline tolerance of its true shape at the size it has on that
// camera's screen, so that crowds far away cost few triangles and what is
// near keeps its curves.

#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

#include <functional>
#include <vector>

namespace Engine {

class Camera;
class Light;
class MeshRenderer;

// What the scene holds for drawing this frame.
struct SceneContents {
    std::vector<const MeshRenderer*> meshes;
    std::vector<const ParticleBurst*> bursts;
    const Light* light = nullptr;

    // One walk over the active objects of every loaded scene.
    static SceneContents Gather(World& world);
};

class RenderSystem final : public WorldSystem {
public:
    using UIDrawHook = std::function<void(Renderer&)>;

    // Half a pixel: a coarser outline differs from the full one by less than
    // the rasterizer's own rounding.
    static constexpr float kDefaultOutlineTolerance = 0.5f;

    explicit RenderSystem(Renderer& renderer) : renderer_(renderer) {}

    Renderer& GetRenderer() { return renderer_; }
    // Runs after the cameras each frame, with the renderer (which may be the
    // null one: check Renderer::WantsViews before drawing).
    void SetUIDrawHook(UIDrawHook hook) { uiDrawHook_ = std::move(hook); }
    // Runs last each frame, after the renderer has finished its frame and left
    // its state clean, so that a drawing layer of its own can draw on top.
    void SetOverlayDrawHook(UIDrawHook hook) { overlayDrawHook_ = std::move(hook); }

    // Pixels by which a round mesh's outline may stray from its true shape;
    // 0 draws every mesh at its full detail.
    void SetOutlineTolerance(float pixels) { outlineTolerance_ = pixels; }
    float OutlineTolerance() const { return outlineTolerance_; }

    // The view a camera has of `contents`, culled and batched, each round
    // mesh at the level of detail `outlineTolerance` allows.
    static RenderView BuildView(const Camera& camera, const SceneContents& contents,
                                float outlineTolerance = kDefaultOutlineTolerance);

    static constexpr FrameSlot kFrameSlots[] = {FrameOrder::kRender};
    std::span<const FrameSlot> FrameSlots() const override { return kFrameSlots; }
    void Run(FramePhase /*phase*/, float /*seconds*/) override { Render(); }
    void Render();
    int LastFrameDrawCalls() const { return lastDrawCalls_; }
    long LastFrameTriangles() const { return lastTriangles_; }

private:
    Renderer& renderer_;
    UIDrawHook uiDrawHook_;
    UIDrawHook overlayDrawHook_;
    float outlineTolerance_ = kDefaultOutlineTolerance;
    int lastDrawCalls_ = 0;
    long lastTriangles_ = 0;
};

}  // namespace Engine
