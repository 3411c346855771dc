// Levels of detail of the round primitives: each level is a sound mesh, the
// outline error the renderer reckons with bounds what the mesh really misses
// the shape by, and the render system draws far things coarse and near
// things at full detail.

#include "support/TestWorld.h"

#include "engine/core/UIScreen.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Register.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using Engine::MeshData;
using Engine::Vec3;

// How far a point lies inside the curved surface of a unit shape (negative:
// outside); flat caps do not count, as they make no curved outline.
using Inset = std::function<float(Vec3)>;

float RadiusAround(Vec3 p) {
    return std::sqrt(p.x * p.x + p.z * p.z);
}

struct RoundShape {
    const char* name;
    Inset inset;
};

const RoundShape kRoundShapes[] = {
    {"sphere", [](Vec3 p) { return 0.5f - p.Magnitude(); }},
    {"capsule",
     [](Vec3 p) {
         const Vec3 onAxis{0, std::clamp(p.y, -0.5f, 0.5f), 0};
         return 0.5f - (p - onAxis).Magnitude();
     }},
    {"cylinder", [](Vec3 p) { return 0.5f - RadiusAround(p); }},
    // Measured across the axis: the slant makes the true gap smaller still.
    {"cone", [](Vec3 p) { return 0.5f * (1 - p.y) - RadiusAround(p); }},
};

// The largest inset of the midpoint of any chord, an edge between two
// vertices on the curved surface: where a piece of the outline falls
// furthest inside the curve.
float LargestChordGap(const MeshData& mesh, const Inset& inset) {
    constexpr float kOnSurface = 1e-4f;
    float largest = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const Vec3 a = mesh.vertices[mesh.indices[t + e]].position;
            const Vec3 b = mesh.vertices[mesh.indices[t + (e + 1) % 3]].position;
            if (std::fabs(inset(a)) > kOnSurface || std::fabs(inset(b)) > kOnSurface)
                continue;  // a spoke of a cap
            largest = std::max(largest, inset((a + b) * 0.5f));
        }
    }
    return largest;
}

TEST(DetailLevels, EveryLevelIsAClosedSolidWithFewerTrianglesThanTheOneBefore) {
    for (const RoundShape& shape : kRoundShapes) {
        const MeshData& finest = *Engine::FindPrimitiveMesh(shape.name);
        ASSERT_GT(finest.DetailLevelCount(), 2) << shape.name;
        std::size_t previous = finest.TriangleCount() + 1;
        for (int level = 0; level < finest.DetailLevelCount(); ++level) {
            const MeshData mesh = Engine::BuildPrimitiveMesh(shape.name, level);
            Vec3 area;
            for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
                const Engine::Vertex& a = mesh.vertices[mesh.indices[t]];
                const Engine::Vertex& b = mesh.vertices[mesh.indices[t + 1]];
                const Engine::Vertex& c = mesh.vertices[mesh.indices[t + 2]];
                const Vec3 face = Engine::Cross(b.position - a.position, c.position - a.position);
                EXPECT_GT(Engine::Dot(face, a.normal + b.normal + c.normal), 0.f)
                    << shape.name << " level " << level << " triangle " << t / 3
                    << " faces against its normals";
                area += face;
            }
            EXPECT_LT(area.Magnitude(), 1e-3f) << shape.name << " level " << level << " is open";
            EXPECT_LT(mesh.TriangleCount(), previous) << shape.name << " level " << level;
            previous = mesh.TriangleCount();
            // Coarser outlines stay inside the full one's box: culling by it stays safe.
            EXPECT_LE(mesh.bounds.extents.x, finest.bounds.extents.x + 1e-5f) << shape.name;
            EXPECT_LE(mesh.bounds.extents.y, finest.bounds.extents.y + 1e-5f) << shape.name;
        }
    }
    // The full level is the mesh the primitives always had.
    EXPECT_EQ(Engine::FindPrimitiveMesh("sphere")->TriangleCount(), 720u);
    EXPECT_EQ(Engine::FindPrimitiveMesh("capsule")->TriangleCount(), 768u);
    EXPECT_EQ(Engine::FindPrimitiveMesh("box")->DetailLevelCount(), 1);
    EXPECT_EQ(Engine::FindPrimitiveMesh("capsule", 99), Engine::FindPrimitiveMesh("capsule", 4))
        << "levels past the coarsest give the coarsest";
}

TEST(DetailLevels, ReckonedOutlineErrorBoundsTheMeshesTrueChordGaps) {
    for (const RoundShape& shape : kRoundShapes) {
        const MeshData& finest = *Engine::FindPrimitiveMesh(shape.name);
        for (int level = 0; level < finest.DetailLevelCount(); ++level) {
            const MeshData& mesh = *Engine::FindPrimitiveMesh(shape.name, level);
            const float measured = LargestChordGap(mesh, shape.inset);
            const float reckoned = Engine::OutlineErrorPixels(finest, level, {1, 1, 1}, 1);
            EXPECT_LE(measured, reckoned + 1e-5f) << shape.name << " level " << level;
            EXPECT_GE(measured, reckoned * 0.4f)
                << shape.name << " level " << level << ": reckoned far too coarse";
        }
    }
}

