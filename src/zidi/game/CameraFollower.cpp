/*
 * Moves a camera through a chain of nested transforms so that it trails a target. OnCreate
 * resolves the chain and must run first, since the later steps use cachedTransform without testing
 * it. While isFollow is set, physics steps ease position, yaw, pitch and offset towards the view
 * in targetSetting; while isBank is set, the camera is turned at the target after the frame.
 * Entering the bank view switches both flags at once, but leaving it sets isFollow immediately and
 * clears isBank when the offset tween completes.
 */
#include "zidi/game/CameraFollower.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"
#include "framework/core/Log.h"

#include <vector>

namespace ZIDI {

namespace {

// A view that moves nothing, for a rig without the settings asset.
const CameraViewPortSettingSo& StillView() {
    // Static storage keeps the reference valid after the call, as View hands it on to its own
    // callers.
    static const CameraViewPortSettingSo still{};
    return still;
}

// A null result is allowed here: View replaces it with the still view, so the posing code has no
// null case to handle.
CameraView ViewFor(CameraPort port) {
    const GameSetting* setting = GameSetting::Instance();
    if (setting == nullptr) {
        Framework::Log::Warning("No game setting: the camera keeps still.");
        return nullptr;
    }
    return setting->CameraSetting(port);
}

// Accepting a null parent lets OnCreate chain the lookups: if the root is missing, the arm and
// camera point come out null as well.
Engine::Transform* FirstChild(const Engine::Transform* parent) {
    return parent != nullptr && parent->ChildCount() > 0 ? parent->GetChild(0) : nullptr;
}

// An offset of (0, 2, 5) becomes the local position (0, 2, -5), two up and five behind.
Engine::Vec3 CameraPointGoal(const CameraViewPortSettingSo& view) {
    // Offsets are authored as a distance behind the target: z counts backwards.
    return {view.offset.x, view.offset.y, -view.offset.z};
}

// The main camera of this rig: another loaded scene (a preloaded next level)
// may hold a main camera of its own that comes first in the scene order.
Engine::Camera* RigCamera(const Engine::GameObject& rig) {
    std::vector<Engine::Camera*> cameras;
    rig.GetComponentsInChildren(cameras);
    for (Engine::Camera* camera : cameras) {
        if (camera->GetGameObject().CompareTag(Engine::Camera::kMainCameraTag))
            return camera;
    }
    // With no tagged camera below the rig, the global main camera is used, which may be null or
    // belong elsewhere; users of mainCamera therefore test it.
    return Engine::Camera::Main();
}

}  // namespace

void CameraFollower::OnCreate() {
    cachedTransform = &GetTransform();
    // The order matters, because each lookup starts from the link resolved just before it.
    root = FirstChild(cachedTransform.Get());
    arm = FirstChild(root.Get());
    cameraPoint = FirstChild(arm.Get());
    if (root.IsNone() || arm.IsNone() || cameraPoint.IsNone())
        Framework::Log::Warning("Camera rig '{0}' lacks its root, arm or camera point.",
                                GetGameObject().Name());
    mainCamera = RigCamera(GetGameObject());
    targetSetting = ViewFor(CameraPort::PlayerMove);
    isFollow = true;
}

const CameraViewPortSettingSo& CameraFollower::View() const {
    return targetSetting ? *targetSetting : StillView();
}

void CameraFollower::OnPhysicsStep() {
    // The fade comes before the target test, so the background also changes in the bank view and
    // while there is no target.
    FadeBackground();
    const Engine::Transform* target = m_Target.Get();
    if (target != nullptr && isFollow)
        Follow(*target);
}

void CameraFollower::FadeBackground() {
    // With a factor of 0.1, a channel going from 0 to 1 reads 0.1, 0.19, then 0.271 on successive
    // steps.
    if (Engine::Camera* camera = mainCamera.Get())
        camera->SetBackgroundColor(
            Engine::Lerp(camera->BackgroundColor(), targetColor, kColorLerpT));
}

// Each factor is the fraction of the remaining way per physics step: an
// exponential approach, independent of the frame rate.
void CameraFollower::Follow(const Engine::Transform& target) {
    // The view is read again on each step, so a changed targetSetting takes effect without further
    // notice.
    const CameraViewPortSettingSo& view = View();
    followLerpT = view.followT;
    const Engine::Vec3 p = cachedTransform->Position();
    const Engine::Vec3 goal = target.Position();
    // With a factor of 0.05, an axis at 0 with its goal at 10 moves to 0.5, then to 0.975. A
    // factor of 0 holds that axis still and 1 snaps it to the target.
    cachedTransform->SetPosition({p.x + followLerpT.x * (goal.x - p.x),
                                  p.y + followLerpT.y * (goal.y - p.y),
                                  p.z + followLerpT.z * (goal.z - p.z)});

    eulerAroundY.y = view.rotate;
    eulerAroundYLerpT = view.rotateT;
    if (Engine::Transform* yaw = root.Get())
        yaw->SetLocalRotation(Engine::Lerp(yaw->Rotation(), Engine::Quat::FromEuler(eulerAroundY),
                                           eulerAroundYLerpT));

    eulerAroundX.x = view.evel;
    eulerAroundXLerpT = view.evelT;
    if (Engine::Transform* pitch = arm.Get())
        pitch->SetLocalRotation(Engine::Lerp(
            pitch->LocalRotation(), Engine::Quat::FromEuler(eulerAroundX), eulerAroundXLerpT));

    targetCameraPosition = CameraPointGoal(view);
    offsetLerpT = view.offsetT;
    if (Engine::Transform* point = cameraPoint.Get())
        point->SetLocalPosition(
            Engine::Lerp(point->LocalPosition(), targetCameraPosition, offsetLerpT));
}

// isBank stays set during the tween back to the running view, so the camera keeps facing the
// target until that tween ends.
void CameraFollower::OnAfterFrame() {
    const Engine::Transform* target = m_Target.Get();
    Engine::Camera* camera = mainCamera.Get();
    if (isBank && target != nullptr && camera != nullptr)
        camera->GetTransform().LookAt(*target);
}

void CameraFollower::ChangeBankView() {
    isBank = true;
    isFollow = false;
    // This must precede the call to View below, which reads targetSetting.
    targetSetting = ViewFor(CameraPort::Bank);
    const CameraViewPortSettingSo& view = View();
    followLerpT = view.followT;
    PlaceAtView(view, m_Target.Get());
}

// Poses the rig in one go, without easing. With no target the rig stays where it stands, but yaw,
// pitch and offset are still applied.
void CameraFollower::PlaceAtView(const CameraViewPortSettingSo& view,
                                 const Engine::Transform* target) {
    if (target != nullptr)
        cachedTransform->SetPosition(target->Position());
    eulerAroundY.y = view.rotate;
    if (Engine::Transform* yaw = root.Get())
        yaw->SetLocalEulerAngles(eulerAroundY);
    eulerAroundX.x = view.evel;
    if (Engine::Transform* pitch = arm.Get())
        pitch->SetLocalEulerAngles(eulerAroundX);
    targetCameraPosition = CameraPointGoal(view);
    offsetLerpT = view.offsetT;
    if (Engine::Transform* point = cameraPoint.Get())
        point->SetLocalPosition(targetCameraPosition);
}

// isBank is deliberately not touched here; ReturnCameraToRest clears it at the end of the tween.
void CameraFollower::ChangePlayerMoveView(float dealyTime) {
    isFollow = true;
    targetSetting = ViewFor(CameraPort::PlayerMove);
    TweenToView(View(), dealyTime);
}

void CameraFollower::TweenToView(const CameraViewPortSettingSo& view, float seconds) {
    // The target's position is read once, when the tween starts.
    if (const Engine::Transform* target = m_Target.Get())
        Engine::Tweens::MoveTo(*cachedTransform, target->Position(), seconds);
    eulerAroundY = {0, view.rotate, 0};
    eulerAroundX = {view.evel, 0, 0};
    targetCameraPosition = CameraPointGoal(view);
    offsetLerpT = view.offsetT;
    if (Engine::Transform* yaw = root.Get())
        Engine::Tweens::LocalRotateTo(*yaw, eulerAroundY, seconds);
    if (Engine::Transform* pitch = arm.Get())
        Engine::Tweens::LocalRotateTo(*pitch, eulerAroundX, seconds);
    Engine::Transform* point = cameraPoint.Get();
    // With no camera point there is no tween whose end could clear isBank, so the return to rest
    // happens at once.
    if (point == nullptr) {
        ReturnCameraToRest();
        return;
    }
    // The callback runs later, when the follower may be gone, so it holds a Ref and tests it
    // instead of capturing this.
    const Engine::Ref<CameraFollower> self(this);
    Engine::Tweens::LocalMoveTo(*point, targetCameraPosition, seconds).OnComplete([self] {
        if (CameraFollower* follower = self.Get())
            follower->ReturnCameraToRest();
    });
}

// Undoes the bank view's look-at once the rig is back in the running pose.
void CameraFollower::ReturnCameraToRest() {
    // Cleared before the tweens start, since the look-at in OnAfterFrame would otherwise overwrite
    // the rotation they set. It is cleared even when there is no camera.
    isBank = false;
    Engine::Camera* camera = mainCamera.Get();
    if (camera == nullptr)
        return;
    Engine::Transform& pose = camera->GetTransform();
    Engine::Tweens::LocalMoveTo(pose, kCameraRestPosition, kCameraReturnSeconds);
    Engine::Tweens::LocalRotateTo(pose, {0, 0, 0}, kCameraReturnSeconds,
                                  Engine::RotateMode::Fastest);
}

}  // namespace ZIDI
