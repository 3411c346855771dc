/*
 * Checks the geometry of the primitive meshes built by name: sound indices and winding, closed
 * solids, expected sizes, and the answer for an unknown name. The parameterised suite runs on
 * every name the engine lists, while the later tests pick names whose shape they can predict.
 * BuildPrimitiveMesh hands each test its own mesh, whereas FindPrimitiveMesh is compared by
 * pointer.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Engine::BuildPrimitiveMesh;
using Engine::MeshData;
using Engine::Vec3;

class PrimitiveMeshTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PrimitiveMeshTest, IsWellFormed) {
    const MeshData mesh = BuildPrimitiveMesh(GetParam());
    // Fatal, because the loops below would pass on an empty mesh without checking anything.
    ASSERT_FALSE(mesh.vertices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (const auto& v : mesh.vertices)
        EXPECT_NEAR(v.normal.Magnitude(), 1.f, 1e-4f) << "a normal is not unit length";
    // Fatal too: the triangle loop uses these indices on the vertices unchecked.
    for (const std::uint32_t i : mesh.indices)
        ASSERT_LT(i, mesh.vertices.size());
    // Every triangle faces the way its normals point, so culling keeps the outside.
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const auto& a = mesh.vertices[mesh.indices[t]];
        const auto& b = mesh.vertices[mesh.indices[t + 1]];
        const auto& c = mesh.vertices[mesh.indices[t + 2]];
        // The winding gives the direction: corners (0,0,0), (1,0,0), (0,1,0) yield (0,0,1), so
        // their normals must lean towards +z. A triangle without area yields zero and fails as
        // well.
        const Vec3 face = Engine::Cross(b.position - a.position, c.position - a.position);
        EXPECT_GT(Engine::Dot(face, a.normal + b.normal + c.normal), 0.f) << "triangle " << t / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(AllPrimitives, PrimitiveMeshTest,
                         ::testing::ValuesIn(Engine::PrimitiveMeshNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold just letters, digits or underscores.
                             return info.param;
                         });

// Closed solids: the area vectors of all faces cancel out.
TEST(PrimitiveMesh, SolidsAreClosed) {
    for (const char* name : {"box", "sphere", "capsule", "cylinder", "cone"}) {
        const MeshData mesh = BuildPrimitiveMesh(name);
        Vec3 sum;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            const Vec3 a = mesh.vertices[mesh.indices[t]].position;
            const Vec3 b = mesh.vertices[mesh.indices[t + 1]].position;
            const Vec3 c = mesh.vertices[mesh.indices[t + 2]].position;
            // Each term is twice the triangle's area along its normal. An open shape leaves a
            // remainder: the unit quad alone would sum to length 2, far above the tolerance.
            sum += Engine::Cross(b - a, c - a);
        }
        EXPECT_LT(sum.Magnitude(), 1e-3f) << name;
    }
}

TEST(PrimitiveMesh, SizesAndCounts) {
    struct Case {
        const char* name = nullptr;
        // Half sizes from the centre, so the capsule's y of 1 means it is 2 tall.
        Vec3 extents;
        std::size_t vertices = 0;  // 0: not checked
        std::size_t triangles = 0;
    };
    // The box has 24 vertices, four for each of six faces, as corners shared between faces could
    // not hold a separate normal for each.
    const Case cases[] = {
        {"box", {0.5f, 0.5f, 0.5f}, 24, 12}, {"quad", {0.5f, 0.5f, 0}, 4, 2},
        {"plane", {5, 0, 5}, 4, 2},          {"sphere", {0.5f, 0.5f, 0.5f}, 0, 0},
        {"capsule", {0.5f, 1, 0.5f}, 0, 0},  {"cylinder", {0.5f, 1, 0.5f}, 0, 0},
        {"coin", {0.5f, 0.5f, 0.05f}, 0, 0},
    };
    for (const Case& c : cases) {
        const MeshData mesh = BuildPrimitiveMesh(c.name);
        EXPECT_NEAR(mesh.bounds.extents.x, c.extents.x, 1e-3f) << c.name;
        EXPECT_NEAR(mesh.bounds.extents.y, c.extents.y, 1e-3f) << c.name;
        EXPECT_NEAR(mesh.bounds.extents.z, c.extents.z, 1e-3f) << c.name;
        EXPECT_NEAR(mesh.bounds.center.Magnitude(), 0.f, 1e-3f) << c.name;
        if (c.vertices != 0) {
            EXPECT_EQ(mesh.vertices.size(), c.vertices) << c.name;
            EXPECT_EQ(mesh.TriangleCount(), c.triangles) << c.name;
        }
    }
    // The quad faces -z, towards a camera looking down +z.
    EXPECT_EQ(BuildPrimitiveMesh("quad").vertices[0].normal, Vec3(0, 0, -1));
}

TEST(PrimitiveMesh, UnknownNamesGiveNothing) {
    EXPECT_TRUE(BuildPrimitiveMesh("teapot").vertices.empty());
    EXPECT_EQ(Engine::FindPrimitiveMesh("teapot"), nullptr);
    // Equal pointers show that repeated lookups share one mesh.
    EXPECT_EQ(Engine::FindPrimitiveMesh("box"), Engine::FindPrimitiveMesh("box"));
}

}  // namespace
