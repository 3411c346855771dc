#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace Engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Collects vertices and triangles; every triangle is turned so that it winds
// the same way relative to its vertex normals, whatever order the shape code
// gave its corners in.
class MeshBuilder {
public:
    std::uint32_t AddVertex(Vec3 position, Vec3 normal, Vec2 uv) {
        mesh_.vertices.push_back({position, normal.Normalized(), uv});
        return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
    }

    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vertex& va = mesh_.vertices[a];
        const Vertex& vb = mesh_.vertices[b];
        const Vertex& vc = mesh_.vertices[c];
        const Vec3 face = Cross(vb.position - va.position, vc.position - va.position);
        if (face.SqrMagnitude() < 1e-14f)
            return;  // the collapsed corners at a pole
        const Vec3 normal = va.normal + vb.normal + vc.normal;
        if (Dot(face, normal) < 0)
            std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    void AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        AddTriangle(a, b, c);
        AddTriangle(a, c, d);
    }

    // Another mesh moved by `matrix` (rotation and uniform or axis scale).
    void Append(const MeshData& other, const Mat4& matrix) {
        const std::uint32_t base = static_cast<std::uint32_t>(mesh_.vertices.size());
        const Mat4 normalMatrix = NormalMatrix(matrix);
        for (const Vertex& v : other.vertices) {
            const Vec3 n = normalMatrix.TransformPoint(v.normal) - normalMatrix.TransformPoint({});
            mesh_.vertices.push_back({matrix.TransformPoint(v.position), n.Normalized(), v.uv});
        }
        for (const std::uint32_t i : other.indices)
            mesh_.indices.push_back(base + i);
    }

    MeshData Finish() {
        ComputeBounds();
        return std::move(mesh_);
    }

private:
    static Mat4 NormalMatrix(const Mat4& matrix) {
        Mat4 linear = matrix;
        linear.m[12] = linear.m[13] = linear.m[14] = 0;
        const Mat4 inverse = linear.Inverse();
        Mat4 transposed;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                transposed.m[c * 4 + r] = inverse.m[r * 4 + c];
        return transposed;
    }

    void ComputeBounds() {
        if (mesh_.vertices.empty())
            return;
        Vec3 lo = mesh_.vertices.front().position;
        Vec3 hi = lo;
        for (const Vertex& v : mesh_.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
                  std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
                  std::max(hi.z, v.position.z)};
        }
        mesh_.bounds = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }

    MeshData mesh_;
};

// One flat face of a box: `normal` outwards, `u` and `v` spanning it.
void AddBoxFace(MeshBuilder& b, Vec3 normal, Vec3 u, Vec3 v) {
    const Vec3 c = normal * 0.5f;
    const std::uint32_t i0 = b.AddVertex(c - u * 0.5f - v * 0.5f, normal, {0, 0});
    const std::uint32_t i1 = b.AddVertex(c + u * 0.5f - v * 0.5f, normal, {1, 0});
    const std::uint32_t i2 = b.AddVertex(c + u * 0.5f + v * 0.5f, normal, {1, 1});
    const std::uint32_t i3 = b.AddVertex(c - u * 0.5f + v * 0.5f, normal, {0, 1});
    b.AddQuad(i0, i1, i2, i3);
}

