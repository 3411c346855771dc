#pragma once
// A perspective camera. The scene's main camera is the first active, enabled
// camera on an object tagged "MainCamera". Cameras draw in ascending depth;
// each clears its viewport first as its clear flags say.
//
// The game asks for the main camera many times a frame, so Main() walks no
// scene: every camera is listed from its making to its end, and when one
// alone qualifies, that is the answer. Only while several do (a preloaded
// level brings its own) is the scene order consulted, once for each set of
// qualifying cameras; the answer is kept as a handle that reads as none when
// its object goes.
//
// Screen points are in pixels of the screen (UIScreen::Size), from the
// lower-left corner; their z is the distance in front of the camera along its
// forward axis, in world units.
//
// Document fields: "fieldOfView", "nearClipPlane", "farClipPlane",
// "backgroundColor", "clearFlags" ("Skybox", "SolidColor", "Depth",
// "Nothing"), "depth", "cullingMask" (a number or a list of layer names),
// "viewport" ([x, y, width, height], fractions of the screen).

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Behaviour.h"

#include <cstdint>
#include <vector>

namespace Engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera final : public Behaviour {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    Camera();
    ~Camera() override;

    // None when no camera qualifies.
    static Camera* Main();
    // Every active, enabled camera, in ascending depth (scene order on ties).
    static std::vector<Camera*> AllCameras();

    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    float NearClipPlane() const { return nearClipPlane_; }
    float FarClipPlane() const { return farClipPlane_; }
    // Near and far are kept positive and apart; bad pairs are logged and refused.
    void SetClipPlanes(float nearPlane, float farPlane);
    Color BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color color) { backgroundColor_ = color; }
    CameraClearFlags ClearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    float Depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    // Bit n set: objects on layer n are drawn.
    unsigned CullingMask() const { return cullingMask_; }
    void SetCullingMask(unsigned mask) { cullingMask_ = mask; }
    bool DrawsLayer(int layer) const;
    // Fractions of the screen.
    Rect Viewport() const { return viewport_; }
    void SetViewport(Rect viewport);

    // The viewport in screen pixels and its width over height.
    Rect PixelRect() const;
    float Aspect() const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    Vec3 WorldToScreenPoint(Vec3 world) const;
    // `screen.z` is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ScreenPointToRay(Vec3 screen) const { return ScreenPointToRay(Vec2{screen.x, screen.y}); }

    void ReadFields(const DocumentNode& fields) override;

private:
    // The point at `distance` in front of the camera, in camera space.
    Vec3 ScreenToCameraPoint(Vec2 screen, float distance) const;

    // The game projects many points a frame (every bystander's "in view"
    // test, the HUD's labels) through a camera that moves once a frame at
    // most, so each matrix is kept with what it was made from and made again
    // only when that changes: the view with the version of the camera's
    // transform, the projection with its angle, planes and aspect.
    struct KeptView {
        bool made = false;
        std::uint64_t transformVersion = 0;
        Mat4 matrix;
    };
    struct KeptProjection {
        bool made = false;
        float fieldOfView = 0, nearPlane = 0, farPlane = 0, aspect = 0;
        Mat4 matrix;
    };
    mutable KeptView keptView_;
    mutable KeptProjection keptProjection_;
    const Mat4& KeptViewMatrix() const;
    const Mat4& KeptProjectionMatrix(float aspect) const;

    float fieldOfView_ = 60.f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.f;
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 1.f};
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    float depth_ = 0;
    unsigned cullingMask_ = ~0u;
    Rect viewport_{0, 0, 1, 1};
};

}  // namespace Engine
