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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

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

// The order of each opaque batch's instances: nearest first, so that the
// depth test turns away the pixels of what stands behind before they are
// shaded (a software rasterizer shades every pixel that passes), without
// changing a pixel of the picture. Two surfaces that meet at exactly one
// depth show the one drawn last, so instances that may meet keep the order
// in which they came; only those apart from each other by more than the
// depth buffer can tell apart move.
class DrawOrder {
public:
    DrawOrder(const Mat4& view, float nearPlane) : view_(view), nearPlane_(nearPlane) {}

    void Add(std::size_t batch, const Bounds& worldBounds) {
        if (places_.size() <= batch)
            places_.resize(batch + 1);
        const float depth = view_.TransformPoint(worldBounds.center).z;
        const float reach = worldBounds.extents.Magnitude();
        // A broken transform (not a number) sorts last and meets everything,
        // so that the order stays a strict one and nothing moves past it.
        if (std::isnan(depth) || std::isnan(reach)) {
            places_[batch].push_back({std::numeric_limits<float>::max(), worldBounds,
                                      std::numeric_limits<float>::infinity()});
            return;
        }
        const float farthest = depth + reach;
        places_[batch].push_back({depth, worldBounds, DepthSlack(farthest)});
    }

    // Reorders the batch's instances, which Add saw in this order.
    void OrderNearestFirst(std::size_t batch, std::vector<MeshInstance>& instances) {
        if (batch >= places_.size() || instances.size() < 2 || instances.size() > kMostOrdered ||
            places_[batch].size() != instances.size())
            return;
        const std::vector<Place>& places = places_[batch];
        const std::vector<std::uint32_t> order = Order(places);
        std::vector<MeshInstance> ordered;
        ordered.reserve(instances.size());
        for (const std::uint32_t i : order)
            ordered.push_back(instances[i]);
        instances = std::move(ordered);
    }

private:
    struct Place {
        float depth = 0;  // of the bounds' centre, along the view
        Bounds bounds;
        float slack = 0;  // the depth buffer's slack at the far end of the bounds
    };

    // The pairs to check grow with the square of a batch: larger ones (a
    // crowd of hundreds of far figures, which cover few pixels) keep their
    // order.
    static constexpr std::size_t kMostOrdered = 256;

    // Four steps of a 24-bit depth buffer at `depth` (two points that far
    // and closer than that may read as one depth), with a little to spare
    // for the rounding of the positions themselves.
    float DepthSlack(float depth) const {
        constexpr float kDepthSteps = 16'777'216.f / 4.f;
        constexpr float kPositionSlack = 1e-3f;
        const float far = std::max(depth, nearPlane_);
        return far * far / (nearPlane_ * kDepthSteps) + kPositionSlack;
    }

    // Whether two instances may show a pixel at one depth: their bounds
    // touch, or come closer than the depth buffer tells apart where the
    // nearer of their far ends lies.
    static bool MayMeet(const Place& a, const Place& b) {
        if (std::isinf(a.slack) || std::isinf(b.slack))
            return true;
        const Vec3 gap = a.bounds.center - b.bounds.center;
        const Vec3 reach =
            a.bounds.extents + b.bounds.extents + Vec3::One() * std::min(a.slack, b.slack);
        return std::abs(gap.x) <= reach.x && std::abs(gap.y) <= reach.y &&
               std::abs(gap.z) <= reach.z;
    }

    // Nearest first among the instances whose earlier neighbours (those they
    // may meet) are placed already.
    static std::vector<std::uint32_t> Order(const std::vector<Place>& places) {
        const auto count = static_cast<std::uint32_t>(places.size());
        std::vector<std::uint32_t> waitingFor(count, 0);
        // (earlier, later) pairs that may meet, in the order of the earlier.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> after;
        for (std::uint32_t earlier = 0; earlier < count; ++earlier) {
            for (std::uint32_t later = earlier + 1; later < count; ++later) {
                if (MayMeet(places[earlier], places[later])) {
                    after.emplace_back(earlier, later);
                    ++waitingFor[later];
                }
            }
        }
        const auto nearer = [&](std::uint32_t a, std::uint32_t b) {
            return places[a].depth != places[b].depth ? places[a].depth > places[b].depth : a > b;
        };
        std::vector<std::uint32_t> ready;  // a heap, nearest on top
        for (std::uint32_t i = 0; i < count; ++i)
            if (waitingFor[i] == 0)
                ready.push_back(i);
        std::make_heap(ready.begin(), ready.end(), nearer);
        std::vector<std::uint32_t> order;
        order.reserve(count);
        while (!ready.empty()) {
            std::pop_heap(ready.begin(), ready.end(), nearer);
            const std::uint32_t next = ready.back();
            ready.pop_back();
            order.push_back(next);
            auto edge = std::lower_bound(after.begin(), after.end(), std::pair{next, 0u});
            for (; edge != after.end() && edge->first == next; ++edge) {
                if (--waitingFor[edge->second] == 0) {
                    ready.push_back(edge->second);
                    std::push_heap(ready.begin(), ready.end(), nearer);
                }
            }
        }
        return order;
    }

    Mat4 view_;
    float nearPlane_;
    std::vector<std::vector<Place>> places_;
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
    DrawOrder places(view.view, camera.NearClipPlane());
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
        DrawBatch& batch = BatchFor(batches, *renderer, detail.LevelFor(mesh, model, worldBounds));
        batch.instances.push_back(InstanceOf(model, material));
        if (!material.IsTransparent())
            places.Add(static_cast<std::size_t>(&batch - opaque.data()), worldBounds);
    }
    for (std::size_t b = 0; b < opaque.size(); ++b)
        places.OrderNearestFirst(b, opaque[b].instances);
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
