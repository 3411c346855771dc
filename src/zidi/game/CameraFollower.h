#pragma once
// The level's camera rig: follows its target with per-axis smoothing and
// poses itself after a camera view (yaw of the root, pitch of the arm, offset
// of the camera point), fades the camera background towards the theme colour,
// and offers the bank view of the first level's opening.
//
// Rig: this object (moves to the target) -> first child, the root (yaw) ->
// its first child, the arm (pitch) -> its first child, the camera point
// (offset), with the main camera below it at rest at (0, 1, -10).

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"
#include "zidi/core/GameSetting.h"

namespace Engine {
class Camera;
class Transform;
}  // namespace Engine

namespace ZIDI {

class CameraFollower final : public Engine::Behaviour {
public:
    // The main camera's pose below the camera point when no look-at turns it.
    static constexpr Engine::Vec3 kCameraRestPosition{0, 1, -10};
    static constexpr float kCameraReturnSeconds = 0.8f;
    static constexpr float kColorLerpT = 0.1f;

    Engine::Transform* Target() const { return m_Target.Get(); }
    void SetTarget(Engine::Transform* target) { m_Target = target; }

    // The bank view at once: no following, the camera keeps looking at the target.
    void ChangeBankView();
    // Back to the running view over `dealyTime` seconds; following resumes at once.
    void ChangePlayerMoveView(float dealyTime);
    void SetCameraColor(Engine::Color color) { targetColor = color; }

    Engine::Color TargetColor() const { return targetColor; }
    bool IsBank() const { return isBank; }
    bool IsFollow() const { return isFollow; }
    Engine::Transform* RigRoot() const { return root.Get(); }
    Engine::Transform* Arm() const { return arm.Get(); }
    Engine::Transform* CameraPoint() const { return cameraPoint.Get(); }
    Engine::Camera* MainCamera() const { return mainCamera.Get(); }

    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnAfterFrame() override;

private:
    void FadeBackground();
    void Follow(const Engine::Transform& target);
    void PlaceAtView(const CameraViewPortSettingSo& view, const Engine::Transform* target);
    void TweenToView(const CameraViewPortSettingSo& view, float seconds);
    void ReturnCameraToRest();
    const CameraViewPortSettingSo& View() const;

    Engine::Ref<Engine::Transform> m_Target;
    Engine::Ref<Engine::Transform> cachedTransform;
    Engine::Ref<Engine::Transform> root;
    Engine::Ref<Engine::Transform> arm;
    Engine::Ref<Engine::Transform> cameraPoint;
    Engine::Ref<Engine::Camera> mainCamera;
    Engine::Vec3 followLerpT{0.05f, 0.05f, 0.05f};
    float eulerAroundYLerpT = 0.1f;
    float eulerAroundXLerpT = 0.1f;
    float offsetLerpT = 0.1f;
    Engine::Vec3 targetCameraPosition{0, 0, 0};
    Engine::Vec3 eulerAroundY{0, 0, 0};
    Engine::Vec3 eulerAroundX{0, 0, 0};
    CameraView targetSetting;
    bool isBank = false;
    bool isFollow = false;
    Engine::Color targetColor{0, 0, 0, 0};
};

}  // namespace ZIDI
