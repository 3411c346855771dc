/*
 * Counts what a view costs to draw, and supplies a renderer that draws nothing but records what it
 * was given. BeginFrame empties the records and zeroes the figures; DrawView and DrawUI then add
 * to them, so the totals cover the calls since the last BeginFrame.
 */
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace Engine {

int DrawCallsOf(const RenderView& view) {
    // Billboards share one call however many there are: 3 batches and 50 billboards make 4.
    return static_cast<int>(view.batches.size()) + (view.billboards.empty() ? 0 : 1);
}

long TrianglesOf(const RenderView& view) {
    long triangles = 0;
    // A batch with an unknown mesh adds nothing; 12 triangles in 5 instances add 60.
    for (const DrawBatch& b : view.batches)
        if (const MeshData* mesh = FindPrimitiveMesh(b.mesh, b.level))
            triangles += static_cast<long>(mesh->TriangleCount() * b.instances.size());
    return triangles;
}

std::uint32_t Renderer::CreateTexture(int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || rgba == nullptr)
        return 0;
    return ++nextTextureId_;
}

void Renderer::DrawUI(std::span<const UIDrawCommand> commands) {
    stats_.drawCalls += static_cast<int>(commands.size());
}

void NullRenderer::BeginFrame(Vec2 /*drawableSize*/) {
    views_.clear();
    ui_.clear();
    stats_ = {};
}

void NullRenderer::DrawView(const RenderView& view) {
    // Counted as the OpenGL renderer would count them, so headless runs report
    // the same figures.
    stats_.drawCalls += DrawCallsOf(view);
    stats_.triangles += TrianglesOf(view);
    ++stats_.views;
    for (const DrawBatch& b : view.batches)
        stats_.instances += static_cast<int>(b.instances.size());
    views_.push_back(view);
}

}  // namespace Engine

namespace Engine {

void NullRenderer::DrawUI(std::span<const UIDrawCommand> commands) {
    Renderer::DrawUI(commands);
    if (recordViews_)
        ui_.insert(ui_.end(), commands.begin(), commands.end());
}

}  // namespace Engine
