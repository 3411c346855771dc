#pragma once
// Primitive meshes built in code: "box", "sphere", "capsule", "cylinder",
// "plane", "quad", "cone", and compound shapes made of them ("car",
// "motorcycle", "person", "coin"). Sizes follow the usual unit primitives: a
// unit box, a sphere of radius 0.5, capsule and cylinder 2 high with radius
// 0.5 along y, a 10 x 10 plane facing up, a unit quad facing -z.

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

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

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles; each winds clockwise seen from outside
    Bounds bounds{};

    std::size_t TriangleCount() const { return indices.size() / 3; }
};

// The names BuildPrimitiveMesh knows, in a stable order.
const std::vector<std::string>& PrimitiveMeshNames();
bool IsPrimitiveMeshName(std::string_view name);
// A fresh mesh; empty for an unknown name.
MeshData BuildPrimitiveMesh(std::string_view name);
// The shared, built-once copy; none for an unknown name.
const MeshData* FindPrimitiveMesh(std::string_view name);

}  // namespace Engine
