// Main() keeps what it found instead of walking the scene on every ask, yet
// must answer as a fresh lookup in scene order would, whatever happened to
// the cameras in between.

#include "support/TestWorld.h"

#include "engine/render/Camera.h"
#include "engine/render/Register.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::Camera;
using Engine::GameObject;

class MainCameraTest : public Test::WorldFixture {
protected:
    MainCameraTest() { Engine::RegisterRenderComponents(); }

    // An object counts as a main camera here when it is active, carries the tag and has an enabled
    // Camera. Calls add objects in scene order, so the first one made is the one expected to win
    // while several qualify.
    Camera& MakeMainCamera(const std::string& name) {
        GameObject& object = GameObject::Create(name);
        object.SetTag(Camera::kMainCameraTag);
        return object.AddComponent<Camera>();
    }
};

TEST_F(MainCameraTest, AnswerFollowsEveryChangeToTheQualifyingCameras) {
    Camera& first = MakeMainCamera("First");
    Camera& second = MakeMainCamera("Second");
    // This first ask makes Main() keep `first`, so the steps below test a kept answer and not a
    // first lookup.
    ASSERT_EQ(Camera::Main(), &first);
    EXPECT_EQ(Camera::Main(), &first) << "asked again, the same";

    // Each change to the kept camera, the answer it leads to, and the undo.
    struct Step {
        const char* what;
        // Plain function pointers suffice because the lambdas capture nothing and act on just the
        // camera passed in.
        void (*change)(Camera&);
        void (*undo)(Camera&);
    };
    const Step steps[] = {
        {"disabled", [](Camera& c) { c.SetEnabled(false); }, [](Camera& c) { c.SetEnabled(true); }},
        {"deactivated", [](Camera& c) { c.GetGameObject().SetActive(false); },
         [](Camera& c) { c.GetGameObject().SetActive(true); }},
        {"untagged", [](Camera& c) { c.GetGameObject().SetTag("Untagged"); },
         [](Camera& c) { c.GetGameObject().SetTag(Camera::kMainCameraTag); }},
    };
    for (const Step& step : steps) {
        step.change(first);
        EXPECT_EQ(Camera::Main(), &second) << step.what;
        // `second` still qualifies after the undo, so keeping it would be wrong: `first` must win
        // again by order. The undo also gives the next step its starting state.
        step.undo(first);
        EXPECT_EQ(Camera::Main(), &first) << step.what << ", then back";
    }

    // `first` is a reference into the destroyed object, so nothing below may use it.
    world().Destroy(first.GetGameObject());
    EXPECT_EQ(Camera::Main(), &second) << "a camera being destroyed gives way at once";
    RunFrames(1);
    EXPECT_EQ(Camera::Main(), &second) << "and its handle reads as none once it is gone";
    world().Destroy(second.GetGameObject());
    RunFrames(1);
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& third = MakeMainCamera("Third");
    EXPECT_EQ(Camera::Main(), &third) << "none is not kept: a new camera is found";
}

TEST_F(MainCameraTest, CameraEnabledAheadInSceneOrderTakesOver) {
    Camera& ahead = MakeMainCamera("Ahead");
    // Disabled before the first ask, so Main() settles on `behind`. That camera never changes
    // afterwards, so the kept answer must give way to a change in a camera other than itself.
    ahead.SetEnabled(false);
    Camera& behind = MakeMainCamera("Behind");
    ASSERT_EQ(Camera::Main(), &behind);
    ahead.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &ahead) << "the first in scene order, as a fresh lookup finds";
}

}  // namespace