MeshData Box() {
    MeshBuilder b;
    AddBoxFace(b, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    AddBoxFace(b, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    AddBoxFace(b, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    AddBoxFace(b, {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    AddBoxFace(b, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    AddBoxFace(b, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    return b.Finish();
}

// A surface of revolution around y: `profile(t)` gives (radius, height, and
// the profile's outward normal in the radius-height plane) for t in 0..1.
struct ProfilePoint {
    float radius = 0, height = 0;
    Vec2 normal{};
};

void AddRevolution(MeshBuilder& b, int segments, int steps,
                   const std::function<ProfilePoint(float)>& profile) {
    std::vector<std::uint32_t> grid;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const ProfilePoint p = profile(t);
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float angle = u * 2 * kPi;
            const float cs = std::cos(angle), sn = std::sin(angle);
            const Vec3 position{p.radius * cs, p.height, p.radius * sn};
            const Vec3 normal{p.normal.x * cs, p.normal.y, p.normal.x * sn};
            grid.push_back(b.AddVertex(position, normal, {u, t}));
        }
    }
    const int row = segments + 1;
    for (int i = 0; i < steps; ++i) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = grid[i * row + s], c = grid[(i + 1) * row + s];
            b.AddQuad(a, grid[i * row + s + 1], grid[(i + 1) * row + s + 1], c);
        }
    }
}

// A flat disc at `height` facing up (+1) or down (-1).
void AddCap(MeshBuilder& b, int segments, float radius, float height, float facing) {
    const Vec3 normal{0, facing, 0};
    const std::uint32_t centre = b.AddVertex({0, height, 0}, normal, {0.5f, 0.5f});
    std::vector<std::uint32_t> rim;
    for (int s = 0; s <= segments; ++s) {
        const float angle = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
        const float cs = std::cos(angle), sn = std::sin(angle);
        rim.push_back(b.AddVertex({radius * cs, height, radius * sn}, normal,
                                  {0.5f + 0.5f * cs, 0.5f + 0.5f * sn}));
    }
    for (int s = 0; s < segments; ++s)
        b.AddTriangle(centre, rim[s], rim[s + 1]);
}

// The full level's segments; compound shapes use coarser parts: they are
// small on screen and many.
constexpr int kSegments = 24;
constexpr int kCoarseSegments = 12;
// Segments around the axis at each level of detail of the round shapes.
constexpr int kDetailSegments[] = {kSegments, 16, 12, 8, 6};

// Rings from pole to pole of a sphere, and of each end of a capsule.
int SphereRings(int segments) {
    return segments * 2 / 3;
}
int CapsuleEndRings(int segments) {
    return std::max(2, segments / 3);
}

MeshData Sphere(int segments = kSegments) {
    MeshBuilder b;
    AddRevolution(b, segments, SphereRings(segments), [](float t) {
        const float polar = kPi * (1 - t);  // from the bottom pole up
        return ProfilePoint{
            0.5f * std::sin(polar), 0.5f * std::cos(polar), {std::sin(polar), std::cos(polar)}};
    });
    return b.Finish();
}

MeshData Capsule(int segments = kSegments) {
    // Two hemispheres of radius 0.5 joined by a straight part 1 high.
    MeshBuilder b;
    AddRevolution(b, segments, CapsuleEndRings(segments), [](float t) {
        const float polar = kPi * (1 - 0.5f * t);
        return ProfilePoint{0.5f * std::sin(polar),
                            -0.5f + 0.5f * std::cos(polar),
                            {std::sin(polar), std::cos(polar)}};
    });
    AddRevolution(b, segments, 1, [](float t) { return ProfilePoint{0.5f, -0.5f + t, {1, 0}}; });
    AddRevolution(b, segments, CapsuleEndRings(segments), [](float t) {
        const float polar = kPi * 0.5f * (1 - t);
        return ProfilePoint{0.5f * std::sin(polar),
                            0.5f + 0.5f * std::cos(polar),
                            {std::sin(polar), std::cos(polar)}};
    });
    return b.Finish();
}

MeshData Cylinder(int segments = kSegments) {
    MeshBuilder b;
    AddRevolution(b, segments, 1, [](float t) { return ProfilePoint{0.5f, -1 + 2 * t, {1, 0}}; });
    AddCap(b, segments, 0.5f, 1, 1);
    AddCap(b, segments, 0.5f, -1, -1);
    return b.Finish();
}

MeshData Cone(int segments = kSegments) {
    // Base radius 0.5 at y 0, tip at y 1.
    MeshBuilder b;
    const float slope = std::sqrt(1.25f);
    AddRevolution(b, segments, 1, [slope](float t) {
        return ProfilePoint{0.5f * (1 - t), t, {1 / slope, 0.5f / slope}};
    });
    AddCap(b, segments, 0.5f, 0, -1);
    return b.Finish();
}

// The share of the radius by which a chord spanning `radians` of arc misses it.
float ChordGap(float radians) {
    return 1 - std::cos(radians * 0.5f);
}

float AroundStep(int segments) {
    return 2 * kPi / static_cast<float>(segments);
}

DetailLevel StraightProfileDetail(int segments) {
    return {ChordGap(AroundStep(segments)), 0};
}
DetailLevel SphereDetail(int segments) {
    return {ChordGap(AroundStep(segments)),
            ChordGap(kPi / static_cast<float>(SphereRings(segments)))};
}
DetailLevel CapsuleDetail(int segments) {
    return {ChordGap(AroundStep(segments)),
            ChordGap(0.5f * kPi / static_cast<float>(CapsuleEndRings(segments)))};
}

MeshData Plane() {
    MeshBuilder b;
    const Vec3 up{0, 1, 0};
    const std::uint32_t a = b.AddVertex({-5, 0, -5}, up, {0, 0});
    const std::uint32_t c = b.AddVertex({5, 0, -5}, up, {1, 0});
    const std::uint32_t d = b.AddVertex({5, 0, 5}, up, {1, 1});
    const std::uint32_t e = b.AddVertex({-5, 0, 5}, up, {0, 1});
    b.AddQuad(a, c, d, e);
    return b.Finish();
}

MeshData Quad() {
    MeshBuilder b;
    const Vec3 back{0, 0, -1};
    const std::uint32_t a = b.AddVertex({-0.5f, -0.5f, 0}, back, {0, 0});
    const std::uint32_t c = b.AddVertex({0.5f, -0.5f, 0}, back, {1, 0});
    const std::uint32_t d = b.AddVertex({0.5f, 0.5f, 0}, back, {1, 1});
    const std::uint32_t e = b.AddVertex({-0.5f, 0.5f, 0}, back, {0, 1});
    b.AddQuad(a, c, d, e);
    return b.Finish();
}

Mat4 Place(Vec3 position, Vec3 eulerDegrees, Vec3 scale) {
    return Mat4::FromTRS(position, Quat::FromEuler(eulerDegrees), scale);
}

// A wheel: a cylinder turned onto the x axis.
Mat4 Wheel(Vec3 position, float diameter, float width) {
    return Place(position, {0, 0, 90}, {diameter, width * 0.5f, diameter});
}

// About 2 wide, 1.5 high and 4 long, resting on y 0, facing +z.
MeshData Car() {
    MeshBuilder b;
    const MeshData box = Box();
    const MeshData cylinder = Cylinder(kCoarseSegments);
    b.Append(box, Place({0, 0.65f, 0}, {}, {1.9f, 0.7f, 4}));
    b.Append(box, Place({0, 1.25f, -0.3f}, {}, {1.6f, 0.55f, 2}));
    for (const float x : {-0.85f, 0.85f})
        for (const float z : {-1.3f, 1.3f})
            b.Append(cylinder, Wheel({x, 0.35f, z}, 0.7f, 0.3f));
    return b.Finish();
}

// About 0.5 wide, 1.1 high and 2 long, resting on y 0, facing +z.
MeshData Motorcycle() {
    MeshBuilder b;
    const MeshData box = Box();
    const MeshData cylinder = Cylinder(kCoarseSegments);
    b.Append(box, Place({0, 0.6f, 0}, {}, {0.35f, 0.35f, 1.3f}));
    b.Append(box, Place({0, 0.9f, 0.55f}, {}, {0.7f, 0.1f, 0.1f}));
    for (const float z : {-0.7f, 0.7f})
        b.Append(cylinder, Wheel({0, 0.33f, z}, 0.66f, 0.15f));
    return b.Finish();
}

// A standing figure about 1.8 high on y 0: body, head and legs.
MeshData Person() {
    MeshBuilder b;
    const MeshData capsule = Capsule(kCoarseSegments);
    const MeshData sphere = Sphere(kCoarseSegments);
    b.Append(capsule, Place({0, 1.05f, 0}, {}, {0.5f, 0.35f, 0.35f}));
    b.Append(sphere, Place({0, 1.6f, 0}, {}, {0.36f, 0.36f, 0.36f}));
    for (const float x : {-0.12f, 0.12f})
        b.Append(capsule, Place({x, 0.4f, 0}, {}, {0.16f, 0.4f, 0.16f}));
    return b.Finish();
}

// A coin standing upright, facing +z: 1 across, 0.1 thick.
MeshData Coin() {
    MeshBuilder b;
    b.Append(Cylinder(16), Place({}, {90, 0, 0}, {1, 0.05f, 1}));
    return b.Finish();
}

// A named shape: how to build it with a number of segments around (which
// flat-sided shapes ignore) and, for round ones, the gaps of a level.
struct Shape {
    const char* name;
    MeshData (*build)(int segments);
    DetailLevel (*detail)(int segments);  // none: the shape has one level
};

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> table = {
        {"box", [](int) { return Box(); }, nullptr},
        {"sphere", Sphere, SphereDetail},
        {"capsule", Capsule, CapsuleDetail},
        {"cylinder", Cylinder, StraightProfileDetail},
        {"plane", [](int) { return Plane(); }, nullptr},
        {"quad", [](int) { return Quad(); }, nullptr},
        {"cone", Cone, StraightProfileDetail},
        {"car", [](int) { return Car(); }, nullptr},
        {"motorcycle", [](int) { return Motorcycle(); }, nullptr},
        {"person", [](int) { return Person(); }, nullptr},
        {"coin", [](int) { return Coin(); }, nullptr}};
    return table;
}

const Shape* FindShape(std::string_view name) {
    for (const Shape& shape : Shapes())
        if (shape.name == name)
            return &shape;
    return nullptr;
}

int LevelCount(const Shape& shape) {
    return shape.detail != nullptr ? static_cast<int>(std::size(kDetailSegments)) : 1;
}

MeshData BuildShape(const Shape& shape, int level) {
    if (shape.detail == nullptr)
        return shape.build(kSegments);
    MeshData mesh = shape.build(kDetailSegments[std::clamp(level, 0, LevelCount(shape) - 1)]);
    for (const int segments : kDetailSegments)
        mesh.detailLevels.push_back(shape.detail(segments));
    return mesh;
}

}  // namespace

const std::vector<std::string>& PrimitiveMeshNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Shape& shape : Shapes())
            list.emplace_back(shape.name);
        return list;
    }();
    return names;
}

