#pragma once
// Primitive meshes built in code: "box", "sphere", "capsule", "cylinder",
// "plane", "quad", "cone", and compound shapes made of them ("car",
// "motorcycle", "person", "coin"). Sizes follow the usual unit primitives: a
// unit box, a sphere of radius 0.5, capsule and cylinder 2 high with radius
// 0.5 along y, a 10 x 10 plane facing up, a unit quad facing -z.
//
// The round primitives ("sphere", "capsule", "cylinder", "cone") also come in
// coarser levels of detail: level 0 is the full mesh, each further level has
// fewer segments around the y axis and fewer rings along a curved profile.
// A renderer picks, per instance, the coarsest level whose outline stays
// within a pixel tolerance of the true shape at its size on screen.

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct Vertex {
    Vec3 position{};
    Vec3 normal{};
    Vec2 uv{};
};

// One level of a shape made by revolution around y: how far a chord between
// neighbouring vertices falls short of the arc it cuts, as a share of the
// arc's radius (1 - cos(step / 2)).
struct DetailLevel {
    float aroundGap = 0;   // between segments around the axis
    float profileGap = 0;  // between rings of a curved profile; 0: the profile is straight
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles; each winds clockwise seen from outside
    Bounds bounds{};
    // Every level of detail of this mesh's shape, finest first; empty for
    // shapes drawn at one level only.
    std::vector<DetailLevel> detailLevels;

    std::size_t TriangleCount() const { return indices.size() / 3; }
    int DetailLevelCount() const { return std::max(1, static_cast<int>(detailLevels.size())); }
};

// The names BuildPrimitiveMesh knows, in a stable order.
const std::vector<std::string>& PrimitiveMeshNames();
bool IsPrimitiveMeshName(std::string_view name);
// A fresh mesh at a level of detail (clamped to the shape's levels); empty
// for an unknown name.
MeshData BuildPrimitiveMesh(std::string_view name, int level = 0);
// The shared, built-once copy; none for an unknown name.
const MeshData* FindPrimitiveMesh(std::string_view name, int level = 0);

// How far, in pixels, the outline of `mesh`'s shape at `level` strays from the
// true curve when its local axes have the world lengths `axisScales` and one
// world unit covers `pixelsPerUnit` pixels. Zero for shapes of one level.
float OutlineErrorPixels(const MeshData& mesh, int level, Vec3 axisScales, float pixelsPerUnit);
// The coarsest level whose outline error stays within `tolerancePixels`;
// level 0 when none does or the tolerance is not positive.
int ChooseDetailLevel(const MeshData& mesh, Vec3 axisScales, float pixelsPerUnit,
                      float tolerancePixels);

}  // namespace Engine
