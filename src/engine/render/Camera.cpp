/*
 * Finds the run's main camera, converts between world and screen positions and reads a camera's
 * settings from a document. Each camera enters a list in the run context when made and leaves it
 * when destroyed; the main camera comes from that list, with a search in scene order only when
 * several qualify. The view and projection matrices are kept and rebuilt once their inputs differ.
 * Field of view, clip planes and viewport pass through setters that warn about a bad value and
 * keep the old one.
 */
#include "engine/render/Camera.h"

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/core/UIScreen.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// Names must match exactly, case included. `out` is untouched on failure, so ReadFields can pass
// the live member and keep its value when the name is unknown.
bool TryParseClearFlags(std::string_view text, CameraClearFlags& out) {
    static constexpr std::pair<std::string_view, CameraClearFlags> kNames[] = {
        {"Skybox", CameraClearFlags::Skybox},
        {"SolidColor", CameraClearFlags::SolidColor},
        {"Depth", CameraClearFlags::Depth},
        {"Nothing", CameraClearFlags::Nothing}};
    for (const auto& [name, flags] : kNames) {
        if (name == text) {
            out = flags;
            return true;
        }
    }
    return false;
}

unsigned ReadCullingMask(const DocumentNode& node, unsigned fallback, const std::string& owner) {
    if (node.IsNumber())
        return static_cast<unsigned>(node.AsInt(static_cast<int>(fallback)));
    if (!node.IsArray()) {
        Log::Warning("Camera '" + owner + "' has a bad culling mask " + node.Dump() + ".");
        return fallback;
    }
    // Starts from zero, not from the fallback, so an empty array gives a mask that draws no layer.
    // Layers 0 and 5 give 1 | 32 = 33.
    unsigned mask = 0;
    for (std::size_t i = 0; i < node.Size(); ++i) {
        const std::string name = node.At(i).AsString();
        const int layer = Layers::NameToLayer(name);
        if (layer < 0) {
            Log::Warning(fmt::format("Camera '{}' names the unknown layer '{}'.", owner, name));
            continue;
        }
        mask |= 1u << layer;
    }
    return mask;
}

// A rectangle without height answers 1 instead of dividing by zero.
float AspectOf(const Rect& pixels) {
    return pixels.height > 0.f ? pixels.width / pixels.height : 1.f;
}

bool IsUsable(const Camera& camera) {
    return camera.IsActiveAndEnabled() && !camera.IsDestroying();
}

bool QualifiesAsMain(const Camera& camera) {
    return camera.GetGameObject().CompareTag(Camera::kMainCameraTag) && IsUsable(camera);
}

// First in scene order among the qualifying cameras.
Camera* FindMainCamera() {
    World* world = World::Find();
    if (world == nullptr)
        return nullptr;
    // Cameras are few; finding them by type spares a walk of every object.
    for (Camera* camera : world->Scenes().FindObjectsOfType<Camera>(false))
        if (QualifiesAsMain(*camera))
            return camera;
    return nullptr;
}

// Every camera of the run alive, in the order they were made. A run's
// cameras go with its world, which goes before the run's context.
struct MadeCameraList {
    std::vector<Camera*> cameras;
};

std::vector<Camera*>& MadeCameras() {
    return RunContext::Get().GetOrCreate<MadeCameraList>().cameras;
}

// The answer of the last lookup in scene order, and the cameras that
// qualified then.
struct KeptMainCamera {
    // Ids rather than pointers, since a new camera may be made at the address of a destroyed one.
    std::vector<ObjectId> qualifying;
    Ref<Camera> camera;  // reads as none once its object is gone
};

KeptMainCamera& Kept() {
    return RunContext::Get().GetOrCreate<KeptMainCamera>();
}

}  // namespace

Camera::Camera() {
    MadeCameras().push_back(this);
}

// Main() follows every pointer in the list, so a camera has to leave it before its memory goes.
Camera::~Camera() {
    std::erase(MadeCameras(), this);
}