bool IsPrimitiveMeshName(std::string_view name) {
    return FindShape(name) != nullptr;
}

MeshData BuildPrimitiveMesh(std::string_view name, int level) {
    const Shape* shape = FindShape(name);
    return shape != nullptr ? BuildShape(*shape, level) : MeshData{};
}

const MeshData* FindPrimitiveMesh(std::string_view name, int level) {
    // Each level is built once, on first use; meshes never change afterwards.
    struct Levels {
        const Shape* shape = nullptr;
        std::vector<std::unique_ptr<MeshData>> built;
    };
    static std::map<std::string, Levels, std::less<>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        const Shape* shape = FindShape(name);
        if (shape == nullptr)
            return nullptr;
        Levels levels{shape, std::vector<std::unique_ptr<MeshData>>(LevelCount(*shape))};
        it = cache.emplace(std::string(name), std::move(levels)).first;
    }
    Levels& levels = it->second;
    const int slot = std::clamp(level, 0, static_cast<int>(levels.built.size()) - 1);
    std::unique_ptr<MeshData>& mesh = levels.built[static_cast<std::size_t>(slot)];
    if (!mesh)
        mesh = std::make_unique<MeshData>(BuildShape(*levels.shape, slot));
    return mesh.get();
}

float OutlineErrorPixels(const MeshData& mesh, int level, Vec3 axisScales, float pixelsPerUnit) {
    if (mesh.detailLevels.empty())
        return 0;
    const int last = static_cast<int>(mesh.detailLevels.size()) - 1;
    const DetailLevel& detail =
        mesh.detailLevels[static_cast<std::size_t>(std::clamp(level, 0, last))];
    // The unit shapes have radius 0.5 around y; the ends of a sphere or
    // capsule curve with radius 0.5 along y as well, which a scale may stretch.
    // A face spans a step each way, and its middle, where the outline can
    // fall, misses the curve by about both gaps together.
    const float around = 0.5f * std::max(axisScales.x, axisScales.z) * pixelsPerUnit;
    const float along = 0.5f * axisScales.y * pixelsPerUnit;
    return around * detail.aroundGap + std::max(around, along) * detail.profileGap;
}

int ChooseDetailLevel(const MeshData& mesh, Vec3 axisScales, float pixelsPerUnit,
                      float tolerancePixels) {
    if (!(tolerancePixels > 0))
        return 0;
    for (int level = mesh.DetailLevelCount() - 1; level > 0; --level)
        if (OutlineErrorPixels(mesh, level, axisScales, pixelsPerUnit) <= tolerancePixels)
            return level;
    return 0;
}

}  // namespace Engine
