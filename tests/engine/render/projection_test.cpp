/*
 * Checks how a camera maps world points to the screen and back, which cameras Main and AllCameras
 * return, and that bad settings leave the old ones in place. Most expected values are worked by
 * hand for a 540 by 960 screen and a 60-degree field. Screen x and y count pixels from the
 * lower-left corner, and z is the distance ahead of the camera in world units. The screen size is
 * static state that some tests change, so the fixture's destructor resets it. No frame runs here:
 * each result is read straight after the setters it depends on.
 */
#include "support/TestWorld.h"

#include "engine/core/UIScreen.h"
#include "engine/render/Camera.h"
#include "engine/render/Register.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using Engine::Camera;
using Engine::GameObject;
using Engine::Vec2;
using Engine::Vec3;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class CameraProjectionTest : public Test::WorldFixture {
protected:
    CameraProjectionTest() {
        Engine::RegisterRenderComponents();
        Engine::UIScreen::SetSize({540, 960});
    }
    ~CameraProjectionTest() override { Engine::UIScreen::ResetSize(); }

    Camera& MakeCamera(Vec3 position, Vec3 euler, const char* tag = Camera::kMainCameraTag) {
        GameObject& object = GameObject::Create("Camera");
        object.SetTag(tag);
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetEulerAngles(euler);
        return object.AddComponent<Camera>();
    }
};

// tan(30 degrees) * 10: the half height of the view at 10 units with a 60-degree field.
constexpr float kHalfHeightAt10 = 5.7735027f;
// Width follows height by the aspect: 5.7735 * 0.5625 is about 3.2476, which at depth 10 lands on
// pixel 540.
constexpr float kHalfWidthAt10 = kHalfHeightAt10 * 540.f / 960.f;

TEST_F(CameraProjectionTest, WorldPointsToScreenPoints) {
    struct Case {
        const char* what = nullptr;
        Vec3 cameraPosition, cameraEuler, world, screen;
    };
    // At depth 20 the half height is 11.547, so a point 5.7735 up is halfway to the top edge: 480
    // + 240 gives 720. A camera yawed by 90 degrees has world -z on its right, which is why a
    // point at +z lands on the left edge.
    const Case cases[] = {
        {"ahead", {}, {}, {0, 0, 10}, {270, 480, 10}},
        {"top edge", {}, {}, {0, kHalfHeightAt10, 10}, {270, 960, 10}},
        {"right edge", {}, {}, {kHalfWidthAt10, 0, 10}, {540, 480, 10}},
        {"lower-left corner", {}, {}, {-kHalfWidthAt10, -kHalfHeightAt10, 10}, {0, 0, 10}},
        {"farther halves the offset", {}, {}, {0, kHalfHeightAt10, 20}, {270, 720, 20}},
        {"moved camera", {3, 1, -10}, {}, {3, 1, 0}, {270, 480, 10}},
        {"yawed camera looks along +x", {}, {0, 90, 0}, {10, 0, 0}, {270, 480, 10}},
        {"yawed camera: +z is on its left", {}, {0, 90, 0}, {10, 0, kHalfWidthAt10}, {0, 480, 10}},
        {"pitched down", {0, 10, 0}, {90, 0, 0}, {0, 0, 0}, {270, 480, 10}},
        {"behind the camera has negative depth", {}, {}, {0, 0, -5}, {270, 480, -5}},
    };
    for (const Case& c : cases) {
        const Camera& camera = MakeCamera(c.cameraPosition, c.cameraEuler);
        ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, 0.05f, c.what);
        world().DestroyImmediate(camera.GetGameObject());
    }
}

TEST_F(CameraProjectionTest, ScreenPointsBackToWorld) {
    const Camera& camera = MakeCamera({2, 5, -8}, {25, -30, 0});
    for (const Vec3 world : {Vec3{0, 0, 0}, Vec3{-3, 1, 12}, Vec3{4, -2, 30}}) {
        const Vec3 screen = camera.WorldToScreenPoint(world);
        ExpectNear(camera.ScreenToWorldPoint(screen), world, 1e-3f, "round trip");
        // The ray through the point's screen position passes through the point.
        const Engine::Ray ray = camera.ScreenPointToRay(Vec2{screen.x, screen.y});
        // The dot product is the distance along the ray only while the direction has unit length;
        // any other length would make GetPoint miss the point.
        const float along = Engine::Dot(world - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), world, 1e-2f, "ray");
    }
    const Engine::Ray centre = camera.ScreenPointToRay(Vec2{270, 480});
    ExpectNear(centre.direction, camera.GetTransform().Forward(), 1e-4f, "centre ray");
    // On the centre ray the near plane's distance, 0.3 by default, is also the distance from the
    // camera to the ray's origin; off centre the origin lies farther away.
    ExpectNear(centre.origin, camera.GetTransform().Position() + centre.direction * 0.3f, 1e-4f,
               "starts on the near plane");
}

