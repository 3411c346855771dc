#include "engine/render/RenderSystem.h"

#include "engine/core/UIScreen.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

#include <cmath>

namespace Engine {
namespace {

SceneLighting CurrentLighting(const Light* light) {
    SceneLighting lighting;
    if (light != nullptr) {
        lighting.hasLight = true;
        lighting.lightDirection = light->Direction();
        lighting.lightColor = light->GetColor();
        lighting.lightIntensity = light->Intensity();
    }
    lighting.ambient = RenderSettings::AmbientLight();
    lighting.fog = RenderSettings::Fog();
    lighting.fogColor = RenderSettings::FogColor();
    lighting.fogDensity = RenderSettings::FogDensity();
    return lighting;
}

DrawBatch& BatchFor(std::vector<DrawBatch>& batches, const MeshRenderer& renderer, int level) {
    const Material& material = renderer.GetMaterial();
    const bool transparent = material.IsTransparent();
    for (DrawBatch& b : batches) {
        if (b.level == level && b.transparent == transparent && b.mesh == renderer.MeshName() &&
            b.texture == material.TextureName())
            return b;
    }
    batches.push_back({renderer.MeshName(), level, material.TextureName(), transparent, {}});
    return batches.back();
}

float ColumnLength(const Mat4& m, int column) {
    const float* c = m.m + static_cast<std::ptrdiff_t>(column) * 4;
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

// Picks levels of detail for one camera's view.
class DetailChooser {
public:
    DetailChooser(const RenderView& view, float outlineTolerance)
        : view_(view.view),
          // Pixels a world unit covers at unit depth: m[5] is 1 / tan(fov / 2).
          pixelsPerUnitAtUnitDepth_(view.projection.m[5] * view.pixelRect.height * 0.5f),
          tolerance_(outlineTolerance) {}

    int LevelFor(const MeshData& mesh, const Mat4& model, const Bounds& worldBounds) const {
        if (mesh.detailLevels.empty() || !(tolerance_ > 0))
            return 0;
        // The nearest the mesh comes to the camera, so that no part of it is
        // drawn coarser than its size there allows.
        const float depth =
            view_.TransformPoint(worldBounds.center).z - worldBounds.extents.Magnitude();
        constexpr float kNearest = 1e-3f;
        if (!(depth > kNearest))
            return 0;
        const Vec3 axisScales{ColumnLength(model, 0), ColumnLength(model, 1),
                              ColumnLength(model, 2)};
        return ChooseDetailLevel(mesh, axisScales, pixelsPerUnitAtUnitDepth_ / depth, tolerance_);
    }

private:
    Mat4 view_;
    float pixelsPerUnitAtUnitDepth_;
    float tolerance_;
};

MeshInstance InstanceOf(const Mat4& model, const Material& material) {
    const Vec2 scale = material.MainTextureScale();
    const Vec2 offset = material.MainTextureOffset();
    return {model, material.GetColor(), {scale.x, scale.y, offset.x, offset.y}};
}

}  // namespace

SceneContents SceneContents::Gather(World& world) {
    SceneContents contents;
    world.Scenes().ForEachObject(
        [&](GameObject& object) {
            for (const auto& c : object.Components()) {
                if (c->IsDestroying())
                    continue;
                if (const auto* mesh = ComponentCast<MeshRenderer>(c.get())) {
                    if (mesh->IsEnabled() && mesh->Mesh() != nullptr)
                        contents.meshes.push_back(mesh);
                } else if (const auto* burst = ComponentCast<ParticleBurst>(c.get())) {
                    if (burst->IsPlaying())
                        contents.bursts.push_back(burst);
                } else if (const auto* light = ComponentCast<Light>(c.get())) {
                    if (contents.light == nullptr && light->IsEnabled())
                        contents.light = light;
                }
            }
        },
        false);
    return contents;
}

RenderView RenderSystem::BuildView(const Camera& camera, const SceneContents& contents,
                                   float outlineTolerance) {
    RenderView view;
    view.view = camera.ViewMatrix();
    view.projection = camera.ProjectionMatrix();
    view.cameraPosition = camera.GetTransform().Position();
    view.pixelRect = camera.PixelRect();
    view.clearFlags = camera.ClearFlags();
    view.background = camera.BackgroundColor();
    view.lighting = CurrentLighting(contents.light);

    const Frustum frustum = Frustum::FromViewProjection(view.projection * view.view);
    const DetailChooser detail(view, outlineTolerance);
    std::vector<DrawBatch> opaque, transparent;
    for (const MeshRenderer* renderer : contents.meshes) {
        if (!camera.DrawsLayer(renderer->GetGameObject().Layer()))
            continue;
        const Mat4 model = Mat4::FromTransform(renderer->GetTransform());
        const MeshData& mesh = *renderer->Mesh();
        const Bounds worldBounds = mesh.bounds.Transformed(model);
        if (!frustum.Intersects(worldBounds))
            continue;
        const Material& material = renderer->GetMaterial();
        auto& batches = material.IsTransparent() ? transparent : opaque;
        BatchFor(batches, *renderer, detail.LevelFor(mesh, model, worldBounds))
            .instances.push_back(InstanceOf(model, material));
    }
    view.batches = std::move(opaque);
    for (DrawBatch& b : transparent)
        view.batches.push_back(std::move(b));

    for (const ParticleBurst* burst : contents.bursts) {
        if (camera.DrawsLayer(burst->GetGameObject().Layer()))
            burst->AppendBillboards(view.billboards);
    }
    std::erase_if(view.billboards, [&](const ParticleBurst::Billboard& b) {
        return !frustum.Intersects({b.position, {b.size, b.size, b.size}});
    });
    return view;
}

void RenderSystem::Render() {
    renderer_.BeginFrame(UIScreen::Size());
    if (renderer_.WantsViews()) {
        const std::vector<Camera*> cameras = Camera::AllCameras();
        if (cameras.empty()) {
            // Nothing looks at the scene: show black rather than stale pixels.
            RenderView blank;
            const Vec2 size = UIScreen::Size();
            blank.pixelRect = {0, 0, size.x, size.y};
            blank.background = Color::Black();
            renderer_.DrawView(blank);
        } else {
            const SceneContents contents = SceneContents::Gather(World::Get());
            for (const Camera* camera : cameras)
                renderer_.DrawView(BuildView(*camera, contents, outlineTolerance_));
        }
    }
    if (uiDrawHook_)
        uiDrawHook_(renderer_);
    renderer_.EndFrame();
    if (overlayDrawHook_)
        overlayDrawHook_(renderer_);
    lastDrawCalls_ = renderer_.Stats().drawCalls;
    lastTriangles_ = renderer_.Stats().triangles;
}

}  // namespace Engine