// Scene order matters only between two or more cameras, so one or none is answered straight from
// the list. With several, the kept answer stands while the same ids qualify in the same order and
// its camera still exists; otherwise the scene search runs again.
Camera* Camera::Main() {
    if (World::Find() == nullptr)
        return nullptr;
    // Reused between asks, so that asking allocates nothing.
    static std::vector<ObjectId> qualifying;
    // Clearing keeps the storage for the next ask. The vector is shared by all calls, so they must
    // not overlap on different threads.
    qualifying.clear();
    Camera* only = nullptr;
    for (Camera* camera : MadeCameras()) {
        if (QualifiesAsMain(*camera)) {
            qualifying.push_back(camera->Id());
            only = camera;
        }
    }
    if (qualifying.size() <= 1)
        return only;
    KeptMainCamera& kept = Kept();
    if (qualifying != kept.qualifying || kept.camera.IsNone())
        kept = {qualifying, FindMainCamera()};
    return kept.camera.Get();
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> cameras;
    if (World* world = World::Find())
        cameras = world->Scenes().FindObjectsOfType<Camera>(false);
    std::erase_if(cameras, [](const Camera* c) { return !IsUsable(*c); });
    // Stable, so cameras of equal depth stay in the order the scene search gave them; lower depths
    // come first.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
    return cameras;
}

void Camera::SetFieldOfView(float degrees) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(degrees > 0.f && degrees < 180.f)) {
        Log::Warning("Camera field of view " + std::to_string(degrees) + " is out of range.");
        return;
    }
    fieldOfView_ = degrees;
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    // Both planes are checked as a pair, so moving from 1 and 10 to 20 and 100 works, while
    // setting near to 20 first would clash with the old far plane.
    if (!(nearPlane > 0.f && farPlane > nearPlane)) {
        Log::Warning("Camera clip planes " + std::to_string(nearPlane) + " to " +
                     std::to_string(farPlane) + " are refused.");
        return;
    }
    nearClipPlane_ = nearPlane;
    farClipPlane_ = farPlane;
}

// The range test also keeps the shift defined, as shifting by a negative count or by 32 and more
// is not.
bool Camera::DrawsLayer(int layer) const {
    return layer >= 0 && layer < 32 && (cullingMask_ & (1u << layer)) != 0;
}

void Camera::SetViewport(Rect viewport) {
    if (!(viewport.width > 0.f && viewport.height > 0.f)) {
        Log::Warning("Camera viewport of no area is refused.");
        return;
    }
    viewport_ = viewport;
}

// The viewport is in fractions of the screen: {0.5, 0, 0.5, 1} on 1920 by 1080 gives {960, 0, 960,
// 1080}.
Rect Camera::PixelRect() const {
    const Vec2 screen = UIScreen::Size();
    return {viewport_.x * screen.x, viewport_.y * screen.y, viewport_.width * screen.x,
            viewport_.height * screen.y};
}

float Camera::Aspect() const {
    return AspectOf(PixelRect());
}

Mat4 Camera::ViewMatrix() const {
    return KeptViewMatrix();
}

Mat4 Camera::ProjectionMatrix() const {
    return KeptProjectionMatrix(Aspect());
}

// The transform's version is the only sign of a change, so a move that left it alone would go
// unseen. The reference shows the new matrix after a rebuild; copy it to keep the old one.
const Mat4& Camera::KeptViewMatrix() const {
    const Transform& t = GetTransform();
    const std::uint64_t version = t.Version();
    if (!keptView_.made || keptView_.transformVersion != version)
        keptView_ = {true, version, Mat4::LookFrom(t.Position(), t.Rotation())};
    return keptView_.matrix;
}

// Holds one projection, so asking with two aspects in turn rebuilds it each time. Exact float
// comparison is enough, because unchanged inputs repeat the same values.
const Mat4& Camera::KeptProjectionMatrix(float aspect) const {
    KeptProjection& kept = keptProjection_;
    if (!kept.made || kept.fieldOfView != fieldOfView_ || kept.nearPlane != nearClipPlane_ ||
        kept.farPlane != farClipPlane_ || kept.aspect != aspect) {
        kept = {
            true,           fieldOfView_,
            nearClipPlane_, farClipPlane_,
            aspect,         Mat4::Perspective(fieldOfView_, aspect, nearClipPlane_, farClipPlane_)};
    }
    return kept.matrix;
}

