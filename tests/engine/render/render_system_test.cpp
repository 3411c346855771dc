/*
 * Checks what a frame would draw, without a window: RenderSystem turns the world's cameras,
 * meshes, lights and bursts into views, and a NullRenderer records them for the tests to read.
 * Most tests place objects, run a frame and look at the recorded views. The two on instance order
 * call BuildView on gathered scene contents instead. Frustum culling is tested first, without a
 * world, and reading components from a scene document near the end. Render settings and screen
 * size are static, so the fixture resets them after each test.
 */
#include "support/TestWorld.h"

#include "engine/core/UIScreen.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Register.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

namespace {

using Engine::Bounds;
using Engine::Camera;
using Engine::Color;
using Engine::GameObject;
using Engine::MeshRenderer;
using Engine::Vec3;

TEST(Frustum, CullingDecisions) {
    // A camera at the origin looking down +z: 60 degrees high, square, 1..100 deep.
    const Engine::Mat4 viewProjection =
        Engine::Mat4::Perspective(60, 1, 1, 100) * Engine::Mat4::LookFrom({}, {});
    const Engine::Frustum frustum = Engine::Frustum::FromViewProjection(viewProjection);
    struct Case {
        const char* what = nullptr;
        Bounds box;
        bool visible = false;
    };
    // At depth 10 the view reaches 5.77 units to each side. The box at x = -6.2 has its centre
    // outside and still counts, since part of it is inside, while the one at -30 lies wholly out.
    // The boxes at 100.5 and 105 make the same pair for the far plane at 100.
    const Case cases[] = {
        {"ahead", {{0, 0, 10}, {1, 1, 1}}, true},
        {"behind", {{0, 0, -10}, {1, 1, 1}}, false},
        {"beyond the far plane", {{0, 0, 105}, {1, 1, 1}}, false},
        {"reaching over the far plane", {{0, 0, 100.5f}, {1, 1, 1}}, true},
        {"closer than the near plane", {{0, 0, 0.2f}, {0.3f, 0.3f, 0.3f}}, false},
        {"far to the left", {{-30, 0, 10}, {1, 1, 1}}, false},
        {"straddling the left edge", {{-6.2f, 0, 10}, {1, 1, 1}}, true},
        {"above", {{0, 20, 10}, {1, 1, 1}}, false},
        {"around the camera", {{0, 0, 0}, {50, 50, 50}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.Intersects(c.box), c.visible) << c.what;
}

class RenderSystemTest : public Test::WorldFixture {
protected:
    RenderSystemTest() : system(renderer) {
        Engine::RegisterRenderComponents();
        Engine::UIScreen::SetSize({540, 960});
        Engine::RenderSettings::Reset();
        renderer.SetRecordViews(true);
        world().AddSystem(system);
    }
    ~RenderSystemTest() override {
        // The world comes from the base fixture and outlives this class's members, so the system
        // has to leave it before being destroyed.
        world().RemoveSystem(system);
        Engine::UIScreen::ResetSize();
        Engine::RenderSettings::Reset();
    }

    Camera& MakeCamera(const char* name = "Main Camera") {
        GameObject& object = GameObject::Create(name);
        object.SetTag(Camera::kMainCameraTag);
        return object.AddComponent<Camera>();
    }
    MeshRenderer& MakeMesh(const char* mesh, Vec3 position, Color color = Color::White()) {
        GameObject& object = GameObject::Create(mesh);
        object.GetTransform().SetPosition(position);
        // This local hides the fixture's own renderer for the rest of the method.
        auto& renderer = object.AddComponent<MeshRenderer>();
        renderer.SetMeshName(mesh);
        renderer.GetMaterial().SetColor(color);
        return renderer;
    }
    // The reference points into the renderer's record, so read it before running another frame.
    // The size is checked with EXPECT because ASSERT macros need a function that returns void.
    const Engine::RenderView& OnlyView() {
        RunFrames(1);
        EXPECT_EQ(renderer.LastViews().size(), 1u);
        return renderer.LastViews().front();
    }

    // Must stay declared before system, which is built from it: members are constructed in this
    // order and destroyed in reverse.
    Engine::NullRenderer renderer;
    Engine::RenderSystem system;
};

TEST_F(RenderSystemTest, EqualMeshesShareOneInstancedBatch) {
    MakeCamera();
    // Depths run from 20 to 119 and x from -5 to 4. At depth 20 the view reaches about 6.5 units
    // to each side, so no box is culled and all 100 can be counted.
    for (int i = 0; i < 100; ++i)
        MakeMesh("box", {static_cast<float>(i % 10) - 5, 0, 20.f + i}, Color(i / 100.f, 0, 0));
    MakeMesh("sphere", {0, 0, 10});
    MakeMesh("box", {0, 0, 12}).GetMaterial().SetTextureName("Assets/Road.png");
    MakeMesh("box", {0, 0, 14}, Color(1, 1, 1, 0.5f));
    const Engine::RenderView& view = OnlyView();
    // Opaque batches come in the order of their first object. The last box has the mesh and the
    // lack of texture of the first hundred, but its alpha of 0.5 makes it blended and keeps it out
    // of their batch.
    ASSERT_EQ(view.batches.size(), 4u);
    EXPECT_EQ(view.batches[0].mesh, "box");
    EXPECT_EQ(view.batches[0].instances.size(), 100u)
        << "colours differ per instance, not per batch";
    EXPECT_EQ(view.batches[1].mesh, "sphere");
    EXPECT_EQ(view.batches[2].texture, "Assets/Road.png");
    EXPECT_TRUE(view.batches[3].transparent) << "blended batches come last";
    EXPECT_EQ(system.LastFrameDrawCalls(), 4);
}

// Opaque instances of a batch are drawn nearest first, so that the depth test
// turns away what stands behind before it is shaded; two that may show a
// pixel at one depth (touching, or closer than the depth buffer tells apart
// at their distance) keep the order they came in, since the later one wins
// such a pixel.
TEST_F(RenderSystemTest, OpaqueInstancesDrawNearestFirstUnlessTheyMayMeet) {
    struct Case {
        const char* what = nullptr;
        float first = 0, second = 0;  // depths of two unit boxes, in the order they come
        bool swapped = false;
    };
    // A unit box reaches 0.5 to each side of its centre, so boxes at 11 and 10 share the depth
    // 10.5 and keep their order. At 11.01 and 10 a gap of 0.01 is enough to sort them. The same
    // gap near 400 is not, because steps of perspective depth grow with the square of the
    // distance: 40 times as far is about 1600 times as coarse.
    const Case cases[] = {
        {"apart: the nearer goes first", 30, 10, true},
        {"already nearest first", 10, 30, false},
        {"faces touching", 11, 10, false},
        {"a hundredth apart near the camera", 11.01f, 10, true},
        {"a hundredth apart far away, where depths that close read as one", 401.01f, 400, false},
    };
    Camera& camera = MakeCamera();
    for (const Case& c : cases) {
        MeshRenderer& first = MakeMesh("box", {0, 0, c.first}, Color(1, 0, 0));
        MeshRenderer& second = MakeMesh("box", {0, 0, c.second}, Color(0, 1, 0));
        const Engine::RenderView view =
            Engine::RenderSystem::BuildView(camera, Engine::SceneContents::Gather(world()));
        ASSERT_EQ(view.batches.size(), 1u) << c.what;
        ASSERT_EQ(view.batches[0].instances.size(), 2u) << c.what;
        EXPECT_EQ(view.batches[0].instances[0].color, c.swapped ? Color(0, 1, 0) : Color(1, 0, 0))
            << c.what;
        // Hides the pair from the next case, whose view must hold its own two boxes and no more.
        first.GetGameObject().SetActive(false);
        second.GetGameObject().SetActive(false);
    }
}

TEST_F(RenderSystemTest, NearestFirstKeepsTheOrderOfWhatTouchesAndBatchesInPlace) {
    Camera& camera = MakeCamera();
    MakeMesh("sphere", {0, 0, 50}, Color(0, 0, 1));  // its batch comes first, though far
    MakeMesh("box", {0, 0, 30}, Color(1, 0, 0));     // a
    MakeMesh("box", {0, 0, 29}, Color(0, 1, 0));     // b touches a: after a
    MakeMesh("box", {3, 0, 10}, Color(1, 1, 0));     // c stands apart, nearest
    MakeMesh("box", {0, 0, 20}, Color(1, 1, 1, 0.5f));
    MakeMesh("box", {0, 0, 15}, Color(0, 1, 1, 0.5f));
    const Engine::RenderView view =
        Engine::RenderSystem::BuildView(camera, Engine::SceneContents::Gather(world()));
    ASSERT_EQ(view.batches.size(), 3u);
    EXPECT_EQ(view.batches[0].mesh, "sphere") << "batches keep their order";
    const auto colours = [](const Engine::DrawBatch& batch) {
        std::vector<Color> out;
        for (const Engine::MeshInstance& instance : batch.instances)
            out.push_back(instance.color);
        return out;
    };
    // Made as a, b, c and drawn as c, a, b: c is clear of the others and moves to the front, while
    // a and b share a face at depth 29.5, so b stays behind a though it is nearer. The blended
    // pair below, at 20 and 15, would swap under the opaque rule and must not.
    EXPECT_EQ(colours(view.batches[1]),
              (std::vector<Color>{Color(1, 1, 0), Color(1, 0, 0), Color(0, 1, 0)}));
    EXPECT_EQ(colours(view.batches[2]),
              (std::vector<Color>{Color(1, 1, 1, 0.5f), Color(0, 1, 1, 0.5f)}))
        << "blended instances are drawn as they come";
}

TEST_F(RenderSystemTest, DrawsOnlyWhatTheCameraShouldSee) {
    Camera& camera = MakeCamera();
    const int hidden = 3;
    Engine::Layers::SetLayerName(hidden, "Hidden");
    MakeMesh("box", {0, 0, 10}, Color(1, 0, 0));                   // seen
    MakeMesh("box", {0, 0, -10}, Color(0, 1, 0));                  // behind
    MakeMesh("box", {0, 0, 10}).SetEnabled(false);                 // disabled
    MakeMesh("box", {0, 0, 10}).GetGameObject().SetActive(false);  // inactive
    MakeMesh("box", {0, 0, 10}).GetGameObject().SetLayer(hidden);  // masked
    MakeMesh("teapot", {0, 0, 10});                                // unknown mesh
    camera.SetCullingMask(~(1u << hidden));
    const Engine::RenderView& view = OnlyView();
    ASSERT_EQ(view.batches.size(), 1u);
    ASSERT_EQ(view.batches[0].instances.size(), 1u);
    // Red marks the one box meant to be seen; the count alone could not tell it from another that
    // slipped through.
    EXPECT_EQ(view.batches[0].instances[0].color, Color(1, 0, 0));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Unknown mesh 'teapot'"));
}

TEST_F(RenderSystemTest, CamerasDrawInDepthOrderWithTheirLighting) {
    // Made first but given the higher depth, so the order of the views shows sorting by depth and
    // not by creation.
    Camera& overlay = MakeCamera("Overlay");
    overlay.SetDepth(10);
    overlay.SetClearFlags(Engine::CameraClearFlags::Depth);
    Camera& main = MakeCamera();
    main.SetBackgroundColor({0, 0, 1, 1});
    GameObject& sun = GameObject::Create("Sun");
    sun.GetTransform().SetEulerAngles({90, 0, 0});
    sun.AddComponent<Engine::Light>().SetIntensity(0.5f);
    Engine::RenderSettings::SetFog(true);
    Engine::RenderSettings::SetFogColor({0.5f, 0.6f, 0.7f, 1});
    Engine::RenderSettings::SetFogDensity(0.02f);
    RunFrames(1);
    const auto& views = renderer.LastViews();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].background, Color(0, 0, 1, 1));
    EXPECT_EQ(views[1].clearFlags, Engine::CameraClearFlags::Depth);
    const Engine::SceneLighting& lighting = views[0].lighting;
    EXPECT_TRUE(lighting.hasLight);
    EXPECT_NEAR(lighting.lightDirection.y, -1.f, 1e-5f) << "pitched 90 degrees shines down";
    EXPECT_EQ(lighting.lightIntensity, 0.5f);
    EXPECT_TRUE(lighting.fog);
    EXPECT_EQ(lighting.fogDensity, 0.02f);
    Engine::RenderSettings::SetFogDensity(-1);
    EXPECT_EQ(Engine::RenderSettings::FogDensity(), 0.02f);
}

TEST_F(RenderSystemTest, UIHookRunsAfterTheScene) {
    MakeCamera();
    // Starts at -1 to tell a hook that did not run from one that ran before any view was drawn,
    // which would give 0.
    int viewsWhenHookRan = -1;
    system.SetUIDrawHook([&](Engine::Renderer& r) { viewsWhenHookRan = r.Stats().views; });
    RunFrames(1);
    EXPECT_EQ(viewsWhenHookRan, 1);
}

TEST_F(RenderSystemTest, ParticleBurstsPlayAsBillboardsAndEnd) {
    MakeCamera();
    GameObject& fx = GameObject::Create("FX");
    fx.GetTransform().SetPosition({0, 0, 10});
    auto& burst = fx.AddComponent<Engine::ParticleBurst>();
    burst.SetCount(10);
    // The size falls from 0.4 to 0 over this half second, so one frame is enough to see it shrink,
    // and the 0.6 seconds run later outlast the burst.
    burst.SetLifetime(0.5f);
    burst.SetSize(0.4f);
    burst.SetEndSize(0.f);
    EXPECT_FALSE(burst.IsPlaying());
    burst.Play();
    EXPECT_TRUE(burst.IsPlaying());
    RunFrames(1);
    ASSERT_EQ(renderer.LastViews().front().billboards.size(), 10u);
    EXPECT_LT(renderer.LastViews().front().billboards[0].size, 0.4f) << "shrinks as it ages";
    EXPECT_EQ(system.LastFrameDrawCalls(), 1) << "all billboards in one draw";
    RunSeconds(0.6f);
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_TRUE(renderer.LastViews().front().billboards.empty());

    burst.SetLoop(true);
    burst.Play();
    RunSeconds(1.2f);
    EXPECT_TRUE(burst.IsPlaying()) << "a looping burst keeps going";
    // Takes effect at once: no frame runs before the checks, and live particles are dropped rather
    // than left to age.
    burst.Stop();
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_TRUE(burst.Particles().empty());
}

TEST_F(RenderSystemTest, ComponentsReadTheirDocumentFields) {
    // The last object carries a clear flag and a mesh name that are not known, to show that each
    // costs a warning while the load still succeeds.
    const char* text = R"({"name": "Doc", "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 45, "backgroundColor": "#87ceeb", "clearFlags": "Depth",
         "depth": 2, "cullingMask": ["Default", "NoSuchLayer"], "farClipPlane": 300}]},
      {"name": "Wheel", "components": [
        {"type": "MeshRenderer", "mesh": "cylinder", "color": "#c9a227",
         "texture": "Assets/GameMain/Textures/Road.png", "textureOffset": [0, -2], "textureScale": [1, 4]}]},
      {"name": "Sun", "components": [{"type": "Light", "color": "#ff0000", "intensity": 2,
         "ambientColor": "#202020"}]},
      {"name": "FX", "components": [{"type": "ParticleBurst", "count": 5, "lifetime": 2,
         "color": "#00ff00", "playOnEnable": true}]},
      {"name": "Bad", "components": [{"type": "Camera", "clearFlags": "Sky"},
                                     {"type": "MeshRenderer", "mesh": "dodecahedron"}]}]})";
    std::string error;
    ASSERT_NE(Engine::LoadSceneDocument(text, "Doc.scene", &error), nullptr) << error;
    auto& scenes = world().Scenes();
    const Camera* camera = scenes.FindObjectByName("Main Camera")->GetComponent<Camera>();
    EXPECT_EQ(camera->FieldOfView(), 45.f);
    EXPECT_EQ(camera->FarClipPlane(), 300.f);
    EXPECT_EQ(camera->ClearFlags(), Engine::CameraClearFlags::Depth);
    // Default is layer 0, so its bit alone gives 1; the unknown layer name adds no bit and is
    // logged.
    EXPECT_EQ(camera->CullingMask(), 1u);
    EXPECT_NEAR(camera->BackgroundColor().b, 235.f / 255.f, 1e-4f);
    const MeshRenderer* wheel = scenes.FindObjectByName("Wheel")->GetComponent<MeshRenderer>();
    EXPECT_EQ(wheel->MeshName(), "cylinder");
    EXPECT_NE(wheel->Mesh(), nullptr);
    EXPECT_EQ(wheel->GetMaterial().GetTextureOffset("_MainTex"), Engine::Vec2(0, -2));
    EXPECT_EQ(wheel->GetMaterial().MainTextureScale(), Engine::Vec2(1, 4));
    const auto* sun = scenes.FindObjectByName("Sun")->GetComponent<Engine::Light>();
    EXPECT_EQ(sun->Intensity(), 2.f);
    // The ambient colour is written on the light but lands in the shared render settings; hex 20
    // is 32 of 255.
    EXPECT_NEAR(Engine::RenderSettings::AmbientLight().r, 32.f / 255.f, 1e-4f);
    const auto* fx = scenes.FindObjectByName("FX")->GetComponent<Engine::ParticleBurst>();
    EXPECT_TRUE(fx->IsPlaying());
    // playOnEnable started the burst during the load, and no frame has aged it since, so all five
    // particles are there.
    EXPECT_EQ(fx->Particles().size(), 5u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "unknown layer 'NoSuchLayer'"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "unknown clear flags"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Unknown mesh 'dodecahedron'"));
}

TEST_F(RenderSystemTest, HeadlessWithoutRecordingBuildsNothing) {
    // Undoes what the fixture's constructor switched on. The camera has a box in front of it, so
    // an empty record and zero draw calls mean that the work was skipped, not that there was
    // nothing to see.
    renderer.SetRecordViews(false);
    MakeCamera();
    MakeMesh("box", {0, 0, 10});
    RunFrames(1);
    EXPECT_TRUE(renderer.LastViews().empty());
    EXPECT_EQ(system.LastFrameDrawCalls(), 0);
}

}  // namespace
