#include "engine/render/Renderer.h"

namespace Engine {

int DrawCallsOf(const RenderView& view) {
    return static_cast<int>(view.batches.size()) + (view.billboards.empty() ? 0 : 1);
}

void NullRenderer::BeginFrame(Vec2 /*drawableSize*/) {
    views_.clear();
    stats_ = {};
}

void NullRenderer::DrawView(const RenderView& view) {
    // Counted as the OpenGL renderer would count them, so headless runs report
    // the same figures.
    stats_.drawCalls += DrawCallsOf(view);
    ++stats_.views;
    for (const DrawBatch& b : view.batches)
        stats_.instances += static_cast<int>(b.instances.size());
    views_.push_back(view);
}

}  // namespace Engine
