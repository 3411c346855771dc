/*
 * Checks the camera rig that trails the player. Both fixtures build the chain of follower, root,
 * arm, point and main camera in code, give the settings to the world, and add the CameraFollower
 * last so that it finds its parts in place. The tests then move the player, advance the world in
 * fixed frames and read the transforms: first with simple made-up views whose blends can be worked
 * out by hand, then with the shipped view, which must keep followers visible.
 */
#include "support/TestWorld.h"

#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "zidi/core/GameSetting.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/npc/AIUtility.h"
#include "zidi/npc/SceneNpcComp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The one-frame expectations rest on this. With a blend of 0.1, one step from 0 towards 2 gives
// 0.2, while two steps in a frame would give 0.38.
constexpr float kFrame = 1.f / 50.f;  // one physics step per frame

void ExpectNear(Engine::Vec3 actual, Engine::Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The single t is used for rotation, elevation and offset alike; the follow blend is given per
// axis. The offset's z counts backwards, so 7 puts the camera point at a local z of -7.
ZIDI::CameraView View(Engine::Vec3 followT, float rotate, float evel, Engine::Vec3 offset,
                      float t = 0.1f) {
    auto view = std::make_shared<ZIDI::CameraViewPortSettingSo>();
    view->followT = followT;
    view->rotate = rotate;
    view->rotateT = t;
    view->evel = evel;
    view->evelT = t;
    view->offset = offset;
    view->offsetT = t;
    return view;
}

// A rig (follower, root, arm, camera point, main camera at rest) with running
// and bank views, and a player to follow.
class CameraFollowerTest : public ::Test::WorldFixture {
protected:
    CameraFollowerTest() {
        auto settings = std::make_shared<ZIDI::GameSettingSo>();
        // The zero in the middle of the follow blend is what keeps the rig's height while x and z
        // move.
        settings->Camera_PlayerMove = View({0.1f, 0, 0.1f}, 0, 20, {0, 3, 7});
        settings->Camera_Bank = View({1, 1, 1}, -60, 10, {1, 2, 5});
        Engine::GameObject::Create("Settings")
            .AddComponent<ZIDI::GameSetting>()
            .SetSetting(settings);

        Engine::GameObject& rig = Engine::GameObject::Create("CameraFollower");
        // A height other than the player's 0 shows whether a view keeps the rig's own height or
        // takes over the player's.
        rig.GetTransform().SetPosition({0, 5, 0});
        Engine::GameObject& root = Engine::GameObject::Create("CameraRoot", &rig.GetTransform());
        Engine::GameObject& arm = Engine::GameObject::Create("CameraArm", &root.GetTransform());
        Engine::GameObject& point = Engine::GameObject::Create("CameraPoint", &arm.GetTransform());
        Engine::GameObject& camera =
            Engine::GameObject::Create("Main Camera", &point.GetTransform());
        camera.SetTag(Engine::Camera::kMainCameraTag);
        camera.GetTransform().SetLocalPosition(ZIDI::CameraFollower::kCameraRestPosition);
        // White is the starting point from which the colour test works out its blend.
        camera.AddComponent<Engine::Camera>().SetBackgroundColor({1, 1, 1, 1});
        follower = &rig.AddComponent<ZIDI::CameraFollower>();
    }

    Engine::Transform& Rig() { return follower->GetTransform(); }
    Engine::Transform& CameraTransform() { return follower->MainCamera()->GetTransform(); }

    ZIDI::CameraFollower* follower = nullptr;
    // Member initialisers run after the world fixture's constructor and before this class's
    // constructor body, so the world exists by now and the player is created ahead of the rig.
    Engine::GameObject& player = Engine::GameObject::Create("Player");
};

TEST_F(CameraFollowerTest, FindsItsRigAndStartsFollowing) {
    ASSERT_NE(follower->MainCamera(), nullptr);
    EXPECT_EQ(follower->CameraPoint()->GetGameObject().Name(), "CameraPoint");
    EXPECT_TRUE(follower->IsFollow());
    EXPECT_FALSE(follower->IsBank());
}

TEST_F(CameraFollowerTest, WithoutTargetOnlyTheBackgroundColourMoves) {
    follower->SetCameraColor({0, 0, 0, 1});
    RunFrames(1, kFrame);
    // One step goes from 1 towards 0 by a tenth, giving 0.9; alpha is 1 at both ends and must not
    // move.
    const Engine::Color after = follower->MainCamera()->BackgroundColor();
    EXPECT_NEAR(after.r, 0.9f, 1e-5f) << "a tenth of the way per physics step";
    EXPECT_NEAR(after.a, 1.f, 1e-5f);
    RunFrames(20, kFrame);
    ExpectNear(Rig().Position(), {0, 5, 0});
    EXPECT_EQ(follower->RigRoot()->LocalRotation(), Engine::Quat::Identity());
    ExpectNear(follower->CameraPoint()->LocalPosition(), {0, 0, 0});
}

TEST_F(CameraFollowerTest, FollowsTheTargetsXAndZAndKeepsItsHeight) {
    player.GetTransform().SetPosition({2, 0, 10});
    follower->SetTarget(&player.GetTransform());
    RunFrames(1, kFrame);
    // A tenth of the way from (0, 5, 0) to x = 2 and z = 10, with the height left at 5. The camera
    // point likewise covers a tenth of its way to (0, 3, -7).
    ExpectNear(Rig().Position(), {0.2f, 5, 1});
    ExpectNear(follower->CameraPoint()->LocalPosition(), {0, 0.3f, -0.7f});
    // What is left after n steps is 0.9 to the power n, far below the tolerance after 200.
    RunFrames(200, kFrame);
    ExpectNear(Rig().Position(), {2, 5, 10}, 1e-3f);
    ExpectNear(follower->CameraPoint()->LocalPosition(), {0, 3, -7}, 1e-3f);
    EXPECT_NEAR(follower->Arm()->LocalEulerAngles().x, 20, 0.01f);
}

TEST_F(CameraFollowerTest, BankViewPlacesTheRigAtOnceAndOnlyTheCameraTurns) {
    player.GetTransform().SetPosition({15, 0, 0});
    follower->SetTarget(&player.GetTransform());
    follower->ChangeBankView();
    EXPECT_TRUE(follower->IsBank());
    EXPECT_FALSE(follower->IsFollow());
    // The rig takes the player's whole position, height included, so the 5 it started with becomes
    // 0, and no frame has to pass.
    ExpectNear(Rig().Position(), {15, 0, 0});
    ExpectNear(follower->CameraPoint()->LocalPosition(), {1, 2, -5});
    // The view's -60 degrees read back as 300, since Euler angles are reported from 0 to 360 here.
    EXPECT_NEAR(follower->RigRoot()->LocalEulerAngles().y, 300, 0.01f);

    player.GetTransform().SetPosition({5, 0, 0});
    RunFrames(10, kFrame);
    // The player has moved to x = 5, yet the rig stays where the view was set; the camera itself
    // turns to keep the player in sight.
    ExpectNear(Rig().Position(), {15, 0, 0});
    const Engine::Vec3 towardsPlayer =
        (player.GetTransform().Position() - CameraTransform().Position()).Normalized();
    ExpectNear(CameraTransform().Forward(), towardsPlayer);
}

TEST_F(CameraFollowerTest, RunningViewIsReachedOverTheDelayThenTheCameraReturnsToRest) {
    player.GetTransform().SetPosition({15, 0, 0});
    follower->SetTarget(&player.GetTransform());
    follower->ChangeBankView();
    // A few frames in the bank view turn the camera away from its rest pose, so the return to rest
    // at the end has something to prove.
    RunFrames(5, kFrame);

    const double call = world().GetTime().time;
    player.GetTransform().SetPosition({4, 0, 0});
    follower->ChangePlayerMoveView(0.5f);
    EXPECT_TRUE(follower->IsFollow());
    RunFrames(1, kFrame);
    player.GetTransform().SetPosition({4, 0, 3});  // runs on after the call
    // During the change both IsFollow() and IsBank() are true; the bank flag drops when the tweens
    // end. The two-second limit keeps a change that does not finish from hanging the test.
    while (follower->IsBank() && world().GetTime().time < call + 2)
        RunFrames(1, kFrame);
    // The frame that ends the tweens started at `call`; time is that of its start.
    EXPECT_NEAR(world().GetTime().time - call, 0.5, 1.5 * kFrame);
    // The z is 0 although the player is at 3 by now: the end point is fixed at the call and not
    // updated on the way.
    ExpectNear(Rig().Position(), {4, 0, 0}, 1e-3f);
    ExpectNear(follower->CameraPoint()->LocalPosition(), {0, 3, -7});
    EXPECT_NEAR(follower->Arm()->LocalEulerAngles().x, 20, 0.01f);

    RunFrames(1, kFrame);
    EXPECT_GT(Rig().Position().z, 0.f) << "the follow tracks the player again";
    RunSeconds(0.85f, kFrame);
    ExpectNear(CameraTransform().LocalPosition(), ZIDI::CameraFollower::kCameraRestPosition);
    // Comparing by angle avoids a false failure, as a quaternion and its negative are the same
    // rotation.
    EXPECT_LT(Engine::Angle(CameraTransform().LocalRotation(), Engine::Quat::Identity()), 0.01f);
}

// The shipped running view over a rig built as the level scenes build it.
class ShippedRunningViewTest : public ::Test::WorldFixture {
protected:
    ShippedRunningViewTest() {
        // The content root has to be set before SettingAsset() is asked for the shipped settings.
        Engine::Paths::SetContentRoot(ZIDI_TEST_CONTENT_DIR);
        Engine::GameObject::Create("Settings")
            .AddComponent<ZIDI::GameSetting>()
            .SetSetting(ZIDI::GameSetting::SettingAsset());
        Engine::GameObject& rig = Engine::GameObject::Create("CameraFollower");
        Engine::Transform* parent = &rig.GetTransform();
        // Each new object becomes the parent of the next, so the camera ends up at the bottom of
        // the chain.
        for (const char* name : {"CameraRoot", "CameraArm", "CameraPoint"})
            parent = &Engine::GameObject::Create(name, parent).GetTransform();
        Engine::GameObject& camera = Engine::GameObject::Create("Main Camera", parent);
        camera.SetTag(Engine::Camera::kMainCameraTag);
        camera.GetTransform().SetLocalPosition(ZIDI::CameraFollower::kCameraRestPosition);
        camera.AddComponent<Engine::Camera>();
        follower = &rig.AddComponent<ZIDI::CameraFollower>();
        follower->SetTarget(&player.GetTransform());
    }

    // A value of the shipped configuration file (name, comment, value).
    static float ShippedConfig(const std::string& name) {
        std::ifstream file(std::string(ZIDI_TEST_CONTENT_DIR) +
                           "/Assets/GameMain/Configs/DefaultConfig.txt");
        for (std::string line; std::getline(file, line);) {
            std::istringstream columns(line);
            // Columns are split at tabs: the first is ignored, the second is the key, the third a
            // comment and the fourth the value.
            std::string skipped, key, comment, value;
            std::getline(columns, skipped, '\t');
            std::getline(columns, key, '\t');
            std::getline(columns, comment, '\t');
            std::getline(columns, value, '\t');
            if (key == name)
                return std::stof(value);
        }
        // This failure does not stop the test by itself; the 0 returned then trips the caller's
        // check that the distance is positive.
        ADD_FAILURE() << name << " is not in the shipped configuration";
        return 0;
    }

    ZIDI::CameraFollower* follower = nullptr;
    Engine::GameObject& player = Engine::GameObject::Create("Player");
};

// A follower may leap from anywhere within the leap distance behind the
// player; wherever the player runs across the road, the view must show it
// there, or its leap is called off for want of a warning.
TEST_F(ShippedRunningViewTest, ShowsEveryPlaceBehindThePlayerAFollowerMayLeapFrom) {
    const float leapDistance = ShippedConfig("Npc.SwoopDis");
    ASSERT_GT(leapDistance, 0.f);
    // The road is 9 wide, the player 1, and followers keep a unit further in
    // within 0.6 of the player's line.
    constexpr float kPlayerReach = 4.f;
    // The player's limit follows from the widths, (9 - 1) / 2 = 4, and a follower's is one unit
    // less.
    constexpr float kFollowerReach = 3.f;
    constexpr float kSideways = 0.6f;
    for (const float playerX : {-kPlayerReach, 0.f, kPlayerReach}) {
        player.GetTransform().SetPosition({playerX, 0, 100});
        // Six seconds of frames let the rig settle after the player's jump, so the settled view is
        // judged and not the blend.
        RunFrames(300, kFrame);
        const Engine::Camera& camera = *follower->MainCamera();
        for (const float side : {-kSideways, kSideways}) {
            // At the road's edge the clamp decides: for a player at 4, both 3.4 and 4.6 become 3.
            // In the middle the two sides stay at -0.6 and 0.6.
            const float x = std::clamp(playerX + side, -kFollowerReach, kFollowerReach);
            constexpr int kSteps = 24;
            for (int i = 0; i <= kSteps; ++i) {
                // Samples 25 evenly spaced distances with both ends included: step 0 gives 0.5,
                // step 24 the full leap distance.
                const float behind = 0.5f + (leapDistance - 0.5f) * static_cast<float>(i) / kSteps;
                const Engine::Vec3 centre{x, ZIDI::SceneNpcComp::kViewCentreHeight, 100 - behind};
                EXPECT_TRUE(ZIDI::AIUtility::IsInCameraView(camera, centre))
                    << "player at x " << playerX << ", follower at x " << x << ", " << behind
                    << " behind";
            }
        }
    }
}

}  // namespace