TEST(DetailLevels, ScalesAndScreenSizeChooseTheLevel) {
    const MeshData& sphere = *Engine::FindPrimitiveMesh("sphere");
    const MeshData& cylinder = *Engine::FindPrimitiveMesh("cylinder");
    const int coarsest = sphere.DetailLevelCount() - 1;
    struct Case {
        const char* what = nullptr;
        const MeshData& mesh;
        Vec3 scale;
        float pixelsPerUnit = 0;
        float tolerance = 0;
        int level = 0;  // -1: between the finest and the coarsest
    };
    const Case cases[] = {
        {"a dot far away", sphere, {1, 1, 1}, 4, 0.5f, coarsest},
        {"filling the screen", sphere, {1, 1, 1}, 2000, 0.5f, 0},
        {"no tolerance", sphere, {1, 1, 1}, 4, 0, 0},
        {"a head at the player's distance", sphere, {0.36f, 0.36f, 0.36f}, 83, 0.5f, -1},
        {"flat shapes have one level", *Engine::FindPrimitiveMesh("box"), {1, 1, 1}, 4, 0.5f, 0},
    };
    for (const Case& c : cases) {
        const int level = Engine::ChooseDetailLevel(c.mesh, c.scale, c.pixelsPerUnit, c.tolerance);
        if (c.level >= 0) {
            EXPECT_EQ(level, c.level) << c.what;
        } else {
            EXPECT_GT(level, 0) << c.what;
            EXPECT_LT(level, coarsest) << c.what;
        }
    }
    // Finer levels as the shape grows on screen, never coarser.
    int last = coarsest;
    for (float pixelsPerUnit = 1; pixelsPerUnit < 4000; pixelsPerUnit *= 1.3f) {
        const int level = Engine::ChooseDetailLevel(sphere, {1, 1, 1}, pixelsPerUnit, 0.5f);
        EXPECT_LE(level, last) << pixelsPerUnit;
        last = level;
    }
    // A long thin capsule curves tightly at its ends, a long cylinder does not.
    const Vec3 stretched{0.2f, 2, 0.2f};
    EXPECT_LT(Engine::ChooseDetailLevel(sphere, stretched, 100, 0.5f),
              Engine::ChooseDetailLevel(sphere, {0.2f, 0.2f, 0.2f}, 100, 0.5f));
    EXPECT_EQ(Engine::ChooseDetailLevel(cylinder, stretched, 100, 0.5f),
              Engine::ChooseDetailLevel(cylinder, {0.2f, 0.2f, 0.2f}, 100, 0.5f));
}

class DetailRenderTest : public Test::WorldFixture {
protected:
    DetailRenderTest() : system(renderer) {
        Engine::RegisterRenderComponents();
        Engine::UIScreen::SetSize({540, 960});
        Engine::RenderSettings::Reset();
        renderer.SetRecordViews(true);
        world().AddSystem(system);
        Engine::GameObject& camera = Engine::GameObject::Create("Main Camera");
        camera.SetTag(Engine::Camera::kMainCameraTag);
        camera.AddComponent<Engine::Camera>();
    }
    ~DetailRenderTest() override {
        world().RemoveSystem(system);
        Engine::UIScreen::ResetSize();
    }

    void AddSphere(float z) {
        Engine::GameObject& object = Engine::GameObject::Create("Sphere");
        object.GetTransform().SetPosition({0, 0, z});
        object.AddComponent<Engine::MeshRenderer>().SetMeshName("sphere");
    }

    // Instances of the last frame by level of detail.
    std::vector<std::size_t> InstancesByLevel() {
        RunFrames(1);
        std::vector<std::size_t> counts(5, 0);
        for (const Engine::DrawBatch& batch : renderer.LastViews().at(0).batches)
            counts.at(static_cast<std::size_t>(batch.level)) += batch.instances.size();
        return counts;
    }

    Engine::NullRenderer renderer;
    Engine::RenderSystem system;
};

TEST_F(DetailRenderTest, FarInstancesAreDrawnCoarseAndNearOnesInFull) {
    AddSphere(1.5f);  // a ball in the face: hundreds of pixels across
    for (int i = 0; i < 10; ++i)
        AddSphere(300.f + static_cast<float>(i));  // dots
    const std::vector<std::size_t> levels = InstancesByLevel();
    EXPECT_EQ(levels.front(), 1u);
    EXPECT_EQ(levels.back(), 10u) << "a level is one batch however many instances share it";
    EXPECT_EQ(system.LastFrameTriangles(),
              static_cast<long>(Engine::FindPrimitiveMesh("sphere", 0)->TriangleCount() +
                                10 * Engine::FindPrimitiveMesh("sphere", 4)->TriangleCount()));
    EXPECT_EQ(system.LastFrameDrawCalls(), 2);

    system.SetOutlineTolerance(0);
    EXPECT_EQ(InstancesByLevel().front(), 11u) << "no tolerance draws everything in full";
}

}  // namespace