TEST_F(CameraProjectionTest, ViewportAndScreenSize) {
    Camera& camera = MakeCamera({}, {});
    // The right half of the screen spans x from 270 to 540, with its middle at 405. The viewport
    // is kept as fractions, so at 1080 by 1920 the middle moves to 810 without another
    // SetViewport.
    camera.SetViewport({0.5f, 0, 0.5f, 1});
    // Half the width, so the aspect halves and the centre moves right.
    ExpectNear(camera.WorldToScreenPoint({0, 0, 10}), {405, 480, 10}, 0.05f, "viewport centre");
    EXPECT_NEAR(camera.Aspect(), 270.f / 960.f, 1e-5f);
    Engine::UIScreen::SetSize({1080, 1920});
    ExpectNear(camera.WorldToScreenPoint({0, 0, 10}), {810, 960, 10}, 0.05f, "bigger screen");
}

// The camera keeps its matrices while nothing they are made of changes:
// every move (its parent's too), turn, field of view and screen size must
// reach the next projection.
TEST_F(CameraProjectionTest, EveryChangeOfTheCameraReachesItsProjection) {
    GameObject& rig = GameObject::Create("Rig");
    Camera& camera = MakeCamera({}, {});
    camera.GetTransform().SetParent(&rig.GetTransform(), false);
    // The steps add up, so their order matters. Once its parent has moved, the camera stands at
    // (5, 0, -10); turned, it has (15, 0, -10) ten units ahead. A field of 90 degrees makes the
    // half height there 10, and the square screen makes the half width 10 too, with -z to the
    // right.
    const struct {
        const char* what;
        std::function<void()> change;
        Vec3 world, screen;
    } steps[] = {
        {"as made", [] {}, {0, 0, 10}, {270, 480, 10}},
        {"moved",
         [&] {
             camera.GetTransform().SetPosition({5, 0, 0});
         },
         {5, 0, 10},
         {270, 480, 10}},
        {"its parent moved",
         [&] {
             rig.GetTransform().SetPosition({0, 0, -10});
         },
         {5, 0, 0},
         {270, 480, 10}},
        {"turned to look along +x",
         [&] {
             camera.GetTransform().SetEulerAngles({0, 90, 0});
         },
         {15, 0, -10},
         {270, 480, 10}},
        {"a field of 90 degrees: the top edge is as high as far",
         [&] { camera.SetFieldOfView(90); },
         {15, 10, -10},
         {270, 960, 10}},
        {"a square screen: the right edge is as far aside as ahead",
         [] {
             Engine::UIScreen::SetSize({960, 960});
         },
         {15, 0, -20},
         {960, 480, 10}},
    };
    for (const auto& step : steps) {
        step.change();
        ExpectNear(camera.WorldToScreenPoint(step.world), step.screen, 0.05f, step.what);
    }
}

TEST_F(CameraProjectionTest, MainCameraIsTheFirstUsableTaggedOne) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& untagged = MakeCamera({}, {}, "Untagged");
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& inactive = MakeCamera({}, {});
    inactive.GetGameObject().SetActive(false);
    Camera& disabled = MakeCamera({}, {});
    disabled.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& main = MakeCamera({}, {});
    EXPECT_EQ(Camera::Main(), &main);
    untagged.SetDepth(5);
    main.SetDepth(-1);
    // Sorted by depth, -1 before 5, although the untagged camera was made first; the inactive and
    // the disabled camera are left out.
    const auto all = Camera::AllCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &main);
    EXPECT_EQ(all[1], &untagged);
    // The check follows without a frame in between, so the camera must stop counting as soon as
    // Destroy is called.
    world().Destroy(main.GetGameObject());
    EXPECT_EQ(Camera::Main(), nullptr) << "a camera being destroyed is not the main one";
}

TEST_F(CameraProjectionTest, RefusesBadSettings) {
    Camera& camera = MakeCamera({}, {});
    camera.SetFieldOfView(0);
    camera.SetFieldOfView(200);
    camera.SetClipPlanes(-1, 10);
    camera.SetClipPlanes(5, 5);
    camera.SetViewport({0, 0, 0, 1});
    EXPECT_EQ(camera.FieldOfView(), 60.f);
    EXPECT_EQ(camera.NearClipPlane(), 0.3f);
    EXPECT_EQ(camera.FarClipPlane(), 1000.f);
    EXPECT_EQ(camera.Viewport().width, 1.f);
    // One match for each bad call: two fields of view, two pairs of clip planes and a viewport
    // without width.
    EXPECT_EQ(log.Count("refused") + log.Count("out of range"), 5u);
}

}  // namespace