// Normalized coordinates from -1 to 1 are spread over the camera's rectangle: 0.5 across a width
// of 1920 from 0 lands on 1440. The z answered is the view-space z, not a normalized depth.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Rect r = PixelRect();
    const Vec3 local = KeptViewMatrix().TransformPoint(world);
    const Vec4 clip =
        KeptProjectionMatrix(AspectOf(r)).TransformVec4({local.x, local.y, local.z, 1.f});
    // A point in the camera's own plane has no screen position; keep it finite.
    const float w = std::fabs(clip.w) > 1e-7f ? clip.w : 1e-7f;
    const float ndcX = clip.x / w, ndcY = clip.y / w;
    return {r.x + (ndcX + 1.f) * 0.5f * r.width, r.y + (ndcY + 1.f) * 0.5f * r.height, local.z};
}

// Undoes the projection without inverting a matrix: at `distance` ahead, half the visible height
// is tan(fov / 2) * distance, and half the width is that times the aspect. With 90 degrees, aspect
// 2 and distance 10 the right edge is at x = 20. A rectangle without width or height counts as its
// centre on that axis.
Vec3 Camera::ScreenToCameraPoint(Vec2 screen, float distance) const {
    const Rect r = PixelRect();
    const float ndcX = r.width > 0.f ? (screen.x - r.x) / r.width * 2.f - 1.f : 0.f;
    const float ndcY = r.height > 0.f ? (screen.y - r.y) / r.height * 2.f - 1.f : 0.f;
    const float halfHeight = std::tan(fieldOfView_ * 0.5f * kDegToRad);
    return {ndcX * halfHeight * Aspect() * distance, ndcY * halfHeight * distance, distance};
}

// Here screen.z is the distance along the camera's forward axis, not along the ray. Only rotation
// and position are applied, so the transform's scale has no part in it.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * ScreenToCameraPoint({screen.x, screen.y}, screen.z);
}

// Starts on the near plane rather than at the camera. The rotated offset from the camera to that
// point, brought to length one, is also the direction.
Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Transform& t = GetTransform();
    const Vec3 onNear = ScreenToCameraPoint(screen, nearClipPlane_);
    return {t.Position() + t.Rotation() * onNear, (t.Rotation() * onNear).Normalized()};
}

void Camera::ReadFields(const DocumentNode& fields) {
    if (fields.Has("fieldOfView"))
        SetFieldOfView(fields.GetFloat("fieldOfView", fieldOfView_));
    // Both planes go through one call even when a single one is given, the other coming from the
    // member: a lone far of 5 against a near of 10 is refused, and both stay.
    if (fields.Has("nearClipPlane") || fields.Has("farClipPlane"))
        SetClipPlanes(fields.GetFloat("nearClipPlane", nearClipPlane_),
                      fields.GetFloat("farClipPlane", farClipPlane_));
    backgroundColor_ = fields.GetColor("backgroundColor", backgroundColor_);
    if (fields.Has("clearFlags") &&
        !TryParseClearFlags(fields.GetString("clearFlags"), clearFlags_))
        Log::Warning("Camera '" + Name() + "' has unknown clear flags " +
                     fields["clearFlags"].Dump() + ".");
    depth_ = fields.GetFloat("depth", depth_);
    if (fields.Has("cullingMask"))
        cullingMask_ = ReadCullingMask(fields["cullingMask"], cullingMask_, Name());
    if (fields.Has("viewport")) {
        const Vec4 v = fields.GetVec4(
            "viewport", {viewport_.x, viewport_.y, viewport_.width, viewport_.height});
        // The document's four numbers stand for x, y, width and height in this order.
        SetViewport({v.x, v.y, v.z, v.w});
    }
}

}  // namespace Engine
